#include "platform/paint/StrokeCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pb {
namespace {

constexpr uint32_t kMaxStroke = 0xFFFFFF;  // ids share a word with an 8-bit coverage

struct Cover {
    float r2;        // radius^2
    float scale;     // (r^2 - d^2) -> coverage in 255ths of full paint
    int32_t maxCov;  // the paint's strength, 255ths
    uint32_t tag;    // stroke id << 8
};

// Squared distance to the stroke along a run of texels i: (i * w + u)^2 + v.
struct Form {
    float w, u, v;
};

// The row loops are inlined into each build of RasterSpansBody (one per instruction-set level).
#define PB_ROW_LOOP [[gnu::always_inline]] inline

// Paints one row's span of n texels. Texels [lineFrom, lineTo) are nearest to the segment's line,
// those before and after it to one end point each. Keeps each texel's strongest coverage of this
// stroke and its colour from before the stroke, and blends paint over that colour:
// under * (1 - k) + paint * k per channel, rounded, two channels at a time in 16-bit fields
// (every step fits 16 bits). One pass over texel words, branch-free so the compiler vectorises
// it; clamps are integer ones because float comparisons would stop it.
PB_ROW_LOOP void PaintRow(uint8_t* __restrict pixels, uint32_t* __restrict state, uint32_t* __restrict base, int n,
                          int lineFrom, int lineTo, const Form first, const Form line, const Form last,
                          const Cover c, uint32_t paintRB, uint32_t paintGA) {
    for (int i = 0; i < n; ++i) {
        bool before = i < lineFrom, after = i >= lineTo;
        float w = before ? first.w : (after ? last.w : line.w);
        float u = before ? first.u : (after ? last.u : line.u);
        float v = before ? first.v : (after ? last.v : line.v);
        float q = float(i) * w + u;
        int32_t cov = int32_t((c.r2 - (q * q + v)) * c.scale + 0.5f);
        cov = cov > 0 ? cov : 0;
        cov = cov < c.maxCov ? cov : c.maxCov;

        uint32_t st = state[i];
        int32_t old = (st & 0xFFFFFF00u) == c.tag ? int32_t(st & 0xFFu) : 0;
        cov = cov > old ? cov : old;
        uint32_t cur;
        std::memcpy(&cur, pixels + 4 * i, 4);
        const uint32_t under = old == 0 ? cur : base[i];  // the first touch of this stroke keeps the colour under it
        base[i] = under;
        state[i] = c.tag | uint32_t(cov);

        const uint32_t k = uint32_t(cov), ik = 255 - k;
        uint32_t rb = (under & 0x00FF00FFu) * ik + paintRB * k + 0x00800080u;
        uint32_t ga = ((under >> 8) & 0x00FF00FFu) * ik + paintGA * k + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        ga = (ga + ((ga >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
        const uint32_t out = rb | ga;
        std::memcpy(pixels + 4 * i, &out, 4);
    }
}

// Each byte held at or below the ink's, so lines stay on top of the paint.
PB_ROW_LOOP void UnderInk(uint8_t* __restrict pixels, const uint8_t* __restrict ink, int bytes) {
    for (int j = 0; j < bytes; ++j) pixels[j] = pixels[j] < ink[j] ? pixels[j] : ink[j];
}

// floor/ceil results as indices in [lo, hi], whatever the float's size (NaN gives lo).
PB_ROW_LOOP int ClampToInt(float v, int lo, int hi) {
    if (!(v > float(lo))) return lo;
    if (v > float(hi)) return hi;
    return int(v);
}

struct SpanJob {
    uint8_t* pixels;
    uint32_t* state;
    uint32_t* base;
    uint32_t paintRB, paintGA;  // the opaque paint's channels in 16-bit fields
    const uint8_t* ink;  // or nullptr
    int width;
    float aspect, ax, ay, bx, by, nx, ny;
    Cover cover;
    // The segment, in the frame where rows are scaled by the aspect.
    float r, abx, aby, len2, invAbx, invAby;
    bool disc, slopedX, slopedY;
    int row0, row1;
};

struct SpanResult {
    int x0, x1, y0, y1;
    int64_t texels;
};

// Rows lie a page width apart, so the hardware prefetcher does not follow them: ask for the
// lines of a row a few rows ahead of the one being painted.
PB_ROW_LOOP void PrefetchSpan(const SpanJob& j, const StrokeRowSpan& span) {
    const size_t at = size_t(span.y) * size_t(j.width) + size_t(span.x0);
    const size_t bytes = size_t(span.x1 - span.x0) * 4;
    const char* p = reinterpret_cast<const char*>(j.pixels + at * 4);
    const char* st = reinterpret_cast<const char*>(j.state + at);
    const char* b = reinterpret_cast<const char*>(j.base + at);
    for (size_t o = 0; o < bytes + 63; o += 64) {
        __builtin_prefetch(p + o, 1);
        __builtin_prefetch(st + o, 1);
        __builtin_prefetch(b + o, 1);
    }
    if (j.ink) {
        const char* k = reinterpret_cast<const char*>(j.ink + at * 4);
        for (size_t o = 0; o < bytes + 63; o += 64) __builtin_prefetch(k + o, 0);
    }
}

// The rows of the capsule and where each splits between nearest-to-an-end and nearest-to-the-line.
PB_ROW_LOOP size_t BuildSpans(const SpanJob& j, StrokeRowSpan* spans) {
    size_t count = 0;
    for (int y = j.row0; y < j.row1; ++y) {
        const float cy = (float(y) + 0.5f) * j.aspect;
        const float py = cy - j.ay, pyb = cy - j.by;

        // The row's exact span: its crossings with the two end circles and the two long edges.
        float xl = INFINITY, xr = -INFINITY;
        auto circle = [&](float cx, float dy) {
            if (dy * dy > j.r * j.r) return;
            float h = std::sqrt(j.r * j.r - dy * dy);
            xl = std::min(xl, cx - h), xr = std::max(xr, cx + h);
        };
        circle(j.ax, py);
        circle(j.bx, pyb);
        if (j.slopedY) {
            for (float side : {-j.r, j.r}) {
                float t = (py - side * j.ny) * j.invAby;
                if (t < 0 || t > 1) continue;
                float x = j.ax + side * j.nx + t * j.abx;
                xl = std::min(xl, x), xr = std::max(xr, x);
            }
        }
        StrokeRowSpan& span = spans[count];
        span.y = y;
        span.x0 = ClampToInt(std::ceil(xl - 0.5f), 0, j.width);
        span.x1 = ClampToInt(std::floor(xr - 0.5f) + 1, 0, j.width);
        if (span.x1 <= span.x0) continue;
        span.aFirst = true;

        // Split the span where the nearest point of the segment changes: before the start's
        // perpendicular (nearest to a), between (nearest to the line), after (nearest to b).
        // Along the row the projection t(x) = ((x - j.ax) * j.abx + py * j.aby) / j.len2 is linear.
        span.lineFrom = span.lineTo = span.x1;
        if (j.slopedX) {
            float xt0 = j.ax - py * j.aby * j.invAbx;  // t = 0
            float xt1 = xt0 + j.len2 * j.invAbx;     // t = 1
            span.aFirst = j.abx > 0;
            span.lineFrom = ClampToInt(std::ceil(std::min(xt0, xt1) - 0.5f), span.x0, span.x1);
            span.lineTo = ClampToInt(std::floor(std::max(xt0, xt1) - 0.5f) + 1, span.lineFrom, span.x1);
        } else if (!j.disc) {
            float t = py * j.aby / j.len2;  // the same along the whole row
            if (t >= 0 && t <= 1) span.lineFrom = span.x0, span.lineTo = span.x1;
            else if (t > 1) span.aFirst = false;  // the whole row is nearest to b
        }
        ++count;
    }

    return count;
}

constexpr size_t kPrefetchRows = 2;

PB_ROW_LOOP SpanResult RasterSpansBody(const SpanJob& j, const StrokeRowSpan* spans, size_t count) {
    SpanResult res{j.width, 0, INT32_MAX, 0, 0};
    for (size_t k = 0; k < count && k < kPrefetchRows; ++k) PrefetchSpan(j, spans[k]);
    for (size_t k = 0; k < count; ++k) {
        if (k + kPrefetchRows < count) PrefetchSpan(j, spans[k + kPrefetchRows]);
        const StrokeRowSpan& span = spans[k];
        const int y = span.y, x0 = span.x0, x1 = span.x1;
        const float cy = (float(y) + 0.5f) * j.aspect;
        const float py = cy - j.ay, pyb = cy - j.by;
        // Forms relative to the span's first texel centre cx.
        const float cx = float(x0) + 0.5f;
        const Form toA{1, cx - j.ax, py * py}, toB{1, cx - j.bx, pyb * pyb};
        const Form toLine{j.nx, (cx - j.ax) * j.nx + py * j.ny, 0};
        const size_t at = size_t(y) * size_t(j.width) + size_t(x0);
        const int n = x1 - x0;
        PaintRow(j.pixels + at * 4, j.state + at, j.base + at, n, span.lineFrom - x0, span.lineTo - x0,
                 span.aFirst ? toA : toB, toLine, span.aFirst ? toB : toA, j.cover, j.paintRB, j.paintGA);
        if (j.ink) UnderInk(j.pixels + at * 4, j.ink + at * 4, 4 * n);

        res.texels += n;
        res.x0 = std::min(res.x0, x0), res.x1 = std::max(res.x1, x1);
        res.y0 = std::min(res.y0, y), res.y1 = std::max(res.y1, y + 1);
    }
    return res;
}

using RasterFn = SpanResult (*)(const SpanJob&, StrokeRowSpan*);

SpanResult RasterBaseline(const SpanJob& j, StrokeRowSpan* spans) {
    return RasterSpansBody(j, spans, BuildSpans(j, spans));
}

// The same loops built for newer x86-64 levels; the baseline (SSE2) stays for older machines.
#if defined(__x86_64__) && defined(__GNUC__)
#define PB_RASTER_LEVELS 1
[[gnu::target("arch=x86-64-v2")]] SpanResult RasterV2(const SpanJob& j, StrokeRowSpan* spans) {
    return RasterSpansBody(j, spans, BuildSpans(j, spans));
}
[[gnu::target("arch=x86-64-v3")]] SpanResult RasterV3(const SpanJob& j, StrokeRowSpan* spans) {
    return RasterSpansBody(j, spans, BuildSpans(j, spans));
}
#endif

RasterLevel BestLevel() {
#ifdef PB_RASTER_LEVELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi2"))
        return RasterLevel::X86_64_V3;
    if (__builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("popcnt")) return RasterLevel::X86_64_V2;
#endif
    return RasterLevel::Baseline;
}

RasterLevel& ChosenLevel() {
    static RasterLevel level = BestLevel();
    return level;
}

RasterFn RasterFor(RasterLevel level) {
    switch (level) {
#ifdef PB_RASTER_LEVELS
        case RasterLevel::X86_64_V3: return RasterV3;
        case RasterLevel::X86_64_V2: return RasterV2;
#endif
        default: return RasterBaseline;
    }
}

}  // namespace

RasterLevel StrokeCanvas::Level() { return ChosenLevel(); }

bool StrokeCanvas::SetLevel(RasterLevel level) {
    if (level == RasterLevel::Best) level = BestLevel();
    if (level != RasterLevel::Baseline && int(level) > int(BestLevel())) return false;
    ChosenLevel() = level;
    return true;
}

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
    // Beyond this the brush covers any page; the cap keeps the coverage arithmetic in int range.
    const float r = std::min(style.radius, 65536.0f);
    const float aspect = style.aspect > 0 ? style.aspect : 1.0f;
    if (!(r > 0) || stroke == 0 || stroke > kMaxStroke || style.color.a == 0) return {};
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return {};

    // A hard brush ramps over one texel at the rim; a soft one from its centre.
    const float inner = std::max(0.0f, std::min(std::clamp(style.hardness, 0.0f, 1.0f) * r, r - 1.0f));
    const Cover cover{r * r, float(style.color.a) / (r * r - inner * inner), int32_t(style.color.a), stroke << 8};

    // Work where rows are scaled by the aspect, so the capsule is round there.
    const float ax = a.x, ay = a.y * aspect, bx = b.x, by = b.y * aspect;
    const float abx = bx - ax, aby = by - ay;
    const float len2 = abx * abx + aby * aby;
    const bool disc = len2 < 1e-8f;
    const float len = std::sqrt(len2);
    const float nx = disc ? 0 : -aby / len, ny = disc ? 0 : abx / len;  // unit normal of the segment
    const bool slopedX = !disc && std::fabs(abx) > 1e-6f;
    const bool slopedY = !disc && std::fabs(aby) > 1e-6f;
    const float invAbx = slopedX ? 1.0f / abx : 0, invAby = slopedY ? 1.0f / aby : 0;

    const float minY = std::min(ay, by) - r, maxY = std::max(ay, by) + r;
    const int row0 = ClampToInt(std::ceil(minY / aspect - 0.5f), 0, height);
    const int row1 = ClampToInt(std::floor(maxY / aspect - 0.5f) + 1, 0, height);

    // Spans are written in place: a span built aside and copied in stalls on store forwarding.
    if (spans.size() < size_t(std::max(0, row1 - row0))) spans.resize(size_t(row1 - row0));
    const uint8_t* ink =
        style.ink && style.ink->Width() == width && style.ink->Height() == height ? style.ink->Pixels() : nullptr;
    const uint32_t paintRB = uint32_t(style.color.r) | uint32_t(style.color.b) << 16;
    const uint32_t paintGA = uint32_t(style.color.g) | 255u << 16;
    const SpanJob job{tex.Pixels(), state.data(), base.data(), paintRB, paintGA, ink, width, aspect,
                      ax, ay, bx, by, nx, ny, cover, r, abx, aby, len2, invAbx, invAby, disc, slopedX, slopedY,
                      row0, row1};
    const SpanResult res = RasterFor(ChosenLevel())(job, spans.data());
    texelsVisited += res.texels;
    const int rx0 = res.x0, rx1 = res.x1, ry0 = res.y0, ry1 = res.y1;
    if (rx1 <= rx0 || ry1 <= ry0) return {};
    return {rx0, ry0, rx1 - rx0, ry1 - ry0};
}

}  // namespace pb
