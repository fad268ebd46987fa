#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"

// The player's money: stored under "userdollor", shown as a counter beside a bouncing icon.
// Every change goes through SetDollor.
class UserDollor : public pb::Component {
  public:
    static inline UserDollor* instance = nullptr;

    int dollorCount = 0;
    pb::Text* dollorText = nullptr;
    pb::RectTransform* dollorIcon = nullptr;
    pb::Sequence iconTween;

    // Adds plus (negative for a price), stores the total at once, then counts the display to it.
    void SetDollor(int plus);
    pb::Routine CountAnim(float target, float current);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void Show(float value);

    pb::RoutineHandle countCor;
};
