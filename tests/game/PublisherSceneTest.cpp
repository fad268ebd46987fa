/*
 * Checks that exactly one EveryDay coordinator is present, whichever way the game scene is
 * reached. Coming through the splash, the coordinator created there sits in the persistent scene
 * and must outlive the change of scenes; launched directly, the game scene has to supply one
 * itself. Both tests count with the same helper over the loaded scenes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/GameSceneFixture.h"
#include "platform/engine/GameObject.h"
#include "publisher/EveryDay.h"
#include "publisher/FacebookManager.h"
#include "publisher/Identifier.h"
#include "publisher/Referrer.h"
#include "scene/SplashScene.h"
#include "stage/StageManager.h"

namespace {

using Nortvale::EveryDay;

class PublisherScene : public pbtest::GameSceneTest {
  protected:
    static int Coordinators() {
        int n = 0;
        // Passing true takes in inactive objects as well, so a switched-off duplicate still raises
        // the count.
        for (pb::Scene* s : pb::Engine::Get().Scenes().LoadedScenes())
            n += int(s->FindComponents<EveryDay>(true).size());
        return n;
    }
};

TEST_F(PublisherScene, TheSplashsCoordinatorSurvivesTheTransferAndTheGameSceneAddsNone) {
    auto& scenes = pb::Engine::Get().Scenes();
    scenes.Register({"GameTest", [] { return std::shared_ptr<void>(); },
                     [](pb::Scene& s, std::shared_ptr<void>) { BuildGameScene(s, Assets()); }});
    scenes.Register(
        {"SplashTest", nullptr, [](pb::Scene& s, std::shared_ptr<void>) { BuildSplashScene(s, nullptr, "GameTest"); }});
    pb::LogCapture log;
    scenes.LoadScene("SplashTest");
    Frames(1);
    EveryDay* coordinator = EveryDay::Instance();
    // The raw pointer serves to compare identity later; the Ref tells whether that object was
    // destroyed in between.
    pb::Ref<EveryDay> kept(coordinator);
    EXPECT_EQ(coordinator->gameObject()->GetScene(), &scenes.PersistentScene());
    // Past the splash's three seconds, once the game scene has loaded: the load takes wall time,
    // however many frames go by meanwhile.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The 60 second limit makes a load that does not finish fail at the assertion below instead of
    // hanging the run.
    while (!StageManager::instance && std::chrono::steady_clock::now() < end) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_NE(StageManager::instance, nullptr);
    ASSERT_EQ(scenes.ActiveScene()->Name(), "GameTest");
    EXPECT_TRUE(kept.IsValid());
    EXPECT_EQ(EveryDay::Instance(), coordinator);
    EXPECT_EQ(Coordinators(), 1);
    EXPECT_TRUE(coordinator->identifier->IsIdentifierReady());
    EXPECT_FALSE(log.Contains("There is more than one"));
    EXPECT_NE(FacebookManager::instance, nullptr);
}

TEST_F(PublisherScene, WithoutTheSplashTheGameSceneBringsItsOwnCoordinator) {
    Launch();
    EXPECT_EQ(Coordinators(), 1);
    EXPECT_EQ(EveryDay::Instance()->gameObject()->name, "EveryDay");
}

}  // namespace
