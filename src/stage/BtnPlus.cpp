#include "stage/BtnPlus.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "stage/BtnDone.h"
#include "store/Store.h"

void BtnPlus::Awake() {
    effect = static_cast<pb::RectTransform*>(transform()->GetChild(0));
}

void BtnPlus::SetStore() {
    // The pool hands the same button out again each time a color is added: one listener, not one
    // per color, so a click opens the store once.
    pb::Ref<Store> target(store);
    storeClick = gameObject()->GetComponent<pb::Button>()->onClick.Connect([target] {
        if (target) target->OnClickStore();
    });
}

void BtnPlus::TutorialStart() {
    effect->gameObject()->SetActive(true);
    rotTween.Kill();
    rotTween = SpinHighlight(effect);
}
