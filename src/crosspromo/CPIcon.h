#pragma once
#include "crosspromo/CrossPromotion.h"
#include "platform/engine/Component.h"

// The tappable icon: each time it is enabled it shows the next promoted game.
class CPIcon : public pb::Component {
  public:
    CrossPromotion* crossPromotion = nullptr;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnClickCP();
};
