#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/Color.h"
#include "platform/render/Font.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Sprite.h"

namespace pb {

// Where a UI element stands on screen this frame.
struct UiPlacement {
    glm::mat4 toScreen{1};  // element space (origin at its pivot, canvas units) to screen pixels
    glm::vec2 size{0};      // canvas units
    glm::vec2 pivot{0.5f};
    float canvasScale = 1;  // pixels per canvas unit
    glm::vec2 RectMin() const { return -pivot * size; }
};

// Base of everything the UI draws. With raycastTarget it takes touches: a touch on it counts
// as over the UI and goes to a button on it or its ancestors.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    virtual void Collect(std::vector<DrawItem>& out, const UiPlacement& place, Color tint) = 0;

protected:
    DrawItem QuadItem(DrawKind kind, const UiPlacement& place, glm::vec2 min, glm::vec2 size,
                      Color tint) const;
};

// A sprite or a plain rectangle, tinted, optionally with rounded corners.
class Image : public Graphic {
public:
    SpritePtr sprite;             // none: plain color
    float cornerRadius = 0;       // canvas units
    float softness = 0;           // canvas units of edge fade: a soft drop shadow
    bool preserveAspect = false;  // fit the sprite inside the rectangle without stretching
    float fillAmount = 1;         // 0..1: shows the left part only (bars)

    void Collect(std::vector<DrawItem>& out, const UiPlacement& place, Color tint) override;
};

// Any texture, e.g. a video frame.
class RawImage : public Graphic {
public:
    TexturePtr texture;
    glm::vec4 uvRect{0, 0, 1, 1};  // x, y, width, height in texture coordinates

    void Collect(std::vector<DrawItem>& out, const UiPlacement& place, Color tint) override;
};

// A text inside its rectangle.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 60;  // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;  // break lines at the rectangle's width
    FontPtr font;      // none: the default font

    // Size in canvas units of the text on one line per '\n', at a canvas scale.
    glm::vec2 PreferredSize(float canvasScale = 1);
    void Collect(std::vector<DrawItem>& out, const UiPlacement& place, Color tint) override;

private:
    const TextRaster& Layout(int pixelSize, int wrapPixels);
    TextRaster raster;
    std::string rasterText;
    int rasterSize = 0, rasterWrap = -1;
    TextAnchor rasterAlign = TextAnchor::MiddleCenter;
    FontPtr rasterFont;
};

}  // namespace pb
