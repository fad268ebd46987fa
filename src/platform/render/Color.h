/*
 * A float color with conversions to and from 8-bit channels and componentwise arithmetic. The
 * operators and Lerp do not clamp, so sums can pass 1; ToColor32 is where values are forced into
 * range.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/Texture.h"

namespace pb {

// A color as four floats in 0..1 (red, green, blue, alpha); values outside the range are kept
// and clamped only when drawn.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // From 0xRRGGBB and an alpha.
    static constexpr Color Hex(uint32_t rgb, float alpha = 1) {
        // For 0x314D79 the red byte is 0x31 = 49, which gives 49 / 255 = 0.192.
        return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f,
                alpha};
    }

    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    Color32 ToColor32() const {
        // Clamped before rounding, so 1.5 gives 255 instead of wrapping round in the byte; 0.5
        // gives 127.5 and rounds to 128.
        auto c = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        return {c(r), c(g), c(b), c(a)};
    }
    static Color FromColor32(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

    static Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }

    friend Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    // Alpha is scaled too; use WithAlpha afterwards to keep the opacity.
    friend Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    bool operator==(const Color&) const = default;
};

}  // namespace pb
