// The splash scene: its fade, the background load of the next scene and the hand-over.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Graphic.h"
#include "publisher/AsyncSceneTransfer.h"
#include "publisher/DonDestroyObj.h"
#include "publisher/NortvaleSplash.h"
#include "publisher/PushManager.h"
#include "scene/SplashScene.h"

using pb::Engine;
using pb::GameObject;

namespace {

// The next scene: one marker object; its load waits while `holdLoad` is set.
std::atomic<bool> holdLoad{false};
// Makes the load of the next scene throw once it is no longer held. Both flags are atomic because
// the test thread sets them while the background load reads them.
std::atomic<bool> failLoad{false};

// Each test starts from a reset engine with two scenes registered: Next, whose load the flags
// control, and TestSplash, which builds the real splash with Next as its target.
class SplashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pb::Log::SetQuiet(true);
        Engine::Get().Reset();
        holdLoad = false;
        failLoad = false;
        // A scene has a name, a load function and a build function that receives the loaded
        // assets. The load returns a null pointer here, since the tests use just its timing and
        // its failure.
        Engine::Get().Scenes().Register({"Next",
                                         [] {
                                             while (holdLoad) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                             if (failLoad) throw std::runtime_error("the assets are damaged");
                                             return std::shared_ptr<void>();
                                         },
                                         [](pb::Scene& s, std::shared_ptr<void>) { s.CreateObject("NextMarker"); }});
        Engine::Get().Scenes().Register(
            {"TestSplash", nullptr, [](pb::Scene& s, std::shared_ptr<void>) { BuildSplashScene(s, nullptr, "Next"); }});
    }
    void TearDown() override {
        // Released first, because a load still waiting in its loop can end in no other way.
        holdLoad = false;
        Engine::Get().Reset();
    }

    static void StartSplash() {
        Engine::Get().Scenes().LoadScene("TestSplash");
        // The frame at 0 s: the splash starts its fade.
        Engine::Get().Step(0);
    }
    // Gives null once the splash scene has been replaced, so tests can use it to see whether the
    // splash is still there.
    static pb::Image* SplashImage() {
        GameObject* o = GameObject::Find("Splash");
        return o ? o->GetComponent<pb::Image>() : nullptr;
    }
    // Null when the transfer object is gone or has not begun its load.
    static const pb::AsyncOperation* Load() {
        GameObject* o = GameObject::Find("SceneTransfer");
        return o ? o->GetComponent<AsyncSceneTransfer>()->Operation() : nullptr;
    }
    // Real time passes until the background load has its assets (the test's frames do not wait).
    static void WaitForLoad() {
        // Progress of 0.9 means that the assets are loaded and the activation is still to come.
        // The loop gives up after 5000 sleeps of 1 ms, so a stuck load fails the test instead of
        // hanging it.
        for (int i = 0; i < 5000 && Load() && Load()->Progress() < 0.9f; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(Load() && Load()->Progress() >= 0.9f);
    }
    static bool OnNextScene() { return GameObject::Find("NextMarker") != nullptr; }
};

}  // namespace

// The load is finished before the frames run, so it is the fade and not the load that holds back
// the next scene. Each second has 60 frames: fade in up to frame 60, hold up to 120, fade out up
// to 180.
TEST_F(SplashTest, FadesInHoldsFadesOutThenTransfersAtThreeSeconds) {
    StartSplash();
    WaitForLoad();
    // Out-quadratic fades: at 0.5 s into a fade the image is three quarters of the way.
    struct Point {
        int frame;  // at 60 frames per second
        float alpha;
        bool transferred;
    };
    // Fading in, alpha is 1 - (1 - t)², which gives 0.75 at frame 30 with t = 0.5. Fading out it
    // is (1 - t)²: 0.25 at frame 150, and (1/60)², about 0.0003, at frame 179.
    const Point points[] = {{0, 0, false},    {30, 0.75f, false}, {60, 1, false},   {90, 1, false},
                            {120, 1, false},  {150, 0.25f, false}, {179, 0.0003f, false}, {180, 0, true}};
    int frame = 0;
    for (const Point& p : points) {
        // The table holds absolute frame numbers, so the engine runs the difference to the
        // previous point.
        Engine::Get().RunFrames(p.frame - frame);
        frame = p.frame;
        SCOPED_TRACE(frame);
        ASSERT_NE(SplashImage(), nullptr);
        EXPECT_NEAR(SplashImage()->color.a, p.alpha, 1e-3f);
        // Activation is still off at frame 179 and on at 180, while the splash remains in place
        // for that frame.
        EXPECT_EQ(Load()->allowSceneActivation, p.transferred);
        EXPECT_FALSE(OnNextScene()) << "not before the fade-out has ended";
    }
    EXPECT_EQ(SplashImage()->color.r, 1) << "only the alpha fades";
    // The loaded scene replaces the splash in the next frame's scene step.
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(OnNextScene());
    EXPECT_EQ(GameObject::Find("Splash"), nullptr);
    EXPECT_EQ(GameObject::Find("SceneTransfer"), nullptr);
}

