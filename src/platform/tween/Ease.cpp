/*
 * Maps linear progress to eased progress with a function that depends only on the curve and x, so
 * calls keep no state and may come in any order. Power and bounce curves go through the small
 * helpers, while the others are written out in the switch. An Out curve is its In curve turned
 * half round, 1 - f(1 - x), and an InOut curve changes formula at x = 0.5, where both halves meet
 * at 0.5.
 */
#include "platform/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace pb {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

float Pow(float x, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= x;
    return r;
}

float InPow(float x, int n) {
    return Pow(x, n);
}
float OutPow(float x, int n) {
    return 1 - Pow(1 - x, n);
}
// The factor 2^(n-1) makes the first half end at 0.5: for n = 3, 4 * 0.125 = 0.5. The second half
// starts at 1 - 1/2, so there is no jump.
float InOutPow(float x, int n) {
    return x < 0.5f ? Pow(2, n - 1) * Pow(x, n) : 1 - Pow(-2 * x + 2, n) / 2;
}

// Four parabolas of equal curvature, each reaching 1 where it meets the next: 7.5625 / 2.75^2 = 1.
// Subtracting a segment's middle centres its parabola, and the added constant is the lowest point
// of that bounce, such as 0.75.
float OutBounce(float x) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (x < 1 / d) return n * x * x;
    if (x < 2 / d) {
        x -= 1.5f / d;
        return n * x * x + 0.75f;
    }
    if (x < 2.5f / d) {
        x -= 2.25f / d;
        return n * x * x + 0.9375f;
    }
    x -= 2.625f / d;
    return n * x * x + 0.984375f;
}

}  // namespace

float EaseValue(Ease ease, float x) {
    // The ends are exact for every curve: a finished tween lands on its end value.
    if (x <= 0) return 0;
    // From here x lies strictly between 0 and 1, which keeps the square roots of the Circ curves
    // real. The Expo formulas need the early returns too: InExpo at 0 would give 2^-10.
    if (x >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return x;
        case Ease::InQuad:
            return InPow(x, 2);
        case Ease::OutQuad:
            return OutPow(x, 2);
        case Ease::InOutQuad:
            return InOutPow(x, 2);
        case Ease::InCubic:
            return InPow(x, 3);
        case Ease::OutCubic:
            return OutPow(x, 3);
        case Ease::InOutCubic:
            return InOutPow(x, 3);
        case Ease::InQuart:
            return InPow(x, 4);
        case Ease::OutQuart:
            return OutPow(x, 4);
        case Ease::InOutQuart:
            return InOutPow(x, 4);
        case Ease::InQuint:
            return InPow(x, 5);
        case Ease::OutQuint:
            return OutPow(x, 5);
        case Ease::InOutQuint:
            return InOutPow(x, 5);
        case Ease::InSine:
            return 1 - std::cos(x * kPi / 2);
        case Ease::OutSine:
            return std::sin(x * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * x) - 1) / 2;
        case Ease::InExpo:
            return std::exp2(10 * x - 10);
        case Ease::OutExpo:
            return 1 - std::exp2(-10 * x);
        case Ease::InOutExpo:
            return x < 0.5f ? std::exp2(20 * x - 10) / 2 : (2 - std::exp2(-20 * x + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - x * x);
        case Ease::OutCirc:
            return std::sqrt(1 - (x - 1) * (x - 1));
        case Ease::InOutCirc:
            return x < 0.5f ? (1 - std::sqrt(1 - 4 * x * x)) / 2
                            : (std::sqrt(1 - (-2 * x + 2) * (-2 * x + 2)) + 1) / 2;
        case Ease::InBack:
            // The negative square term wins early on, so the curve first backs away: x = 0.5 gives
            // about -0.088.
            return (kBack + 1) * x * x * x - kBack * x * x;
        case Ease::OutBack: {
            float y = x - 1;
            return 1 + (kBack + 1) * y * y * y + kBack * y * y;
        }
        case Ease::InOutBack:
            return x < 0.5f
                       ? (4 * x * x * ((kBackInOut + 1) * 2 * x - kBackInOut)) / 2
                       : ((2 * x - 2) * (2 * x - 2) * ((kBackInOut + 1) * (2 * x - 2) + kBackInOut) + 2) / 2;
        case Ease::InElastic:
            return -std::exp2(10 * x - 10) * std::sin((10 * x - 10.75f) * (2 * kPi / 3));
        case Ease::OutElastic:
            return std::exp2(-10 * x) * std::sin((10 * x - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::InOutElastic: {
            float s = std::sin((20 * x - 11.125f) * (2 * kPi / 4.5f));
            // Both halves share the sine; at x = 0.5 it is -1, so each gives 0.5.
            return x < 0.5f ? -(std::exp2(20 * x - 10) * s) / 2 : (std::exp2(-20 * x + 10) * s) / 2 + 1;
        }
        case Ease::InBounce:
            return 1 - OutBounce(1 - x);
        case Ease::OutBounce:
            return OutBounce(x);
        case Ease::InOutBounce:
            return x < 0.5f ? (1 - OutBounce(1 - 2 * x)) / 2 : (1 + OutBounce(2 * x - 1)) / 2;
    }
    // Reached only by a value that is no enumerator, which then eases linearly.
    return x;
}

}  // namespace pb
