#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

// Pays a stage's earnings: the plain amount with no thanks (offered after a short delay), or
// twice the amount after a rewarded video. Leaving it brings back the gallery buttons.
class ClaimPannel : public pb::Component {
  public:
    static inline ClaimPannel* instance = nullptr;

    pb::Text* rewardText = nullptr;
    pb::Text* claimText = nullptr;
    pb::RectTransform* rewardTrans = nullptr;
    pb::Button* btn_claim = nullptr;
    pb::Button* btn_no_thanks = nullptr;
    pb::GameObject* d1 = nullptr;
    pb::GameObject* d2 = nullptr;  // spins while shown
    pb::GameObject* d3 = nullptr;
    pb::GameObject* cp = nullptr;  // the cross-promotion icon's place
    pb::GameObject* cpBg = nullptr;
    pb::GameObject* pannelBg = nullptr;
    pb::RoutineHandle noThxCor;
    pb::RectTransform* thisTrans = nullptr;
    pb::Tween rotTween;
    int getDollor = 0;

    void SetClaimPannel(int earnDollor);
    void OnOffPannel(bool isOn);
    pb::Routine AppearNoThanks(bool isOn);
    void OnClickDouble();
    void OnClickNoThx();
    void GetRVReward();
    void OnClickClaim(bool isDouble);

    // Shown and not yet paid out.
    bool IsOpen() const { return isOpen; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    // The first way out of an opening pays; any later one in the same opening is refused.
    bool TakePayout(const char* way);
    void LeavePannel(bool disableBar, bool clearStage, bool sound);

    bool isOpen = false;
};
