/*
 * Checks the Base64, MD5 and PNG codecs against fixed vectors, round trips and two other PNG
 * libraries. The PNG tests encode noise from a seeded generator, so a failing picture is the same
 * on the next run. Encoder output is read back by the project's decoder and by spng, and a picture
 * written by libpng goes through the project's decoder, so a mistake shared by encoder and decoder
 * still shows. Refused Base64 or PNG input must return false, give an error text and leave the
 * output empty.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <random>

#include "platform/codec/Base64.h"
#include "platform/codec/Md5.h"
#include "platform/codec/Png.h"

namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64Test, EncodesAndDecodesTheRfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(pb::Base64::Encode(std::string_view(plain)), encoded);
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_TRUE(pb::Base64::Decode(encoded, out, &error)) << encoded << ": " << error;
        EXPECT_EQ(out, Bytes(plain));
    }
}

TEST(Base64Test, RoundTripsEveryByteValueAndLength) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
    // Lengths run 0, 37, 74 up to 222. As 37 leaves 1 when divided by 3, they cycle through the
    // three endings: two padding signs for 37, one for 74, none for 111.
    for (size_t n = 0; n <= all.size(); n += 37) {
        std::span<const uint8_t> part(all.data(), n);
        std::string text = pb::Base64::Encode(part);
        EXPECT_EQ(text.size() % 4, 0u);
        std::vector<uint8_t> back;
        ASSERT_TRUE(pb::Base64::Decode(text, back));
        EXPECT_EQ(back, std::vector<uint8_t>(part.begin(), part.end()));
    }
    EXPECT_EQ(pb::Base64::Encode(std::span<const uint8_t>(all.data() + 248, 8)), "+Pn6+/z9/v8=");
}

TEST(Base64Test, RejectsAnythingButTheStrictForm) {
    const char* bad[] = {
        "Zg",          // no padding
        "Zg=",         // short padding
        "Zm9v\nYmFy",  // line break
        "Zm9v YmFy",   // space
        "Zm9-",        // URL-safe alphabet
        "Zm9_",
        "Z===",        // too much padding
        "====",
        "Zg==Zm9v",    // padding in the middle
        "Zm=v",
        "Zh==",        // non-zero bits after the last byte
        "Zm9=",
        "Zm9v\xc3\xa9=",
    };
    // The non-zero bits in "Zh==": 'h' stands for 33, binary 100001, of which the single decoded
    // byte uses the top two bits, so the low four must be 0 but are 0001. 'g' is 32, so "Zg=="
    // passes.
    for (const char* text : bad) {
        // Starts filled, so an empty result proves that Decode cleared it and did not just return
        // early.
        std::vector<uint8_t> out{1, 2, 3};
        std::string error;
        EXPECT_FALSE(pb::Base64::Decode(text, out, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_TRUE(out.empty()) << text;
    }
}

// The 62-character text has no room in its 64-byte block for the padding byte and the 8-byte
// length, so padding takes a second block; the 80-character text itself runs over one block.
TEST(Md5Test, MatchesTheReferenceVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // A device identifier followed by a time in seconds, as the custom user id is built.
        {"abc1000000000", "95518953b8be5024e99cd627b85c2cd7"},
    };
    for (auto [text, hex] : cases) EXPECT_EQ(pb::Md5::Hex(text), hex) << text;
}

std::vector<uint8_t> NoisyPixels(int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(size_t(w) * h * 4);
    // Every fourth byte is alpha and takes any value; a color byte is 255 about two times in three
    // and random otherwise. Transparent pixels can thus have arbitrary colors, which a codec that
    // drops or premultiplies color would not give back.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i % 4 == 3 ? rng() % 256 : (rng() % 3 ? 255 : rng()));
    return px;
}

TEST(PngTest, RoundTripsPixelExactIncludingAlpha) {
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {64, 33}, {257, 300}};
    for (auto [w, h] : sizes) {
        for (int threads : {1, 4}) {
            auto px = NoisyPixels(w, h, uint32_t(w * 31 + h));
            auto png = pb::Png::Encode(px.data(), w, h, {threads, 1024});
            ASSERT_FALSE(png.empty());
            pb::Png::Image image;
            std::string error;
            ASSERT_TRUE(pb::Png::Decode(png, image, &error)) << error;
            EXPECT_EQ(image.width, w);
            EXPECT_EQ(image.height, h);
            EXPECT_TRUE(image.rgba == px) << w << "x" << h << " threads " << threads;
        }
    }
}

TEST(PngTest, OutputIsReadByAnotherDecoder) {
    // spng checks every CRC and the Adler-32: the joined deflate segments form one valid stream.
    auto px = NoisyPixels(200, 260, 5);
    auto png = pb::Png::Encode(px.data(), 200, 260, {4, 1024});
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    ASSERT_EQ(spng_set_png_buffer(ctx, png.data(), png.size()), 0);
    spng_ihdr ihdr{};
    ASSERT_EQ(spng_get_ihdr(ctx, &ihdr), 0);
    EXPECT_EQ(ihdr.color_type, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
    EXPECT_EQ(ihdr.bit_depth, 8);
    std::vector<uint8_t> out(px.size());
    EXPECT_EQ(spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RGBA8, 0), 0);
    spng_ctx_free(ctx);
    EXPECT_TRUE(out == px);
}

TEST(PngTest, DamagedInputGivesAnErrorNotACrash) {
    auto px = NoisyPixels(40, 40, 9);
    auto png = pb::Png::Encode(px.data(), 40, 40);
    // A PNG starts with an 8-byte signature, then the header chunk's length, type and width, 4
    // bytes each: 20 bytes end just before the height.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"not a png", Bytes("GIF89a this is something else")},
        {"signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"cut in the header", std::vector<uint8_t>(png.begin(), png.begin() + 20)},
        {"cut in the data", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
    };
    auto flipped = png;
    flipped[png.size() / 2] ^= 0x55;  // inside IDAT: the CRC no longer matches
    cases.push_back({"damaged data", flipped});
    auto huge = png;  // a sound header asking for 20000 x 40 pixels: refused before any allocation
    // Offsets 16 to 19 hold the width, high byte first; the upper two are already 0 for 40, and
    // 0x4e20 is 20000.
    huge[18] = 0x4e, huge[19] = 0x20;
    // The chunk's CRC covers the 4 type bytes and 13 data bytes from offset 12 and sits at 29 to
    // 32, high byte first. With the old value the file would be refused for its CRC and the size
    // check would go untested.
    uint32_t crc = uint32_t(crc32(0, &huge[12], 17));
    for (int k = 0; k < 4; ++k) huge[29 + k] = uint8_t(crc >> (24 - 8 * k));
    cases.push_back({"huge size", huge});
    for (auto& [name, bytes] : cases) {
        pb::Png::Image image;
        std::string error;
        EXPECT_FALSE(pb::Png::Decode(bytes, image, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_TRUE(image.rgba.empty()) << name;
    }
}

TEST(PngTest, DecodesOtherPngKindsToRgba) {
    // A gray 2x1 picture written by libpng: decoding gives opaque RGBA.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_GRAY;
    const uint8_t gray[2] = {0, 200};
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call writes the picture.
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, gray, 0, nullptr));
    std::vector<uint8_t> png(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, gray, 0, nullptr));
    pb::Png::Image out;
    ASSERT_TRUE(pb::Png::Decode(png, out));
    EXPECT_EQ(out.rgba, (std::vector<uint8_t>{0, 0, 0, 255, 200, 200, 200, 255}));
}

}  // namespace
