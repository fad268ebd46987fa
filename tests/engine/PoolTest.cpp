/*
 * Checks how pb::Pool hands out, takes back and reuses copies of a Template. Tests spawn from
 * kPop, whose Pop component records what its hooks saw, and compare the returned pointer with an
 * earlier one to tell reuse from a new build. Delayed returns are stepped in frames, 30 of them
 * making half a second.
 */
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/pool/Pool.h"
#include "support/EngineFixture.h"

namespace {

struct Pop : pb::Component {
    int value = 0;  // designer data, set by the template before Awake
    // Stays -1 until Awake; a 7 here proves that the template had filled in value first.
    int awakeValue = -1;
    int enables = 0;
    void Awake() override { awakeValue = value; }
    void OnEnable() override { ++enables; }
};

const pb::Template kPop{"Pop", [](pb::GameObject& root) {
                            root.AddComponent<Pop>()->value = 7;
                            root.transform()->SetLocalPosition({1, 2, 3});
                        }};

using Pool = pbtest::EngineTest;

TEST_F(Pool, SpawnBuildsWithDesignerDataThenReusesReturnedCopies) {
    auto& pool = pb::Pool::Get();
    auto* first = pool.Spawn(kPop);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetComponent<Pop>()->awakeValue, 7);
    EXPECT_TRUE(first->ActiveInHierarchy());
    // Moved away so that the later check shows Spawn restoring the template's pose on reuse.
    first->transform()->SetLocalPosition({9, 9, 9});

    pool.Despawn(first);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(pool.IdleCount("Pop"), 1u);

    auto* again = pool.Spawn(kPop);
    EXPECT_EQ(again, first);
    // One OnEnable per Spawn: reuse reactivates the same component.
    EXPECT_EQ(again->GetComponent<Pop>()->enables, 2);
    EXPECT_EQ(again->transform()->LocalPosition(), glm::vec3(1, 2, 3));

    auto* second = pool.Spawn(kPop);  // none idle: a new copy
    EXPECT_NE(second, first);
}

TEST_F(Pool, SpawnUnderParentKeepsTemplateLocalPose) {
    auto* parent = scene->CreateObject("parent");
    parent->transform()->SetLocalPosition({10, 0, 0});
    auto* copy = pb::Pool::Get().Spawn(kPop, parent->transform());
    EXPECT_EQ(copy->transform()->Parent(), parent->transform());
    EXPECT_EQ(copy->transform()->Position(), glm::vec3(11, 2, 3));
}

TEST_F(Pool, ACopyReusedUnderItsOldParentBecomesItsLastChild) {
    auto& pool = pb::Pool::Get();
    auto* row = scene->CreateObject("row");
    auto* last = pool.Spawn(kPop, row->transform());
    pool.Despawn(last);
    scene->CreateObject("after", row->transform());
    EXPECT_EQ(pool.Spawn(kPop, row->transform()), last);
    // With the object named after also under row, index 1 is the last place.
    EXPECT_EQ(last->transform()->SiblingIndex(), 1);
}

TEST_F(Pool, DelayedReturnHappensAfterTheDelayInScaledTime) {
    auto& pool = pb::Pool::Get();
    auto* copy = pool.Spawn(kPop);
    pool.Despawn(copy, 0.5f);
    Frames(29);
    EXPECT_TRUE(copy->ActiveSelf());
    Frames(1);
    EXPECT_FALSE(copy->ActiveSelf());
}

TEST_F(Pool, StaleDelayedReturnDoesNotTakeBackARespawnedCopy) {
    auto& pool = pb::Pool::Get();
    auto* copy = pool.Spawn(kPop);
    pool.Despawn(copy, 0.5f);
    // Returns the copy early, after which the return due at frame 30 must no longer count; the 60
    // frames below run well past it.
    pool.Despawn(copy);
    EXPECT_EQ(pool.Spawn(kPop), copy);
    Frames(60);
    EXPECT_TRUE(copy->ActiveSelf());
}

TEST_F(Pool, CopiesOfAnUnloadedSceneAreForgotten) {
    auto& pool = pb::Pool::Get();
    pool.Despawn(pool.Spawn(kPop));
    pb::Engine::Get().Scenes().CreateScene("other");
    // The new scene replaces the one that owned the idle copy, so a count left at 1 would mean
    // handing out a freed object.
    EXPECT_EQ(pool.IdleCount("Pop"), 0u);
    EXPECT_NE(pool.Spawn(kPop), nullptr);
}

}  // namespace
