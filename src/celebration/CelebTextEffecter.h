#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Graphic.h"

// The result banner of a celebration: its words and colour follow the stage's total earnings.
class CelebTextEffecter : public pb::Component {
  public:
    void CelebTween(int grade);
    void DespawnThis();

  protected:
    void Awake() override;

  private:
    pb::RectTransform* thisTrans = nullptr;
    pb::Image* thisImg = nullptr;
    pb::Text* celebText = nullptr;
};
