// Window events drive the application's pause, resume and quit.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/EventPump.h"
#include "publisher/PushManager.h"
#include "scene/SplashScene.h"

using pb::Engine;

namespace {

// The event starts zeroed, so only the type and the window event id carry meaning; SDL stores that
// id in a byte, hence the cast.
SDL_Event WindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = uint8_t(id);
    return e;
}

SDL_Event KeyDown(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pb::Log::SetQuiet(true);
        Engine::Get().Reset();
        BuildShell(*Engine::Get().Scenes().CreateScene("game"));
        // One frame runs first so that the shell is already going when a test sends its events.
        Engine::Get().RunFrames(1);
    }
    void TearDown() override { Engine::Get().Reset(); }
    // The pump gets no window, so events are handed to Handle directly.
    pb::EventPump pump{nullptr};
};

}  // namespace

TEST_F(LifecycleTest, HidingMinimizingOrLosingFocusPausesAndTheOppositeResumes) {
    struct Step {
        SDL_WindowEventID event;
        bool paused;
        // The line is logged on resuming as well as on pausing, so the count rises with each
        // change of state: lost focus gives 1, minimizing while paused leaves it at 1, and
        // restoring gives 2. A repeated state or a plain move adds nothing.
        int pauseLines;  // "==pause" lines so far
    };
    const Step steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, true, 1}, {SDL_WINDOWEVENT_MINIMIZED, true, 1},  // already paused
        {SDL_WINDOWEVENT_RESTORED, false, 2},  {SDL_WINDOWEVENT_FOCUS_GAINED, false, 2},
        {SDL_WINDOWEVENT_HIDDEN, true, 3},     {SDL_WINDOWEVENT_SHOWN, false, 4},
        {SDL_WINDOWEVENT_MINIMIZED, true, 5},  {SDL_WINDOWEVENT_FOCUS_GAINED, false, 6},
        {SDL_WINDOWEVENT_MOVED, false, 6},
    };
    pb::LogCapture log;
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.event));
        pump.Handle(WindowEvent(s.event));
        EXPECT_EQ(pump.Paused(), s.paused);
        EXPECT_EQ(log.Count("==pause"), s.pauseLines);
    }
    // Pausing, however often, must not be taken for a request to quit.
    EXPECT_FALSE(Engine::Get().QuitRequested());
}

TEST_F(LifecycleTest, CloseQuitAndEscapeAskToQuit) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    for (SDL_Event e : {WindowEvent(SDL_WINDOWEVENT_CLOSE), quit, KeyDown(SDLK_ESCAPE), KeyDown(SDLK_AC_BACK)}) {
        // The quit request lives in the engine, so each event needs a reset engine and a rebuilt
        // shell; otherwise the first event's request would satisfy the later checks.
        Engine::Get().Reset();
        BuildShell(*Engine::Get().Scenes().CreateScene("game"));
        pump.Handle(KeyDown(SDLK_F11));  // no window here: nothing happens
        ASSERT_FALSE(Engine::Get().QuitRequested());
        pump.Handle(e);
        EXPECT_TRUE(Engine::Get().QuitRequested()) << e.type;
        EXPECT_EQ(Engine::Get().ExitCode(), 0);
    }
}
