/*
 * Turns a string into a textured quad in the scene. Collect asks Size for the box, Size runs
 * Layout, and Layout renders the text again only when an input has changed; the raster is kept
 * between frames.
 */
#include "platform/render/TextMesh.h"

#include "platform/engine/Transform.h"

namespace pb {

TextMesh::TextMesh() {
    auto m = Material::Unlit();
    m->transparent = true;
    m->doubleSided = true;
    material = m;
}

void TextMesh::Layout() {
    FontPtr f = font ? font : Font::Default();
    // Fields are public and may change without notice, so the inputs are compared here. Color,
    // anchor and characterSize are absent because they don't affect the raster.
    if (raster.texture && rasterText == text && rasterSize == fontSize && rasterAlign == alignment && rasterFont == f)
        return;
    raster = text.empty() ? TextRaster{} : f->Render(text, fontSize, alignment);
    rasterText = text;
    rasterSize = fontSize;
    rasterAlign = alignment;
    rasterFont = f;
}

glm::vec2 TextMesh::Size() {
    Layout();
    if (!raster.texture) return {0, 0};
    // Scene units per raster pixel: characterSize 2 with 80 pixel lines gives 0.025, so 200 pixels
    // span 5 units.
    float unit = characterSize / float(raster.lineHeight);
    return {float(raster.texture->Width()) * unit, float(raster.texture->Height()) * unit};
}

void TextMesh::Collect(std::vector<DrawItem>& out, RenderFrame&, const ViewInfo& view) {
    glm::vec2 size = Size();
    if (!raster.texture) return;
    // The anchor point of the text box sits at the origin.
    glm::vec2 center((0.5f - AnchorX(anchor)) * size.x, (0.5f - AnchorY(anchor)) * size.y);
    glm::mat4 local(1);
    local[0][0] = size.x;
    local[1][1] = size.y;
    local[3] = glm::vec4(center, 0, 1);
    DrawItem item = BaseItem(DrawKind::Text);
    item.model = transform()->LocalToWorldMatrix() * local;
    item.texture = raster.texture;
    item.color = color * (material ? material->color : Color::White());
    item.transparent = true;
    item.doubleSided = true;
    // A negative determinant means the object's scale mirrors the quad.
    item.mirrored = glm::determinant(glm::mat3(item.model)) < 0;
    item.depth = glm::dot(glm::vec3(item.model[3]) - view.position, view.forward);
    out.push_back(std::move(item));
}

}  // namespace pb
