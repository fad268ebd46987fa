/*
 * Draws the game's surfaces and UI pieces from arithmetic instead of image files. Seeded lattice
 * noise is summed into octaves, sampled into five tiling grey textures, and attached to lit
 * materials at a scale that follows the size of the face. Meshes, icons and the shadow patch are
 * likewise computed on first use and then handed out as shared pointers, so changing one changes
 * it for all its users. The button builder stacks stretched images, an icon and two labels, sizing
 * their geometry from the button's height.
 */
#include "scene/Look.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/Assets.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace look {
namespace {

constexpr float kPi = 3.14159265f;

// Lattice noise that tiles every `period` cells: smooth, deterministic, no tables.
uint32_t Mix(uint32_t h) {
    // Each step can be undone (xor-shift, or multiplication by an odd number), so different inputs
    // never collapse to the same output here.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

// x is mixed before y is added, so swapping x and y gives another value. Keeping 24 bits lets a
// float hold the integer exactly; the result runs from 0 to 1, both included.
float Hash(int x, int y, uint32_t seed) {
    uint32_t h = Mix(seed * 0x9e3779b9u + uint32_t(x));
    h = Mix(h + uint32_t(y) * 0x85ebca6bu);
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

// Blends the hashed values of the four corners around the point. Wrapping the corners makes the
// last cell lead back into the first, which closes the tile. Both periods must be above zero, as
// they are divisors.
float Noise(float x, float y, int periodX, int periodY, uint32_t seed) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = x - float(xi), fy = y - float(yi);
    // The remainder keeps the sign of v, hence the second step: for v = -1, p = 4 it gives -1,
    // then 3, then 3.
    auto wrap = [](int v, int p) { return ((v % p) + p) % p; };
    int x0 = wrap(xi, periodX), x1 = wrap(xi + 1, periodX), y0 = wrap(yi, periodY), y1 = wrap(yi + 1, periodY);
    // Smoothed weights have zero slope at 0 and 1, so cell borders don't show as creases.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = Hash(x0, y0, seed), b = Hash(x1, y0, seed), c = Hash(x0, y1, seed), d = Hash(x1, y1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Octaves of noise, 0..1, tiling over the texture when px, py are its cell counts.
float Fbm(float u, float v, int px, int py, int octaves, uint32_t seed) {
    // Each octave halves the strength and doubles the cells. The period doubles with the
    // frequency, so every octave still tiles. Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875, and
    // dividing by that restores 0..1. At least one octave is required, or this divides zero by
    // zero.
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(u * float(px), v * float(py), px, py, seed + uint32_t(o));
        norm += amp;
        amp *= 0.5f;
        px *= 2, py *= 2;
    }
    return sum / norm;
}

pb::TexturePtr Grey(int w, int h, const char* name, const std::function<float(float, float)>& value) {
    auto tex = std::make_shared<pb::Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampling at texel centres keeps u and v strictly inside 0..1. The clamp matters
            // because a value outside 0..255 would wrap when narrowed to a byte.
            float v = std::clamp(value((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h)), 0.0f, 1.0f);
            // The neutral 0.5 becomes 127.5, which rounds to 128.
            auto g = uint8_t(std::lround(v * 255));
            uint8_t* p = tex->Pixels() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = p[1] = p[2] = g;
            p[3] = 255;
        }
    tex->name = name;
    tex->repeat = true;
    tex->mipmaps = true;
    tex->MarkAllChanged();
    return tex;
}

// Grain along u: soft growth rings pushed about by low noise, long streaks and fine pores.
// 0.5 is neutral.
float WoodAt(float u, float v) {
    // With one cell per tile the first octave is constant, so the bending comes from the octaves
    // with 2 and 4 cells. The shift stays within 0.35 of a ring either way.
    float warp = (Fbm(u, v, 1, 1, 3, 11) - 0.5f) * 0.7f;
    // A whole number of rings per tile, so the cosine meets itself at the v edge.
    float rings = v * 5.0f + warp;
    float ring = 0.5f + 0.5f * std::cos(rings * 2 * kPi);
    ring = ring * ring * ring * ring;  // narrow dark late wood between wide light bands
    // 3 cells along the grain against 40 across it: on the 512 by 256 texture a cell is about 170
    // by 6 texels.
    float streaks = Fbm(u, v, 3, 40, 3, 23) - 0.5f;
    float pores = Fbm(u, v, 96, 96, 1, 29) - 0.5f;
    // The base sits above 0.5 because rings only darken. The extremes are about 0.40 and 0.59, so
    // the clamp in Grey never flattens the grain.
    return 0.53f - 0.07f * ring + 0.09f * streaks + 0.025f * pores;
}

// Guards the set below: read it through AllTextures, which makes sure it has been filled.
std::once_flag texturesOnce;
struct Textures {
    pb::TexturePtr woodH, woodV, cloth, paper, plaster;
} textures;

void MakeTextures() {
    textures.woodH = Grey(512, 256, "wood grain", WoodAt);
    // Swapping u and v together with the width and height turns the same grain by a quarter,
    // undistorted.
    textures.woodV = Grey(256, 512, "wood grain (vertical)", [](float u, float v) { return WoodAt(v, u); });
    textures.cloth = Grey(256, 256, "book cloth", [](float u, float v) {
        // Over-under threads, 32 each way, with slubs.
        const float n = 32;
        // 32 threads on 256 texels leave 8 texels for each. The count must stay even, or the
        // over-under pattern would break at the tile's edge.
        float cu = u * n, cv = v * n;
        int iu = int(cu), iv = int(cv);
        float fu = cu - float(iu), fv = cv - float(iv);
        bool warpOnTop = ((iu + iv) & 1) == 0;
        // The sine is 0 at a thread's sides and 1 along its middle, which makes the thread look
        // round.
        float across = warpOnTop ? std::sin(fu * kPi) : std::sin(fv * kPi);
        float slub = Fbm(u, v, 8, 64, 2, warpOnTop ? 41u : 43u);
        // The sine averages about 0.64, so 0.44 + 0.12 * 0.64 brings the mean to roughly 0.52,
        // near neutral.
        return 0.44f + 0.12f * across + 0.10f * (slub - 0.5f) + 0.05f * (Fbm(u, v, 4, 4, 3, 7) - 0.5f);
    });
    textures.paper = Grey(512, 512, "paper grain", [](float u, float v) {
        // A fine even tooth over a soft cloud, as watercolour paper.
        float tooth = Fbm(u, v, 170, 170, 2, 37) - 0.5f;
        float cloud = Fbm(u, v, 5, 5, 4, 3) - 0.5f;
        // Tooth adds at most 0.015 either way and cloud 0.01, so bytes stay between about 119 and
        // 132.
        return 0.492f + 0.03f * tooth + 0.02f * cloud;
    });
    textures.plaster = Grey(512, 512, "plaster", [](float u, float v) {
        return 0.5f + 0.035f * (Fbm(u, v, 6, 6, 5, 51) - 0.5f) + 0.012f * (Fbm(u, v, 64, 64, 1, 53) - 0.5f);
    });
}

// The first caller pays for all five textures, whichever one it wants; threads arriving meanwhile
// wait until the set is complete.
const Textures& AllTextures() {
    std::call_once(texturesOnce, MakeTextures);
    return textures;
}

pb::MaterialPtr WithDetail(pb::Color color, pb::TexturePtr detail, glm::vec2 scale, const char* name) {
    auto m = pb::Material::Lit(color);
    m->name = name;
    m->detailTexture = std::move(detail);
    m->detailScale = scale;
    return m;
}

// White shapes from a signed distance (pixels, negative inside) on clear.
pb::SpritePtr IconFrom(int size, const char* name, const std::function<float(float, float)>& distance) {
    // Every texel is white from the start and only alpha is written, so blending at the edges
    // brings in no dark fringe.
    auto tex = std::make_shared<pb::Texture2D>(size, size, pb::Color32{255, 255, 255, 0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = distance(float(x) + 0.5f, float(y) + 0.5f);
            // Spreads the edge over 1.5 pixels: full at a distance of -0.75, half at 0, clear at
            // 0.75.
            float a = std::clamp(0.5f - d / 1.5f, 0.0f, 1.0f);
            tex->Pixels()[(size_t(y) * size_t(size) + size_t(x)) * 4 + 3] = uint8_t(std::lround(a * 255));
        }
    tex->name = name;
    tex->MarkAllChanged();
    auto s = pb::Sprite::FromTexture(tex, float(size));
    s->name = name;
    return s;
}

// Distance to a line with round ends. Clamping t picks the nearest end for points beyond it: from
// (0,0) to (4,0) with r = 1, the point (10,0) gets t = 1 and 6 - 1 = 5. The ends must differ, or
// the division is by zero.
float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
    glm::vec2 ab = b - a;
    float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + t * ab)) - r;
}

