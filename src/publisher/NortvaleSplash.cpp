/*
 * Runs the splash fade as one tween sequence and, at its end, tells the scene transfer to let the
 * next scene in. With no "SceneTransfer" object found, the end of the fade does nothing.
 */
#include "publisher/NortvaleSplash.h"

#include "platform/engine/GameObject.h"
#include "platform/render/ColorTweens.h"
#include "platform/tween/Tween.h"
#include "publisher/AsyncSceneTransfer.h"

void NortvaleSplash::Awake() {
    image = gameObject()->GetComponent<pb::Image>();
    if (pb::GameObject* o = pb::GameObject::Find("SceneTransfer")) sceneTransfer = o->GetComponent<AsyncSceneTransfer>();
}

void NortvaleSplash::Start() {
    pb::Image* img = image.Get();
    // Made transparent first, so the first tween fades in from 0.
    img->color.a = 0;
    pb::Tweens::NewSequence()
        .Append(pb::TweenAlpha(img, 1, 1))
        .Append(pb::TweenAlpha(img, 0, 1).SetDelay(1).OnComplete([self = pb::Ref<NortvaleSplash>(this)] {
            if (NortvaleSplash* splash = self.Get()) splash->OnAnimComplete();
        }));
}

void NortvaleSplash::OnAnimComplete() {
    if (AsyncSceneTransfer* transfer = sceneTransfer.Get()) transfer->Transfer();
}
