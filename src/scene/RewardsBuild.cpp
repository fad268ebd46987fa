/*
 * Builds two UI trees under the given canvas: the four-step progress bar with its touch barrier,
 * and the gift panel with its box, gifts and buttons. The box and the tick are painted in memory:
 * Painter blends shapes into a pixel buffer in call order, and Painted keeps the finished sprite
 * for later scenes. Each builder creates its objects and hands their transforms to the ProgressBar
 * or GiftPannel component. The bar is built first and gets the panel's pointer last.
 */
#include "scene/RewardsBuild.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/render/Font.h"
#include "platform/render/Texture.h"
#include "rewards/GiftPannel.h"
#include "rewards/ProgressBar.h"
#include "scene/UiParts.h"

using pb::Color;
using pb::GameObject;
using pb::Transform;
using namespace ui;

namespace {

const Color kGreen = Color::Hex(0x3DBB6B);
const Color kPurple = Color::Hex(0x8A5CD6);
const Color kShade(0.16f, 0.11f, 0.07f, 0.55f);
const Color kBoxRed = Color::Hex(0xE0464F), kBoxShade = Color::Hex(0xB8323C), kRibbon = Color::Hex(0xF7C548);

// Draws the gift box's parts and the tick: soft-edged rounded boxes and ellipses, y down.
struct Painter {
    int w, h;
    // Red, green, blue, alpha, one byte each, with the color not multiplied by alpha. It starts as
    // zeros, so an unpainted pixel is transparent.
    std::vector<uint8_t> px;
    Painter(int w, int h) : w(w), h(h), px(size_t(w) * h * 4, 0) {}
    void Box(float x0, float y0, float x1, float y1, float r, Color c) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float fx = x + 0.5f, fy = y + 0.5f;
                // Distance from the pixel's centre to the rectangle shrunk by r on each side;
                // subtracting r gives the distance to the rounded edge. Halfway down a box with x1
                // = 248 and r = 22, the pixel at x 247 gets 247.5 - 226 - 22 = -0.5, so coverage
                // 1, and the one at 248 gets 0.5, so coverage 0.
                float dx = std::max({x0 + r - fx, 0.0f, fx - (x1 - r)});
                float dy = std::max({y0 + r - fy, 0.0f, fy - (y1 - r)});
                Blend(x, y, c, std::clamp(0.5f - (std::sqrt(dx * dx + dy * dy) - r), 0.0f, 1.0f));
            }
    }
    void Disc(float cx, float cy, float rx, float ry, Color c) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
                // The distance in units of the radii, scaled back to pixels by the smaller one:
                // exact for a circle, an estimate for an ellipse. Both radii must be above zero.
                float d = (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
                Blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f));
            }
    }
    void Blend(int x, int y, Color c, float a) {
        if (a <= 0) return;
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        // Source-over blending on unmultiplied color, hence the division by the resulting alpha.
        // White at half coverage on an empty pixel gives sa = oa = 0.5: the color stays 255 and
        // alpha becomes 128, so soft edges do not darken. The early return keeps oa above zero for
        // a color whose own alpha is above zero.
        float sa = a * c.a, da = p[3] / 255.0f, oa = sa + da * (1 - sa);
        auto mix = [&](int i, float v) { p[i] = uint8_t(std::lround((v * 255 * sa + p[i] * da * (1 - sa)) / oa)); };
        mix(0, c.r), mix(1, c.g), mix(2, c.b);
        p[3] = uint8_t(std::lround(oa * 255));
    }
    // Gives the pixel buffer away, so it must be the painter's last call.
    pb::SpritePtr Sprite() { return pb::Sprite::FromTexture(pb::Texture2D::FromPixels(w, h, std::move(px))); }
};

pb::SpritePtr GiftBody() {
    Painter p(256, 220);
    p.Box(8, 0, 248, 220, 22, kBoxShade);
    p.Box(8, 0, 248, 206, 22, kBoxRed);
    p.Box(108, 0, 148, 220, 0, kRibbon);
    return p.Sprite();
}

