/*
 * Plays an audience member's reaction in its speech bubble. StartAnim picks the face for the
 * reaction type and runs one sequence of bubble pop, sideways shake and face growth; when that
 * completes, greatTween keeps the bubble pulsing for type 0 only. OnDisable stops the tweens on
 * both transforms.
 */
#include "celebration/EmojiEffecter.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/tween/Tween.h"

using pb::Tweens;

void EmojiEffecter::Awake() {
    thisTrans = transform();
    thisSprite = gameObject()->GetComponent<pb::SpriteRenderer>();
    emojiTrans = thisTrans->GetChild(0);
    emojiSprite = emojiTrans->gameObject()->GetComponent<pb::SpriteRenderer>();
    heartParticle = thisTrans->GetChild(1)->gameObject();
}

// Back in the pool: the last celebration's pops and loops must not scale the bubble's next use.
void EmojiEffecter::OnDisable() {
    Tweens::Kill(thisTrans);
    Tweens::Kill(emojiTrans);
}

void EmojiEffecter::StartAnim(int animType) {
    thisTrans->SetLocalScale(glm::vec3(1));
    switch (animType) {
        case 0:
            thisSprite->color = greatColor;
            heartParticle->SetActive(true);
            // The upper bound is excluded, so this gives 0 or 1, and the weak case below gives 3
            // or 4.
            emojiSprite->sprite = emojiList[size_t(pb::Random::Range(0, 2))];
            break;
        case 1:
            emojiSprite->sprite = emojiList[2];
            break;
        case 2:
            thisSprite->color = badColor;
            emojiSprite->sprite = emojiList[size_t(pb::Random::Range(3, 5))];
            break;
        default:
            break;
    }
    // The steps add up to 1.45 seconds after a half-second delay, so the pulse can begin about
    // 1.95 seconds after the call.
    Tweens::NewSequence()
        .Append(Tweens::Scale(thisTrans, 1, 0.2f))
        .Append(Tweens::Scale(thisTrans, 0.75f, 0.4f))
        .Append(Tweens::LocalMoveX(emojiTrans, 0.35f, 0.1f))
        .Append(Tweens::LocalMoveX(emojiTrans, -0.35f, 0.1f))
        .Append(Tweens::LocalMoveX(emojiTrans, 0, 0.05f))
        .Append(Tweens::Scale(emojiTrans, 2, 0.3f))
        .Append(Tweens::Scale(emojiTrans, 1.85f, 0.3f))
        .SetDelay(0.5f)
        .SetLink(this)
        .OnComplete([this, animType] { greatTween(animType); });
}

void EmojiEffecter::greatTween(int animType) {
    if (animType != 0) return;
    Tweens::Scale(thisTrans, 1.1f, 0.2f);
    // The interval leaves the first scale to 1.1 time to finish, so that two tweens do not drive
    // the scale at once. It repeats in each loop: five loops of 0.6 seconds last 3 seconds.
    Tweens::NewSequence()
        .AppendInterval(0.2f)
        .Append(Tweens::Scale(thisTrans, 1.15f, 0.2f))
        .Append(Tweens::Scale(thisTrans, 1.1f, 0.2f))
        .SetLoops(5);
}
