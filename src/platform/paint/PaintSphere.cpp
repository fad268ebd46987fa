/*
 * Paints each hit as a capsule from the stroke's previous texel to the new one. The surface,
 * stroke id and last texel persist between calls so that connected hits join.
 */
#include "platform/paint/PaintSphere.h"

#include <algorithm>
#include <cmath>

namespace pb {
namespace {

uint8_t ToByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

StrokeStyle PaintSphere::StyleOn(const PaintableSurface& surface) const {
    StrokeStyle style;
    style.hardness = hardness;
    style.color = {ToByte(color.x), ToByte(color.y), ToByte(color.z), ToByte(color.w)};
    glm::vec2 world = surface.WorldSize();
    if (!surface.texture || world.x <= 0 || world.y <= 0) {
        style.radius = 0;
        return style;
    }
    float texelW = world.x / float(surface.texture->Width());
    float texelH = world.y / float(surface.texture->Height());
    // World units become texels: radius 0.5 on a page 2 wide with 1024 texels gives 256. The
    // aspect corrects for texels that are not square.
    style.radius = radius / texelW;
    style.aspect = texelH / texelW;
    return style;
}

void PaintSphere::Paint(const PaintHitInfo& hit, bool connect) {
    lastChanged = {};
    PaintableSurface* surface = hit.surface;
    if (!surface || !surface->texture) return;
    if (!connect || strokeSurface.Get() != surface) {
        strokeSurface = surface;
        strokeId = surface->Canvas().BeginStroke();
        // Start and end coincide, so a stroke's first hit is a single dot.
        lastTexel = hit.texel;
    }
    RenderTexture& tex = *surface->texture;
    lastChanged = surface->Canvas().PaintCapsule(tex, strokeId, lastTexel, hit.texel, StyleOn(*surface));
    tex.MarkChanged(lastChanged);
    lastTexel = hit.texel;
    // Keeps a later connected hit from joining this one.
    if (!connect) BreakStroke();
}

void PaintSphere::BreakStroke() {
    strokeSurface.Reset();
    strokeId = 0;
}

}  // namespace pb
