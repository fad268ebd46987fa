#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Texture.h"

namespace pb {

// How a stroke lays paint. Distances are in texels along x; a texel row step counts `aspect`
// times a column step, so a disc stays round in world units on a page whose texels are not square.
struct StrokeStyle {
    float radius = 8;    // texels along x
    float aspect = 1;    // world height of a texel / world width of a texel
    float hardness = 1;  // 0: soft to the centre, 1: hard with a one-texel antialiased rim
    Color32 color;       // rgb of the paint; a is its strength (255 covers fully)
};

// Per-texture state that makes a stroke paint like one shape: every texel keeps the strongest
// coverage the stroke has given it and its colour from before the stroke, so overlapping
// segments of one stroke never darken each other, whatever the paint's strength.
class StrokeCanvas {
public:
    // Starts a new stroke; its id goes to PaintCapsule.
    uint32_t BeginStroke();

    // Paints the capsule from a to b (continuous texel coordinates: x from the left edge, y from
    // the top row; texel (i, j) covers [i, i+1) x [j, j+1)) into tex, clipped to the texture.
    // Returns the rectangle of texels it visited (not yet marked on the texture).
    TexRect PaintCapsule(RenderTexture& tex, uint32_t stroke, glm::vec2 a, glm::vec2 b, const StrokeStyle& style);

    // Texels visited by PaintCapsule since the canvas was made (benchmarks).
    int64_t TexelsVisited() const { return texelsVisited; }

private:
    // Page-sized buffers on large pages where the system offers them: a stroke walks across
    // rows that are each a page apart, and small pages would cost a TLB miss per row and buffer.
    struct Buffer {
        uint32_t* data = nullptr;
        size_t count = 0;
        Buffer() = default;
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;
        ~Buffer();
        void Assign(size_t n);  // n zeroed words
    };

    // One row of a capsule: texels [x0, x1); [lineFrom, lineTo) are nearest to the segment's
    // line, those before it to a (aFirst) or b, those after it to the other end.
    struct RowSpan {
        int y = 0, x0 = 0, x1 = 0, lineFrom = 0, lineTo = 0;
        bool aFirst = true;
    };

    void Fit(const RenderTexture& tex);
    void FitPaint(Color32 color);

    Buffer state;  // stroke id << 8 | coverage
    Buffer base;   // the texel's colour before the stroke that owns it
    std::vector<uint32_t> coverage;  // one row's coverage, a byte per channel
    std::vector<uint8_t> paint;      // one row of the paint colour, opaque
    Color32 paintColor{0, 0, 0, 0};
    std::vector<RowSpan> spans;
    const RenderTexture* fitted = nullptr;
    int width = 0, height = 0;
    uint32_t nextStroke = 1;
    int64_t texelsVisited = 0;
};

}  // namespace pb