// The cast is unchecked: pass only objects made with CreateUiObject.
pb::RectTransform* Rect(pb::GameObject* o) {
    return static_cast<pb::RectTransform*>(o->transform());
}

// Edges inset from the parent's: offMin from its lower left, offMax (negative inward) from its upper right.
void SetOffsets(pb::RectTransform* r, glm::vec2 offMin, glm::vec2 offMax) {
    // For stretched anchors and a central pivot. With offMin.y = 7 and offMax.y = 0 the rect is 7
    // shorter and its centre 3.5 higher, so the bottom rises and the top stays.
    r->sizeDelta = offMax - offMin;
    r->anchoredPosition = (offMin + offMax) * 0.5f;
}

// Anchored to the parent's corners with no extra size, so it follows the parent until a caller
// insets it. It ignores the pointer unless the caller turns that on.
pb::Image* StretchedImage(pb::Scene& s, const char* name, pb::Transform* parent, pb::Color color, float radius) {
    pb::GameObject* o = s.CreateUiObject(name, parent);
    pb::RectTransform* r = Rect(o);
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    auto* image = o->AddComponent<pb::Image>();
    image->color = color;
    image->cornerRadius = radius;
    image->raycastTarget = false;
    return image;
}

pb::Color Darker(pb::Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

}  // namespace

