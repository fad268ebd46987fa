#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"

// The icon's decoration: a ring that turns and a label that pulses, both endlessly.
class cpiUi : public pb::Component {
  public:
    pb::RectTransform* circle = nullptr;
    pb::RectTransform* drawnow = nullptr;

  protected:
    void Start() override;

  private:
    void RotCircle();
    void BBoingDrawNow();
};
