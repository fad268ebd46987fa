#pragma once
#include <limits>
#include <optional>

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/paint/PaintableSurface.h"

namespace pb {

// Casts the brush's hit line onto the nearest page and, while enabled, has the PaintSphere on
// the same object paint there. Enable it to let paint flow; with connectHits the hits of one
// stroke join into a continuous line. A stroke that slides off the page runs on along the
// page's plane (clipped), so it comes back without a gap or a jump.
class PaintHit : public Component {
public:
    glm::vec3 origin{0, 0, 0};     // local start of the hit line (the brush tip)
    glm::vec3 direction{0, 0, 1};  // local direction of the hit line
    float maxDistance = std::numeric_limits<float>::infinity();
    float interval = 0;            // seconds of scaled time between hits; 0: every frame
    bool connectHits = false;

    // The nearest active page the world line meets inside its rectangle.
    static std::optional<PaintHitInfo> Cast(glm::vec3 worldOrigin, glm::vec3 worldDirection,
                                            float maxDistance = std::numeric_limits<float>::infinity());
    // The hit of this object's line now.
    std::optional<PaintHitInfo> CastNow() const;

    // Hits once now, as the frame update does.
    void HitNow();
    // The next hit starts a new stroke.
    void BreakStroke();

protected:
    void OnEnable() override;
    void Update() override;

private:
    float sinceHit = 0;
};

}  // namespace pb
