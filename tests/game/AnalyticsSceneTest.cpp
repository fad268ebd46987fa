/*
 * Plays one stage of a fresh game automatically and compares the first analytics events, names and
 * parameters, with a fixed list. The events come from different parts of the scene, so their order
 * also shows that launch, first clear, try and claimed clear happen in sequence.
 */
#include <gtest/gtest.h>

#include "game/GameSceneFixture.h"
#include "publisher/FacebookManager.h"
#include "publisher/Retention.h"
#include "scene/AutoPlayer.h"
#include "stage/StageManager.h"

namespace {

using AnalyticsScene = pbtest::GameSceneTest;
using Params = pb::EventParams;

TEST_F(AnalyticsScene, AFirstRunReportsTheLaunchTheFirstClearTheTryAndTheClaimedClear) {
    Launch();
    ASSERT_NE(FacebookManager::instance, nullptr);
    EXPECT_EQ(FacebookManager::instance->Retention, Find<Retention>());
    auto* player = scene->CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
    player->stages = 1;
    // The test ends the run through its own condition, so the player must not quit the game first.
    player->quitWhenDone = false;
    ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return player->StagesPlayed() == 1; }, 60 * 90));
    struct Expected {
        const char* name;
        Params params;
    } expected[] = {
        {"launch", {{"retention", 0}}},               // StageManager, when created
        {"clear", {{"retention", 0}, {"stage", 0}}},  // the first run's ClearStage(-1)
        {"try", {{"retention", 0}, {"stage", 1}}},    // the book's first start
        {"clear", {{"retention", 0}, {"stage", 1}}},  // the claim panel
    };
    // Later events are allowed, but fewer than four stop the test before the loop indexes past the
    // end.
    ASSERT_GE(analytics.events.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(analytics.events[i].name, expected[i].name) << i;
        EXPECT_EQ(analytics.events[i].params, expected[i].params) << i;
    }
}

}  // namespace
