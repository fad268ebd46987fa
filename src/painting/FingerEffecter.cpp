/*
 * Drives the tap prompt: each finger down plays a haptic tick, then either knocks the book and
 * moves the prompt to a new random spot, or opens the book and returns the prompt to the pool.
 * Moving the prompt also restarts its two endless loops, the pulsing circle and the bobbing text.
 * The tap count and the finger connection last from one enable to the next disable.
 */
#include "painting/FingerEffecter.h"

#include "gallery/storage/BexoUtil.h"
#include "painting/HapticManager.h"
#include "painting/SoundManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/pool/Pool.h"
#include "platform/render/ColorTweens.h"
#include "stage/ReflectPrinter.h"

using pb::Ease;
using pb::Tweens;

void FingerEffecter::Awake() {
    thisTrans = transform();
    circleSprite = circleTrans->gameObject()->GetComponent<pb::SpriteRenderer>();
}

void FingerEffecter::OnEnable() {
    // The object is pooled, so a respawned prompt must not carry over the taps of its last use.
    touchCount = 0;
    fingerDown = pb::Input::OnFingerDown.Connect(this, [this](const pb::Finger& f) { OnFingerDown(f); });
}

void FingerEffecter::OnDisable() {
    fingerDown.Disconnect();
    // Back in the pool the loops have nothing to show; the next spawn starts them again.
    circleAnim.Kill();
    textAnim.Kill();
}

void FingerEffecter::OnFingerDown(const pb::Finger&) {
    HapticManager::instance->OnPlayHapticSuccess();
    // The count is tested before it is raised: taps one and two see 0 and 1 and knock, tap three
    // sees 2 and opens.
    if (touchCount > 1) {
        reflectPrinter->OpenBook();
        pb::Pool::Get().Despawn(gameObject());
        return;
    }
    SoundManager::instance->PlaySound("book");
    touchCount += 1;
    reflectPrinter->KnockBook();
    SetEffectPos();
}

void FingerEffecter::SetEffectPos() {
    thisTrans->SetLocalPosition({pb::Random::Range(-2.0f, 2.0f), pb::Random::Range(-1.0f, 4.0f), -1});
    FingerEffect();
}

void FingerEffecter::FingerEffect() {
    pb::Color c = circleSprite->color;
    // These sequences loop forever and never end by themselves, so the old pair must go before a
    // new one drives the same transforms.
    if (circleAnim.IsActive() || textAnim.IsActive()) {
        circleAnim.Kill();
        textAnim.Kill();
    }
    circleAnim =
        Tweens::NewSequence()
            .Append(Tweens::Scale(circleTrans, glm::vec3(3.5f), 0.7f).SetEase(Ease::Linear))
            .Join(
                pb::TweenColor(circleSprite, BexoUtil::ModifyAlphaValue(c, 0.4f), 0.7f).SetEase(Ease::Linear))
            .Append(Tweens::Scale(circleTrans, glm::vec3(3), 0.7f).SetEase(Ease::Linear))
            .Join(
                pb::TweenColor(circleSprite, BexoUtil::ModifyAlphaValue(c, 0.8f), 0.7f).SetEase(Ease::Linear))
            .SetLoops(-1);
    textAnim = Tweens::NewSequence()
                   .Append(Tweens::LocalMoveY(textTrans, 0.5f, 0.3f).SetEase(Ease::Linear))
                   .Append(Tweens::LocalMoveY(textTrans, 0.3f, 0.3f).SetEase(Ease::Linear))
                   .SetLoops(-1);
}
