/*
 * Shows one payment as a pop-up that rises, fades and returns to the pool. Awake records the parts
 * and the backing colours; SetEffect then restores the look, writes the amount and runs the rise,
 * whose end starts both the fade and the delayed despawn.
 */
#include "celebration/EarnEffecter.h"

#include <cmath>
#include <cstdio>

#include "gallery/storage/BexoUtil.h"
#include "platform/engine/GameObject.h"
#include "platform/pool/Pool.h"
#include "platform/render/ColorTweens.h"
#include "platform/tween/Tween.h"

using pb::Tweens;

void EarnEffecter::Awake() {
    thisTrans = transform();
    iconSprite = thisTrans->GetChild(0)->gameObject()->GetComponent<pb::SpriteRenderer>();
    textDollor = thisTrans->GetChild(1)->gameObject()->GetComponent<pb::TextMesh>();
    // The icon is left out because SetEffect always resets it to white; the others need their own
    // colours remembered.
    for (pb::SpriteRenderer* r : gameObject()->GetComponentsInChildren<pb::SpriteRenderer>(true))
        if (r != iconSprite) extras.emplace_back(r, r->color);
}

std::string EarnEffecter::FormatMoney(float earnMoney) {
    char buf[32];
    // The size limit keeps the integer cast in range: 1500 prints as 1500 and 12.5 as 12.5, while
    // 2000000000 takes the other branch and prints as 2e+09.
    if (std::nearbyint(earnMoney) == earnMoney && std::fabs(earnMoney) < 1e9f)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(earnMoney));
    else
        std::snprintf(buf, sizeof buf, "%.7g", double(earnMoney));
    return buf;
}

void EarnEffecter::SetEffect(float earnMoney) {
    // A reused pop-up comes back enlarged and faded out, so scale and colours are restored before
    // it rises.
    thisTrans->SetLocalScale(glm::vec3(1));
    iconSprite->color = pb::Color::White();
    textDollor->text = FormatMoney(earnMoney);
    textDollor->color = pb::Color::White();
    float y = thisTrans->Position().y;

    for (auto& [r, color] : extras) r->color = color;
    // The joined scale outlasts the one-second rise, so the fade starts after 1.5 seconds.
    Tweens::NewSequence()
        .Append(Tweens::MoveY(thisTrans, y + 2, 1))
        .Join(Tweens::Scale(thisTrans, 1.5f, 1.5f))
        .SetLink(this)
        .OnComplete([this] {
            // It fades while it waits to go back, rather than vanishing at once.
            FadeOut();
            pb::Pool::Get().Despawn(gameObject(), 1);
        });
}

void EarnEffecter::FadeOut() {
    auto fade = [](pb::SpriteRenderer* r) {
        pb::TweenColor(r, BexoUtil::ModifyAlphaValue(r->color, 0), 1).SetEase(pb::Ease::InCubic);
    };
    fade(iconSprite);
    for (auto& extra : extras) fade(extra.first);
    pb::TextMesh* text = textDollor;
    pb::Color clear = BexoUtil::ModifyAlphaValue(text->color, 0);
    Tweens::To(
        text, [text] { return pb::ToVec4(text->color); },
        [text](glm::vec4 v) { text->color = pb::ToColor(v); }, pb::ToVec4(clear), 1)
        .SetEase(pb::Ease::InCubic);
}