pb::TexturePtr WoodGrain(bool vertical) {
    return vertical ? AllTextures().woodV : AllTextures().woodH;
}
pb::TexturePtr ClothWeave() {
    return AllTextures().cloth;
}
pb::TexturePtr PaperGrain() {
    return AllTextures().paper;
}
pb::TexturePtr Plaster() {
    return AllTextures().plaster;
}

// One texture repeat covers about this much of the world.
constexpr float kWoodRepeat = 6.0f, kClothRepeat = 2.5f, kPaperRepeat = 4.0f, kPlasterRepeat = 24.0f;

pb::MaterialPtr Wood(pb::Color color, glm::vec2 faceSize, bool vertical) {
    // The repeat has the texture's 2:1 shape, which keeps texels square in the world. A 12 by 3
    // horizontal face gets a scale of 2 by 1.
    glm::vec2 repeat = vertical ? glm::vec2(kWoodRepeat * 0.5f, kWoodRepeat) : glm::vec2(kWoodRepeat, kWoodRepeat * 0.5f);
    return WithDetail(color, WoodGrain(vertical), faceSize / repeat, "wood");
}

pb::MaterialPtr Cloth(pb::Color color, glm::vec2 faceSize) {
    auto m = WithDetail(color, ClothWeave(), faceSize / kClothRepeat, "cloth");
    m->specular = 0.05f;
    m->shininess = 8;
    return m;
}

pb::MaterialPtr Lacquer(pb::Color color, glm::vec2 faceSize) {
    // The repeat is 1.5 units wide instead of Wood's 3 for vertical grain, so the grain is twice
    // as fine across.
    auto m = WithDetail(color, WoodGrain(true), faceSize / glm::vec2(kWoodRepeat * 0.25f, kWoodRepeat), "lacquer");
    m->specular = 0.45f;
    m->shininess = 40;
    return m;
}

