/*
 * Paints the built-in white shapes from distance formulas and wraps textures as sprites. Each
 * shape function hands a signed distance to FromDistance, which turns it into alpha, and Make then
 * adds the scale and the name. The results stay in function-local statics, so repeated requests
 * return the same shared object and the painting is done once per shape.
 */
#include "platform/render/Sprite.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace pb {

namespace {

// White texels whose alpha is the coverage given by a signed distance (negative inside, pixels).
TexturePtr FromDistance(int w, int h, const std::function<float(float, float)>& distance, float feather) {
    auto tex = std::make_shared<Texture2D>(w, h, Color32{255, 255, 255, 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float d = distance(float(x) + 0.5f, float(y) + 0.5f);
            // The edge is a ramp `feather` pixels wide, centred on distance 0. With 1.5, a
            // distance of -0.75 gives alpha 1, 0 gives 0.5 and 0.75 gives 0.
            float a = std::clamp(0.5f - d / feather, 0.0f, 1.0f);
            tex->Pixels()[(size_t(y) * w + x) * 4 + 3] = uint8_t(std::lround(a * 255));
        }
    // The loop wrote through Pixels(), which leaves no change mark, so the upload needs this one.
    tex->MarkAllChanged();
    return tex;
}

SpritePtr Make(const char* name, TexturePtr tex, float ppu) {
    auto s = Sprite::FromTexture(std::move(tex), ppu);
    s->name = name;
    s->texture->name = name;
    return s;
}

constexpr int kSize = 128;

}  // namespace

SpritePtr Sprite::FromTexture(TexturePtr texture, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

SpritePtr Sprite::Circle() {
    static SpritePtr s = Make("Circle",
                              FromDistance(kSize, kSize, [](float x, float y) {
                                  // The radius is 63 in a 128 texel square; the spare texel leaves
                                  // room for the fading edge.
                                  return std::hypot(x - kSize / 2.0f, y - kSize / 2.0f) - (kSize / 2.0f - 1);
                              }, 1.5f),
                              kSize);
    return s;
}

SpritePtr Sprite::Disc() {
    static SpritePtr s = Make("Disc",
                              FromDistance(kSize, kSize, [](float x, float y) {
                                  float r = std::hypot(x - kSize / 2.0f, y - kSize / 2.0f) / (kSize / 2.0f);
                                  // smooth fall-off from the centre to the rim
                                  float a = std::clamp(1 - r, 0.0f, 1.0f);
                                  a = a * a * (3 - 2 * a);
                                  // With a feather of 1, FromDistance computes 0.5 - (0.5 - a), so
                                  // `a` itself becomes the alpha.
                                  return 0.5f - a;
                              }, 1.0f),
                              kSize);
    return s;
}

SpritePtr Sprite::Ring() {
    static SpritePtr s = Make("Ring",
                              FromDistance(kSize, kSize, [](float x, float y) {
                                  float r = std::hypot(x - kSize / 2.0f, y - kSize / 2.0f);
                                  // The centre line lies at 64 - 1 - 6.4 = 56.6, and the band
                                  // reaches 6.4 to each side, from 50.2 to 63.
                                  float mid = kSize / 2.0f - 1 - kSize * 0.05f;
                                  return std::abs(r - mid) - kSize * 0.05f;
                              }, 1.5f),
                              kSize);
    return s;
}

SpritePtr Sprite::Square() {
    static SpritePtr s = Make("Square", std::make_shared<Texture2D>(4, 4), 4);
    return s;
}

SpritePtr Sprite::RoundedRect(int width, int height, int radius) {
    static std::map<std::tuple<int, int, int>, SpritePtr> cache;
    // The key holds the radius as passed, before it is limited below.
    auto key = std::make_tuple(width, height, radius);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // Limiting the radius to half the shorter side keeps opposite corners from overlapping.
    float hw = width / 2.0f, hh = height / 2.0f, r = float(std::min({radius, width / 2, height / 2}));
    auto tex = FromDistance(width, height, [=](float x, float y) {
        // Distance to a rounded box. For 100 x 60 with radius 20, the point (100, 30) has qx = 20
        // and qy = -10, so the result is 20 + 0 - 20 = 0: on the edge.
        float qx = std::abs(x - hw) - (hw - r), qy = std::abs(y - hh) - (hh - r);
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    }, 1.5f);
    // The longer side becomes one unit.
    auto s = Make("RoundedRect", tex, float(std::max(width, height)));
    cache[key] = s;
    return s;
}

}  // namespace pb
