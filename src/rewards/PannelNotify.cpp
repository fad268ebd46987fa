/*
 * Plays the banner as a chain in which the end of one animation starts the next: StartTweenAnim
 * slides the bar in, CircleLineAnim flashes the ring and sets the letters going, and HideBar
 * slides the bar out and switches the object off. isRunning is true for the whole chain, which
 * keeps Start from hiding a banner already on its way.
 */
#include "rewards/PannelNotify.h"

#include "gallery/storage/BexoUtil.h"
#include "platform/engine/GameObject.h"
#include "platform/render/ColorTweens.h"
#include "platform/tween/Tween.h"

using pb::Tweens;

void PannelNotify::Awake() {
    if (!instance) instance = this;
    // The cast is unchecked, so child 0 has to carry a RectTransform.
    barTrans = static_cast<pb::RectTransform*>(transform()->GetChild(0));
}

void PannelNotify::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void PannelNotify::Start() {
    // Hidden before the first frame, unless the launch notice already started: it shows then.
    if (!isRunning) gameObject()->SetActive(false);
}

void PannelNotify::StartTweenAnim(float delayTime) {
    isRunning = true;
    gameObject()->SetActive(true);
    barTrans->anchoredPosition = {1200, 516};
    Tweens::NewSequence()
        .Append(Tweens::AnchorPosX(barTrans, 0, 0.3f).SetEase(pb::Ease::Linear))
        .SetDelay(delayTime)
        .SetLink(this)
        .OnComplete([this] { CircleLineAnim(); });
}

void PannelNotify::CircleLineAnim() {
    AlphabetAnim();
    pb::Color dim = BexoUtil::ModifyAlphaValue(pb::Color::White(), 0.2f);
    pb::Color lit = BexoUtil::ModifyAlphaValue(pb::Color::White(), 1);
    pb::Sequence flash = Tweens::NewSequence();
    for (int i = 0; i < 3; ++i)
        flash.Append(pb::TweenColor(imgCircleLine, dim, 0.4f))
            .Append(pb::TweenColor(imgCircleLine, lit, 0.4f));
    // Three flashes of 0.4 + 0.4 s hold the bar in place for 2.4 s.
    flash.SetLink(this).OnComplete([this] { HideBar(); });
}

void PannelNotify::AlphabetAnim() {
    float n = float(textList.size());
    for (size_t i = 0; i < textList.size(); ++i) {
        pb::RectTransform* letter = textList[i];
        // Letter i waits (n + i) * 0.1 s, then hops for 0.4 s. With ten letters the last one ends
        // at 1.9 + 0.4 = 2.3 s, within the 2.4 s of flashing; with eleven it would run into the
        // slide-out.
        Tweens::NewSequence()
            .AppendInterval((n + float(i)) * 0.1f)
            .Append(Tweens::AnchorPosY(letter, 0, 0.1f))
            .Append(Tweens::AnchorPosY(letter, -14, 0.1f))
            .Append(Tweens::AnchorPosY(letter, 0, 0.1f))
            .Append(Tweens::AnchorPosY(letter, -14, 0.1f));
    }
}

void PannelNotify::HideBar() {
    Tweens::AnchorPosX(barTrans, -1200, 0.3f).SetEase(pb::Ease::Linear).SetLink(this).OnComplete([this] {
        gameObject()->SetActive(false);
        isRunning = false;
    });
}
