/*
 * Maps a page's rectangle between uv, texels and world space, and meets lines with its plane.
 * Raycast carries the line into local space, where the plane is z = 0, and turns the meeting point
 * into uv and texel. Enabled pages stand in one registry shared by all surfaces; OnDisable and the
 * destructor both take a page out.
 */
#include "platform/paint/PaintableSurface.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"

namespace pb {
namespace {

std::vector<PaintableSurface*>& Registry() {
    static std::vector<PaintableSurface*> surfaces;
    return surfaces;
}

}  // namespace

// The registry holds raw pointers, so none may outlive its page.
PaintableSurface::~PaintableSurface() { std::erase(Registry(), this); }

void PaintableSurface::OnEnable() {
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void PaintableSurface::OnDisable() { std::erase(Registry(), this); }

const std::vector<PaintableSurface*>& PaintableSurface::ActiveSurfaces() { return Registry(); }

void PaintableSurface::SetCorners(glm::vec2 cornerA, glm::vec2 cornerB) {
    center = (cornerA + cornerB) * 0.5f;
    size = glm::abs(cornerB - cornerA);
}

glm::vec2 PaintableSurface::WorldSize() const {
    glm::mat4 m = transform()->LocalToWorldMatrix();
    return {glm::length(glm::vec3(m * glm::vec4(size.x, 0, 0, 0))),
            glm::length(glm::vec3(m * glm::vec4(0, size.y, 0, 0)))};
}

glm::vec3 PaintableSurface::UvToWorld(glm::vec2 uv) const {
    glm::vec2 local = center + (uv - 0.5f) * size;
    return transform()->TransformPoint(glm::vec3(local, 0));
}

// Not clamped: an off-page uv gives texels outside the texture. With 200 rows, v = 0.75 gives y =
// 50.
glm::vec2 PaintableSurface::UvToTexel(glm::vec2 uv) const {
    if (!texture) return {0, 0};
    return {uv.x * float(texture->Width()), (1.0f - uv.y) * float(texture->Height())};
}

bool PaintableSurface::Raycast(glm::vec3 origin, glm::vec3 direction, PaintHitInfo& hit, bool onPageOnly,
                               float maxDistance) {
    if (size.x <= 0 || size.y <= 0) return false;
    glm::mat4 toWorld = transform()->LocalToWorldMatrix();
    if (std::fabs(glm::determinant(toWorld)) < 1e-12f) return false;  // flattened: no plane to meet
    glm::mat4 toLocal = glm::inverse(toWorld);
    // The line's parameter is the same in both spaces: the map is affine.
    glm::vec3 o = glm::vec3(toLocal * glm::vec4(origin, 1));
    glm::vec3 d = glm::vec3(toLocal * glm::vec4(direction, 0));
    if (std::fabs(d.z) < 1e-9f) return false;
    float s = -o.z / d.z;
    // Written negated so that a NaN s is refused too.
    if (!(s >= 0)) return false;
    // s counts lengths of direction, which need not be a unit vector: s = 3 with length 2 is 6
    // world units.
    float distance = s * glm::length(direction);
    if (distance > maxDistance) return false;
    glm::vec2 p = glm::vec2(o) + s * glm::vec2(d);
    glm::vec2 uv = (p - center) / size + 0.5f;
    bool inside = uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1;
    if (onPageOnly && !inside) return false;
    // hit is written only from here on, so a miss leaves the caller's value alone.
    hit.surface = this;
    hit.point = origin + s * direction;
    hit.uv = uv;
    hit.texel = UvToTexel(uv);
    hit.distance = distance;
    hit.onPage = inside;
    return true;
}

}  // namespace pb
