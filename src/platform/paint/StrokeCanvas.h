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
    // Ink that paint never covers (a coloring page's lines): each channel of a painted texel is
    // kept at or below the ink's. Ignored unless it has the texture's size.
    const Texture2D* ink = nullptr;
};

// Instruction-set levels the raster's loops are built for (x86-64; elsewhere only Baseline).
enum class RasterLevel { Best = -1, Baseline = 0, X86_64_V2 = 1, X86_64_V3 = 2 };

// One row of a capsule: texels [x0, x1); [lineFrom, lineTo) are nearest to the segment's
// line, those before it to a (aFirst) or b, those after it to the other end.
struct StrokeRowSpan {
    int y = 0, x0 = 0, x1 = 0, lineFrom = 0, lineTo = 0;
    bool aFirst = true;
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

    // The loops in use: the best this processor runs unless set (tests and benchmarks compare
    // levels). False, and no change, for a level the processor lacks.
    static RasterLevel Level();
    static bool SetLevel(RasterLevel level);

    // Texels visited by PaintCapsule since the canvas was made (benchmarks).
    int64_t TexelsVisited() const { return texelsVisited; }

private:
    using RowSpan = StrokeRowSpan;

    void Fit(const RenderTexture& tex);

    std::vector<uint32_t> state;  // stroke id << 8 | coverage
    std::vector<uint32_t> base;   // the texel's colour before the stroke that owns it
    std::vector<RowSpan> spans;
    const RenderTexture* fitted = nullptr;
    int width = 0, height = 0;
    uint32_t nextStroke = 1;
    int64_t texelsVisited = 0;
};

}  // namespace pb
