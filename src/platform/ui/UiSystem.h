#pragma once
#include <functional>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/RenderFrame.h"
#include "platform/ui/Graphic.h"

namespace pb {

class Canvas;
class Button;

// Lays out the canvases, draws them over the scene and routes touches to buttons.
// Layout: a child's pivot stands at its anchored position (plus its local position's x and y)
// from the anchor reference in its parent's rectangle; its local rotation and scale turn and
// grow it about its pivot. Later siblings draw on top; a touch goes to the topmost element.
class UiSystem {
public:
    static UiSystem& Get();

    struct Element {
        Graphic* graphic;
        UiPlacement place;
    };
    // Every drawn element, back to front.
    std::vector<Element> Elements() const;
    // The placement of a UI object this frame; false if it is not on an active canvas.
    bool Placement(const RectTransform* rect, UiPlacement& out) const;
    // The topmost raycast-target graphic under a screen point (pixels, origin bottom left).
    Graphic* Raycast(glm::vec2 screen) const;
    bool IsOverUi(glm::vec2 screen) const { return Raycast(screen) != nullptr; }

    // Touches, as the input system delivers them.
    void PointerDown(int finger, glm::vec2 screen);
    void PointerUp(int finger, glm::vec2 screen);
    // The finger's press ends without a click (it turned into a drag).
    void CancelPointer(int finger);
    void Reset();

    void BuildOverlay(RenderFrame& frame);

    std::vector<Canvas*> canvases;

private:
    UiSystem();
    using Visitor = std::function<void(GameObject*, const UiPlacement&)>;
    void Visit(const Visitor& visit) const;
    std::map<int, Ref<Button>> pressed;
};

}  // namespace pb
