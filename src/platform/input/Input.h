#pragma once
#include <cstdint>
#include <set>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Signal.h"

namespace pb {

class Camera;

// Keys by their SDL key codes (letters are lower-case ASCII).
// clang-format off
enum class KeyCode : int32_t {
    Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32,
    Alpha0 = '0', Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1 = (1 << 30) | 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Right = (1 << 30) | 79, Left, Down, Up,
};
// clang-format on

// One finger on the screen (the mouse is finger 0 while its left button is down).
// Screen positions are pixels with the origin at the bottom left.
struct Finger {
    int index = 0;
    bool isMouse = false;
    glm::vec2 startScreenPosition{0};
    glm::vec2 lastScreenPosition{0};  // at the end of the previous frame
    glm::vec2 screenPosition{0};
    bool startedOverGui = false;  // it went down on a raycast-target UI element
    bool heldByModal = false;     // a modal layer takes it: only the UI sees it
    float age = 0;                // real seconds since it went down

    glm::vec2 ScreenDelta() const { return screenPosition - lastScreenPosition; }
    glm::vec2 SwipeScreenDelta() const { return screenPosition - startScreenPosition; }
    bool IsOverGui() const;
    // The world point under the finger at `distance` in front of the camera (the main one
    // when none is given); the origin when there is no camera.
    glm::vec3 GetWorldPosition(float distance, const Camera* camera = nullptr) const;
};

// Fingers and keys, tracked from events only (window events or a script), delivered in the
// frame's finger phase in this order: keys pressed since the last frame become "down this
// frame"; queued finger events in arrival order (a press reaches the UI, then OnFingerDown;
// a release goes to OnFingerUp, then to the UI, which may click a button); then OnFingerUpdate
// for every finger still down, in the order they went down.
class Input : public FrameSystem {
public:
    static inline Signal<const Finger&> OnFingerDown{"OnFingerDown"};
    static inline Signal<const Finger&> OnFingerUpdate{"OnFingerUpdate"};
    static inline Signal<const Finger&> OnFingerUp{"OnFingerUp"};
    // The mouse wheel, in the same queue: where the pointer was (pixels) and the notches turned
    // (+y away from the user, +x to the right).
    static inline Signal<glm::vec2, glm::vec2> OnScroll{"OnScroll"};

    static Input& Get();

    static bool IsOverUi(glm::vec2 screenPoint);
    static const std::vector<Finger>& Fingers() { return Get().fingers; }
    static bool GetKeyDown(KeyCode key);  // went down this frame
    static bool GetKey(KeyCode key);      // is down

    // The event source: the platform event pump, or a script in headless runs and tests.
    // Events take effect in the next finger phase.
    static void PushFingerDown(int id, glm::vec2 screen, bool isMouse = false);
    static void PushFingerMove(int id, glm::vec2 screen);
    static void PushFingerUp(int id, glm::vec2 screen);
    static void PushKeyDown(KeyCode key);
    static void PushKeyUp(KeyCode key);
    static void PushScroll(glm::vec2 screen, glm::vec2 notches);
    // Lifts every finger and forgets the keys (focus loss, engine reset).
    void CancelAll();

    // A full-screen layer (a video ad) takes every finger while it is up: fingers reach the UI
    // only, the game's finger listeners see none, and fingers already down are lifted for them.
    static void BeginModal();
    static void EndModal();
    static bool ModalActive() { return Get().modalDepth > 0; }

    void RunPhase() override;
    void OnEngineReset() override;

private:
    Input() = default;
    enum class Kind { Down, Move, Up, KeyDown, KeyUp, Scroll };
    struct Event {
        Kind kind;
        int id;
        glm::vec2 position;
        bool isMouse;
        int32_t key;
        glm::vec2 notches{0};
    };
    static void Push(Event e);
    Finger* Find(int id);

    std::vector<Event> queue;
    std::vector<Finger> fingers;
    std::set<int32_t> keysHeld, keysDown;
    int modalDepth = 0;
};

}  // namespace pb
