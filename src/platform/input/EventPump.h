#pragma once
#include <cstdint>
#include <map>

#include <glm/glm.hpp>

#include "platform/engine/Engine.h"

union SDL_Event;

namespace pb {

class Window;

// Reads SDL's events in the frame's platform phase: a close request asks the engine to quit,
// resizes update the screen size, minimizing or going to the background pauses the
// application, and mouse, touch and key events go to the input queue.
class EventPump : public FrameSystem {
public:
    explicit EventPump(Window* window);
    ~EventPump() override;

    void RunPhase() override;
    void Handle(const SDL_Event& e);
    bool Paused() const { return paused; }

private:
    void SetPaused(bool value);
    glm::vec2 ToScreen(int x, int y) const;  // window points to screen pixels, y up

    Window* window;
    bool paused = false;
    bool mouseDown = false;
    std::map<int64_t, int> touchIds;  // SDL finger id -> our finger index
    int nextTouchId = 1;
};

}  // namespace pb
