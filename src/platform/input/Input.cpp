/*
 * Turns pushed pointer, key and wheel events into per-frame finger and key state. Pushing only
 * queues an event; RunPhase applies the queue in arrival order, telling both the UI and the signal
 * listeners about presses and releases. A finger marked heldByModal still reaches the UI but is
 * hidden from the finger listeners. Listeners can re-enter this class, so signals are sent with
 * copies of fingers rather than references into the live list.
 */
#include "platform/input/Input.h"

#include <algorithm>

#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiSystem.h"

namespace pb {

bool Finger::IsOverGui() const {
    return Input::IsOverUi(screenPosition);
}

glm::vec3 Finger::GetWorldPosition(float distance, const Camera* camera) const {
    if (!camera) camera = Camera::Main();
    return camera ? camera->ScreenToWorldPoint({screenPosition, distance}) : glm::vec3(0);
}

Input& Input::Get() {
    static Input* input = [] {
        auto* in = new Input();  // never destroyed: lives as long as the engine
        Engine::Get().AddSystem(FramePhase::Fingers, in);
        return in;
    }();
    return *input;
}

bool Input::IsOverUi(glm::vec2 screenPoint) {
    return UiSystem::Get().IsOverUi(screenPoint);
}

bool Input::GetKeyDown(KeyCode key) {
    return Get().keysDown.count(int32_t(key)) > 0;
}
bool Input::GetKey(KeyCode key) {
    return Get().keysHeld.count(int32_t(key)) > 0;
}

void Input::Push(Event e) {
    Get().queue.push_back(e);
}
void Input::PushFingerDown(int id, glm::vec2 p, bool isMouse) {
    Push({Kind::Down, id, p, isMouse, 0});
}
void Input::PushFingerMove(int id, glm::vec2 p) {
    Push({Kind::Move, id, p, false, 0});
}
void Input::PushFingerUp(int id, glm::vec2 p) {
    Push({Kind::Up, id, p, false, 0});
}
void Input::PushKeyDown(KeyCode key) {
    Push({Kind::KeyDown, 0, {}, false, int32_t(key)});
}
void Input::PushKeyUp(KeyCode key) {
    Push({Kind::KeyUp, 0, {}, false, int32_t(key)});
}
void Input::PushScroll(glm::vec2 screen, glm::vec2 notches) {
    Push({Kind::Scroll, 0, screen, true, 0, notches});
}

Finger* Input::Find(int id) {
    for (Finger& f : fingers)
        if (f.index == id) return &f;
    return nullptr;
}

void Input::RunPhase() {
    // Cleared before the queue is applied, so a key pressed and released within one batch still
    // counts as down this frame although GetKey is already false.
    keysDown.clear();
    // Runs before the moves are applied, so ScreenDelta covers the whole frame: moves from x 100
    // to 110 and then 125 give 25.
    for (Finger& f : fingers) {
        f.lastScreenPosition = f.screenPosition;
        f.age += Time::UnscaledDeltaTime();
    }
    // Listeners may push events while this frame's are handled: those wait for the next frame.
    std::vector<Event> events;
    events.swap(queue);
    for (const Event& e : events) {
        switch (e.kind) {
            case Kind::KeyDown:
                keysDown.insert(e.key);
                keysHeld.insert(e.key);
                break;
            case Kind::KeyUp:
                keysHeld.erase(e.key);
                break;
            case Kind::Scroll:
                OnScroll.Emit(e.position, e.notches);
                break;
            case Kind::Down: {
                if (Find(e.id)) break;  // already down: a repeated press is ignored
                Finger f;
                f.index = e.id;
                f.isMouse = e.isMouse;
                f.startScreenPosition = f.lastScreenPosition = f.screenPosition = e.position;
                f.startedOverGui = IsOverUi(e.position);
                // Fixed at the press: a finger that went down under a modal layer stays hidden
                // from listeners even if the layer closes before it lifts.
                f.heldByModal = modalDepth > 0;
                fingers.push_back(f);
                UiSystem::Get().PointerDown(e.id, e.position);
                // Looked up again because the UI call may have changed the finger list or opened a
                // modal layer.
                if (Finger* live = Find(e.id); live && !live->heldByModal) {
                    Finger copy = *live;  // listeners may push or cancel fingers
                    OnFingerDown.Emit(copy);
                }
                break;
            }
            case Kind::Move:
                if (Finger* f = Find(e.id)) f->screenPosition = e.position;
                break;
            case Kind::Up: {
                Finger* f = Find(e.id);
                if (!f) break;
                f->screenPosition = e.position;
                // Copied and removed first, so Fingers() no longer lists it while OnFingerUp runs.
                Finger copy = *f;
                std::erase_if(fingers, [&](const Finger& x) { return x.index == e.id; });
                if (!copy.heldByModal) OnFingerUp.Emit(copy);
                UiSystem::Get().PointerUp(e.id, e.position);
                break;
            }
        }
    }
    std::vector<Finger> held = fingers;
    for (const Finger& f : held)
        if (!f.heldByModal) OnFingerUpdate.Emit(f);
}

void Input::BeginModal() {
    Input& in = Get();
    // Only the outermost layer lifts fingers; nested calls just count.
    if (in.modalDepth++ > 0) return;
    std::vector<Finger> lifted;
    for (Finger& f : in.fingers)
        if (!f.heldByModal) f.heldByModal = true, lifted.push_back(f);
    // Sent after the fingers are marked, so their real release later reaches the UI without a
    // second OnFingerUp.
    for (const Finger& f : lifted) OnFingerUp.Emit(f);
}

void Input::EndModal() {
    Input& in = Get();
    if (in.modalDepth > 0) --in.modalDepth;
}

// The list is emptied before any signal goes out. Modal fingers are skipped because listeners were
// already told they lifted, or never saw them; the modal depth is kept.
void Input::CancelAll() {
    queue.clear();
    std::vector<Finger> lifted;
    lifted.swap(fingers);
    for (const Finger& f : lifted)
        if (!f.heldByModal) OnFingerUp.Emit(f);
    UiSystem::Get().Reset();
    keysHeld.clear();
    keysDown.clear();
}

// Unlike CancelAll, this tells no listener about lifted fingers, and it also closes every modal
// layer.
void Input::OnEngineReset() {
    modalDepth = 0;
    queue.clear();
    fingers.clear();
    keysHeld.clear();
    keysDown.clear();
    UiSystem::Get().Reset();
}

}  // namespace pb
