#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tween.h"

class BtnPlus;

// The hints of a stage: in stage 0 a hand that invites to press and hold, then a hand that draws;
// in every stage the done button's prompts after a while.
class TutorialManager : public pb::Component {
  public:
    static inline TutorialManager* instance = nullptr;

    BtnPlus* btnPlus = nullptr;  // the palette's current add button
    pb::Transform* holdFinger = nullptr;
    pb::Transform* drawFinger = nullptr;
    pb::Sequence holdFingerTween;
    pb::Tween drawFingerTween;

    void StartTutorial();
    void KillTutorial();
    void AppearHoldFinger();
    void KillHoldFinger();
    void AppearDrawFinger();
    void KillDrawFinger();

  protected:
    void Awake() override;
    void OnDestroy() override;
};
