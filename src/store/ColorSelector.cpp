/*
 * Shows one palette color and, when tapped, makes it the selected one through Pallete. The brush
 * takes its color from the image, so SetBtn must have run first.
 */
#include "store/ColorSelector.h"

#include "painting/HapticManager.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"
#include "stage/ReflectPrinter.h"
#include "store/Pallete.h"

using pb::Tweens;

void ColorSelector::Awake() {
    thisSprite = gameObject()->GetComponent<pb::Image>();
}

void ColorSelector::SetBtn() {
    thisSprite->color = thisColor;
}

void ColorSelector::OnClickBtn() {
    if (HapticManager::instance) HapticManager::instance->OnPlayHapticSuccess();
    // This shrinks every listed selector, the tapped one included, so it comes before the growth
    // below.
    Pallete::instance->DeselectColor();
    Pallete::instance->FindIdx(this);
    brush->SetBrushColor(thisSprite->color);
    Tweens::Scale(thisSprite->transform(), 1.2f, 0.1f);
}

void ColorSelector::DeselectColor() {
    Tweens::Scale(thisSprite->transform(), 1.0f, 0.1f);
}
