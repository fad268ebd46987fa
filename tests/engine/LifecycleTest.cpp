/*
 * Checks when the engine calls a component's hooks, and what becomes of objects across activation,
 * destruction and scene loads. Recorder components append one line per hook to the shared events
 * list; a test acts on the engine, steps frames by hand, and compares what Take returns with the
 * exact expected order. SetActive and SetEnabled run their hooks during the call, while Start and
 * Update come with the next frame, so where a test calls Frames is part of what it checks.
 */
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "support/EngineFixture.h"

namespace {

std::vector<std::string> events;

// Records every hook as "<tag>.<hook>".
class Recorder : public pb::Component {
  public:
    explicit Recorder(std::string tag) : tag(std::move(tag)) {}
    std::string tag;
    bool hideSelfOnAwake = false;

  protected:
    void Awake() override {
        events.push_back(tag + ".Awake");
        // Runs inside activation, after the Awake line is logged, so no OnEnable may follow until
        // the object is shown again.
        if (hideSelfOnAwake) gameObject()->SetActive(false);
    }
    void OnEnable() override { events.push_back(tag + ".OnEnable"); }
    void Start() override { events.push_back(tag + ".Start"); }
    void Update() override { events.push_back(tag + ".Update"); }
    void OnDisable() override { events.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { events.push_back(tag + ".OnDestroy"); }
};

using Events = std::vector<std::string>;

class Lifecycle : public pbtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Cleared after the base setup, so hooks that fire while it prepares the engine are
        // dropped too.
        events.clear();
    }
    // Hands over the log and leaves it empty, so each comparison covers only the hooks since the
    // previous Take.
    Events Take() { return std::exchange(events, {}); }
};

TEST_F(Lifecycle, SceneActivationCreatesThenEnablesEachComponentInSceneOrder) {
    pb::Engine::Get().Scenes().Register({"built", nullptr, [](pb::Scene& s, std::shared_ptr<void>) {
                                             auto* a = s.CreateObject("a");
                                             a->AddComponent<Recorder>("a1");
                                             a->AddComponent<Recorder>("a2");
                                             s.CreateObject("b")->AddComponent<Recorder>("b");
                                             // Logged at the end of the build function, yet it
                                             // comes first in the result: AddComponent in a scene
                                             // still being built holds Awake back until
                                             // activation.
                                             events.push_back("built");
                                         }});
    pb::Engine::Get().Scenes().LoadScene("built");
    EXPECT_EQ(Take(), (Events{"built", "a1.Awake", "a1.OnEnable", "a2.Awake", "a2.OnEnable", "b.Awake",
                              "b.OnEnable"}));
    // The three Starts run before the first Update, across objects, so an Update can rely on its
    // neighbours having started.
    Frames(1);
    EXPECT_EQ(Take(), (Events{"a1.Start", "a2.Start", "b.Start", "a1.Update", "a2.Update", "b.Update"}));
    Frames(1);
    EXPECT_EQ(Take(), (Events{"a1.Update", "a2.Update", "b.Update"}));
}

TEST_F(Lifecycle, InactiveObjectIsCreatedOnFirstActivation) {
    auto* o = scene->CreateObject("o");
    o->SetActive(false);
    // AddComponent on an inactive object runs no hook, not even Awake; that waits for
    // SetActive(true) and then happens within that call.
    o->AddComponent<Recorder>("r");
    Frames(2);
    EXPECT_TRUE(Take().empty());
    o->SetActive(true);
    EXPECT_EQ(Take(), (Events{"r.Awake", "r.OnEnable"}));
    Frames(1);
    EXPECT_EQ(Take(), (Events{"r.Start", "r.Update"}));
}

TEST_F(Lifecycle, DeactivatingParentDisablesChildrenAndReactivatingEnablesWithoutNewStart) {
    auto* parent = scene->CreateObject("p");
    auto* child = scene->CreateObject("c", parent->transform());
    parent->AddComponent<Recorder>("p");
    child->AddComponent<Recorder>("c");
    Frames(1);
    Take();
    parent->SetActive(false);
    EXPECT_EQ(Take(), (Events{"p.OnDisable", "c.OnDisable"}));
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The child's own flag is untouched by the parent, which is why it comes back without a
    // SetActive of its own.
    EXPECT_TRUE(child->ActiveSelf());
    Frames(1);
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    Frames(1);
    EXPECT_EQ(Take(), (Events{"p.OnEnable", "c.OnEnable", "p.Update", "c.Update"}));
}

