#include "painting/BrushEffecter.h"

#include "gallery/storage/BexoUtil.h"
#include "platform/engine/GameObject.h"
#include "platform/render/ColorTweens.h"
#include "platform/render/ParticleSystem.h"

using pb::Tweens;

void BrushEffecter::Awake() {
    TakeSprites();
}

// Also from the first color change: the palette may recolor the brush before its effect has
// ever been shown (and so created).
void BrushEffecter::TakeSprites() {
    if (outLineSprite) return;
    outLineSprite = gameObject()->GetComponent<pb::SpriteRenderer>();
    innerTrans = transform()->GetChild(0);
    innerSprite = innerTrans->gameObject()->GetComponent<pb::SpriteRenderer>();
}

void BrushEffecter::Start() {
    // A finger may have started a fill in this very frame, before Start: keep it.
    if (!fillTween.IsActive()) SetInit();
}

// Hidden, the effect must not finish a fill: it would pop and park a burst that plays the next
// time the brush is in hand.
void BrushEffecter::OnDisable() {
    popTween.Kill();
    SetInit();
}

void BrushEffecter::SetEffectColor() {
    TakeSprites();
    outLineSprite->color = selColor;
    innerSprite->color = BexoUtil::ModifyAlphaValue(selColor, 0.2f);
}

void BrushEffecter::SetInit() {
    TakeSprites();
    fillTween.Kill();
    transform()->SetLocalScale(glm::vec3(brushRad));
    innerTrans->SetLocalScale(glm::vec3(0.1f));
    innerSprite->color = BexoUtil::ModifyAlphaValue(selColor, 0.2f);
    barBg->gameObject()->SetActive(true);
    barIn->gameObject()->SetActive(true);
    barBg->SetLocalScale(glm::vec3(1, 1.3f, 1) / brushRad / 2.0f);
    barIn->SetLocalScale(glm::vec3(1, 1.3f, 1) / brushRad / 2.5f);
}

void BrushEffecter::FillEffect(float animTime) {
    SetInit();
    fillTween =
        Tweens::NewSequence()
            .Append(Tweens::Scale(innerTrans, glm::vec3(0.8f), animTime).SetEase(pb::Ease::Linear))
            .Join(Tweens::ScaleX(barIn, 18 / brushRad * 0.5f, animTime).SetEase(pb::Ease::Linear))
            .Join(pb::TweenColor(innerSprite, BexoUtil::ModifyAlphaValue(innerSprite->color, 1), animTime)
                      .SetEase(pb::Ease::Linear))
            .SetLink(this)
            .OnComplete([this] { ComFillEffect(); });
}

void BrushEffecter::ComFillEffect() {
    PoolPaintParticle();
    popTween = Tweens::NewSequence()
        .Append(Tweens::Scale(transform(), brushRad + 0.05f, 0.05f))
        .Append(Tweens::Scale(transform(), brushRad, 0.05f))
        .SetLink(this)
        .OnComplete([this] { DisappearBar(); });
}

void BrushEffecter::DisappearBar() {
    barBg->gameObject()->SetActive(false);
    barIn->gameObject()->SetActive(false);
}

void BrushEffecter::PoolPaintParticle() {
    pb::GameObject* burst = pb::Pool::Get().Spawn(spParticle, transform());
    if (auto* ps = burst->GetComponent<pb::ParticleSystem>()) ps->startColor = selColor;
}
