#pragma once
#include <string>

#include "platform/render/Font.h"
#include "platform/render/Renderer.h"

namespace pb {

// Text in the scene, in the object's x-y plane, readable from a camera looking along +z.
class TextMesh : public Renderer {
public:
    std::string text;
    Color color = Color::White();
    float characterSize = 1;   // height of one line in scene units (before the object's scale)
    int fontSize = 64;         // raster size in pixels: sharpness only
    TextAnchor anchor = TextAnchor::MiddleCenter;
    TextAlignment alignment = TextAlignment::Center;
    FontPtr font;              // none: the default font

    TextMesh();
    // Width and height in local units of the laid-out text.
    glm::vec2 Size();

    void Collect(std::vector<DrawItem>& out, RenderFrame& frame, const ViewInfo& view) override;

private:
    void Layout();

    TextRaster raster;
    std::string rasterText;
    int rasterSize = 0;
    TextAlignment rasterAlign = TextAlignment::Center;
    FontPtr rasterFont;
};

}  // namespace pb
