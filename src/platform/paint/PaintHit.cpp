/*
 * Finds where the brush's line meets a page and passes that hit to the PaintSphere on the same
 * object. Update paces the hits, and a miss either continues on the stroke's page plane or ends
 * the stroke.
 */
#include "platform/paint/PaintHit.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/paint/PaintSphere.h"

namespace pb {

std::optional<PaintHitInfo> PaintHit::Cast(glm::vec3 worldOrigin, glm::vec3 worldDirection, float maxDistance) {
    std::optional<PaintHitInfo> best;
    PaintHitInfo hit;
    for (PaintableSurface* s : PaintableSurface::ActiveSurfaces()) {
        if (!s->Raycast(worldOrigin, worldDirection, hit, true, maxDistance)) continue;
        // On equal distances the page visited first stays.
        if (!best || hit.distance < best->distance) best = hit;
    }
    return best;
}

std::optional<PaintHitInfo> PaintHit::CastNow() const {
    Transform* t = transform();
    // The zero w leaves translation out of the direction; rotation and scale still apply.
    return Cast(t->TransformPoint(origin), glm::vec3(t->LocalToWorldMatrix() * glm::vec4(direction, 0)), maxDistance);
}

void PaintHit::HitNow() {
    PaintSphere* sphere = gameObject()->GetComponent<PaintSphere>();
    if (!sphere) return;
    std::optional<PaintHitInfo> hit = CastNow();
    if (!hit && connectHits) {
        // Off the page: follow the stroke's page plane so paint resumes where the line comes back.
        PaintableSurface* s = sphere->StrokeSurface();
        PaintHitInfo plane;
        Transform* t = transform();
        // The stroke's page may have been disabled since the last hit.
        if (s && s->IsActiveAndEnabled() &&
            s->Raycast(t->TransformPoint(origin), glm::vec3(t->LocalToWorldMatrix() * glm::vec4(direction, 0)),
                       plane, false, maxDistance))
            hit = plane;
    }
    if (hit)
        sphere->Paint(*hit, connectHits);
    else
        sphere->BreakStroke();
}

void PaintHit::BreakStroke() {
    if (PaintSphere* sphere = gameObject()->GetComponent<PaintSphere>()) sphere->BreakStroke();
}

// Makes the first update hit at once.
void PaintHit::OnEnable() { sinceHit = interval; }

void PaintHit::Update() {
    sinceHit += Time::DeltaTime();
    if (sinceHit < interval) return;
    // Time beyond the interval is dropped: at 0.1 with 0.04-second frames, hits come every 0.12
    // seconds.
    sinceHit = 0;
    HitNow();
}

}  // namespace pb
