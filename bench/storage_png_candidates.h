/*
 * Turns an Rgba8Image into PNG bytes and back with either of two libraries. The two encoders share
 * one signature and one setting type, and the two decoders share another, so a benchmark can swap
 * libraries without other changes. Encoders return the complete file and decoders tightly packed
 * RGBA pixels, each in a vector the caller owns; errors the libraries report come out as
 * std::runtime_error. The functions are inline so that several benchmark sources can include them.
 */
#pragma once
// The PNG candidates of the benchmark: libpng and libspng with a chosen zlib level, filters and strategy.
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "storage_page.h"

namespace pbbench {

// Zero can't mark "default" for level and strategy, as zlib gives it a meaning there: level 0
// stores without compressing.
struct PngSetting {
    const char* name;
    int level;     // zlib level, -1 = library default
    int filters;   // libpng PNG_*_FILTER* mask, 0 = library default
    int strategy;  // zlib strategy, -1 = library default
};

inline std::vector<uint8_t> EncodeLibpng(const pbbench::Rgba8Image& img, const PngSetting& s) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Errors in the libpng calls below return here through longjmp, and leave the function as an
    // exception once the structs are freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng encode");
    }
    // libpng would otherwise write to a FILE; here each piece it produces is appended to out.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, img.width, img.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (s.level >= 0) png_set_compression_level(png, s.level);
    if (s.filters) png_set_filter(png, PNG_FILTER_TYPE_BASE, s.filters);
    if (s.strategy >= 0) png_set_compression_strategy(png, s.strategy);
    png_write_info(png, info);
    // Rows go in from the top, each starting at y * width * 4: in a page 512 wide, row 2 starts at
    // byte 4096.
    for (int y = 0; y < img.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&img.pixels[size_t(y) * img.width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The result is -1 for "set nothing" and a set of libspng flags otherwise, so PNG_FILTER_SUB |
// PNG_FILTER_UP becomes the matching pair of SPNG flags.
inline int SpngFilters(int libpngMask) {
    if (!libpngMask) return -1;
    int f = 0;
    if (libpngMask & PNG_FILTER_NONE) f |= SPNG_FILTER_CHOICE_NONE;
    if (libpngMask & PNG_FILTER_SUB) f |= SPNG_FILTER_CHOICE_SUB;
    if (libpngMask & PNG_FILTER_UP) f |= SPNG_FILTER_CHOICE_UP;
    if (libpngMask & PNG_FILTER_AVG) f |= SPNG_FILTER_CHOICE_AVG;
    if (libpngMask & PNG_FILTER_PAETH) f |= SPNG_FILTER_CHOICE_PAETH;
    return f;
}

inline std::vector<uint8_t> EncodeSpng(const pbbench::Rgba8Image& img, const PngSetting& s) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    // Makes libspng collect the file in its own memory; without an output buffer or stream the
    // encoder has nowhere to write.
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(img.width);
    ihdr.height = uint32_t(img.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx, &ihdr);
    if (s.level >= 0) spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, s.level);
    if (int f = SpngFilters(s.filters); f >= 0) spng_set_option(ctx, SPNG_FILTER_CHOICE, f);
    if (s.strategy >= 0) spng_set_option(ctx, SPNG_IMG_COMPRESSION_STRATEGY, s.strategy);
    int err =
        spng_encode_image(ctx, img.pixels.data(), img.pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t len = 0;
    // Taking the buffer also takes ownership, so it remains valid after spng_ctx_free and is freed
    // after the copy into out.
    void* buf = err ? nullptr : spng_get_png_buffer(ctx, &len, &err);
    spng_ctx_free(ctx);
    if (!buf) throw std::runtime_error("spng encode");
    std::vector<uint8_t> out(static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + len);
    free(buf);
    return out;
}

inline std::vector<uint8_t> DecodeLibpng(const std::vector<uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) throw std::runtime_error("libpng");
    image.format = PNG_FORMAT_RGBA;
    // Needs the dimensions from the header and the format set above: 1024 x 1024 gives 4194304
    // bytes.
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) throw std::runtime_error("libpng");
    return out;
}

inline std::vector<uint8_t> DecodeSpng(const std::vector<uint8_t>& png) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    size_t len = 0;
    // Reads the header to learn the output size before any pixel is decoded.
    if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &len)) throw std::runtime_error("spng");
    std::vector<uint8_t> out(len);
    if (spng_decode_image(ctx, out.data(), len, SPNG_FMT_RGBA8, 0)) throw std::runtime_error("spng");
    spng_ctx_free(ctx);
    return out;
}

// Every value is the "leave alone" mark, so the encoders skip all their optional setters.
inline const PngSetting kLibraryDefault{"default", -1, 0, -1};

}  // namespace pbbench
