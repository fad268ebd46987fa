// Pins the raster's output byte for byte: a speed-up of the stroke loops must paint exactly the
// pixels the plain loops painted. The hashes were taken from the unoptimised raster.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/paint/StrokeCanvas.h"

namespace {

uint64_t Fnv1a(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// A page with a grey-green gradient, so blends over different colours show.
std::shared_ptr<pb::RenderTexture> Page(int w, int h) {
    auto t = std::make_shared<pb::RenderTexture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, {uint8_t(x * 255 / w), uint8_t(200 - y * 150 / h), uint8_t((x ^ y) & 0xFF), 255});
    return t;
}

// Ink: dark lines on white every 37 texels.
std::shared_ptr<pb::Texture2D> Ink(int w, int h) {
    auto t = std::make_shared<pb::Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x % 37 < 3 || y % 37 < 3) t->SetPixel(x, y, {20, 30, 40, 255});
    return t;
}

void PaintCases();

struct Case {
    const char* name;
    int w, h;
    float radius, aspect, hardness;
    uint8_t strength;
    bool ink;
    uint64_t expected;
};

// Every level of the loops this processor runs paints the same bytes.
TEST(StrokeRasterPin, OutputIsByteIdenticalToThePlainLoopsAtEveryLevel) {
    const pb::RasterLevel best = pb::StrokeCanvas::Level();
    for (pb::RasterLevel level : {pb::RasterLevel::Baseline, pb::RasterLevel::X86_64_V2, pb::RasterLevel::X86_64_V3}) {
        if (!pb::StrokeCanvas::SetLevel(level)) continue;
        SCOPED_TRACE(int(level));
        PaintCases();
    }
    ASSERT_TRUE(pb::StrokeCanvas::SetLevel(best));
}

void PaintCases() {
    const Case cases[] = {
        {"hard brush, square page", 256, 256, 6.4f, 1, 1, 255, false, 0x69255d9f7bdb4a1eull},
        {"soft brush, half strength", 256, 256, 16, 1, 0.3f, 128, false, 0x40305617a659a425ull},
        {"non-square texels, ink", 300, 200, 11, 1.7f, 0.8f, 255, true, 0xc02c4437c57bd7d6ull},
        {"big brush off the edges", 128, 96, 70, 1, 0.5f, 200, true, 0xbc0ebf20031711deull},
        {"page width not a vector multiple", 131, 77, 3.3f, 0.6f, 1, 255, false, 0x87a7205bb9497eb5ull},
    };
    for (const Case& c : cases) {
        auto tex = Page(c.w, c.h);
        auto ink = Ink(c.w, c.h);
        pb::StrokeCanvas canvas;
        pb::StrokeStyle style;
        style.radius = c.radius;
        style.aspect = c.aspect;
        style.hardness = c.hardness;
        style.color = {30, 90, 200, c.strength};
        style.ink = c.ink ? ink.get() : nullptr;
        // Three strokes: a zigzag crossing itself, a dot, and a stroke over the first in another colour.
        uint32_t s = canvas.BeginStroke();
        glm::vec2 p{-10, 20};
        const glm::vec2 steps[] = {{40, 13}, {35, 31}, {-50, 7}, {0.3f, 0}, {20, -45}, {61, 60}, {-5, 0.2f}};
        for (glm::vec2 d : steps) {
            canvas.PaintCapsule(*tex, s, p, p + d, style);
            p += d;
        }
        s = canvas.BeginStroke();
        canvas.PaintCapsule(*tex, s, {c.w * 0.7f, c.h * 0.3f}, {c.w * 0.7f, c.h * 0.3f}, style);
        s = canvas.BeginStroke();
        style.color = {240, 200, 10, c.strength};
        canvas.PaintCapsule(*tex, s, {5, c.h * 0.6f}, {c.w - 5.0f, c.h * 0.5f}, style);
        canvas.PaintCapsule(*tex, s, {c.w - 5.0f, c.h * 0.5f}, {c.w * 0.5f, c.h + 9.0f}, style);
        uint64_t h = Fnv1a(tex->Pixels(), tex->ByteSize());
        EXPECT_EQ(h, c.expected) << c.name << std::hex << ": got 0x" << h;
    }
}

}  // namespace
