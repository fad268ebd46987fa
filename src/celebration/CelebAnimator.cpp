/*
 * Turns a member to the player, picks its reaction by the amount paid and spawns the bubble and
 * pop-up from the pool. CloseCeleb turns it back to the yaw read in Start and returns the bubble.
 */
#include "celebration/CelebAnimator.h"

#include "celebration/EarnEffecter.h"
#include "celebration/EmojiEffecter.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

EmojiEffecter* CelebAnimator::Effect() const {
    return effect.Get();
}

void CelebAnimator::Awake() {
    benchTrans = transform();
}

void CelebAnimator::Start() {
    curRotY = benchTrans->EulerAngles().y;
}

void CelebAnimator::OnCeleb(int earn) {
    pb::Tweens::LocalRotate(benchTrans, {-90, rotY, 0}, 0.25f);
    // Below 30 the type stays 2 and the animator's status is left alone. So 29 gives type 2, 30 to
    // 54 give 1, and 55 or more give 0.
    int animType = 2;
    if (earn >= 55) {
        thisAnimator->SetInteger("status", 3);
        animType = 0;
    } else if (earn >= 30) {
        thisAnimator->SetInteger("status", 1);
        animType = 1;
    }

    glm::vec3 at = effectSpawnTrans->Position();
    pb::GameObject* bubble = pb::Pool::Get().Spawn(effectPrefab);
    bubble->transform()->SetPosition(at);
    // Remembered so that CloseCeleb can despawn it; the pop-up is not tracked here.
    effect = bubble->GetComponent<EmojiEffecter>();
    effect->StartAnim(animType);

    pb::GameObject* popup = pb::Pool::Get().Spawn(earnEffectPrefab);
    popup->transform()->SetPosition(at);
    popup->GetComponent<EarnEffecter>()->SetEffect(float(earn));
}

void CelebAnimator::CloseCeleb() {
    pb::Tweens::LocalRotate(benchTrans, {-90, curRotY, 0}, 0.25f);
    thisAnimator->SetInteger("status", 2);
    // Closing twice, or before any celebration, has no bubble to give back.
    if (EmojiEffecter* e = effect.Get(); e && pb::Pool::Get().IsSpawned(e->gameObject()))
        pb::Pool::Get().Despawn(e->gameObject());
    effect.Reset();
}
