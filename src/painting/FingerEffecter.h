#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Signal.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tween.h"

class ReflectPrinter;

// The tap prompt on the closed book: taps one and two knock, tap three opens the book.
class FingerEffecter : public pb::Component {
  public:
    pb::Transform* circleTrans = nullptr;
    pb::Transform* textTrans = nullptr;
    ReflectPrinter* reflectPrinter = nullptr;

    void SetEffectPos();
    int TouchCount() const { return touchCount; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnFingerDown(const pb::Finger& finger);
    void FingerEffect();

    pb::Transform* thisTrans = nullptr;
    int touchCount = 0;
    pb::SpriteRenderer* circleSprite = nullptr;
    pb::Sequence circleAnim;
    pb::Sequence textAnim;
    pb::Connection fingerDown;
};
