#pragma once
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Signal.h"
#include "platform/render/Color.h"
#include "platform/ui/Graphic.h"

namespace pb {

// A click is a press and a release on the same button while it is active, enabled and
// interactable at both moments. The press comes from a touch on a raycast-target graphic of
// the button's object or of its children.
class Button : public Component {
public:
    bool interactable = true;
    Signal<> onClick{"onClick", this};
    Ref<Graphic> targetGraphic;  // tinted by state; none: the first graphic on this object
    Color normalColor = Color::White();
    Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
    Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);

    // A listener that lives as long as the button (scene bindings).
    void AddListener(std::function<void()> listener);
    void RemoveAllListeners() { bound.clear(); }

    bool IsPressed() const { return pressCount > 0; }
    bool CanClick() const { return interactable && IsActiveAndEnabled(); }
    Graphic* TargetGraphic() const;
    Color StateTint() const;

private:
    friend class UiSystem;
    std::vector<Connection> bound;
    int pressCount = 0;
};

}  // namespace pb
