#include "platform/paint/StrokeCanvas.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

// Coverage of one row's span of n texels. Texels [lineFrom, lineTo) are nearest to the segment's
// line, those before and after it to one end point each. Keeps each texel's strongest coverage of
// this stroke and its colour from before the stroke. Branch-free over plain arrays so the
// compiler vectorises it (one pass for the whole span, as short passes cost more than they do);
// clamps are integer ones because float comparisons would stop it.
void CoverRow(const uint8_t* __restrict pixels, uint32_t* __restrict state, uint32_t* __restrict base,
              uint32_t* __restrict coverage, int n, int lineFrom, int lineTo, const Form first, const Form line,
              const Form last, const Cover c) {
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
        uint32_t under = base[i];
        int32_t old = (st & 0xFFFFFF00u) == c.tag ? int32_t(st & 0xFFu) : 0;
        cov = cov > old ? cov : old;
        uint32_t cur;
        std::memcpy(&cur, pixels + 4 * i, 4);
        base[i] = old == 0 ? cur : under;  // the first touch of this stroke keeps the colour under it
        state[i] = c.tag | uint32_t(cov);
        coverage[i] = uint32_t(cov) * 0x01010101u;  // one byte per channel
    }
}

// pixels = under * (1 - k) + paint * k for every channel byte, rounded; every step fits 16 bits.
void BlendRun(uint8_t* __restrict pixels, const uint8_t* __restrict under, const uint8_t* __restrict k,
              const uint8_t* __restrict paint, int bytes) {
    for (int j = 0; j < bytes; ++j) {
        uint16_t x = uint16_t(under[j] * (255 - k[j]) + paint[j] * k[j] + 128);
        pixels[j] = uint8_t((x + (x >> 8)) >> 8);
    }
}

// floor/ceil results as indices in [lo, hi], whatever the float's size (NaN gives lo).
inline int ClampToInt(float v, int lo, int hi) {
    if (!(v > float(lo))) return lo;
    if (v > float(hi)) return hi;
    return int(v);
}

}  // namespace

StrokeCanvas::Buffer::~Buffer() { std::free(data); }

void StrokeCanvas::Buffer::Assign(size_t n) {
    constexpr size_t kLargePage = size_t(2) << 20;
    std::free(data);
    size_t bytes = (n * sizeof(uint32_t) + kLargePage - 1) / kLargePage * kLargePage;
    data = static_cast<uint32_t*>(std::aligned_alloc(kLargePage, bytes));
    assert(data);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(data, bytes, MADV_HUGEPAGE);  // a hint; plain pages work too
#endif
    std::memset(data, 0, bytes);
    count = n;
}

uint32_t StrokeCanvas::BeginStroke() {
    if (nextStroke > kMaxStroke) {
        // Ids wrapped: forget every old stroke so none is mistaken for a new one.
        std::memset(state.data, 0, state.count * sizeof(uint32_t));
        nextStroke = 1;
    }
    return nextStroke++;
}

void StrokeCanvas::Fit(const RenderTexture& tex) {
    if (fitted == &tex && width == tex.Width() && height == tex.Height()) return;
    fitted = &tex;
    width = tex.Width();
    height = tex.Height();
    state.Assign(size_t(width) * size_t(height));
    base.Assign(size_t(width) * size_t(height));
    coverage.assign(size_t(width), 0u);
    paint.clear();
}

void StrokeCanvas::FitPaint(Color32 color) {
    Color32 opaque{color.r, color.g, color.b, 255};
    if (paint.size() == size_t(width) * 4 && paintColor == opaque) return;
    paintColor = opaque;
    paint.resize(size_t(width) * 4);
    for (size_t i = 0; i < paint.size(); i += 4)
        paint[i] = opaque.r, paint[i + 1] = opaque.g, paint[i + 2] = opaque.b, paint[i + 3] = opaque.a;
}

