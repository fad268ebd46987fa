/*
 * Runs one gift per opening. GiftAnim shows the panel, plays the box animation and puts either
 * money or a random color on offer; ActiveBtn unlocks the buttons when that animation ends.
 * OnClickClaim grants the gift and flips isDollorTurn, which is stored so that the kinds keep
 * alternating across launches. The video bonus is separate: OnClickBonus asks for the video and
 * GetRVReward pays. GiftAnim raises giftPending and bonusPending, which guard the two payouts
 * against repeats.
 */
#include "rewards/GiftPannel.h"

#include "ads/AdsManager.h"
#include "gallery/storage/BexoUtil.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/Storage.h"
#include "platform/render/ColorTweens.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"
#include "rewards/UserDollor.h"
#include "stage/HandOver.h"
#include "store/Pallete.h"

using pb::Tweens;

namespace {
constexpr const char* kKey = "IS_DOLLOR_TURN";
}

void GiftPannel::Awake() {
    if (!instance) instance = this;
    // With nothing stored the flag is false, so the first gift is a color and the second is money.
    isDollorTurn = pb::SecurePrefs::GetBool(kKey, false);
}

void GiftPannel::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GiftPannel::Start() {
    gameObject()->SetActive(false);
}

void GiftPannel::GiftAnim() {
    gameObject()->SetActive(true);
    bonusBtn->gameObject()->SetActive(true);
    claimBtn->SetEnabled(false);
    bonusBtn->SetEnabled(false);
    giftPending = bonusPending = true;

    auto* headImage = headTrans->gameObject()->GetComponent<pb::Image>();
    auto* bodyImage = bodyTrans->gameObject()->GetComponent<pb::Image>();
    // A finished run leaves the panel shrunk to 0.25, the head at y 200 and both images
    // transparent, so all of this is put back before the box plays again.
    mainTrans->SetLocalScale(glm::vec3(0.1f));
    headTrans->anchoredPosition = {0, 162};
    bodyTrans->anchoredPosition = {0, 156};
    headImage->color = pb::Color::White();
    bodyImage->color = pb::Color::White();

    const pb::Color clear = BexoUtil::ModifyAlphaValue(pb::Color::White(), 0);
    pb::Ref<GiftPannel> self(this);
    // The second scale to 1 moves nothing and only holds the box still for 0.5 s. The shaking ends
    // at 0.2 + 0.5 + 0.1 + 4 * 0.2 + 0.1 = 1.7 s; the head then rises for 1 s, so the buttons
    // unlock at about 2.7 s.
    Tweens::NewSequence()
        .Append(Tweens::Scale(mainTrans, 1.0f, 0.2f))
        .Append(Tweens::Scale(mainTrans, 1.0f, 0.5f))
        .Append(Tweens::Rotate(headTrans, {0, 0, 10}, 0.1f))
        .Join(Tweens::AnchorPosX(bodyTrans, 5, 0.1f))
        .Append(Tweens::Rotate(headTrans, {0, 0, -10}, 0.2f))
        .Join(Tweens::AnchorPosX(bodyTrans, -5, 0.2f))
        .Append(Tweens::Rotate(headTrans, {0, 0, 10}, 0.2f))
        .Join(Tweens::AnchorPosX(bodyTrans, 5, 0.2f))
        .Append(Tweens::Rotate(headTrans, {0, 0, -10}, 0.2f))
        .Append(Tweens::Rotate(headTrans, {0, 0, 10}, 0.2f))
        .Append(Tweens::Rotate(headTrans, {0, 0, 0}, 0.1f))
        .Join(Tweens::AnchorPosX(bodyTrans, 0, 0.1f))
        .Append(pb::TweenColor(headImage, clear, 0.5f).SetEase(pb::Ease::OutCubic))
        .Join(Tweens::AnchorPosY(headTrans, 200, 1.0f))
        .Join(pb::TweenColor(bodyImage, clear, 0.5f).SetEase(pb::Ease::OutCubic))
        .SetLink(this)
        .OnComplete([self] {
            if (self) self->ActiveBtn();
        });

    pb::RectTransform* target;
    float delay;
    if (isDollorTurn) {
        colorTrans->gameObject()->SetActive(false);
        dollorTrans->gameObject()->SetActive(true);
        target = dollorTrans;
        // Tied to the timing above: money pops out at 1.7 s, as the box starts to fade, while a
        // color waits until 2.0 s. Change the shaking and both delays have to follow.
        delay = 1.7f;
    } else {
        float r = pb::Random::Value();
        float g = pb::Random::Value();
        float b = pb::Random::Value();
        // Kept in the member because OnClickClaim later buys this same color.
        rewardColor = pb::Color(r, g, b, 1);
        colorTrans->gameObject()->SetActive(true);
        if (auto* swatch = colorTrans->gameObject()->GetComponent<pb::Image>()) swatch->color = rewardColor;
        dollorTrans->gameObject()->SetActive(false);
        target = colorTrans;
        delay = 2.0f;
    }
    // An earlier pop left the target at scale 2; without the reset, growing to 2 would show no
    // movement.
    target->SetLocalScale(glm::vec3(1));
    Tweens::NewSequence().Append(Tweens::Scale(target, 2.0f, 0.15f)).SetDelay(delay).SetLink(target);
}

void GiftPannel::ActiveBtn() {
    claimBtn->SetEnabled(true);
    bonusBtn->SetEnabled(true);
}

void GiftPannel::OnClickClaim() {
    // One gift per opening: a second press while the panel shrinks grants nothing.
    if (!giftPending) {
        pb::Log::Info("gift panel: claim after this opening's gift; nothing granted");
        return;
    }
    // IsOpen turns false here, although the panel stays visible for the 0.2 s it takes to shrink.
    giftPending = false;
    bonusPending = false;  // the bonus button goes with the panel
    {
        // The gift and the kind of the next one are stored together or not at all.
        pb::StoreBatch batch;
        if (isDollorTurn) {
            UserDollor::instance->SetDollor(500);
            isDollorTurn = false;
        } else {
            if (Pallete::instance)
                Pallete::instance->BuyColor(rewardColor);
            else
                HandOver("Pallete.BuyColor(rewardColor)");
            isDollorTurn = true;
        }
        pb::SecurePrefs::SetBool(kKey, isDollorTurn);
        batch.Commit();
    }
    pb::Ref<GiftPannel> self(this);
    Tweens::Scale(mainTrans, 0.25f, 0.2f).SetLink(this).OnComplete([self] {
        if (self) self->gameObject()->SetActive(false);
    });
}

void GiftPannel::OnClickBonus() {
    if (!AdsManager::instance) {
        HandOver("AdsManager.ShowRewardedVideo()");
        return;
    }
    AdsManager::instance->rewardType = 1;
    AdsManager::instance->ShowRewardedVideo();
}

// Pays on top of the gift and leaves the panel open, so a money turn can give 1000 + 500 = 1500.
// Once the gift is claimed bonusPending is down, and a reward that arrives later pays nothing.
void GiftPannel::GetRVReward() {
    // One bonus per opening, however often the reward arrives.
    if (!bonusPending) {
        pb::Log::Info("gift panel: video reward after this opening's bonus; nothing paid");
        return;
    }
    bonusPending = false;
    UserDollor::instance->SetDollor(1000);
    bonusBtn->gameObject()->SetActive(false);
}