pb::SpritePtr GiftLid() {
    Painter p(300, 150);
    p.Disc(112, 46, 44, 30, kRibbon);  // the bow's loops
    p.Disc(188, 46, 44, 30, kRibbon);
    p.Disc(112, 46, 20, 12, Color::Hex(0xD9A22E));
    p.Disc(188, 46, 20, 12, Color::Hex(0xD9A22E));
    // Later shapes cover earlier ones: the loops reach down to y 76, and the lid painted from y 70
    // hides their lower ends.
    p.Box(0, 70, 300, 150, 18, kBoxShade);
    p.Box(0, 70, 300, 140, 18, kBoxRed);
    p.Box(128, 66, 172, 150, 0, kRibbon);
    p.Disc(150, 62, 18, 16, kRibbon);  // the knot
    return p.Sprite();
}

pb::SpritePtr Tick() {
    Painter p(96, 96);
    // Two strokes drawn as rows of overlapping discs that meet at (38, 70). The long one covers
    // about 62 pixels in 40 steps, some 1.6 pixels each against a radius of 9, so no gaps show.
    for (int i = 0; i <= 40; ++i) {
        float t = i / 40.0f;
        p.Disc(20 + 18 * t, 50 + 20 * t, 9, 9, Color::White());
        p.Disc(38 + 40 * t, 70 - 48 * t, 9, 9, Color::White());
    }
    return p.Sprite();
}

// Painted once per process and shared by every scene built after: painting them took a good part
// of a scene build.
template <pb::SpritePtr (*Paint)()>
pb::SpritePtr Painted() {
    // Each Paint argument makes a function with a static of its own, so the sprites do not mix.
    // Callers share one sprite object, so a change to it shows wherever it is used.
    static const pb::SpritePtr sprite = Paint();
    return sprite;
}

GameObject* FullScreen(pb::Scene& s, const char* name, Transform* parent) {
    GameObject* o = s.CreateUiObject(name, parent);
    Rect(o)->anchorMin = {0, 0};
    Rect(o)->anchorMax = {1, 1};
    Rect(o)->sizeDelta = {0, 0};
    return o;
}

ProgressBar* BuildProgressBar(pb::Scene& s, Transform* canvas) {
    GameObject* bar = UiObject(s, "ProgressBar", canvas, {0, -360}, {900, 170}, {0.5f, 1});
    AddImage(bar, kShade, 85)->raycastTarget = false;
    auto* progress = bar->AddComponent<ProgressBar>();
    pb::SpritePtr tick = Painted<Tick>();
    GameObject* line = UiObject(s, "Line", bar->transform(), {-85, 0}, {520, 16});
    AddImage(line, Color(1, 1, 1, 0.35f), 8)->raycastTarget = false;
    for (int i = 0; i < 4; ++i) {
        // The steps sit at -340, -170, 0 and 170, and the gift icon takes the fifth place at 340.
        // The line's centre, -85, is midway between the first and last steps.
        float x = -340 + 170.0f * float(i);
        std::string n = std::to_string(i);
        GameObject* slot = UiObject(s, ("Slot" + n).c_str(), bar->transform(), {x, 0}, {112, 112});
        AddImage(slot, Color(1, 1, 1, 0.3f), 56)->raycastTarget = false;
        GameObject* circle = UiObject(s, ("Circle" + n).c_str(), bar->transform(), {x, 0}, {112, 112});
        AddImage(circle, kGreen, 56)->raycastTarget = false;
        pb::Image* check = Icon(s, ("Check" + n).c_str(), bar->transform(), tick, {x, 0}, {76, 76});
        progress->circleTransList.push_back(Rect(circle));
        progress->checkTransList.push_back(check->rectTransform());
    }
    pb::Image* giftIcon = Icon(s, "GiftIcon", bar->transform(), Painted<GiftLid>(), {340, 22}, {150, 75});
    // A child of the lid icon, so moving or scaling giftTrans carries the whole box.
    Icon(s, "GiftIconBody", giftIcon->transform(), Painted<GiftBody>(), {0, -62}, {120, 103});
    progress->giftTrans = giftIcon->rectTransform();

    // Takes every touch from the start of the fourth fill until the gift opens, so the claim
    // panel cannot be left under an opening gift.
    GameObject* barrier = FullScreen(s, "Barrior", canvas);
    AddImage(barrier, Color(0, 0, 0, 0));
    barrier->SetActive(false);
    progress->barrior = barrier;
    return progress;
}