pb::MaterialPtr Metal(pb::Color color) {
    auto m = pb::Material::Lit(color);
    m->name = "metal";
    m->specular = 0.9f;
    m->shininess = 60;
    return m;
}

pb::MaterialPtr Plastered(pb::Color color, glm::vec2 faceSize) {
    return WithDetail(color, Plaster(), faceSize / kPlasterRepeat, "plaster");
}

// Changes the given material in place, so everything sharing it gets the grain; its colour is left
// alone.
void AddPaperGrain(pb::Material& m, glm::vec2 faceSize) {
    m.detailTexture = PaperGrain();
    m.detailScale = faceSize / kPaperRepeat;
}

pb::MeshPtr BrushHandle() {
    static pb::MeshPtr m = [] {
        // Points are radius and y. Keep radii within 0.5 and y within -1..1, or the part outgrows
        // the unit cylinder that its object's scale assumes.
        std::vector<glm::vec2> profile{{0.40f, -1.0f}, {0.47f, -0.82f}, {0.50f, -0.6f}, {0.46f, -0.2f},
                                       {0.38f, 0.3f},  {0.31f, 0.75f},  {0.29f, 0.9f}, {0.24f, 0.97f},
                                       {0.14f, 1.0f},  {0.0f, 1.0f}};
        auto mesh = pb::Mesh::Lathe(profile, 24);
        mesh->name = "BrushHandle";
        return mesh;
    }();
    return m;
}

pb::MeshPtr BrushFerrule() {
    static pb::MeshPtr m = [] {
        // The dips to 0.44 at y = 0.22 and y = 0.64 are the crimps.
        std::vector<glm::vec2> profile{{0.47f, -1.0f}, {0.5f, -0.9f}, {0.5f, 0.1f}, {0.44f, 0.22f}, {0.5f, 0.34f},
                                       {0.5f, 0.52f},  {0.44f, 0.64f}, {0.5f, 0.76f}, {0.5f, 0.92f}, {0.46f, 1.0f}};
        auto mesh = pb::Mesh::Lathe(profile, 24);
        mesh->name = "BrushFerrule";
        return mesh;
    }();
    return m;
}

pb::MeshPtr BrushBristles() {
    static pb::MeshPtr m = [] {
        std::vector<glm::vec2> profile{{0.0f, -1.0f},  {0.08f, -0.94f}, {0.2f, -0.78f}, {0.33f, -0.5f},
                                       {0.44f, -0.1f}, {0.5f, 0.3f},    {0.49f, 0.65f}, {0.44f, 1.0f}};
        auto mesh = pb::Mesh::Lathe(profile, 24);
        mesh->name = "BrushBristles";
        return mesh;
    }();
    return m;
}

