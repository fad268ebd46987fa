#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/Color.h"
#include "platform/ui/Button.h"

// Every fourth stage: a gift box opens and gives a random paint color or 500 money, in turn;
// a rewarded video adds 1000 money.
class GiftPannel : public pb::Component {
  public:
    static inline GiftPannel* instance = nullptr;

    pb::RectTransform* mainTrans = nullptr;
    pb::RectTransform* headTrans = nullptr;
    pb::RectTransform* bodyTrans = nullptr;
    pb::Button* claimBtn = nullptr;
    pb::Button* bonusBtn = nullptr;
    pb::RectTransform* colorTrans = nullptr;
    pb::RectTransform* dollorTrans = nullptr;
    bool isDollorTurn = false;
    pb::Color rewardColor = pb::Color::White();

    void GiftAnim();
    void ActiveBtn();
    void OnClickClaim();
    void OnClickBonus();
    void GetRVReward();

    // Opened and its gift not yet taken.
    bool IsOpen() const { return giftPending; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    bool giftPending = false;   // one claim per opening
    bool bonusPending = false;  // one bonus per opening
};
