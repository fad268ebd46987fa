/*
 * Passes the panel's clicks on to the book and slides the panel out of view on done and back in on
 * AppearUI.
 */
#include "stage/InGamePannel.h"

#include "painting/SoundManager.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"
#include "stage/ReflectPrinter.h"

using pb::Tweens;

void InGamePannel::Awake() {
    thisTrans = static_cast<pb::RectTransform*>(transform());
}

void InGamePannel::OnClickFinish() {
    // During a stage's entrance no brush is in hand yet and the book cannot close.
    if (!mainObj->IsBrushInHand()) return;
    // This takes the brush out of hand, so a further click stops at the check above.
    mainObj->OnClckDone();
    btnDone->interactable = false;
    // The button may be gone before the slide ends, so the callback tests a Ref.
    pb::Ref<pb::Button> done(btnDone);
    Tweens::AnchorPosY(thisTrans, -400, 0.2f).OnComplete([done] {
        if (done) done->interactable = true;
    });
    SoundManager::instance->PlaySound("btn");
}

void InGamePannel::OnClickChangeBrush() {
    mainObj->ChangeBrush();
    SoundManager::instance->PlaySound("btn");
}

void InGamePannel::AppearUI() {
    Tweens::NewSequence().AppendInterval(1.5f).Append(Tweens::AnchorPosY(thisTrans, 300, 0.2f));
}
