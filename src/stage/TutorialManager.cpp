/*
 * Runs the tweens of the two finger hints and passes the done button's prompts on to BtnDone. Each
 * Appear method shows its finger, resets it and replaces its tween, and the matching Kill method
 * stops the tween and hides the finger. The button prompts are skipped while no BtnDone exists.
 */
#include "stage/TutorialManager.h"

#include "platform/engine/GameObject.h"
#include "stage/BtnDone.h"
#include "stage/StageManager.h"

using pb::Tweens;

void TutorialManager::Awake() {
    if (!instance) instance = this;
}

void TutorialManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void TutorialManager::StartTutorial() {
    BtnDone* done = BtnDone::instance;
    if (!done) return;
    if (StageManager::instance->curStageNum == 0) {
        done->TutorialStart(10);
        done->BounceEffectStart(10);
    } else {
        done->BounceEffectStart(20);
    }
}

void TutorialManager::KillTutorial() {
    if (!BtnDone::instance) return;
    BtnDone::instance->KillTutorial();
    BtnDone::instance->KillTween();
}

void TutorialManager::AppearHoldFinger() {
    holdFinger->gameObject()->SetActive(true);
    holdFinger->SetLocalScale({0.5f, 0.5f, 0.5f});
    // Ends the tween of an earlier call first, or two sequences would scale the same finger.
    holdFingerTween.Kill();
    // One round takes 0.8 s and ends at the 0.5 scale it began with, so repeating it shows no
    // jump.
    holdFingerTween = Tweens::NewSequence()
                          .Append(Tweens::Scale(holdFinger, 0.6f, 0.4f))
                          .Append(Tweens::Scale(holdFinger, 0.5f, 0.4f))
                          .SetLoops(-1);
}

void TutorialManager::KillHoldFinger() {
    holdFingerTween.Kill();
    holdFinger->gameObject()->SetActive(false);
}

void TutorialManager::AppearDrawFinger() {
    drawFinger->gameObject()->SetActive(true);
    drawFinger->SetLocalPosition({-1.8f, 0.69f, 0});
    drawFingerTween.Kill();
    // The completion uses this object, hence the link to it; it also hides the finger once both 3
    // s passes are done.
    drawFingerTween = Tweens::LocalMove(drawFinger, {-0.75f, 1.62f, 0}, 3)
                          .SetEase(pb::Ease::Linear)
                          .SetLoops(2)
                          .SetLink(this)
                          .OnComplete([this] { KillDrawFinger(); });
}

void TutorialManager::KillDrawFinger() {
    drawFingerTween.Kill();
    drawFinger->gameObject()->SetActive(false);
}