TEST_F(Lifecycle, ComponentThatHidesItsObjectWhenCreatedStartsOnFirstShowing) {
    auto* panel = scene->CreateObject("panel");
    panel->SetActive(false);
    auto* r = panel->AddComponent<Recorder>("panel");
    // Can be set after AddComponent only because the panel is inactive and Awake has not run yet.
    r->hideSelfOnAwake = true;
    panel->SetActive(true);  // first activation: Awake hides it again
    EXPECT_EQ(Take(), (Events{"panel.Awake"}));
    Frames(3);
    EXPECT_TRUE(Take().empty());
    // Awake already ran, so this showing goes straight to OnEnable, and the Start still owed
    // follows in the next frame.
    panel->SetActive(true);
    Frames(1);
    EXPECT_EQ(Take(), (Events{"panel.OnEnable", "panel.Start", "panel.Update"}));
}

TEST_F(Lifecycle, DisabledComponentGetsNoStartUntilEnabled) {
    auto* o = scene->CreateObject("o");
    auto* r = o->AddComponent<Recorder>("r");
    r->SetEnabled(false);
    EXPECT_EQ(Take(), (Events{"r.Awake", "r.OnEnable", "r.OnDisable"}));
    Frames(1);
    EXPECT_TRUE(Take().empty());
    r->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Take(), (Events{"r.OnEnable", "r.Start", "r.Update"}));
}

TEST_F(Lifecycle, DestroyMarksDuringTheFrameAndFreesAfterIt) {
    auto* parent = scene->CreateObject("p");
    auto* child = scene->CreateObject("c", parent->transform());
    parent->AddComponent<Recorder>("p");
    child->AddComponent<Recorder>("c");
    pb::Ref<pb::GameObject> ref(child);
    Frames(1);
    Take();
    pb::Destroy(parent);
    EXPECT_TRUE(ref.IsValid());  // still there until the frame ends
    Frames(1);
    Events e = Take();
    EXPECT_FALSE(ref.IsValid());
    // The marked objects still get this frame's Update; then the parent is torn down completely
    // before its child.
    EXPECT_EQ(e,
              (Events{"p.Update", "c.Update", "p.OnDisable", "p.OnDestroy", "c.OnDisable", "c.OnDestroy"}));
    EXPECT_EQ(scene->FindObject("c"), nullptr);
}

TEST_F(Lifecycle, ObjectsMarkedToSurviveOutliveSceneLoads) {
    auto& scenes = pb::Engine::Get().Scenes();
    scenes.Register({"next", nullptr, [](pb::Scene& s, std::shared_ptr<void>) { s.CreateObject("fresh"); }});
    auto* keep = scene->CreateObject("keep");
    scene->CreateObject("keepChild", keep->transform())->AddComponent<Recorder>("k");
    scene->CreateObject("drop")->AddComponent<Recorder>("d");
    scenes.DontDestroyOnLoad(keep);
    Take();
    scenes.LoadScene("next");
    // There is no k line: moving keep takes its whole subtree along, and surviving is not a
    // disable followed by an enable.
    EXPECT_EQ(Take(), (Events{"d.OnDisable", "d.OnDestroy"}));
    EXPECT_NE(pb::GameObject::Find("keepChild"), nullptr);
    EXPECT_NE(pb::GameObject::Find("fresh"), nullptr);
    EXPECT_EQ(pb::GameObject::Find("drop"), nullptr);
}

