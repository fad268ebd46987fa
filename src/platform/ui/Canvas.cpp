/*
 * Turns the screen size into a scale and a size in canvas units, and keeps the canvas in
 * UiSystem's list only while it is enabled.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"

namespace pb {

float Canvas::ScaleFactor() const {
    float w = float(Screen::Width()) / referenceResolution.x;
    float h = float(Screen::Height()) / referenceResolution.y;
    switch (scaleMode) {
        case CanvasScaleMode::Expand:
            return std::min(w, h);
        case CanvasScaleMode::MatchWidthOrHeight: {
            // Blend in log space, so that halving one ratio and doubling the other cancels out.
            float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // With w = 2, h = 0.5 and t = 0.5 this gives exp2(0.5 - 0.5) = 1, where a plain
            // average would give 1.25.
            return std::exp2(std::log2(w) * (1 - t) + std::log2(h) * t);
        }
        case CanvasScaleMode::ConstantPixelSize:
            return 1;
    }
    return 1;
}

// Under Expand one side can exceed the reference: a 1242 x 2484 screen has ratios 1 and 1.125, so
// the canvas is 2484 units high.
glm::vec2 Canvas::Size() const { return glm::vec2(Screen::Width(), Screen::Height()) / ScaleFactor(); }

void Canvas::OnEnable() { UiSystem::Get().canvases.push_back(this); }
void Canvas::OnDisable() { std::erase(UiSystem::Get().canvases, this); }

}  // namespace pb
