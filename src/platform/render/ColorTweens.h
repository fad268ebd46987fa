#pragma once
#include "platform/render/Color.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"

namespace pb {

// Color tweens of the things that have one.
inline glm::vec4 ToVec4(Color c) {
    return {c.r, c.g, c.b, c.a};
}
inline Color ToColor(glm::vec4 v) {
    return {v.x, v.y, v.z, v.w};
}

inline Tween TweenColor(SpriteRenderer* target, Color end, float duration) {
    return Tweens::To(
        target, [target] { return ToVec4(target->color); },
        [target](glm::vec4 v) { target->color = ToColor(v); }, ToVec4(end), duration);
}

inline Tween TweenColor(Graphic* target, Color end, float duration) {
    return Tweens::To(
        target, [target] { return ToVec4(target->color); },
        [target](glm::vec4 v) { target->color = ToColor(v); }, ToVec4(end), duration);
}

// A material's color; the material lives as long as the renderer that holds it.
inline Tween TweenColor(Renderer* owner, MaterialPtr material, Color end, float duration) {
    Material* m = material.get();
    return Tweens::To(
        owner, [m] { return ToVec4(m->color); }, [m](glm::vec4 v) { m->color = ToColor(v); }, ToVec4(end),
        duration);
}

// Only the alpha, keeping red, green and blue.
inline Tween TweenAlpha(Graphic* target, float end, float duration) {
    return Tweens::To(
        target, [target] { return target->color.a; }, [target](float a) { target->color.a = a; }, end,
        duration);
}

}  // namespace pb
