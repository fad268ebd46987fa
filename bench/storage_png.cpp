// PNG candidates on a painted page: each library and setting, encode and decode, time and bytes.
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage_page.h"

namespace {

// One row of the settings table. The "leave it alone" marks differ because 0 is a real zlib level
// and a real strategy, while an empty filter mask selects nothing. The name becomes part of the
// benchmark's name and is the key by which the decode benchmarks find their row.
struct PngSetting {
    const char* name;
    int level;     // zlib level, -1 = library default
    int filters;   // libpng PNG_*_FILTER* mask, 0 = library default
    int strategy;  // zlib strategy, -1 = library default
};

// Compresses row by row through libpng's low-level interface, which hands over finished bytes in
// pieces that the write callback appends to out.
std::vector<uint8_t> EncodeLibpng(const pbbench::Rgba8Image& img, const PngSetting& s) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handler is passed in, so an error inside libpng jumps back to this point with a
    // nonzero value; the structs are then freed and the error becomes an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng encode");
    }
    // The second argument comes back from png_get_io_ptr, which is how the callback reaches out
    // without a capture.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, img.width, img.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // These setters are called only for values that were chosen, so a default row runs with what
    // the library picks itself. They have to come before the first row is compressed.
    if (s.level >= 0) png_set_compression_level(png, s.level);
    if (s.filters) png_set_filter(png, PNG_FILTER_TYPE_BASE, s.filters);
    if (s.strategy >= 0) png_set_compression_strategy(png, s.strategy);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&img.pixels[size_t(y) * img.width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Translates a libpng filter mask bit by bit into libspng's own flags, so one table drives both
// libraries. An empty mask gives -1, which tells the caller not to set the option; PNG_ALL_FILTERS
// gives all five flags.
int SpngFilters(int libpngMask) {
    if (!libpngMask) return -1;
    int f = 0;
    if (libpngMask & PNG_FILTER_NONE) f |= SPNG_FILTER_CHOICE_NONE;
    if (libpngMask & PNG_FILTER_SUB) f |= SPNG_FILTER_CHOICE_SUB;
    if (libpngMask & PNG_FILTER_UP) f |= SPNG_FILTER_CHOICE_UP;
    if (libpngMask & PNG_FILTER_AVG) f |= SPNG_FILTER_CHOICE_AVG;
    if (libpngMask & PNG_FILTER_PAETH) f |= SPNG_FILTER_CHOICE_PAETH;
    return f;
}

// Takes the same input as EncodeLibpng but compresses the whole image in one call, into a buffer
// that libspng allocates.
std::vector<uint8_t> EncodeSpng(const pbbench::Rgba8Image& img, const PngSetting& s) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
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
    // SPNG_FMT_PNG says the pixels are already laid out as the header describes, and
    // SPNG_ENCODE_FINALIZE also writes the end of the file.
    int err = spng_encode_image(ctx, img.pixels.data(), img.pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t len = 0;
    // The finished buffer passes to the caller here, so it outlives the context and has to be
    // released with free once copied. After an encode error the call is skipped and buf stays
    // null, which leads to the exception below.
    void* buf = err ? nullptr : spng_get_png_buffer(ctx, &len, &err);
    spng_ctx_free(ctx);
    if (!buf) throw std::runtime_error("spng encode");
    std::vector<uint8_t> out(static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + len);
    free(buf);
    return out;
}

// Uses libpng's simplified interface: the first call reads the header, the second decodes all rows
// into memory supplied here.
std::vector<uint8_t> DecodeLibpng(const std::vector<uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) throw std::runtime_error("libpng");
    // The format must be set before PNG_IMAGE_SIZE, which computes from it: 512 x 768 in RGBA
    // needs 1572864 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) throw std::runtime_error("libpng");
    return out;
}

std::vector<uint8_t> DecodeSpng(const std::vector<uint8_t>& png) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    size_t len = 0;
    // A nonzero result is an error. The size is asked for in the same format as the decode below,
    // so the buffer fits it.
    if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &len)) throw std::runtime_error("spng");
    std::vector<uint8_t> out(len);
    if (spng_decode_image(ctx, out.data(), len, SPNG_FMT_RGBA8, 0)) throw std::runtime_error("spng");
    spng_ctx_free(ctx);
    return out;
}

