#pragma once
#include <limits>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/paint/StrokeCanvas.h"
#include "platform/render/Texture.h"

namespace pb {

class PaintableSurface;

// Where a hit line meets a paintable page.
struct PaintHitInfo {
    PaintableSurface* surface = nullptr;  // valid in the frame of the hit only
    glm::vec3 point{0};                   // world position
    glm::vec2 uv{0};                      // u along local +x, v along local +y, 0..1 on the page
    glm::vec2 texel{0};                   // continuous texel coordinates, row 0 at the top edge
    float distance = 0;                   // world distance from the line's origin
    bool onPage = false;                  // inside the rectangle (off-page hits only continue strokes)
};

// The paintable page: a rectangle in its object's local XY plane mapped onto a texture.
// u runs along local +x and v along local +y, both 0..1 across the rectangle; the texture's row 0
// is the top edge (v = 1) and column 0 the left edge (u = 0), as a picture is seen when the
// object's axes are unmirrored. The page can be hit from either side.
class PaintableSurface : public Component {
public:
    std::shared_ptr<RenderTexture> texture;  // the page material's main texture
    glm::vec2 size{1, 1};                    // local units
    glm::vec2 center{0, 0};                  // local position of the rectangle's centre

    // The rectangle from two opposite corners in local XY.
    void SetCorners(glm::vec2 cornerA, glm::vec2 cornerB);

    // Lengths of the rectangle's edges in world units (scales of every parent included).
    glm::vec2 WorldSize() const;
    // World point of a uv on the page.
    glm::vec3 UvToWorld(glm::vec2 uv) const;
    glm::vec2 UvToTexel(glm::vec2 uv) const;

    // Meets the line origin + s * direction (s >= 0, world units) with the page's plane. With
    // onPageOnly, only a meeting inside the rectangle counts.
    bool Raycast(glm::vec3 origin, glm::vec3 direction, PaintHitInfo& hit, bool onPageOnly = true,
                 float maxDistance = std::numeric_limits<float>::infinity());

    // Every page that is active and enabled now.
    static const std::vector<PaintableSurface*>& ActiveSurfaces();

    StrokeCanvas& Canvas() { return canvas; }

    ~PaintableSurface() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    StrokeCanvas canvas;
};

}  // namespace pb
