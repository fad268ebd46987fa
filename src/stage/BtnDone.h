#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tween.h"

// The done button's prompts: a spinning highlight behind it and a bounce of the button itself,
// each after a wait.
class BtnDone : public pb::Component {
  public:
    static inline BtnDone* instance = nullptr;

    pb::RectTransform* effect = nullptr;  // the highlight behind the button
    pb::Tween rotTween;
    pb::RoutineHandle routine1;  // the highlight's wait
    pb::Sequence bounceTween;
    pb::RoutineHandle routine;  // the bounce's wait

    void TutorialStart(float time);
    void KillTutorial();
    void BounceEffectStart(float time);
    void KillTween();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    pb::Routine HighlightAfter(float time);
    pb::Routine BounceAfter(float time);
};

// The endless spin of a button's highlight: one full turn every 20 s.
pb::Tween SpinHighlight(pb::Transform* effect);