// The default row must stay first, since the decode benchmarks start from kSettings[0]. Z_RLE
// looks only for runs of the same byte, which is quick and suits filtered rows; l1_all lets the
// encoder choose among all filters for each row.
const PngSetting kSettings[] = {
    {"default", -1, 0, -1},
    {"l1_none", 1, PNG_FILTER_NONE, -1},
    {"l1_sub", 1, PNG_FILTER_SUB, -1},
    {"l1_up", 1, PNG_FILTER_UP, -1},
    {"l1_paeth", 1, PNG_FILTER_PAETH, -1},
    {"l1_all", 1, PNG_ALL_FILTERS, -1},
    {"l2_sub", 2, PNG_FILTER_SUB, -1},
    {"l3_sub", 3, PNG_FILTER_SUB, -1},
    {"l3_up", 3, PNG_FILTER_UP, -1},
    {"l6_sub", 6, PNG_FILTER_SUB, -1},
    {"rle_sub", 1, PNG_FILTER_SUB, Z_RLE},
    {"rle_up", 1, PNG_FILTER_UP, Z_RLE},
    {"rle_paeth", 1, PNG_FILTER_PAETH, Z_RLE},
    {"filtered_sub_l1", 1, PNG_FILTER_SUB, Z_FILTERED},
};

struct Size {
    int w, h;
};
const Size kSizes[] = {{512, 768}, {1024, 1024}};

using Encoder = std::vector<uint8_t> (*)(const pbbench::Rgba8Image&, const PngSetting&);
using Decoder = std::vector<uint8_t> (*)(const std::vector<uint8_t>&);

// Registers 2 sizes * 2 libraries * (14 encode + 3 decode) = 68 benchmarks, with names such as
// PngEncode/spng/l1_sub/512x768.
int RegisterAll() {
    struct Lib {
        const char* name;
        Encoder enc;
        Decoder dec;
    };
    static const Lib libs[] = {{"libpng", EncodeLibpng, DecodeLibpng}, {"spng", EncodeSpng, DecodeSpng}};
    for (const Size& size : kSizes) {
        for (const Lib& lib : libs) {
            for (const PngSetting& s : kSettings) {
                std::string tag = std::string(lib.name) + "/" + s.name + "/" + std::to_string(size.w) + "x" +
                                  std::to_string(size.h);
                // The lambda runs long after these loops have ended, so it captures by value;
                // size, lib and s are references, and the objects behind them are copied.
                benchmark::RegisterBenchmark(("PngEncode/" + tag).c_str(), [=](benchmark::State& st) {
                    auto page = pbbench::PaintedPage(size.w, size.h);
                    size_t bytes = 0;
                    for (auto _ : st) {
                        auto png = lib.enc(page, s);
                        bytes = png.size();
                        benchmark::DoNotOptimize(png.data());
                    }
                    st.counters["png_bytes"] = double(bytes);
                })->Unit(benchmark::kMillisecond);
            }
            // Decode cost hardly depends on the encoder's setting; measure the default and a fast one.
            for (const char* which : {"default", "l1_sub", "rle_paeth"}) {
                std::string tag = std::string(lib.name) + "/" + which + "/" + std::to_string(size.w) + "x" +
                                  std::to_string(size.h);
                benchmark::RegisterBenchmark(("PngDecode/" + tag).c_str(), [=](benchmark::State& st) {
                    auto page = pbbench::PaintedPage(size.w, size.h);
                    const PngSetting* s = &kSettings[0];
                    // A name that matches no row leaves the default setting in place.
                    for (const PngSetting& k : kSettings)
                        if (std::strcmp(k.name, which) == 0) s = &k;
                    // Both decoders read a file written by libpng, so their times compare on
                    // identical bytes.
                    auto png = EncodeLibpng(page, *s);
                    for (auto _ : st) {
                        auto px = lib.dec(png);
                        // PNG is lossless, so a correct decode gives back the page byte for byte.
                        if (px != page.pixels) st.SkipWithError("decode mismatch");
                        benchmark::DoNotOptimize(px.data());
                    }
                    st.counters["png_bytes"] = double(png.size());
                })->Unit(benchmark::kMillisecond);
            }
        }
    }
    return 0;
}

// The value is not needed: initializing it runs RegisterAll before main, so the benchmarks exist
// when the library looks for them.
const int registered = RegisterAll();

}  // namespace
