/*
 * Runs two independent prompts, each a routine that waits and then starts an endless tween. Each
 * has its own handle and tween, so one can be stopped while the other goes on.
 */
#include "stage/BtnDone.h"

#include "platform/engine/GameObject.h"

using pb::Tweens;

pb::Tween SpinHighlight(pb::Transform* effect) {
    // Linear easing keeps the speed even where one turn joins the next.
    return Tweens::LocalRotate(effect, {0, 0, -360}, 20, pb::RotateMode::FullTurn)
        .SetEase(pb::Ease::Linear)
        .SetLoops(-1);
}

void BtnDone::Awake() {
    if (!instance) instance = this;
}

void BtnDone::OnDestroy() {
    // Only the registered button clears the pointer; a duplicate leaves it alone.
    if (instance == this) instance = nullptr;
}

void BtnDone::TutorialStart(float time) {
    rotTween.Kill();
    routine1 = StartRoutine(HighlightAfter(time));
}

pb::Routine BtnDone::HighlightAfter(float time) {
    co_await pb::WaitSeconds(time);
    effect->gameObject()->SetActive(true);
    rotTween = SpinHighlight(effect);
}

void BtnDone::KillTutorial() {
    // Either the wait or the spin may be under way, so both are ended.
    rotTween.Kill();
    effect->gameObject()->SetActive(false);
    StopRoutine(routine1);
    routine1 = {};
}

void BtnDone::BounceEffectStart(float time) {
    transform()->SetLocalScale({0.8f, 0.8f, 0.8f});
    bounceTween.Kill();
    // A wait started before is left running, as it always was.
    routine = StartRoutine(BounceAfter(time));
}

pb::Routine BtnDone::BounceAfter(float time) {
    co_await pb::WaitSeconds(time);
    // One cycle lasts 0.8 s and ends at scale 0.8, where BounceEffectStart put it, so loops join
    // without a jump.
    bounceTween = Tweens::NewSequence()
                      .AppendInterval(0.5f)
                      .Append(Tweens::Scale(transform(), 0.9f, 0.15f))
                      .Append(Tweens::Scale(transform(), 0.8f, 0.15f))
                      .SetLoops(-1);
}

void BtnDone::KillTween() {
    bounceTween.Kill();
    StopRoutine(routine);
    routine = {};
}
