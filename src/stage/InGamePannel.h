#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Button.h"

class ReflectPrinter;

// The panel with the done and change-brush buttons: anchored y 300 shown, -400 hidden.
class InGamePannel : public pb::Component {
  public:
    pb::Button* btnDone = nullptr;
    ReflectPrinter* mainObj = nullptr;

    void OnClickFinish();
    void OnClickChangeBrush();
    void AppearUI();

  protected:
    void Awake() override;

  private:
    pb::RectTransform* thisTrans = nullptr;
};
