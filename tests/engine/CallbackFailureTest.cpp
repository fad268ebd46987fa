// A callback that throws ends only itself: what it did before the throw stays, the log names it
// once, and the rest of the scene plays on.
#include <chrono>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Routine.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "support/EngineFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Records each hook it runs, then throws in the hooks it is told to.
class Thrower : public pb::Component {
  public:
    std::set<std::string> throwIn;
    Strings* ran = nullptr;  // outlives the component

    void Hook(const std::string& name) {
        ran->push_back(name);
        if (throwIn.count(name)) throw std::runtime_error("boom in " + name);
    }
    void OnApplicationPause(bool paused) override {
        Hook(paused ? "OnApplicationPause" : "OnApplicationResume");
    }
    void OnApplicationQuit() override { Hook("OnApplicationQuit"); }

  protected:
    void Awake() override { Hook("Awake"); }
    void OnEnable() override { Hook("OnEnable"); }
    void Start() override { Hook("Start"); }
    void Update() override {
        if (ran->back() != "Update")
            Hook("Update");  // one entry per run of frames
        else if (throwIn.count("Update"))
            throw std::runtime_error("boom in Update");
    }
    void OnDisable() override { Hook("OnDisable"); }
    void OnDestroy() override { Hook("OnDestroy"); }
};

// The rest of the scene: counts its frames and moves its object with a tween.
class Steady : public pb::Component {
  public:
    int updates = 0;

  protected:
    void Update() override { ++updates; }
};

class CallbackFailure : public pbtest::EngineTest {
  protected:
    // An object that keeps playing whatever the thrower does: 60 updates and a 1 s tween to x 10.
    Steady* MakeBystander() {
        pb::GameObject* good = scene->CreateObject("good");
        auto* steady = good->AddComponent<Steady>();
        pb::Tweens::LocalMoveX(good->transform(), 10, 1.0f);
        return steady;
    }
    static void ExpectPlayedOn(Steady* steady, int frames) {
        EXPECT_EQ(steady->updates, frames);
        EXPECT_FLOAT_EQ(steady->transform()->LocalPosition().x, 10);
    }
};

TEST_F(CallbackFailure, AThrowingHookEndsOnlyThatHookAndEveryLaterHookStillRuns) {
    const Strings everyHook = {"Awake",
                               "OnEnable",
                               "Start",
                               "Update",
                               "OnApplicationPause",
                               "OnApplicationResume",
                               "OnDisable",
                               "OnEnable",
                               "Update",
                               "OnApplicationQuit",
                               "Update",
                               "OnDisable",
                               "OnDestroy"};
    const char* throwing[] = {"Awake",     "OnEnable",          "Start",    "Update", "OnApplicationPause",
                              "OnDisable", "OnApplicationQuit", "OnDestroy"};
    for (const char* hook : throwing) {
        SCOPED_TRACE(hook);
        pb::Engine::Get().Reset();
        scene = pb::Engine::Get().Scenes().CreateScene("test");
        pb::LogCapture log;
        Steady* steady = MakeBystander();
        pb::GameObject* bad = scene->CreateObject("bad");
        bad->SetActive(false);  // set up before its Awake
        auto* thrower = bad->AddComponent<Thrower>();
        thrower->throwIn = {hook};
        Strings ran;
        thrower->ran = &ran;
        bad->SetActive(true);

        Frames(30);
        pb::Engine::Get().SendApplicationPause(true);
        pb::Engine::Get().SendApplicationPause(false);
        bad->SetActive(false);  // OnDisable
        bad->SetActive(true);   // OnEnable again
        Frames(30);
        pb::Engine::Get().SendApplicationQuit();
        pb::Destroy(bad);
        Frames(1);

        EXPECT_EQ(ran, everyHook);
        ExpectPlayedOn(steady, 61);
        // One line however often it failed; a hook that fails on and on shows up again at its 10th.
        std::string line = std::string("exception in ") + hook + " of Thrower on \"bad\": boom in " + hook;
        if (std::string(hook) == "Update")
            EXPECT_EQ(log.Lines(), Strings({line, line + " (failed 10 times)"}));
        else
            EXPECT_EQ(log.Lines(), Strings({line}));
    }
}

// A component that only stands for the code that owns a callback.
class Victim : public pb::Component {};

struct Counts {
    int before = 0;  // steps of the failing callback before its throw
    int after = 0;   // steps after it: must never run
    int next = 0;    // the next callback of the same dispatch
};

[[noreturn]] void Boom() {
    throw std::runtime_error("boom");
}

pb::Routine Failing(Counts& n) {
    ++n.before;
    co_await pb::NextFrame();
    ++n.before;
    Boom();
    ++n.after;
}

pb::Routine FailingAtOnce(Counts& n) {
    ++n.before;
    Boom();
    co_await pb::NextFrame();
    ++n.after;
}

pb::Routine Calling(Counts& n) {
    co_await Failing(n);
    ++n.after;  // the failure ends its callers too
}

pb::Routine Counting(Counts& n) {
    for (;;) {
        co_await pb::WaitSeconds(0.1);
        ++n.next;
    }
}

