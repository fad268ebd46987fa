#include "platform/paint/StrokeCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pb {
namespace {

constexpr uint32_t kMaxStroke = 0xFFFFFF;  // ids share a word with an 8-bit coverage

// Rounded x / 255 in both 16-bit lanes of x (each lane at most 255 * 255).
inline uint32_t Div255Lanes(uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

struct Span {
    float ax, ay;       // segment start, row-scaled space
    float abx, aby;     // segment vector
    float invLen2;      // 1 / |ab|^2, 0 for a disc
    float r2;           // radius^2
    float invRamp;      // 1 / (r^2 - inner^2)
    float strength;     // coverage 1 -> this many 255ths
    uint32_t colorRB;   // paint red and blue lanes
    uint32_t colorGA;   // paint green and (opaque) alpha lanes
};

// One row of texels [0, n) starting at texel-centre x = cx0, row-scaled y = cy. Written without
// branches over plain arrays so the compiler vectorises it.
void PaintRow(uint8_t* __restrict pixels, uint32_t* __restrict state, uint32_t* __restrict base, int n,
              float cx0, float cy, const Span& s, uint32_t stroke) {
    const uint32_t tag = stroke << 8;
    const float py = cy - s.ay;
    const float pyab = py * s.aby;
    for (int i = 0; i < n; ++i) {
        float px = cx0 + float(i) - s.ax;
        float t = std::clamp((px * s.abx + pyab) * s.invLen2, 0.0f, 1.0f);
        float ex = px - t * s.abx;
        float ey = py - t * s.aby;
        float c = std::clamp((s.r2 - (ex * ex + ey * ey)) * s.invRamp, 0.0f, 1.0f);
        uint32_t cov = uint32_t(int(c * s.strength + 0.5f));

        uint32_t st = state[i];
        uint32_t old = (st & 0xFFFFFF00u) == tag ? (st & 0xFFu) : 0u;
        cov = std::max(cov, old);
        uint32_t cur;
        std::memcpy(&cur, pixels + 4 * i, 4);
        uint32_t b = old == 0 ? cur : base[i];
        base[i] = b;
        state[i] = tag | cov;

        uint32_t keep = 255u - cov;
        uint32_t rb = Div255Lanes((b & 0x00FF00FFu) * keep + s.colorRB * cov);
        uint32_t ga = Div255Lanes(((b >> 8) & 0x00FF00FFu) * keep + s.colorGA * cov);
        uint32_t out = rb | (ga << 8);
        std::memcpy(pixels + 4 * i, &out, 4);
    }
}

// Converts a coordinate to an int index range safely, whatever the float's size.
inline int ClampToInt(float v, int lo, int hi) {
    if (!(v > float(lo))) return lo;  // also NaN
    if (v > float(hi)) return hi;
    return int(v);
}

}  // namespace

uint32_t StrokeCanvas::BeginStroke() {
    if (nextStroke > kMaxStroke) {
        // Ids wrapped: forget every old stroke so none is mistaken for a new one.
        std::fill(state.begin(), state.end(), 0u);
        nextStroke = 1;
    }
    return nextStroke++;
}

void StrokeCanvas::Fit(const RenderTexture& tex) {
    if (fitted == &tex && width == tex.Width() && height == tex.Height()) return;
    fitted = &tex;
    width = tex.Width();
    height = tex.Height();
    state.assign(size_t(width) * size_t(height), 0u);
    base.assign(size_t(width) * size_t(height), 0u);
}

TexRect StrokeCanvas::PaintCapsule(RenderTexture& tex, uint32_t stroke, glm::vec2 a, glm::vec2 b,
                                   const StrokeStyle& style) {
    Fit(tex);
    const float r = style.radius;
    const float aspect = style.aspect > 0 ? style.aspect : 1.0f;
    if (!(r > 0) || stroke == 0 || stroke > kMaxStroke || style.color.a == 0) return {};
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return {};

    // Work in a space where rows are scaled by the aspect, so the capsule is round there.
    Span s{};
    s.ax = a.x;
    s.ay = a.y * aspect;
    s.abx = b.x - a.x;
    s.aby = b.y * aspect - s.ay;
    float len2 = s.abx * s.abx + s.aby * s.aby;
    s.invLen2 = len2 > 1e-12f ? 1.0f / len2 : 0.0f;
    float inner = std::max(0.0f, std::min(std::clamp(style.hardness, 0.0f, 1.0f) * r, r - 1.0f));
    s.r2 = r * r;
    s.invRamp = 1.0f / (s.r2 - inner * inner);
    s.strength = float(style.color.a);
    s.colorRB = uint32_t(style.color.r) | (uint32_t(style.color.b) << 16);
    s.colorGA = uint32_t(style.color.g) | (255u << 16);

    // Rows whose centres the capsule reaches: |row-scaled y - segment| <= r.
    float minY = std::min(s.ay, s.ay + s.aby) - r, maxY = std::max(s.ay, s.ay + s.aby) + r;
    int row0 = ClampToInt(std::ceil(minY / aspect - 0.5f), 0, height);
    int row1 = ClampToInt(std::floor(maxY / aspect - 0.5f) + 1, 0, height);

    int rx0 = width, rx1 = 0, ry0 = height, ry1 = 0;
    uint8_t* pixels = tex.Pixels();
    for (int y = row0; y < row1; ++y) {
        float cy = (float(y) + 0.5f) * aspect;
        // The part of the segment within r of this row, widened by r: a tight bound on the row's span.
        float t0 = 0, t1 = 1;
        if (std::fabs(s.aby) > 1e-12f) {
            float ta = (cy - r - s.ay) / s.aby, tb = (cy + r - s.ay) / s.aby;
            t0 = std::max(0.0f, std::min(ta, tb));
            t1 = std::min(1.0f, std::max(ta, tb));
            if (t0 > t1) continue;
        } else if (std::fabs(cy - s.ay) > r) {
            continue;
        }
        float xa = s.ax + t0 * s.abx, xb = s.ax + t1 * s.abx;
        float minX = std::min(xa, xb) - r, maxX = std::max(xa, xb) + r;
        int x0 = ClampToInt(std::ceil(minX - 0.5f), 0, width);
        int x1 = ClampToInt(std::floor(maxX - 0.5f) + 1, 0, width);
        if (x1 <= x0) continue;
        size_t at = size_t(y) * size_t(width) + size_t(x0);
        PaintRow(pixels + at * 4, state.data() + at, base.data() + at, x1 - x0, float(x0) + 0.5f, cy, s, stroke);
        texelsVisited += x1 - x0;
        rx0 = std::min(rx0, x0), rx1 = std::max(rx1, x1);
        ry0 = std::min(ry0, y), ry1 = std::max(ry1, y + 1);
    }
    if (rx1 <= rx0 || ry1 <= ry0) return {};
    return {rx0, ry0, rx1 - rx0, ry1 - ry0};
}

}  // namespace pb
