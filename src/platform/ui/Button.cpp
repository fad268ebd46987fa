/*
 * Ties listeners to the button's own list of connections and picks the graphic and tint with which
 * the overlay shows its state.
 */
#include "platform/ui/Button.h"

#include "platform/engine/GameObject.h"

namespace pb {

void Button::AddListener(std::function<void()> listener) { bound.push_back(onClick.Connect(std::move(listener))); }

Graphic* Button::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr;
}

Color Button::StateTint() const {
    // Disabled wins over pressed, so a button switched off mid-press shows disabledColor.
    if (!interactable) return disabledColor;
    return IsPressed() ? pressedColor : normalColor;
}

}  // namespace pb
