/*
 * Starts two endless tweens, one turning the ring and one pulsing the label.
 */
#include "crosspromo/cpiUi.h"

#include "platform/tween/Tween.h"

using pb::Tweens;

void cpiUi::Start() {
    RotCircle();
    BBoingDrawNow();
}

void cpiUi::RotCircle() {
    // A full turn ends where it began, so with linear easing the restart every 20 seconds shows no
    // jump.
    Tweens::Rotate(circle, {0, 0, -360}, 20, pb::RotateMode::FullTurn)
        .SetEase(pb::Ease::Linear)
        .SetLoops(-1, pb::LoopType::Restart);
}

void cpiUi::BBoingDrawNow() {
    Tweens::NewSequence()
        .Append(Tweens::Scale(drawnow, 2.2f, 0.3f).SetEase(pb::Ease::Linear))
        .Append(Tweens::Scale(drawnow, 2.0f, 0.3f).SetEase(pb::Ease::Linear))
        .SetLoops(-1, pb::LoopType::Restart);
}
