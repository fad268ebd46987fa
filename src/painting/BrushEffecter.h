#pragma once
#include "platform/engine/Component.h"
#include "platform/pool/Pool.h"
#include "platform/render/Color.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tween.h"

// The feedback around a brush tip: an outline, a fill disc and bar while the finger is held,
// and paint-particle bursts.
class BrushEffecter : public pb::Component {
  public:
    pb::Color selColor = pb::Color::White();
    pb::Template spParticle;
    float brushRad = 1;
    pb::Transform* barBg = nullptr;
    pb::Transform* barIn = nullptr;

    void SetEffectColor();
    void SetInit();
    void FillEffect(float animTime);
    void PoolPaintParticle();

  protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;

  private:
    void TakeSprites();
    void ComFillEffect();
    void DisappearBar();

    pb::SpriteRenderer* outLineSprite = nullptr;
    pb::SpriteRenderer* innerSprite = nullptr;
    pb::Transform* innerTrans = nullptr;
    pb::Sequence fillTween;
    pb::Sequence popTween;
};
