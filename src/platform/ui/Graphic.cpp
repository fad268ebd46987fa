/*
 * Turns images, raw textures and texts into draw items for the overlay. Each Collect works out a
 * rectangle in element space, whose origin is the pivot, and QuadItem converts it to a model
 * matrix with the tinted colour. Elements with nothing to show add no item. Text also keeps its
 * last raster, which measuring and drawing share.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"

namespace pb {

// Null when the object carries a plain Transform.
RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

DrawItem Graphic::QuadItem(DrawKind kind, const UiPlacement& place, glm::vec2 min, glm::vec2 size,
                           Color tint) const {
    DrawItem item;
    item.kind = kind;
    item.source = this;
    // Translation goes to the rectangle's centre and scaling comes first, so the mesh is taken as
    // a unit quad centred on the origin.
    glm::mat4 local = glm::translate(glm::mat4(1), glm::vec3(min + size * 0.5f, 0));
    item.model = place.toScreen * glm::scale(local, glm::vec3(size, 1));
    item.color = color * tint;
    item.transparent = true;
    item.doubleSided = true;
    item.rectSize = size;
    return item;
}

void Image::Collect(std::vector<DrawItem>& out, const UiPlacement& place, Color tint) {
    glm::vec2 min = place.RectMin(), size = place.size;
    if (preserveAspect && sprite && sprite->texture) {
        float aspect = float(sprite->texture->Width()) / float(sprite->texture->Height());
        // A square sprite in a 200 x 100 rectangle has 2 > 1 and becomes 100 x 100. The spare 100
        // units are split by the pivot: at 0.5, min.x moves from -100 to -50.
        glm::vec2 fit = size.x / size.y > aspect ? glm::vec2(size.y * aspect, size.y)
                                                 : glm::vec2(size.x, size.x / aspect);
        min += (size - fit) * place.pivot;
        size = fit;
    }
    float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fill <= 0 || size.x == 0 || size.y == 0) return;
    // min stays put, so the right side is cut away. The same factor in uvTransform crops the
    // sprite instead of squeezing it.
    size.x *= fill;
    DrawItem item = QuadItem(DrawKind::UiImage, place, min, size, tint);
    item.texture = sprite ? sprite->texture : nullptr;
    item.uvTransform = {fill, 1, 0, 0};
    // The cap uses the filled size: a 200 x 40 bar at fill 0.1 is 20 wide, so its radius is at
    // most 10.
    item.cornerRadius = std::min({cornerRadius, std::abs(size.x) / 2, std::abs(size.y) / 2});
    item.softness = softness;
    out.push_back(std::move(item));
}

void RawImage::Collect(std::vector<DrawItem>& out, const UiPlacement& place, Color tint) {
    if (place.size.x == 0 || place.size.y == 0) return;
    DrawItem item = QuadItem(DrawKind::UiRawImage, place, place.RectMin(), place.size, tint);
    item.texture = texture;
    // uvTransform takes the scale first and the offset second, the reverse of uvRect.
    item.uvTransform = {uvRect.z, uvRect.w, uvRect.x, uvRect.y};
    out.push_back(std::move(item));
}

const TextRaster& Text::Layout(int pixelSize, int wrapPixels) {
    FontPtr f = font ? font : Font::Default();
    // The resolved font is compared, not the `font` field, so a changed default font also forces a
    // new raster. The returned reference is to the member, which the next differing call
    // overwrites.
    if (rasterText == text && rasterSize == pixelSize && rasterWrap == wrapPixels &&
        rasterAlign == alignment && rasterFont == f)
        return raster;
    float col = AnchorX(alignment);
    TextAlignment align = col < 0.25f   ? TextAlignment::Left
                          : col > 0.75f ? TextAlignment::Right
                                        : TextAlignment::Center;
    raster = text.empty() ? TextRaster{} : f->Render(text, pixelSize, align, wrapPixels);
    rasterText = text;
    rasterSize = pixelSize;
    rasterWrap = wrapPixels;
    rasterAlign = alignment;
    rasterFont = f;
    return raster;
}

glm::vec2 Text::PreferredSize(float canvasScale) {
    // Rasterising at the final pixel size avoids stretched glyphs: size 60 at scale 0.5 is
    // rendered at 30 pixels, then measured back in canvas units.
    int px = std::max(1, int(std::lround(float(fontSize) * canvasScale)));
    const TextRaster& r = Layout(px, 0);
    if (!r.texture) return {0, 0};
    return glm::vec2(r.texture->Width(), r.texture->Height()) / canvasScale;
}

void Text::Collect(std::vector<DrawItem>& out, const UiPlacement& place, Color tint) {
    float scale = place.canvasScale;
    int px = std::max(1, int(std::lround(float(fontSize) * scale)));
    // At least 1, because 0 tells Layout not to wrap.
    int wrapPx = wrap ? std::max(1, int(std::floor(place.size.x * scale))) : 0;
    const TextRaster& r = Layout(px, wrapPx);
    if (!r.texture) return;
    glm::vec2 size = glm::vec2(r.texture->Width(), r.texture->Height()) / scale;
    glm::vec2 min = place.RectMin();
    glm::vec2 at(min.x + (place.size.x - size.x) * AnchorX(alignment),
                 min.y + (place.size.y - size.y) * AnchorY(alignment));
    // Whole pixels keep glyphs sharp when the element is not turned or scaled.
    glm::vec4 screen = place.toScreen * glm::vec4(at, 0, 1);
    glm::vec2 snapped = glm::round(glm::vec2(screen));
    if (std::abs(place.toScreen[0][0] - scale) < 1e-4f && std::abs(place.toScreen[1][1] - scale) < 1e-4f)
        at += (snapped - glm::vec2(screen)) / scale;
    DrawItem item = QuadItem(DrawKind::UiText, place, at, size, tint);
    item.texture = r.texture;
    out.push_back(std::move(item));
}

}  // namespace pb
