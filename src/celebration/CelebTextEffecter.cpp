/*
 * Words, colours and pops in the result banner, then shrinks it back into the pool; Awake must
 * have fetched the image and the child's text first.
 */
#include "celebration/CelebTextEffecter.h"

#include "platform/engine/GameObject.h"
#include "platform/pool/Pool.h"
#include "platform/tween/Tween.h"

using pb::Tweens;

void CelebTextEffecter::Awake() {
    thisTrans = static_cast<pb::RectTransform*>(transform());
    thisImg = gameObject()->GetComponent<pb::Image>();
    celebText = thisTrans->GetChild(0)->gameObject()->GetComponent<pb::Text>();
}

// A grade of 79 is still NOT BAD!, 80 to 189 is GOOD JOB!, and 190 upward is INCREDIBLE!.
void CelebTextEffecter::CelebTween(int grade) {
    if (grade <= 79) {
        celebText->text = "NOT BAD!";
        thisImg->color = pb::Color::Hex(0xCAAF62);
    } else if (grade <= 189) {
        celebText->text = "GOOD JOB!";
        thisImg->color = pb::Color::Hex(0x0B9BFF);
    } else {
        celebText->text = "INCREDIBLE!";
        thisImg->color = pb::Color::Hex(0xFF400C);
    }
    thisTrans->SetLocalPosition({0, 754, 0});
    thisTrans->SetLocalScale(glm::vec3(0.25f));
    // Growing past the resting scale of 0.75 to 0.8 first gives the pop its bounce.
    Tweens::NewSequence()
        .Append(Tweens::Scale(thisTrans, 0.8f, 0.2f))
        .Append(Tweens::Scale(thisTrans, 0.75f, 0.1f));
}

void CelebTextEffecter::DespawnThis() {
    // The banner may be gone before the shrink ends, so the callback checks this reference.
    pb::Ref<pb::GameObject> self(gameObject());
    Tweens::Scale(thisTrans, 0.25f, 0.2f).OnComplete([self] {
        if (self) pb::Pool::Get().Despawn(self.Get());
    });
}