GiftPannel* BuildGiftPanel(pb::Scene& s, Transform* canvas, const GalleryArt& art) {
    GameObject* root = FullScreen(s, "GiftPannel", canvas);
    AddImage(root, Color(0.1f, 0.06f, 0.04f, 0.6f));  // dims the game and takes its touches
    auto* gift = root->AddComponent<GiftPannel>();

    GameObject* main = UiObject(s, "Main", root->transform(), {0, 80}, {900, 1100});
    // The card reaches down under the bonus button, so the offer reads as the gift's own and not as
    // part of the claim panel behind.
    GameObject* card = UiObject(s, "Card", main->transform(), {0, -78}, {900, 1256});
    // The card spans 550 down to -706: its top matches Main's, and its bottom is 71 below the
    // bonus button's lower edge at -635.
    AddImage(card, Color::Hex(0xFFF8EC), 70)->raycastTarget = false;
    AddText(s, main->transform(), "Title", "GIFT!", 110, Color::Hex(0x4A3424), {0, 440}, {800, 140})->font =
        pb::Font::Bold();

    // The gifts, behind the box until it fades: a color swatch or the money.
    GameObject* swatch = UiObject(s, "GiftColor", main->transform(), {0, 40}, {120, 120});
    AddImage(swatch, Color::White(), 60)->raycastTarget = false;
    Icon(s, "Rim", swatch->transform(), pb::Sprite::Ring(), {0, 0}, {132, 132}, Color(0.29f, 0.2f, 0.14f, 0.6f));
    Icon(s, "Gloss", swatch->transform(), pb::Sprite::Disc(), {-24, 26}, {40, 30}, Color(1, 1, 1, 0.45f));
    pb::Image* coin = Icon(s, "GiftDollor", main->transform(), art.coin, {0, 40}, {110, 110});
    AddText(s, coin->transform(), "Amount", "500", 40, Color::Hex(0x4A3424), {0, -78}, {200, 56})->font =
        pb::Font::Bold();

    // The lid sits on the body: the body hangs below its position, the lid stands above its own.
    GameObject* body = UiObject(s, "Body", main->transform(), {0, 156}, {320, 275});
    Rect(body)->pivot = {0.5f, 1};
    pb::Image* bodyImage = AddImage(body, Color::White());
    bodyImage->sprite = Painted<GiftBody>();
    bodyImage->raycastTarget = false;
    GameObject* head = UiObject(s, "Head", main->transform(), {0, 162}, {375, 188});
    Rect(head)->pivot = {0.5f, 0};
    pb::Image* headImage = AddImage(head, Color::White());
    headImage->sprite = Painted<GiftLid>();
    headImage->raycastTarget = false;

    pb::Button* claim =
        TextButton(s, "BtnGiftClaim", main->transform(), {0, -330}, {560, 170}, kGreen, "CLAIM", 84, {0.5f, 0.5f});
    pb::Button* bonus = IconButton(s, "BtnGiftBonus", main->transform(), {0, -560}, {560, 150}, kPurple,
                                   art.video, "+1000", 70, {0.5f, 0.5f});
    gift->mainTrans = Rect(main);
    gift->headTrans = Rect(head);
    gift->bodyTrans = Rect(body);
    gift->claimBtn = claim;
    gift->bonusBtn = bonus;
    gift->colorTrans = Rect(swatch);
    gift->dollorTrans = coin->rectTransform();
    pb::Ref<GiftPannel> ref(gift);
    // The listeners test a Ref on each click instead of keeping a raw pointer, so a click that
    // finds the panel gone does nothing.
    claim->AddListener([ref] {
        if (ref) ref->OnClickClaim();
    });
    bonus->AddListener([ref] {
        if (ref) ref->OnClickBonus();
    });
    return gift;
}

}  // namespace

void BuildProgressAndGift(pb::Scene& s, pb::Transform* canvas, const GalleryArt& art) {
    // Later siblings draw on top: the gift panel opens above the bar and its barrier.
    ProgressBar* bar = BuildProgressBar(s, canvas);
    bar->giftPannel = BuildGiftPanel(s, canvas, art);
}
