/*
 * Turns SDL events into input, screen size, pause and quit calls. The pump registers itself for
 * the PlatformEvents phase, and each run drains the SDL queue through Handle. Mouse and touch both
 * become numbered fingers with positions in pixels measured from the bottom left, so code behind
 * Input sees one kind of pointer. Window focus and application state both feed SetPaused, which
 * passes on only real changes.
 */
#include "platform/input/EventPump.h"

#include <SDL.h>

#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"

namespace pb {

// Handle casts SDL key symbols straight to KeyCode, so the values must be equal; these samples
// catch a mismatch at compile time.
static_assert(int32_t(KeyCode::D) == SDLK_d && int32_t(KeyCode::F12) == SDLK_F12 &&
              int32_t(KeyCode::Up) == SDLK_UP && int32_t(KeyCode::Escape) == SDLK_ESCAPE &&
              int32_t(KeyCode::Alpha9) == SDLK_9);

EventPump::EventPump(Window* window) : window(window) {
    Input::Get();
    Engine::Get().AddSystem(FramePhase::PlatformEvents, this);
    // Without a window the screen size is left as it is, and ToScreen applies no scaling.
    if (window) {
        glm::ivec2 size = window->DrawableSize();
        Screen::SetSize(size.x, size.y);
    }
}

EventPump::~EventPump() {
    // The engine was given a raw pointer to this pump, so it must be withdrawn before the pump
    // goes away.
    Engine::Get().RemoveSystem(this);
}

void EventPump::RunPhase() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
}

// Converts window points, with y down, to pixels with y up. For a 400x300 window with an 800x600
// drawable, (100, 50) becomes (200, 600 - 100) = (200, 500).
glm::vec2 EventPump::ToScreen(int x, int y) const {
    glm::vec2 scale(1);
    if (window) {
        glm::ivec2 points = window->Size(), pixels = window->DrawableSize();
        if (points.x > 0 && points.y > 0) scale = glm::vec2(pixels) / glm::vec2(points);
    }
    return {float(x) * scale.x, float(Screen::Height()) - float(y) * scale.y};
}

void EventPump::SetPaused(bool value) {
    // One switch away can bring several events, such as focus lost and then minimized; only the
    // first gets through.
    if (paused == value) return;
    paused = value;
    // Input is cancelled before the pause is announced, since the release of a held finger or key
    // may never arrive while in the background.
    if (paused) Input::Get().CancelAll();
    Engine::Get().SendApplicationPause(paused);
}

void EventPump::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            Engine::Get().RequestQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            SetPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetPaused(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (window) {
                        // The event carries its size in window points, so the pixel size is asked
                        // of the window instead.
                        glm::ivec2 size = window->DrawableSize();
                        Screen::SetSize(size.x, size.y);
                    }
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    SetPaused(false);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    exposed = true;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    Engine::Get().RequestQuit();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches; those are dropped because the finger
            // events below already report them. The left button acts as finger 0.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown) break;
            mouseDown = true;
            Input::PushFingerDown(0, ToScreen(e.button.x, e.button.y), true);
            break;
        case SDL_MOUSEMOTION:
            // Movement counts only while the button is held, as a finger has no hover.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
            Input::PushFingerMove(0, ToScreen(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown)
                break;
            mouseDown = false;
            Input::PushFingerUp(0, ToScreen(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        // SDL puts y = 0 at the top, so it is flipped: y 0.25 on a 600-pixel screen gives 450.
        case SDL_FINGERUP: {
            // Touch positions are fractions of the window.
            glm::vec2 p(e.tfinger.x * float(Screen::Width()), (1 - e.tfinger.y) * float(Screen::Height()));
            int64_t key = int64_t(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                // Each touch gets a fresh small id in place of SDL's 64-bit one, and keeps it
                // until it lifts.
                touchIds[key] = nextTouchId++;
                Input::PushFingerDown(touchIds[key], p);
                break;
            }
            auto it = touchIds.find(key);
            // A move or lift with no recorded press has no id to report under.
            if (it == touchIds.end()) break;
            if (e.type == SDL_FINGERMOTION) {
                Input::PushFingerMove(it->second, p);
            } else {
                Input::PushFingerUp(it->second, p);
                touchIds.erase(it);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            glm::vec2 notches(e.wheel.preciseX, e.wheel.preciseY);
            // A flipped wheel reports reversed values; negating them gives the same sign for both
            // settings.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            Input::PushScroll(ToScreen(e.wheel.mouseX, e.wheel.mouseY), notches);
            break;
        }
        case SDL_KEYDOWN:
            // Auto-repeat is dropped, so a held key gives a single press.
            if (e.key.repeat) break;
            // SDLK_AC_BACK is the Android back button. There is no break here, so the key press is
            // still passed on to Input below.
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) Engine::Get().RequestQuit();
            if (e.key.keysym.sym == SDLK_F11 && window) window->SetFullscreen(!window->Fullscreen());
            Input::PushKeyDown(KeyCode(e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            Input::PushKeyUp(KeyCode(e.key.keysym.sym));
            break;
        default:
            break;
    }
}

}  // namespace pb
