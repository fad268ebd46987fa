#pragma once
#include <cstdint>

namespace pb {

// Easing curves: progress 0..1 in, eased progress out (Back and Elastic overshoot 0..1 on the way).
// Every curve maps 0 to 0 and 1 to 1 exactly.
enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The easing a tween gets when none is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float EaseValue(Ease ease, float progress);

}  // namespace pb
