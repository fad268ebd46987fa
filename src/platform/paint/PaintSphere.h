#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/paint/PaintableSurface.h"

namespace pb {

// Paints a soft disc of a color where a hit meets a page. Connected hits of one stroke are
// joined by the exact capsule between them, so a stroke is continuous at any finger speed and
// never darkens where its own segments overlap.
class PaintSphere : public Component {
public:
    float radius = 0.1f;              // world units on the page
    glm::vec4 color{0, 0, 0, 1};      // rgba 0..1; alpha is the paint's strength
    float hardness = 0.8f;            // 0: soft to the centre, 1: hard edge

    // Paints at the hit. With connect and a stroke going on the same page, the stroke runs on
    // from its previous hit; otherwise a new stroke starts here.
    void Paint(const PaintHitInfo& hit, bool connect);
    // The next hit starts a new stroke.
    void BreakStroke();

    bool InStroke() const { return strokeSurface.IsValid(); }
    PaintableSurface* StrokeSurface() const { return strokeSurface.Get(); }
    // Texels the last Paint marked changed on the page (empty when it painted nothing).
    TexRect LastChangedRect() const { return lastChanged; }

    // The style of a disc of this sphere on that page.
    StrokeStyle StyleOn(const PaintableSurface& surface) const;

private:
    Ref<PaintableSurface> strokeSurface;
    uint32_t strokeId = 0;
    glm::vec2 lastTexel{0};
    TexRect lastChanged;
};

}  // namespace pb
