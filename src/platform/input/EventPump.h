#pragma once
#include <cstdint>
#include <map>
#include <utility>

#include <glm/glm.hpp>

#include "platform/engine/Engine.h"

union SDL_Event;

namespace pb {

class Window;

// Reads SDL's events in the frame's platform phase: a close request or Esc asks the engine to
// quit, F11 toggles fullscreen, resizes update the screen size, the window minimized, hidden or
// losing focus (or the app going to the background) pauses the application and the opposite
// resumes it, and mouse, touch and key events go to the input queue.
class EventPump : public FrameSystem {
public:
    explicit EventPump(Window* window);
    ~EventPump() override;

    void RunPhase() override;
    void Handle(const SDL_Event& e);
    bool Paused() const { return paused; }
    // The window asked to be drawn again since the last call.
    bool TakeExposed() { return std::exchange(exposed, false); }

private:
    void SetPaused(bool value);
    glm::vec2 ToScreen(int x, int y) const;  // window points to screen pixels, y up

    Window* window;
    bool paused = false;
    bool exposed = false;
    bool mouseDown = false;
    std::map<int64_t, int> touchIds;  // SDL finger id -> our finger index
    int nextTouchId = 1;
};

}  // namespace pb
