#pragma once
#include "platform/engine/Component.h"
#include "platform/render/Color.h"
#include "platform/ui/Graphic.h"

// One sale button of the store: swatch (child 0), price (child 1), a child left alone (2) and the
// sold mask (3).
class BtnBuyColor : public pb::Component {
  public:
    int colorIdx = 0;
    pb::Color thisColor = pb::Color::White();
    bool isBuy = false;
    int price = 0;
    pb::Image* thisIcon = nullptr;
    pb::Text* thisPrice = nullptr;
    pb::GameObject* buyMask = nullptr;

    void SetBtn();
    void DeacitveBuy();
    void OnClickBuy();

  protected:
    void Awake() override;
};
