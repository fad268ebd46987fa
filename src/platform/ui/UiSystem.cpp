/*
 * Walks the object trees under the enabled canvases, computing a placement for each UI object, and
 * builds drawing, lookup and touch handling on that one walk. Elements gathers graphics in paint
 * order; BuildOverlay draws them forwards and Raycast searches them backwards, so what is seen on
 * top is touched first. Placements are recomputed on each call and not stored. The state kept
 * between calls is the canvas list and the map from finger to pressed button, which must stay in
 * step with each button's pressCount.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

namespace pb {

UiSystem& UiSystem::Get() {
    static UiSystem* system = new UiSystem();  // never destroyed: canvases unregister at exit
    return *system;
}

UiSystem::UiSystem() {
    RenderSystem::Get().SetOverlayBuilder([this](RenderFrame& frame) { BuildOverlay(frame); });
}

namespace {

// A nested canvas is reached through the outer one's children, so treating it as a root too would
// draw it twice. A disabled outer canvas does not count.
bool UnderAnotherCanvas(const Canvas* c) {
    for (Transform* t = c->transform()->Parent(); t; t = t->Parent())
        if (Canvas* other = t->gameObject()->GetComponent<Canvas>(); other && other->IsActiveAndEnabled())
            return true;
    return false;
}

// Depth first, parent before children and siblings in order: this order is the paint order that
// Elements and Raycast depend on.
void VisitChildren(GameObject* object, const UiPlacement& place,
                   const std::function<void(GameObject*, const UiPlacement&)>& visit) {
    for (Transform* child : object->transform()->Children()) {
        auto* rt = dynamic_cast<RectTransform*>(child);
        GameObject* go = child->gameObject();
        // Skipping a child skips its whole subtree, so a plain Transform cuts off the UI objects
        // below it.
        if (!rt || !go->ActiveSelf() || go->IsDestroying()) continue;
        glm::vec2 min, size;
        rt->ComputeRect(place.size, place.pivot, min, size);
        // Measured from the parent's pivot: min (-50, -20), size (100, 40), pivot (0.5, 0.5) and
        // local position (10, 0) give (10, 0).
        glm::vec2 pivotPos = min + rt->pivot * size + glm::vec2(rt->LocalPosition());
        UiPlacement p;
        p.toScreen =
            glm::translate(place.toScreen, glm::vec3(pivotPos, 0)) * glm::mat4_cast(rt->LocalRotation());
        // The matrices act on a point in reverse order: scale, rotation, then the move to
        // pivotPos. That keeps both scale and rotation about the pivot.
        p.toScreen = glm::scale(p.toScreen, rt->LocalScale());
        p.size = size;
        p.pivot = rt->pivot;
        p.canvasScale = place.canvasScale;
        visit(go, p);
        VisitChildren(go, p, visit);
    }
}

}  // namespace

void UiSystem::Visit(const Visitor& visit) const {
    std::vector<Canvas*> order;
    for (Canvas* c : canvases)
        if (!UnderAnotherCanvas(c)) order.push_back(c);
    // Stable, so canvases with equal sortingOrder keep the order in which they were enabled, the
    // latest on top.
    std::stable_sort(order.begin(), order.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : order) {
        UiPlacement root;
        float scale = c->ScaleFactor();
        root.canvasScale = scale;
        root.size = c->Size();
        root.pivot = {0.5f, 0.5f};
        // The root's origin is the screen centre, matching its 0.5 pivot; one unit then spans
        // `scale` pixels.
        root.toScreen =
            glm::translate(glm::mat4(1), glm::vec3(Screen::Width() / 2.0f, Screen::Height() / 2.0f, 0));
        root.toScreen = glm::scale(root.toScreen, glm::vec3(scale, scale, 1));
        visit(c->gameObject(), root);
        VisitChildren(c->gameObject(), root, visit);
    }
}

std::vector<UiSystem::Element> UiSystem::Elements() const {
    std::vector<Element> out;
    Visit([&](GameObject* go, const UiPlacement& place) {
        // A disabled graphic is left out, but the walk still goes on to its children.
        for (auto& c : go->Components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsActiveAndEnabled())
                out.push_back({g, place});
    });
    return out;
}

bool UiSystem::Placement(const RectTransform* rect, UiPlacement& out) const {
    bool found = false;
    Visit([&](GameObject* go, const UiPlacement& place) {
        if (!found && go->transform() == rect) {
            out = place;
            found = true;
        }
    });
    return found;
}

Graphic* UiSystem::Raycast(glm::vec2 screen) const {
    std::vector<Element> elements = Elements();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->graphic->raycastTarget) continue;
        // The point is taken back into element space, so rotated and scaled elements need only a
        // plain rectangle test. The whole rectangle counts, edges included, even where an image
        // draws less of it.
        glm::mat4 inv = glm::inverse(it->place.toScreen);
        glm::vec2 local(inv * glm::vec4(screen, 0, 1));
        glm::vec2 min = it->place.RectMin(), max = min + it->place.size;
        if (local.x >= min.x && local.x <= max.x && local.y >= min.y && local.y <= max.y) return it->graphic;
    }
    return nullptr;
}

namespace {
// The enabled button on the touched object or its nearest ancestor.
Button* ButtonFor(Graphic* g) {
    if (!g) return nullptr;
    // Only disabled buttons are passed over. One that is not interactable is still returned and so
    // absorbs the touch, which does not go on to a button further up.
    for (Transform* t = g->transform(); t; t = t->Parent())
        for (Button* b : t->gameObject()->GetComponents<Button>())
            if (b->IsActiveAndEnabled()) return b;
    return nullptr;
}
}  // namespace

void UiSystem::PointerDown(int finger, glm::vec2 screen) {
    // The far-off point makes the leftover press end as a release elsewhere, and pressCount comes
    // back down.
    PointerUp(finger, {-1e9f, -1e9f});  // a finger id reused without its release
    Button* b = ButtonFor(Raycast(screen));
    if (!b || !b->CanClick()) return;
    pressed[finger] = b;
    ++b->pressCount;
}

void UiSystem::PointerUp(int finger, glm::vec2 screen) {
    auto it = pressed.find(finger);
    if (it == pressed.end()) return;
    Ref<Button> down = it->second;
    // The entry and the count are settled before Emit, so a listener may call Reset or
    // CancelPointer without counting this press twice.
    pressed.erase(it);
    Button* b = down.Get();
    if (!b) return;
    --b->pressCount;
    if (ButtonFor(Raycast(screen)) == b && b->CanClick()) b->onClick.Emit();
}

void UiSystem::CancelPointer(int finger) {
    auto it = pressed.find(finger);
    if (it == pressed.end()) return;
    if (Button* b = it->second.Get()) --b->pressCount;
    pressed.erase(it);
}

void UiSystem::Reset() {
    for (auto& [finger, ref] : pressed)
        if (Button* b = ref.Get()) b->pressCount = 0;
    pressed.clear();
}

void UiSystem::BuildOverlay(RenderFrame& frame) {
    std::vector<Element> elements = Elements();
    // Buttons tint their target graphics by state.
    std::map<const Graphic*, Color> tints;
    // Tints need a pass of their own, since a button may target a graphic that is drawn before the
    // button's object is visited. If two buttons share a target, the later one visited wins.
    Visit([&](GameObject* go, const UiPlacement&) {
        for (Button* b : go->GetComponents<Button>())
            if (b->IsActiveAndEnabled())
                if (Graphic* g = b->TargetGraphic()) tints[g] = b->StateTint();
    });
    for (const Element& e : elements) {
        auto it = tints.find(e.graphic);
        // White leaves the graphic's own colour as it is, because QuadItem multiplies the two.
        e.graphic->Collect(frame.overlay, e.place, it == tints.end() ? Color::White() : it->second);
    }
}

}  // namespace pb