TEST_F(Lifecycle, AsyncLoadWaitsForActivationSwitch) {
    auto& scenes = pb::Engine::Get().Scenes();
    // The loader's result reaches the build function as shared_ptr<void>, so the cast must name
    // the type the loader made; its 42 ends up in the name loaded42.
    scenes.Register({"game", [] { return std::make_shared<int>(42); },
                     [](pb::Scene& s, std::shared_ptr<void> assets) {
                         s.CreateObject("loaded" + std::to_string(*static_cast<int*>(assets.get())));
                     }});
    auto op = scenes.LoadSceneAsync("game");
    // Switched off before any frame runs, since otherwise the load could activate as soon as its
    // assets are ready.
    op->allowSceneActivation = false;
    // Headless frames take no time: give the loading thread real time to finish.
    for (int i = 0; i < 5000 && op->Progress() < 0.9f; ++i) {
        // Each turn sleeps at least 1 ms, so the loop gives up after five seconds or more and the
        // check below fails instead of the test hanging.
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(op->Progress(), 0.9f);
    Frames(5);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(scenes.ActiveScene()->Name(), "test");
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(scenes.ActiveScene()->Name(), "game");
    EXPECT_NE(pb::GameObject::Find("loaded42"), nullptr);
}

TEST_F(Lifecycle, PauseAndQuitReachEnabledComponents) {
    struct App : pb::Component {
        std::vector<std::string> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
        void OnApplicationQuit() override { seen.push_back("quit"); }
    };
    auto* app = scene->CreateObject("app")->AddComponent<App>();
    pb::Engine::Get().SendApplicationPause(true);
    pb::Engine::Get().SendApplicationPause(false);
    pb::Engine::Get().SendApplicationQuit();
    EXPECT_EQ(app->seen, (std::vector<std::string>{"pause", "resume", "quit"}));
}

TEST_F(Lifecycle, ARootMovedToSurviveLoadsDuringActivationSkipsNoOtherRoot) {
    struct Keeper : pb::Component {
        void Awake() override {
            events.push_back("keeper.Awake");
            // Takes the root out of the scene while its roots are being activated. In a walk by
            // plain index, b would slide from 1 to 0 and the walk would go on at 1 with c, losing
            // b.
            pb::Engine::Get().Scenes().DontDestroyOnLoad(gameObject());
        }
    };
    pb::Engine::Get().Scenes().Register({"roots", nullptr, [](pb::Scene& s, std::shared_ptr<void>) {
                                             s.CreateObject("a")->AddComponent<Keeper>();
                                             s.CreateObject("b")->AddComponent<Recorder>("b");
                                             s.CreateObject("c")->AddComponent<Recorder>("c");
                                         }});
    pb::Engine::Get().Scenes().LoadScene("roots");
    EXPECT_EQ(Take(), (Events{"keeper.Awake", "b.Awake", "b.OnEnable", "c.Awake", "c.OnEnable"}));
}

TEST_F(Lifecycle, AChildAddedAfterItsParentWasDestroyedGoesWithIt) {
    auto* parent = scene->CreateObject("p");
    // Only marks the parent; it is still there to take a child, and the mark must cover children
    // added before the frame ends.
    pb::Destroy(parent);
    pb::Ref<pb::GameObject> late(scene->CreateObject("late", parent->transform()));
    Frames(1);
    EXPECT_FALSE(late.IsValid());
}

TEST_F(Lifecycle, FarewellHooksThatCreateObjectsDoNotUpsetAnUnload) {
    struct Litterer : pb::Component {
        void OnDestroy() override {
            // 64 new roots make it likely that the scene's object storage grows in the middle of
            // its own teardown.
            for (int i = 0; i < 64; ++i)
                gameObject()->GetScene()->CreateObject("late")->AddComponent<Recorder>("late");
        }
    };
    scene->CreateObject("l")->AddComponent<Litterer>();
    pb::Engine::Get().Scenes().CreateScene("next");
    // rfind from position 0 is a prefix test: no late object may have been awakened in the scene
    // that is going away.
    for (auto& e : Take()) EXPECT_EQ(e.rfind("late.Awake", 0), std::string::npos) << e;
}

TEST(Handles, StaleReferenceResolvesToNothingEvenWhenTheSlotIsReused) {
    // This test has no fixture, so it resets the shared engine itself, before and after.
    pb::Engine::Get().Reset();
    pb::Scene* s = pb::Engine::Get().Scenes().CreateScene("h");
    auto* a = s->CreateObject("a");
    pb::Ref<pb::GameObject> stale(a);
    pb::Destroy(a);
    pb::Engine::Get().RunFrames(1);
    auto* b = s->CreateObject("b");  // likely reuses the freed slot
    EXPECT_FALSE(stale.IsValid());
    EXPECT_EQ(stale.Get(), nullptr);
    EXPECT_EQ(pb::Ref<pb::GameObject>(b)->name, "b");
    pb::Engine::Get().Reset();
}

}  // namespace
