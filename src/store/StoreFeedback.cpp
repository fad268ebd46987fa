/*
 * Shows the result of a purchase try as a text that rises, fades and then hides its object.
 * FeedbackTween can be called again while a message is still showing.
 */
#include "store/StoreFeedback.h"

#include "gallery/storage/BexoUtil.h"
#include "platform/engine/GameObject.h"
#include "platform/render/ColorTweens.h"
#include "platform/tween/Tween.h"

using pb::Tweens;

void StoreFeedback::Awake() {
    if (!instance) instance = this;
    gameObject()->SetActive(false);
}

void StoreFeedback::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void StoreFeedback::FeedbackTween(bool isBuy) {
    feedbackText->text = isBuy ? "Purchase Success" : "Need More Money";
    gameObject()->SetActive(true);
    // The last run left the text raised and faint, so color and position are put back before the
    // new one.
    feedbackText->color = pb::Color::Black();
    auto* rect = feedbackText->rectTransform();
    rect->anchoredPosition = {0, 0};
    // A message shown again starts over; the earlier one must not hide it part way.
    floatSeq.Kill();
    // The steps follow each other: 0.4 s of rising by 100, then 0.4 s of fading to alpha 0.2, so
    // the object is hidden after 0.8 s.
    floatSeq =
        Tweens::NewSequence()
            .Append(Tweens::AnchorPosY(rect, 100, 0.4f).SetEase(pb::Ease::Linear))
            .Append(pb::TweenColor(feedbackText, BexoUtil::ModifyAlphaValue(pb::Color::Black(), 0.2f), 0.4f)
                        .SetEase(pb::Ease::Linear))
            .SetLink(this)
            .OnComplete([this] { gameObject()->SetActive(false); });
}