TexRect StrokeCanvas::PaintCapsule(RenderTexture& tex, uint32_t stroke, glm::vec2 a, glm::vec2 b,
                                   const StrokeStyle& style) {
    Fit(tex);
    // Beyond this the brush covers any page; the cap keeps the coverage arithmetic in int range.
    const float r = std::min(style.radius, 65536.0f);
    const float aspect = style.aspect > 0 ? style.aspect : 1.0f;
    if (!(r > 0) || stroke == 0 || stroke > kMaxStroke || style.color.a == 0) return {};
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return {};
    FitPaint(style.color);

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

    // First every row's span, then the rows: while one row is painted the memory of rows a few
    // ahead is fetched. Each row is a page away from the last, so without that every row of
    // every buffer would wait for memory.
    spans.clear();
    for (int y = row0; y < row1; ++y) {
        const float cy = (float(y) + 0.5f) * aspect;
        const float py = cy - ay, pyb = cy - by;

        // The row's exact span: its crossings with the two end circles and the two long edges.
        float xl = INFINITY, xr = -INFINITY;
        auto circle = [&](float cx, float dy) {
            if (dy * dy > r * r) return;
            float h = std::sqrt(r * r - dy * dy);
            xl = std::min(xl, cx - h), xr = std::max(xr, cx + h);
        };
        circle(ax, py);
        circle(bx, pyb);
        if (slopedY) {
            for (float side : {-r, r}) {
                float t = (py - side * ny) * invAby;
                if (t < 0 || t > 1) continue;
                float x = ax + side * nx + t * abx;
                xl = std::min(xl, x), xr = std::max(xr, x);
            }
        }
        RowSpan span{y, ClampToInt(std::ceil(xl - 0.5f), 0, width), ClampToInt(std::floor(xr - 0.5f) + 1, 0, width)};
        if (span.x1 <= span.x0) continue;

        // Split the span where the nearest point of the segment changes: before the start's
        // perpendicular (nearest to a), between (nearest to the line), after (nearest to b).
        // Along the row the projection t(x) = ((x - ax) * abx + py * aby) / len2 is linear.
        span.lineFrom = span.lineTo = span.x1;
        if (slopedX) {
            float xt0 = ax - py * aby * invAbx;  // t = 0
            float xt1 = xt0 + len2 * invAbx;     // t = 1
            span.aFirst = abx > 0;
            span.lineFrom = ClampToInt(std::ceil(std::min(xt0, xt1) - 0.5f), span.x0, span.x1);
            span.lineTo = ClampToInt(std::floor(std::max(xt0, xt1) - 0.5f) + 1, span.lineFrom, span.x1);
        } else if (!disc) {
            float t = py * aby / len2;  // the same along the whole row
            if (t >= 0 && t <= 1) span.lineFrom = span.x0, span.lineTo = span.x1;
            else if (t > 1) span.aFirst = false;  // the whole row is nearest to b
        }
        spans.push_back(span);
    }

    constexpr size_t kAhead = 4;  // rows
    uint8_t* pixels = tex.Pixels();
    auto fetch = [&](const RowSpan& span) {
        size_t from = size_t(span.y) * size_t(width) + size_t(span.x0), to = from + size_t(span.x1 - span.x0);
        for (size_t i = from; i < to + 16; i += 16) {  // 16 words: one cache line
            __builtin_prefetch(pixels + std::min(i, to - 1) * 4, 1);
            __builtin_prefetch(state.data + std::min(i, to - 1), 1);
            __builtin_prefetch(base.data + std::min(i, to - 1), 1);
        }
    };
    for (size_t k = 0; k < std::min(kAhead, spans.size()); ++k) fetch(spans[k]);

    int rx0 = width, rx1 = 0, ry0 = height, ry1 = 0;
    for (size_t k = 0; k < spans.size(); ++k) {
        if (k + kAhead < spans.size()) fetch(spans[k + kAhead]);
        const RowSpan& span = spans[k];
        const int y = span.y, x0 = span.x0, x1 = span.x1;
        const float cy = (float(y) + 0.5f) * aspect;
        const float py = cy - ay, pyb = cy - by;
        // Forms relative to the span's first texel centre cx.
        const float cx = float(x0) + 0.5f;
        const Form toA{1, cx - ax, py * py}, toB{1, cx - bx, pyb * pyb};
        const Form toLine{nx, (cx - ax) * nx + py * ny, 0};
        const size_t at = size_t(y) * size_t(width) + size_t(x0);
        const int n = x1 - x0;
        CoverRow(pixels + at * 4, state.data + at, base.data + at, coverage.data(), n, span.lineFrom - x0,
                 span.lineTo - x0, span.aFirst ? toA : toB, toLine, span.aFirst ? toB : toA, cover);
        BlendRun(pixels + at * 4, reinterpret_cast<const uint8_t*>(base.data + at),
                 reinterpret_cast<const uint8_t*>(coverage.data()), paint.data(), 4 * n);

        texelsVisited += n;
        rx0 = std::min(rx0, x0), rx1 = std::max(rx1, x1);
        ry0 = std::min(ry0, y), ry1 = std::max(ry1, y + 1);
    }
    if (rx1 <= rx0 || ry1 <= ry0) return {};
    return {rx0, ry0, rx1 - rx0, ry1 - ry0};
}

}  // namespace pb