// The fade runs to its end and allows the activation even though the load is still held. The
// transparent splash then stays until the assets arrive, and one more frame swaps the scenes.
TEST_F(SplashTest, ASlowLoadShowsTheFadedSplashUntilItIsReady) {
    holdLoad = true;
    StartSplash();
    Engine::Get().RunFrames(300);  // 5 s
    ASSERT_FALSE(OnNextScene());
    ASSERT_NE(SplashImage(), nullptr);
    EXPECT_EQ(SplashImage()->color.a, 0);
    EXPECT_TRUE(Load()->allowSceneActivation);
    holdLoad = false;
    WaitForLoad();
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(OnNextScene());
    EXPECT_EQ(SplashImage(), nullptr);
}

TEST_F(SplashTest, ObjectsMarkedToSurviveOutliveTheSplash) {
    Engine::Get().Scenes().LoadScene("TestSplash");
    GameObject* keeper = Engine::Get().Scenes().ActiveScene()->CreateObject("Keeper");
    GameObject* child = Engine::Get().Scenes().ActiveScene()->CreateObject("KeeperChild", keeper->transform());
    // Set on the parent alone: the child must survive through its parent. Both objects are created
    // before the first frame, which is why StartSplash is not used here.
    keeper->AddComponent<DonDestroyObj>();
    Engine::Get().Scenes().ActiveScene()->CreateObject("Plain");
    // The references can be asked whether their objects still exist, whereas reading through a raw
    // pointer to a destroyed object would be undefined.
    pb::Ref<GameObject> keeperRef(keeper), childRef(child);
    Engine::Get().Step(0);
    WaitForLoad();
    // 180 frames for the splash and one for the change of scene.
    Engine::Get().RunFrames(181);
    ASSERT_TRUE(OnNextScene());
    EXPECT_TRUE(keeperRef.IsValid());
    EXPECT_TRUE(childRef.IsValid());
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    EXPECT_EQ(GameObject::Find("Plain"), nullptr);
}

// The early request must be remembered and given to the load when it begins. The next scene then
// appears one frame after its assets are ready, without the three seconds of the splash.
TEST_F(SplashTest, ATransferBeforeTheLoadBeganIsKept) {
    Engine::Get().Scenes().LoadScene("TestSplash");
    // Called before the transfer's first frame, when its load has not begun.
    GameObject::Find("SceneTransfer")->GetComponent<AsyncSceneTransfer>()->Transfer();
    Engine::Get().Step(0);
    ASSERT_NE(Load(), nullptr);
    EXPECT_TRUE(Load()->allowSceneActivation);
    WaitForLoad();
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(OnNextScene());
}

// Both kinds of failure, a load that throws and a name that is not registered, must log the reason
// and request the end with exit code 1.
TEST_F(SplashTest, ASceneThatCannotLoadEndsTheProgramWithStatusOne) {
    struct Case {
        const char* why;
        bool unknownScene;
    };
    for (Case c : {Case{"its assets fail", false}, Case{"no such scene", true}}) {
        SCOPED_TRACE(c.why);
        Engine::Get().Reset();
        failLoad = !c.unknownScene;
        // Registering the name again replaces the splash of SetUp. The case is captured by value
        // because the stored function outlives this pass of the loop.
        Engine::Get().Scenes().Register({"TestSplash", nullptr, [c](pb::Scene& s, std::shared_ptr<void>) {
                                             BuildSplashScene(s, nullptr, c.unknownScene ? "Nowhere" : "Next");
                                         }});
        pb::LogCapture log;
        StartSplash();
        // Frames take no real time, so the sleep lets the background load reach its failure. The
        // loop ends as soon as the engine is asked to quit.
        for (int i = 0; i < 5000 && !Engine::Get().QuitRequested(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Engine::Get().RunFrames(1);
        }
        EXPECT_TRUE(Engine::Get().QuitRequested());
        EXPECT_EQ(Engine::Get().ExitCode(), 1);
        EXPECT_TRUE(log.Contains(c.unknownScene ? "no scene named Nowhere" : "the assets are damaged"));
        EXPECT_FALSE(OnNextScene());
    }
}

TEST_F(SplashTest, PushManagerLogsPausesResumesAndTheQuit) {
    Engine::Get().Scenes().CreateScene("game");
    BuildShell(*Engine::Get().Scenes().ActiveScene());
    Engine::Get().RunFrames(1);
    ASSERT_NE(PushManager::instance, nullptr);
    pb::LogCapture log;
    Engine::Get().SendApplicationPause(true);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"==pause"});
    Engine::Get().SendApplicationPause(false);
    // Pausing and resuming log the same text, so the second line here comes from the resume.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"==pause", "==pause"}));
    Engine::Get().SendApplicationQuit();
    EXPECT_EQ(log.Lines().back(), "==quit");
    EXPECT_EQ(log.Lines().size(), 3u);
    Engine::Get().Reset();
    // The reset destroys the object, which must also clear the static pointer so that it does not
    // dangle.
    EXPECT_EQ(PushManager::instance, nullptr);
}
