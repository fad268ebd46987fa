/*
 * Fills one step of the bar per call of SetProgressBar and, after the fourth, leads into the gift
 * panel through GiftOpen and ActiveGiftAnim. stageSumIdx is the next step to fill, 0 to 3; it
 * moves on before the fill animation ends, so GiftOpen and DisableBar read 0 as a cycle just
 * completed. circleTransList and checkTransList are indexed in parallel and need an entry for each
 * of the four steps.
 */
#include "rewards/ProgressBar.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/tween/Tween.h"
#include "rewards/GiftPannel.h"

using pb::Tweens;

namespace {
constexpr const char* kKey = "StageSumIdx";

void Show(pb::RectTransform* t, bool on) {
    if (t) t->gameObject()->SetActive(on);
}
}  // namespace

void ProgressBar::Awake() {
    if (!instance) instance = this;
    stageSumIdx = pb::SecurePrefs::GetInt(kKey, 0);
    // The count indexes the bar's lists: anything but a step of the cycle starts a new one.
    if (stageSumIdx < 0 || stageSumIdx > 3) {
        pb::Log::Warning("progress bar: stored step " + std::to_string(stageSumIdx) + " is out of range; starting at 0");
        stageSumIdx = 0;
    }
}

void ProgressBar::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ProgressBar::Start() {
    SetBarAtFirst();
}

void ProgressBar::SetBarAtFirst() {
    for (size_t i = 0; i < circleTransList.size(); ++i) {
        Show(circleTransList[i], false);
        Show(checkTransList[i], false);
    }
    // A stored 2 means steps 0 and 1 are done, so their marks show again after a relaunch.
    for (int j = 0; j < stageSumIdx; ++j) {
        Show(circleTransList[size_t(j)], true);
        Show(checkTransList[size_t(j)], true);
    }
    gameObject()->SetActive(false);
}

void ProgressBar::SetProgressBar() {
    // The step being drawn is held apart, because the member moves on below while the tweens still
    // run.
    const int idx = stageSumIdx;
    gameObject()->SetActive(true);
    pb::RectTransform* circle = circleTransList[size_t(idx)];
    pb::RectTransform* check = checkTransList[size_t(idx)];
    Show(circle, true);
    circle->SetLocalScale(glm::vec3(0.1f));
    Show(check, true);
    check->SetLocalScale(glm::vec3(0.1f));
    if (idx == 3 && barrior) barrior->SetActive(true);

    pb::Ref<ProgressBar> self(this);
    // With the delay the fill takes 0.3 + 0.4 + 0.2 + 0.1 = 1.0 s before GiftOpen is called.
    Tweens::NewSequence()
        .Append(Tweens::Scale(circle, 1.0f, 0.4f))
        .Append(Tweens::Scale(check, 1.05f, 0.2f))
        .Append(Tweens::Scale(check, 1.0f, 0.1f))
        .SetDelay(0.3f)
        .SetLink(this)
        .OnComplete([self] {
            if (self) self->GiftOpen();
        });

    // Stored before anything animates, so a quit during the fill keeps the step.
    stageSumIdx = idx < 3 ? idx + 1 : 0;
    pb::SecurePrefs::SetInt(kKey, stageSumIdx);
}

void ProgressBar::GiftOpen() {
    // Runs after every fill: steps 0 to 2 have left 1 to 3 here and stop, and only step 3 has
    // wrapped to 0.
    if (stageSumIdx != 0) return;
    pb::Ref<ProgressBar> self(this);
    Tweens::NewSequence()
        .Append(Tweens::Scale(giftTrans, 1.2f, 0.1f))
        .Append(Tweens::Scale(giftTrans, 1.0f, 0.1f))
        .Append(Tweens::Scale(giftTrans, 1.2f, 0.1f))
        .Append(Tweens::Scale(giftTrans, 1.0f, 0.1f))
        .SetLink(this)
        .OnComplete([self] {
            if (self) self->ActiveGiftAnim();
        });
}

void ProgressBar::ActiveGiftAnim() {
    giftPannel->GiftAnim();
    if (barrior) barrior->SetActive(false);
}

void ProgressBar::DisableBar() {
    // A completed cycle is wiped for the next one; in mid-cycle the marks stay, ready for the
    // bar's next showing.
    if (stageSumIdx == 0) {
        for (size_t i = 0; i < circleTransList.size(); ++i) {
            Show(circleTransList[i], false);
            Show(checkTransList[i], false);
        }
    }
    gameObject()->SetActive(false);
}