pb::SpritePtr IconSprite(Icon icon) {
    static std::once_flag once;
    // Indexed by the enum's value: a new Icon needs a larger array and its own drawing below.
    static pb::SpritePtr icons[5];
    std::call_once(once, [] {
        constexpr int n = 128;
        icons[int(Icon::Check)] = IconFrom(n, "icon check", [](float x, float y) {
            glm::vec2 p(x, y);
            // The smaller of two distances joins the shapes; the shared end point gives a round
            // corner.
            return std::min(Segment(p, {22, 66}, {52, 96}, 11), Segment(p, {52, 96}, {106, 34}, 11));
        });
        icons[int(Icon::Brush)] = IconFrom(n, "icon brush", [](float x, float y) {
            glm::vec2 p(x, y);
            // A handle up to the right, a ferrule, and a bristle tuft ending in a point.
            float handle = Segment(p, {74, 54}, {110, 18}, 8);
            float ferrule = Segment(p, {58, 70}, {74, 54}, 12);
            float tuft = std::min(Segment(p, {40, 88}, {56, 72}, 15), Segment(p, {24, 106}, {42, 86}, 8));
            return std::min({handle, ferrule, tuft});
        });
        icons[int(Icon::Arrow)] = IconFrom(n, "icon arrow", [](float x, float y) {
            glm::vec2 p(x, y);
            return std::min({Segment(p, {24, 64}, {100, 64}, 10), Segment(p, {100, 64}, {70, 34}, 10),
                             Segment(p, {100, 64}, {70, 94}, 10)});
        });
        icons[int(Icon::Coin)] = IconFrom(n, "icon coin", [](float x, float y) {
            float r = glm::length(glm::vec2(x, y) - glm::vec2(64, 64));
            // A band from radius 31 to 49; with the disc of radius 22 inside, a clear gap of 9
            // remains.
            float ring = std::fabs(r - 40) - 9;
            float inner = r - 22;
            return std::min(ring, inner);
        });
        icons[int(Icon::Star)] = IconFrom(n, "icon star", [](float x, float y) {
            glm::vec2 p = glm::vec2(x, y) - glm::vec2(64, 68);
            float a = std::atan2(p.x, -p.y);
            float k = 2 * kPi / 5;
            // Adding pi first keeps the argument positive, since fmod keeps the sign of its input.
            // The result lies within half a sector either side of 0.
            float m = std::fmod(a + kPi + k / 2, k) - k / 2;  // angle to the nearest point
            float rOuter = 54, rInner = 23;
            float t = std::fabs(m) / (k / 2);
            // The radius falls linearly from 54 at a point to 23 in a notch, and the 4 pulls the
            // edge in to 50 and 19. This is the gap along the radius, not the true distance, so
            // the soft edge varies in width.
            return glm::length(p) - (rOuter + (rInner - rOuter) * t) + 4;
        });
    });
    return icons[int(icon)];
}

pb::SpriteRenderer* AddContactShadow(pb::Scene& s, const char* name, pb::Transform* parent, glm::vec3 localPos,
                                     glm::vec3 localEuler, glm::vec2 size, float alpha) {
    // One soft patch for all: dense in the middle, fading out to the rim.
    static pb::SpritePtr patch = [] {
        constexpr int n = 128;
        auto tex = std::make_shared<pb::Texture2D>(n, n, pb::Color32{0, 0, 0, 0});
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                glm::vec2 p = (glm::vec2(x, y) + 0.5f) / float(n) * 2.0f - 1.0f;
                // A rounded square's distance, so long patches keep a flat middle.
                glm::vec2 q = glm::max(glm::abs(p) - 0.35f, 0.0f);
                // q is zero inside the central square, and 0.65 is what remains to the rim. At p =
                // (0.675, 0) this gives 0.5, so half alpha; at (1, 0) it gives 1, fully clear.
                float d = glm::length(q) / 0.65f;
                float a = std::clamp(1 - d, 0.0f, 1.0f);
                a = a * a * (3 - 2 * a);
                tex->Pixels()[(size_t(y) * n + size_t(x)) * 4 + 3] = uint8_t(std::lround(a * 255));
            }
        tex->name = "contact shadow";
        tex->MarkAllChanged();
        return pb::Sprite::FromTexture(tex, float(n));
    }();
    pb::GameObject* o = s.CreateObject(name, parent);
    o->transform()->SetLocalPosition(localPos);
    o->transform()->SetLocalEulerAngles(localEuler);
    // The shared patch is one unit across, so the scale alone sets each shadow's size.
    o->transform()->SetLocalScale({size.x, size.y, 1});
    auto* r = o->AddComponent<pb::SpriteRenderer>();
    r->sprite = patch;
    r->color = pb::Color(0.16f, 0.09f, 0.05f, alpha);
    r->sortingOrder = -1;
    return r;
}

pb::FontPtr UiFont() {
    return pb::Font::Bold();
}

