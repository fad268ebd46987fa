#pragma once
#include <glm/glm.hpp>

#include "platform/engine/Component.h"

namespace pb {

enum class CanvasScaleMode {
    Expand,              // the whole reference rectangle fits: the smaller of the two ratios
    MatchWidthOrHeight,  // blend of width and height ratios by matchWidthOrHeight (0 width, 1 height)
    ConstantPixelSize,   // one canvas unit is one pixel
};

// The root of a screen-space user interface. Its rectangle covers the screen; one canvas unit
// is ScaleFactor() pixels. Canvases draw over the scene in increasing sortingOrder.
class Canvas : public Component {
public:
    glm::vec2 referenceResolution{1242, 2208};
    CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
    float matchWidthOrHeight = 0;
    int sortingOrder = 0;

    float ScaleFactor() const;
    glm::vec2 Size() const;  // canvas units

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace pb
