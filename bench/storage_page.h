/*
 * Draws a repeatable RGBA test picture: the same size and seed give the same pixels. PaintedPage
 * lays translucent strokes on an opaque ground and then rings over them, with both going through
 * one blend helper that clips at the edges. One random state feeds the strokes, so adding,
 * removing or reordering a draw changes everything after it.
 */
#pragma once
// A painted page like the ones players finish: white ground, black outline art, soft colored strokes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pbbench {

// Rows are stored one after another without padding, four bytes a pixel, so pixels holds width *
// height * 4 bytes.
struct Rgba8Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

inline Rgba8Image PaintedPage(int width, int height, uint32_t seed = 7) {
    // Filling with 255 also sets alpha, which blend leaves alone, so the page stays opaque.
    Rgba8Image img{width, height, std::vector<uint8_t>(size_t(width) * height * 4, 255)};
    // The + 1 gives seed 0 the state 1; xorshift can't leave a state of 0.
    uint32_t state = seed * 2654435761u + 1;
    auto rnd = [&]() {  // xorshift32 in [0, 1)
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        // The top 24 bits fit a float exactly, so the result stays below 1.
        return float(state >> 8) / float(1 << 24);
    };
    // Colors run from 0 to 255 and a from 0 to 1. Points off the page are dropped, so strokes may
    // wander outside it.
    auto blend = [&](int x, int y, const float col[3], float a) {
        if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
        uint8_t* p = &img.pixels[(size_t(y) * width + x) * 4];
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::lround(p[c] * (1 - a) + col[c] * a));
    };
    // Sizes are given for a short side of 512: a 512 x 768 page has scale 1, a 1024 x 1024 page 2.
    const float scale = float(std::min(width, height)) / 512.0f;

    // Soft strokes first (the player colors inside the outline), as chains of soft brush spheres.
    for (int s = 0; s < 36; ++s) {
        float col[3] = {40 + 215 * rnd(), 40 + 215 * rnd(), 40 + 215 * rnd()};
        float radius = (10 + 22 * rnd()) * scale;
        float x = rnd() * width, y = rnd() * height, angle = rnd() * 6.2832f;
        int steps = 30 + int(rnd() * 50);
        for (int i = 0; i < steps; ++i) {
            // Each step turns by at most 0.3 radians and moves half a radius, so neighboring discs
            // overlap into a smooth stroke.
            angle += (rnd() - 0.5f) * 0.6f;
            x += std::cos(angle) * radius * 0.5f;
            y += std::sin(angle) * radius * 0.5f;
            int r = int(radius) + 2;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    float d = std::sqrt(float(dx * dx + dy * dy));
                    // With radius 20 the strength is 0.35 up to 11 px from the center, about 0.175
                    // at 15.5 px and 0 at 20 px.
                    float a = std::clamp((radius - d) / (radius * 0.45f), 0.0f, 1.0f) * 0.35f;
                    blend(int(x) + dx, int(y) + dy, col, a);
                }
        }
    }
    // Black outline: a few antialiased rings and curves, 3 px wide.
    const float black[3] = {0, 0, 0};
    auto ring = [&](float cx, float cy, float rx, float ry) {
        int x0 = std::max(0, int(cx - rx - 4)), x1 = std::min(width - 1, int(cx + rx + 4));
        int y0 = std::max(0, int(cy - ry - 4)), y1 = std::min(height - 1, int(cy + ry + 4));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float nx = (x - cx) / rx, ny = (y - cy) / ry;
                // Approximates the distance to the ellipse: with radii 100 and 50, a point at 1.02
                // times the outline is 0.02 * 50 = 1 px away.
                float d = std::abs(std::sqrt(nx * nx + ny * ny) - 1.0f) * std::min(rx, ry);
                // Full black up to a distance of 1, half at 1.5, nothing from 2 on.
                blend(x, y, black, std::clamp(2.0f - d, 0.0f, 1.0f));
            }
    };
    ring(width * 0.5f, height * 0.45f, width * 0.38f, height * 0.35f);
    ring(width * 0.35f, height * 0.3f, width * 0.12f, height * 0.1f);
    ring(width * 0.62f, height * 0.6f, width * 0.18f, height * 0.14f);
    ring(width * 0.5f, height * 0.85f, width * 0.3f, height * 0.06f);
    for (int i = 0; i < 6; ++i) ring(width * (0.2f + 0.12f * i), height * 0.15f, 14 * scale, 14 * scale);
    return img;
}

}  // namespace pbbench
