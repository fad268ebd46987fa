/*
 * Runs the reward panel: it opens with an amount, offers the plain or doubled sum, and pays at
 * most once per opening. SetClaimPannel() arms the payout; each paying exit must first win
 * TakePayout(), then hands the sum to UserDollor and closes through LeavePannel(). Asking for the
 * video pays nothing by itself.
 */
#include "rewards/ClaimPannel.h"

#include <climits>
#include <string>

#include "ads/AdsManager.h"
#include "celebration/CelebEffecter.h"
#include "gallery/DisplayFrameManager.h"
#include "painting/SoundManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "publisher/FacebookManager.h"
#include "rewards/ProgressBar.h"
#include "rewards/UserDollor.h"
#include "stage/HandOver.h"
#include "stage/StageManager.h"

using pb::Tweens;

namespace {
void SetActive(pb::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

// Doubles in 64 bits and clamps to the int range: 2,000,000,000 gives 2,147,483,647 instead of
// overflowing.
int Twice(int amount) {
    long long d = 2LL * amount;
    return d > INT_MAX ? INT_MAX : d < INT_MIN ? INT_MIN : int(d);
}
}  // namespace

void ClaimPannel::Awake() {
    if (!instance) instance = this;
    thisTrans = static_cast<pb::RectTransform*>(transform());
}

void ClaimPannel::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ClaimPannel::Start() {
    OnOffPannel(false);
}

void ClaimPannel::SetClaimPannel(int earnDollor) {
    // Placed at -1000 first, so that each opening slides up to 300 from the same spot.
    thisTrans->anchoredPosition = {0, -1000};
    Tweens::AnchorPosY(thisTrans, 300, 0.25f);
    getDollor = earnDollor;
    // Arms one payout for this opening.
    isOpen = true;
    OnOffPannel(true);
    rewardText->text = std::to_string(earnDollor);
    claimText->text = std::to_string(Twice(earnDollor));
}

void ClaimPannel::OnOffPannel(bool isOn) {
    SetActive(d1, isOn);
    SetActive(d2, isOn);
    // The rotation loops without end, so the old one is killed before another starts; otherwise
    // they would pile up on the same object.
    rotTween.Kill();
    if (d2)
        rotTween = Tweens::LocalRotate(d2->transform(), {0, 0, -360}, 20, pb::RotateMode::FullTurn)
                       .SetEase(pb::Ease::Linear)
                       .SetLoops(-1);
    SetActive(d3, isOn);
    SetActive(cp, isOn);
    SetActive(cpBg, isOn);
    SetActive(pannelBg, isOn);
    if (rewardTrans) rewardTrans->gameObject()->SetActive(isOn);
    if (btn_claim) btn_claim->gameObject()->SetActive(isOn);
    // A pending routine is stopped first. If the panel closed within the 0.6 s delay, the old one
    // would still bring up the no-thanks button.
    StopRoutine(noThxCor);
    noThxCor = StartRoutine(AppearNoThanks(isOn));
}

// On opening, the no-thanks button appears 0.6 s after the rest; on closing, it goes at the next
// frame.
pb::Routine ClaimPannel::AppearNoThanks(bool isOn) {
    if (isOn)
        co_await pb::WaitSeconds(0.6);
    else
        co_await pb::NextFrame();
    if (btn_no_thanks) btn_no_thanks->gameObject()->SetActive(isOn);
}

void ClaimPannel::OnClickDouble() {
    // Without an ad manager there is no video to show: the panel stays as it is.
    if (!AdsManager::instance) {
        HandOver("AdsManager.ShowRewardedVideo()");
        return;
    }
    // The panel stays open and armed while the video is requested; GetRVReward() is what pays the
    // double sum and closes it.
    AdsManager::instance->rewardType = 0;
    AdsManager::instance->ShowRewardedVideo();
}

// The first caller after an opening gets true and disarms the panel. A second tap, or a video
// reward arriving after "no thanks", gets false and is only logged.
bool ClaimPannel::TakePayout(const char* way) {
    if (isOpen) {
        isOpen = false;
        return true;
    }
    pb::Log::Info(std::string("claim panel: ") + way + " after the payout of this opening; nothing paid");
    return false;
}

// The flags carry what differs between the exits: disabling the progress bar, sending the clear
// event and playing the button sound. Absent bar and celebration objects go to HandOver() instead.
void ClaimPannel::LeavePannel(bool disableBar, bool clearStage, bool sound) {
    OnOffPannel(false);
    if (disableBar) {
        if (ProgressBar::instance)
            ProgressBar::instance->DisableBar();
        else
            HandOver("ProgressBar.DisableBar()");
    }
    if (DisplayFrameManager::instance) DisplayFrameManager::instance->AppearBtn();
    if (CelebEffecter::instance)
        CelebEffecter::instance->OnCelebEnd();
    else
        HandOver("CelebEffecter.OnCelebEnd()");
    // The current stage is read only when there is a FacebookManager to receive it; StageManager
    // must then exist.
    if (clearStage && FacebookManager::instance) FacebookManager::instance->ClearStage(StageManager::instance->curStageNum);
    if (sound) SoundManager::instance->PlaySound("btn");
}

void ClaimPannel::OnClickNoThx() {
    if (!TakePayout("no thanks")) return;
    UserDollor::instance->SetDollor(getDollor);
    LeavePannel(true, true, true);
}

void ClaimPannel::GetRVReward() {
    if (!TakePayout("video reward")) return;
    UserDollor::instance->SetDollor(Twice(getDollor));
    LeavePannel(true, true, false);
}

// Unlike the other two exits, this one leaves the progress bar alone and sends no clear event.
void ClaimPannel::OnClickClaim(bool isDouble) {
    if (!TakePayout("claim")) return;
    UserDollor::instance->SetDollor(isDouble ? Twice(getDollor) : getDollor);
    LeavePannel(false, false, true);
}
