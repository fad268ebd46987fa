#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"

class BtnBuyColor;

// The color store: a window of sale buttons that grows open over the game, and the store button
// at the side of the screen that slides in while a stage is painted.
class Store : public pb::Component {
  public:
    pb::RectTransform* storeTrans = nullptr;  // the window
    pb::Button* storeBtn = nullptr;
    static inline Store* instance = nullptr;
    std::vector<BtnBuyColor*> colorSellList;  // position = color index

    void SetStore();
    void OnClickStore();
    void CloseStore();
    void AppearStoreBtn();
    void HideStoreBtn();

    static std::string SoldKey(int idx) { return "IS_BUY_COLOR" + std::to_string(idx); }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    pb::Tween windowTween;  // the window growing open or shrinking shut
};
