// PNG candidates on a painted page: each library and setting, encode and decode, time and bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "storage_png_candidates.h"

namespace {

using namespace pbbench;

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
                    for (const PngSetting& k : kSettings)
                        if (std::strcmp(k.name, which) == 0) s = &k;
                    auto png = EncodeLibpng(page, *s);
                    for (auto _ : st) {
                        auto px = lib.dec(png);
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

const int registered = RegisterAll();

}  // namespace
