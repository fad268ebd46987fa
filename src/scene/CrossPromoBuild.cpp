/*
 * Fills the claim panel's cp and cpBg places with a looping promotion video, a dashed ring and a
 * "PLAY!" label. A separate holder object carries CrossPromotion and the VideoPlayer; the player
 * draws into a texture that the icon shows, so the two are linked by that shared texture. CPIcon
 * connects the icon to the promotion list, and cpiUi receives the ring and the label.
 */
#include "scene/CrossPromoBuild.h"

#include <algorithm>
#include <cmath>

#include "crosspromo/CPIcon.h"
#include "crosspromo/CrossPromotion.h"
#include "crosspromo/cpiUi.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/Font.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/video/VideoPlayer.h"
#include "scene/GameScene.h"

namespace {

pb::RectTransform* Rect(pb::GameObject* o) {
    return static_cast<pb::RectTransform*>(o->transform());
}

pb::GameObject* Child(pb::Scene& s, const char* name, pb::Transform* parent, glm::vec2 pos, glm::vec2 size) {
    pb::GameObject* o = s.CreateUiObject(name, parent);
    Rect(o)->anchoredPosition = pos;
    Rect(o)->sizeDelta = size;
    return o;
}

// A ring of twelve dashes, so that its turning shows.
pb::SpritePtr DashedRing() {
    // The ring lies between radius 54.04 and 63 in a picture of 128 pixels. It is drawn in white
    // so that the image's colour can tint it.
    constexpr int n = 128;
    auto tex = std::make_shared<pb::Texture2D>(n, n, pb::Color32{255, 255, 255, 0});
    const float outer = n * 0.5f - 1, inner = outer - n * 0.07f;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            float dx = x + 0.5f - n * 0.5f, dy = y + 0.5f - n * 0.5f;
            float r = std::sqrt(dx * dx + dy * dy);
            // Distance to the nearer rim, capped at 1 pixel, which softens both edges: at radius
            // 54.54 it is 0.5 and alpha becomes 127. Outside the ring it is negative and is cut to
            // 0 below.
            float edge = std::min(std::min(r - inner, outer - r), 1.0f);
            // Maps the angle to 0 to 12, one unit per dash. The count has to be whole, or the
            // pattern would break where the angle jumps from pi to -pi.
            float turn = (std::atan2(dy, dx) / 6.2831853f + 0.5f) * 12;
            // The first 0.68 of each unit is drawn: 20.4 degrees of dash, then 9.6 of gap.
            float gap = std::min(turn - std::floor(turn), 1.0f) < 0.68f ? 1.0f : 0.0f;
            float a = std::max(0.0f, edge) * gap;
            tex->SetPixel(x, y, {255, 255, 255, uint8_t(a * 255)});
        }
    }
    return pb::Sprite::FromTexture(tex);
}

}  // namespace

void BuildCrossPromotion(pb::Scene& s, const GameAssets& a) {
    // The gallery's claim panel creates objects with these names, so it has to be built first. If
    // either is absent, the function returns before creating anything.
    pb::GameObject* cp = s.FindObject("cp");
    pb::GameObject* cpBg = s.FindObject("cpBg");
    if (!cp || !cpBg) return;

    pb::GameObject* holder = s.CreateObject("CrossPromotion");
    auto* promotion = holder->AddComponent<CrossPromotion>();
    auto* player = holder->AddComponent<pb::VideoPlayer>();
    player->isLooping = true;
    player->targetTexture = std::make_shared<pb::Texture2D>(256, 256, pb::Color32{250, 244, 232, 255});
    promotion->videoPlayer = player;
    promotion->showIdx = a.data.promoStartIndex;
    for (size_t i = 0; i < a.data.promos.size(); ++i) {
        const PromoEntry& e = a.data.promos[i];
        // Stills are matched to promos by index; an entry beyond the end of the stills gets null.
        promotion->CPList.push_back({{a.data.AssetPath(e.clip)}, e.url, i < a.promoStills.size() ? a.promoStills[i] : nullptr});
    }

    // The background: a soft white tile with a ring that turns behind the icon.
    auto* bg = cpBg->AddComponent<pb::Image>();
    bg->color = pb::Color(1, 1, 1, 0.95f);
    bg->cornerRadius = 46;
    bg->raycastTarget = false;
    pb::GameObject* ring = Child(s, "circle", cpBg->transform(), {0, 0}, {262, 262});
    auto* ringImage = ring->AddComponent<pb::Image>();
    ringImage->sprite = DashedRing();
    ringImage->color = pb::Color::Hex(0xF2B632);
    ringImage->raycastTarget = false;

    auto* icon = cp->AddComponent<pb::RawImage>();
    // The same texture object the player writes to, so the cream fill shows until a frame replaces
    // it.
    icon->texture = player->targetTexture;
    cp->AddComponent<pb::Button>();
    // The place starts hidden, so the first opening of the claim panel is the icon's first showing.
    cp->SetActive(false);
    // Added while cp is already inactive, and given its promotion before the object can be shown.
    auto* iconComponent = cp->AddComponent<CPIcon>();
    iconComponent->crossPromotion = promotion;

    pb::GameObject* label = Child(s, "drawnow", cpBg->transform(), {0, -128}, {90, 26});
    auto* pill = label->AddComponent<pb::Image>();
    pill->color = pb::Color::Hex(0xE8503A);
    // Half of the height of 26, for fully round ends.
    pill->cornerRadius = 13;
    pill->raycastTarget = false;
    pb::GameObject* text = Child(s, "Text", label->transform(), {0, 0}, {90, 26});
    auto* t = text->AddComponent<pb::Text>();
    t->text = "PLAY!";
    t->fontSize = 20;
    t->font = pb::Font::Bold();
    t->color = pb::Color::White();
    t->raycastTarget = false;

    auto* deco = cpBg->AddComponent<cpiUi>();
    deco->circle = Rect(ring);
    deco->drawnow = Rect(label);
}