pb::Button* MakeRoundButton(pb::Scene& s, const char* name, pb::Transform* parent, glm::vec2 pos, glm::vec2 size,
                            const std::string& label, const ButtonStyle& style) {
    pb::GameObject* o = s.CreateUiObject(name, parent);
    pb::RectTransform* r = Rect(o);
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    // For a height of 100: radius 42, fade 16, lip 7. Width plays no part, so wide buttons keep
    // the same corners.
    const float radius = size.y * 0.42f;
    const float soft = size.y * 0.16f;

    // A soft shadow below the button: larger by its fade, dropped a little.
    pb::Image* shadow = StretchedImage(s, "Shadow", o->transform(), pb::Color(0.18f, 0.1f, 0.05f, 0.4f), radius + soft);
    shadow->softness = soft * 2;
    // Grows the shadow by its fade on every side: 32 more in each direction for a height of 100.
    Rect(shadow->gameObject())->sizeDelta = {soft * 2, soft * 2};
    Rect(shadow->gameObject())->anchoredPosition = {0, -size.y * 0.09f};

    // The lip (a darker rim at the bottom) is the face's own image; the top sits on it.
    pb::Image* face = StretchedImage(s, "Face", o->transform(), Darker(style.color, 0.72f), radius);
    // The one part that takes the pointer; the other images and the labels leave it off, so they
    // can't intercept a press.
    face->raycastTarget = true;
    pb::Image* top = StretchedImage(s, "Top", face->transform(), style.color, radius);
    // Leaves the lowest 7% of the face uncovered, which shows as the lip.
    SetOffsets(Rect(top->gameObject()), {0, size.y * 0.07f}, {0, 0});
    pb::Image* shine = StretchedImage(s, "Shine", top->transform(), pb::Color(1, 1, 1, 0.16f), radius * 0.8f);
    pb::RectTransform* sr = Rect(shine->gameObject());
    // The upper anchor stays at the top corner, so the shine covers the upper 48%.
    sr->anchorMin = {0, 0.52f};
    SetOffsets(sr, {size.y * 0.12f, 0}, {-size.y * 0.12f, -size.y * 0.08f});

    auto* button = o->AddComponent<pb::Button>();
    button->targetGraphic = face;

    float textLeft = 0;
    if (style.hasIcon) {
        pb::GameObject* iconObj = s.CreateUiObject("Icon", o->transform());
        pb::RectTransform* ir = Rect(iconObj);
        const float iconSize = size.y * 0.56f;
        // Both anchors meet at the left edge's middle, so sizeDelta is the icon's real size.
        ir->anchorMin = ir->anchorMax = {0, 0.5f};
        ir->sizeDelta = {iconSize, iconSize};
        // At a height of 100 the icon is 56 wide with its centre at x = 48. The lift of 3.5 is
        // half the lip, which centres it on the top rather than on the whole face.
        ir->anchoredPosition = {size.y * 0.2f + iconSize * 0.5f, size.y * 0.035f};
        auto* icon = iconObj->AddComponent<pb::Image>();
        icon->sprite = IconSprite(style.icon);
        icon->color = style.textColor;
        icon->preserveAspect = true;
        icon->raycastTarget = false;
        textLeft = size.y * 0.2f + iconSize;
    }
    // Reads textLeft by reference, so the icon must be laid out before the first call.
    auto addLabel = [&](const char* labelName, pb::Color color, glm::vec2 offset) {
        pb::GameObject* textObj = s.CreateUiObject(labelName, o->transform());
        pb::RectTransform* tr = Rect(textObj);
        tr->anchorMin = {0, 0};
        tr->anchorMax = {1, 1};
        // Adding the offset to both corners moves the label without resizing it.
        SetOffsets(tr, glm::vec2(textLeft, size.y * 0.07f) + offset, offset);
        auto* text = textObj->AddComponent<pb::Text>();
        text->text = label;
        text->fontSize = style.fontSize;
        text->font = UiFont();
        text->color = color;
        text->raycastTarget = false;
        return text;
    };
    // Created before the real label so that it lies behind it.
    addLabel("LabelShadow", pb::Color(0, 0, 0, 0.18f), {0, -size.y * 0.025f});
    addLabel("Label", style.textColor, {0, 0});
    return button;
}

}  // namespace look
