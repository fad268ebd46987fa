/*
 * Keeps RGBA pixels in memory together with one rectangle that covers all changes since it was
 * last taken. The writing methods here grow that rectangle through MarkChanged, and
 * TakeChangedRect hands it over and starts afresh. Code that writes through Pixels() has to mark
 * its changes itself.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace pb {

Texture2D::Texture2D(int width, int height, Color32 fill) : width(width), height(height) {
    assert(width > 0 && height > 0);
    pixels.resize(size_t(width) * size_t(height) * 4);
    Fill(fill);
}

Texture2D::~Texture2D() {
    // Runs only for a texture that was uploaded while a hook is set.
    if (gpuHandle && gpuRelease) gpuRelease(this);
}

Texture2D::Texture2D(AdoptTag, int width, int height, std::vector<uint8_t> rgba)
    : width(width), height(height), pixels(std::move(rgba)) {
    assert(width > 0 && height > 0 && pixels.size() == size_t(width) * size_t(height) * 4);
    MarkAllChanged();
}

std::shared_ptr<Texture2D> Texture2D::FromPixels(int width, int height, std::vector<uint8_t> rgba) {
    // The adopting constructor is protected, which std::make_shared could not call.
    return std::shared_ptr<Texture2D>(new Texture2D(AdoptTag{}, width, height, std::move(rgba)));
}

Color32 Texture2D::GetPixel(int x, int y) const {
    assert(x >= 0 && y >= 0 && x < width && y < height);
    // Rows follow each other at four bytes per texel: in a texture 10 wide, (3, 2) starts at byte
    // (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
    assert(x >= 0 && y >= 0 && x < width && y < height);
    uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    MarkChanged({x, y, 1, 1});
}

void Texture2D::Fill(Color32 c) {
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = c.r, pixels[i + 1] = c.g, pixels[i + 2] = c.b, pixels[i + 3] = c.a;
    }
    MarkAllChanged();
}

void Texture2D::SetPixels(const uint8_t* rgba) {
    std::memcpy(pixels.data(), rgba, pixels.size());
    MarkAllChanged();
}

void Texture2D::SwapPixels(std::vector<uint8_t>& rgba) {
    assert(rgba.size() == pixels.size());
    pixels.swap(rgba);
    MarkAllChanged();
}

void Texture2D::MarkChanged(TexRect r) {
    // Clip to the texture, then grow the mark to the union.
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.width, width), y1 = std::min(r.y + r.height, height);
    // A rectangle wholly outside leaves the existing mark as it was.
    if (x1 <= x0 || y1 <= y0) return;
    if (changed.Empty()) {
        changed = {x0, y0, x1 - x0, y1 - y0};
        return;
    }
    // The far edges must be worked out before x and y are overwritten. Joining {2, 2, 3, 3} with
    // {8, 4, 1, 1} gives far edges 9 and 5, hence {2, 2, 7, 3}.
    int cx1 = std::max(changed.x + changed.width, x1), cy1 = std::max(changed.y + changed.height, y1);
    changed.x = std::min(changed.x, x0);
    changed.y = std::min(changed.y, y0);
    changed.width = cx1 - changed.x;
    changed.height = cy1 - changed.y;
}

TexRect Texture2D::TakeChangedRect() {
    TexRect r = changed;
    changed = {};
    return r;
}

std::shared_ptr<Texture2D> RenderTexture::ReadBack() const {
    return FromPixels(width, height, pixels);
}

}  // namespace pb