TEST_F(CallbackFailure, EveryKindOfCallbackFailsAloneWhileTheSceneGoesOn) {
    struct Case {
        const char* what;
        // Arms the failing callback and the next one of the same dispatch; returns what to keep.
        std::function<std::vector<pb::Connection>(pb::GameObject* bad, Victim* victim, Counts& n)> arm;
        std::string line;
    };
    const Case cases[] = {
        {"finger listener",
         [](pb::GameObject*, Victim* victim, Counts& n) {
             std::vector<pb::Connection> keep;
             keep.push_back(pb::Input::OnFingerDown.Connect(victim, [&n](const pb::Finger&) {
                 ++n.before;
                 Boom();
             }));
             keep.push_back(pb::Input::OnFingerDown.Connect([&n](const pb::Finger&) { ++n.next; }));
             pb::Input::PushFingerDown(1, {10, 10});
             pb::Input::PushFingerUp(1, {10, 10});
             return keep;
         },
         "exception in OnFingerDown listener of Victim on \"bad\": boom"},
        {"button handler",
         [](pb::GameObject* bad, Victim*, Counts& n) {
             bad->AddComponent<pb::Canvas>();
             pb::GameObject* go = bad->GetScene()->CreateUiObject("BtnDone", bad->transform());
             static_cast<pb::RectTransform*>(go->transform())->sizeDelta = {400, 400};
             go->AddComponent<pb::Image>();
             auto* button = go->AddComponent<pb::Button>();
             button->AddListener([&n] {
                 ++n.before;
                 Boom();
             });
             button->AddListener([&n] { ++n.next; });
             pb::Input::PushFingerDown(1, {540, 960});
             pb::Input::PushFingerUp(1, {540, 960});
             return std::vector<pb::Connection>{};
         },
         "exception in onClick listener of Button on \"BtnDone\": boom"},
        {"tween completion",
         [](pb::GameObject* bad, Victim*, Counts& n) {
             pb::Tweens::LocalMoveY(bad->transform(), 1, 0.5f).OnComplete([&n] {
                 ++n.before;
                 Boom();
             });
             pb::Tweens::LocalMoveZ(bad->transform(), 1, 0.5f).OnComplete([&n] { ++n.next; });
             return std::vector<pb::Connection>{};
         },
         "exception in tween completion of object \"bad\": boom"},
        {"sequence callback",
         [](pb::GameObject* bad, Victim*, Counts& n) {
             pb::Tweens::NewSequence()
                 .AppendInterval(0.2f)
                 .AppendCallback([&n] {
                     ++n.before;
                     Boom();
                 })
                 .AppendCallback([&n] { ++n.next; })
                 .SetLink(bad);
             return std::vector<pb::Connection>{};
         },
         "exception in sequence callback of object \"bad\": boom"},
        {"routine step",
         [](pb::GameObject*, Victim* victim, Counts& n) {
             victim->StartRoutine(Failing(n));
             victim->StartRoutine(Counting(n));
             return std::vector<pb::Connection>{};
         },
         "exception in routine Failing of Victim on \"bad\": boom"},
        {"routine's first step",
         [](pb::GameObject*, Victim* victim, Counts& n) {
             pb::RoutineHandle h = victim->StartRoutine(FailingAtOnce(n));
             EXPECT_FALSE(h.IsValid());
             victim->StartRoutine(Counting(n));
             return std::vector<pb::Connection>{};
         },
         "exception in routine FailingAtOnce of Victim on \"bad\": boom"},
        {"routine awaited by another",
         [](pb::GameObject*, Victim* victim, Counts& n) {
             victim->StartRoutine(Calling(n));
             victim->StartRoutine(Counting(n));
             return std::vector<pb::Connection>{};
         },
         "exception in routine Failing of Victim on \"bad\": boom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pb::Engine::Get().Reset();
        pb::Screen::SetSize(1080, 1920);
        scene = pb::Engine::Get().Scenes().CreateScene("test");
        pb::LogCapture log;
        Steady* steady = MakeBystander();
        pb::GameObject* bad = scene->CreateObject("bad");
        auto* victim = bad->AddComponent<Victim>();
        Counts n;
        auto keep = c.arm(bad, victim, n);
        Frames(60);

        ExpectPlayedOn(steady, 60);
        EXPECT_GE(n.before, 1);
        EXPECT_EQ(n.after, 0);
        EXPECT_GE(n.next, 1);
        EXPECT_EQ(log.Lines(), Strings({c.line}));
    }
}

TEST_F(CallbackFailure, AFailingSceneLoaderOrBuilderStillOpensTheScene) {
    pb::LogCapture log;
    auto& scenes = pb::Engine::Get().Scenes();
    scenes.Register({"broken", []() -> std::shared_ptr<void> { throw std::runtime_error("no assets"); },
                     [](pb::Scene& s, std::shared_ptr<void> assets) {
                         EXPECT_EQ(assets, nullptr);
                         s.CreateObject("made");
                         Boom();
                     }});
    // In the background the loading thread must not take the process down; the load fails.
    auto op = scenes.LoadSceneAsync("broken");
    for (int i = 0; i < 2000 && !op->IsDone(); ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the loading thread's turn
    }
    ASSERT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Failed());
    log.Clear();
    // At once: the builder's failure leaves the objects made before it, and the scene opens.
    pb::Scene* s = scenes.LoadScene("broken");
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->FindObject("made"), nullptr);
    // The loader failing again is the same callback failing again: not logged a second time.
    EXPECT_EQ(log.Lines(), Strings({"exception in build of scene broken: boom"}));
}

}  // namespace
