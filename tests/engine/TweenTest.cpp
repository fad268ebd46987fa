/*
 * Checks single tweens: the easing curves, the frame in which a tween advances and ends, loops,
 * each kind of target, rotation modes, start values and time scaling. Many tests walk a table of
 * cases, calling SetUp again for each one so that objects and the frame count start afresh, then
 * build a tween, step the 60 Hz clock with Frames and compare the target with a reference. Most
 * tweens are set to Linear so that the expected value is simply the elapsed share of the duration.
 * Expected end frames are absolute, counted from that SetUp.
 */
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "TweenFixture.h"

using pb::Ease;
using pb::RotateMode;
using pb::Tween;
using pb::Tweens;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Compares four components whatever the property's size; callers pad shorter vectors with zeros.
// EXPECT rather than ASSERT lets one failure report the other components too.
void ExpectVec(glm::vec4 actual, glm::vec4 expected, float tolerance = 1e-4f) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

}  // namespace

// ---------------------------------------------------------------------------
// Easings

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Relies on the enum running without gaps from 0 to InOutBounce; a curve added after that one
    // would go untested until this bound is moved.
    for (int e = 0; e <= int(Ease::InOutBounce); ++e) {
        // An exact comparison, which some plain formulas would fail: 2^(10x - 10) for InExpo gives
        // 1/1024 at 0, so the ends need handling of their own.
        EXPECT_EQ(pb::EaseValue(Ease(e), 0), 0) << e;
        EXPECT_EQ(pb::EaseValue(Ease(e), 1), 1) << e;
    }
}

TEST(TweenEase, CurvesFollowTheirFormulas) {
    struct Case {
        Ease ease;
        float x, expected;
    };
    // The values follow from the usual formulas: InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, OutQuint
    // at 0.5 is 1 - 0.5^5 = 0.96875. Back and Elastic leave the range 0 to 1 on purpose, so
    // EaseValue must not clamp its result. The In and Out forms mirror each other: InBounce at 0.5
    // is 1 - 0.765625.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},          {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},    {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},      {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InSine, 0.5f, 0.2928932f},    {Ease::OutSine, 0.5f, 0.7071068f},
        {Ease::InExpo, 0.5f, 0.03125f},      {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.5f, 0.1339746f},    {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},   {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Case& c : cases) EXPECT_NEAR(pb::EaseValue(c.ease, c.x), c.expected, 1e-5f) << int(c.ease);
}

// ---------------------------------------------------------------------------
// Frame timing on the fixed clock

TEST_F(TweenTest, ATweenMadeInUpdateFirstAdvancesInThatFramesTweenPhase) {
    struct Case {
        const char* name;
        float duration;
        int64_t endFrame;
    };
    const Case cases[] = {
        {"0.15 s", 0.15f, 9},  // made in frame F = 1, ends in F+8: its 9th tween phase
        {"0.5 s", 0.5f, 30},      {"0.05 s", 0.05f, 3},
        {"0.125 s", 0.125f, 8},  // 7.5 frames: the frame that passes the end
        {"zero length", 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pb::Transform* t = NewObject();
        int64_t endedIn = -1;
        float afterFirstFrame = -1;
        auto* hook = t->gameObject()->AddComponent<UpdateHook>();
        hook->onUpdate = [&] {
            // Update runs every frame, so without this check each frame would start another tween.
            if (Frame() == 1)
                Tweens::LocalMoveX(t, 1, c.duration).SetEase(Ease::Linear).OnComplete([&] {
                    endedIn = Frame();
                });
        };
        Frames(1);
        afterFirstFrame = t->LocalPosition().x;
        // Runs past the end on purpose: a completion that fired again in a later frame would
        // overwrite endedIn and fail the comparison.
        Frames(int(c.endFrame) + 5);
        EXPECT_EQ(endedIn, c.endFrame);
        EXPECT_FLOAT_EQ(t->LocalPosition().x, 1);
        // After one frame a 0.5 s tween has covered 1/30 of its way. Zero length is kept out of
        // the division and must already stand at its end.
        EXPECT_NEAR(afterFirstFrame, c.duration > 0 ? kFrame / c.duration : 1, 1e-5f);
    }
}

TEST_F(TweenTest, StepsChainedByCallbacksKeepExactTimeLikeASequence) {
    // Two 0.125 s steps (7.5 frames each), Linear. The first ends in frame 8, 1/120 s past its end.
    // A tween made by its completion callback waits for frame 9 but is credited that 1/120 s; a
    // chain that dropped it would end in frame 16.
    struct Case {
        const char* name;
        bool chained;
        float xAfterFrame8, xAfterFrame9;
    };
    // In frame 8 the two differ: the sequence carries the spare 1/120 s straight into its second
    // step, giving 0.933, while the chained tween has not advanced yet. In frame 9 both are 0.025
    // s into the second step: 1 - 0.025 / 0.125 = 0.8.
    const Case cases[] = {
        {"callback chain", true, 1.0f, 0.8f},
        {"sequence", false, 1 - (1 / 120.0f) / 0.125f, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pb::Transform* t = NewObject();
        int64_t endedIn = -1;
        auto done = [&] { endedIn = Frame(); };
        auto first = Tweens::LocalMoveX(t, 1, 0.125f).SetEase(Ease::Linear);
        // A function rather than a tween, so that the chained case creates the second tween only
        // when the first completes. In the sequence case it is created while x is still 0, yet
        // must start from the 1 it finds when its turn comes.
        auto second = [t] { return Tweens::LocalMoveX(t, 0, 0.125f).SetEase(Ease::Linear); };
        if (c.chained)
            first.OnComplete([second, done] { second().OnComplete(done); });
        else
            Tweens::NewSequence().Append(first).Append(second()).OnComplete(done);
        Frames(8);
        EXPECT_NEAR(t->LocalPosition().x, c.xAfterFrame8, 1e-4f);
        Frames(1);
        EXPECT_NEAR(t->LocalPosition().x, c.xAfterFrame9, 1e-4f);
        Frames(10);
        // Two steps of 0.125 s make 0.25 s, exactly 15 frames, with no frame lost at the join.
        EXPECT_EQ(endedIn, 15);
        EXPECT_FLOAT_EQ(t->LocalPosition().x, 0);
    }
}

// ---------------------------------------------------------------------------
// Loops and completion

TEST_F(TweenTest, CompletionRunsOnceAfterTheLastLoop) {
    struct Case {
        const char* name;
        int loops;
        pb::LoopType type;
        int64_t endFrame;
        int sampleFrame;
        float sample;  // x at sampleFrame
        float final;
    };
    // 0.2 s (12 frames) from 0 to 1, Linear.
    const Case cases[] = {
        {"one run", 1, pb::LoopType::Restart, 12, 6, 0.5f, 1},
        {"3 restarts", 3, pb::LoopType::Restart, 36, 15, 0.25f, 1},
        {"2 yoyo", 2, pb::LoopType::Yoyo, 24, 15, 0.75f, 0},
        {"3 yoyo", 3, pb::LoopType::Yoyo, 36, 27, 0.25f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pb::Transform* t = NewObject();
        int completions = 0;
        int64_t endedIn = -1;
        Tween tween =
            Tweens::LocalMoveX(t, 1, 0.2f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
                ++completions;
                endedIn = Frame();
            });
        Frames(c.sampleFrame);
        EXPECT_NEAR(t->LocalPosition().x, c.sample, 1e-4f);
        // Stops one frame before the end, where the tween must be active and its callback not yet
        // called.
        Frames(int(c.endFrame) - c.sampleFrame - 1);
        EXPECT_EQ(completions, 0);
        EXPECT_TRUE(tween.IsActive());
        // The first of these frames ends the tween; the other 60 would reveal a second completion.
        Frames(61);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(endedIn, c.endFrame);
        EXPECT_FALSE(tween.IsActive());
        EXPECT_FLOAT_EQ(t->LocalPosition().x, c.final);
    }
}

// ---------------------------------------------------------------------------
// Targets

TEST_F(TweenTest, EveryTargetMovesFromItsStartToItsEnd) {
    using Build = std::function<Tween(pb::RectTransform*, FakeImage*)>;
    using Read = std::function<glm::vec4(pb::RectTransform*, FakeImage*)>;
    Read local = [](pb::RectTransform* r, FakeImage*) { return glm::vec4(r->LocalPosition(), 0); };
    Read scale = [](pb::RectTransform* r, FakeImage*) { return glm::vec4(r->LocalScale(), 0); };
    Read anchored = [](pb::RectTransform* r, FakeImage*) { return glm::vec4(r->anchoredPosition, 0, 0); };
    Read color = [](pb::RectTransform*, FakeImage* i) { return i->color; };
    struct Case {
        const char* name;
        Build build;
        Read read;
        glm::vec4 end;
    };
    // Each end value is the whole vector that read returns, so components a tween must leave alone
    // carry their start value: moving only x from (1, 2, 3) has to end at (5, 2, 3).
    const Case cases[] = {
        {"local move",
         [](auto* r, auto*) {
             return Tweens::LocalMove(r, {3, 4, 5}, 0.5f);
         },
         local,
         {3, 4, 5, 0}},
        {"local x", [](auto* r, auto*) { return Tweens::LocalMoveX(r, 5, 0.5f); }, local, {5, 2, 3, 0}},
        {"local y", [](auto* r, auto*) { return Tweens::LocalMoveY(r, 6, 0.5f); }, local, {1, 6, 3, 0}},
        {"local z", [](auto* r, auto*) { return Tweens::LocalMoveZ(r, 7, 0.5f); }, local, {1, 2, 7, 0}},
        {"uniform scale", [](auto* r, auto*) { return Tweens::Scale(r, 2.0f, 0.5f); }, scale, {2, 2, 2, 0}},
        {"scale",
         [](auto* r, auto*) { return Tweens::Scale(r, glm::vec3(1, 2, 3), 0.5f); },
         scale,
         {1, 2, 3, 0}},
        {"scale x", [](auto* r, auto*) { return Tweens::ScaleX(r, 4, 0.5f); }, scale, {4, 1, 1, 0}},
        {"scale y", [](auto* r, auto*) { return Tweens::ScaleY(r, 4, 0.5f); }, scale, {1, 4, 1, 0}},
        {"scale z", [](auto* r, auto*) { return Tweens::ScaleZ(r, 4, 0.5f); }, scale, {1, 1, 4, 0}},
        {"anchored",
         [](auto* r, auto*) {
             return Tweens::AnchorPos(r, {30, 40}, 0.5f);
         },
         anchored,
         {30, 40, 0, 0}},
        {"anchored x",
         [](auto* r, auto*) { return Tweens::AnchorPosX(r, 50, 0.5f); },
         anchored,
         {50, 20, 0, 0}},
        {"anchored y",
         [](auto* r, auto*) { return Tweens::AnchorPosY(r, -400, 0.5f); },
         anchored,
         {10, -400, 0, 0}},
        {"alpha (float)", [](auto*, FakeImage* i) { return FadeAlpha(i, 0, 0.5f); }, color, {1, 1, 1, 0}},
        {"color (vec4)",
         [](auto*, FakeImage* i) {
             return TintColor(i, {0, 0.5f, 1, 0.2f}, 0.5f);
         },
         color,
         {0, 0.5f, 1, 0.2f}},
        {"rgb (vec3)",
         [](auto*, FakeImage* i) {
             // The setter copies the current alpha back in, since a vec3 holds only the first
             // three components.
             return Tweens::To(
                 i, [i] { return glm::vec3(i->color); },
                 [i](glm::vec3 c) { i->color = glm::vec4(c, i->color.w); }, glm::vec3(0.2f, 0.4f, 0.6f),
                 0.5f);
         },
         color,
         {0.2f, 0.4f, 0.6f, 1}},
        {"red and green (vec2)",
         [](auto*, FakeImage* i) {
             return Tweens::To(
                 i, [i] { return glm::vec2(i->color); },
                 [i](glm::vec2 c) { i->color.x = c.x, i->color.y = c.y; }, glm::vec2(0, 0.5f), 0.5f);
         },
         color,
         {0, 0.5f, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pb::RectTransform* r = NewUiObject();
        // Different numbers on each axis expose a tween that reads or writes the wrong one.
        r->SetLocalPosition({1, 2, 3});
        r->anchoredPosition = {10, 20};
        auto* image = r->gameObject()->AddComponent<FakeImage>();
        // Has to be read before the frames run, because the half way check mixes from it.
        glm::vec4 start = c.read(r, image);
        // Half the time equals half the way only with Linear.
        c.build(r, image).SetEase(Ease::Linear);
        Frames(15);
        ExpectVec(c.read(r, image), glm::mix(start, c.end, 0.5f));
        Frames(15);
        // The last step must land on the end value itself. Near 400 neighbouring floats are about
        // 3e-5 apart, so for the anchored y of -400 this tolerance allows no error at all.
        ExpectVec(c.read(r, image), c.end, 1e-6f);
    }
}

// The tweens take world values but the child sits under a moved, turned and scaled parent, so
// writing the given numbers straight into its local values would fail these checks.
TEST_F(TweenTest, WorldTargetsEndAtWorldValuesUnderATransformedParent) {
    using Check = std::function<void(pb::Transform*, glm::vec3 startWorld)>;
    struct Case {
        const char* name;
        std::function<void(pb::Transform*)> build;
        Check check;
    };
    const Case cases[] = {
        {"move",
         [](auto* t) {
             Tweens::Move(t, {1, 2, 3}, 0.3f);
         },
         [](auto* t, glm::vec3) {
             ExpectVec(glm::vec4(t->Position(), 0), {1, 2, 3, 0});
         }},
        {"move y keeps x and z", [](auto* t) { Tweens::MoveY(t, 5, 0.3f); },
         [](auto* t, glm::vec3 s) {
             ExpectVec(glm::vec4(t->Position(), 0), {s.x, 5, s.z, 0});
         }},
        {"rotate",
         [](auto* t) {
             Tweens::Rotate(t, {0, 0, 45}, 0.3f);
         },
         [](auto* t, glm::vec3) {
             // A quaternion and its negative describe the same orientation, so a dot product of -1
             // matches as well as 1.
             EXPECT_NEAR(std::abs(glm::dot(t->Rotation(), pb::Transform::EulerToQuat({0, 0, 45}))), 1, 1e-5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pb::Transform* parent = NewObject("parent");
        parent->SetLocalPosition({10, 0, 0});
        // With a quarter turn about z, a move along world y changes the child's local x, which is
        // why the y-only case also checks that world x and z stay put.
        parent->SetLocalEulerAngles({0, 0, 90});
        parent->SetLocalScale(glm::vec3(2));
        pb::Transform* child = scene->CreateObject("child", parent)->transform();
        child->SetLocalPosition({1, 1, 0.25f});
        child->SetLocalEulerAngles({0, 0, 10});
        glm::vec3 start = child->Position();
        c.build(child);
        Frames(18);
        c.check(child, start);
    }
}

TEST_F(TweenTest, RotationModesTurnTheShortWayOrThroughTheEulerAngles) {
    // Sums the signed turn about z frame by frame.
    struct Case {
        const char* name;
        RotateMode mode;
        float startZ, endZ, duration;
        int loops, frames;
        float turned;
    };
    // Shortest looks only at the orientation: 0 to -360 is no turn, and 170 to -170 is 20 degrees
    // forward. FullTurn follows the numbers instead, so the same pair is -340. In the endless
    // cases the frames pick how far to look: 2400 frames are 40 s, two turns of 20 s.
    const Case cases[] = {
        {"full turn to -360: one turn in 20 s", RotateMode::FullTurn, 0, -360, 20, -1, 1200, -360},
        {"full turn, half way at 10 s", RotateMode::FullTurn, 0, -360, 20, -1, 600, -180},
        {"full turn, endless: two turns in 40 s", RotateMode::FullTurn, 0, -360, 20, -1, 2400, -720},
        {"shortest to -360 stays put", RotateMode::Shortest, 0, -360, 20, 1, 1200, 0},
        {"shortest 170 to -170 passes 180", RotateMode::Shortest, 170, -170, 1, 1, 60, 20},
        {"full turn 170 to -170 passes 0", RotateMode::FullTurn, 170, -170, 1, 1, 60, -340},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pb::Transform* t = NewObject();
        t->SetLocalEulerAngles({0, 0, c.startZ});
        Tweens::LocalRotate(t, {0, 0, c.endZ}, c.duration, c.mode).SetEase(Ease::Linear).SetLoops(c.loops);
        float turned = 0, last = LocalAngle(t, 2), largestStep = 0;
        for (int i = 0; i < c.frames; ++i) {
            Frames(1);
            // The angle read back can jump by 360 at the wrap point, so the difference is folded
            // into a half turn either way. This holds only while a frame turns less than 180
            // degrees; the fastest case here does 340 / 60, about 5.7.
            float step = Wrap180(LocalAngle(t, 2) - last);
            largestStep = std::max(largestStep, std::abs(step));
            turned += step;
            last = LocalAngle(t, 2);
        }
        EXPECT_NEAR(turned, c.turned, 0.05f);
        // A steady turn: no frame jumps (the loop restarts where the last one ended).
        EXPECT_LE(largestStep, std::abs(c.turned) / float(c.frames) + 0.05f);
    }
}

TEST_F(TweenTest, RotationTweensFollowSlerpAndEulerAnglesExactly) {
    // References: the orientation between start and end by slerp (shortest way) or by the Euler
    // angles mixed and applied z, x, y (full turn), both with the same eased fraction.
    struct Case {
        const char* name;
        RotateMode mode;
        bool world;
        glm::vec3 start, end;
    };
    // The 0 to 200 case must go back by 160 degrees, the shorter way. The tiny arc covers nearly
    // equal orientations, where the sines in the slerp formula come close to zero and dividing by
    // them loses precision.
    const Case cases[] = {
        {"full turn about z, others fixed", RotateMode::FullTurn, false, {20, 40, 0}, {20, 40, -360}},
        {"full turn about y, others fixed", RotateMode::FullTurn, false, {10, 0, 20}, {10, -170, 20}},
        {"full turn about x, others fixed", RotateMode::FullTurn, false, {0, 30, 20}, {80, 30, 20}},
        {"full turn about all three", RotateMode::FullTurn, false, {0, 0, 0}, {30, 60, 90}},
        {"full turn in world space", RotateMode::FullTurn, true, {0, 0, 0}, {0, 0, -360}},
        {"shortest across 180", RotateMode::Shortest, false, {0, 170, 0}, {0, -170, 0}},
        {"shortest, all axes", RotateMode::Shortest, false, {10, 20, 30}, {-40, 100, 5}},
        {"shortest, the other way round", RotateMode::Shortest, false, {0, 0, 0}, {0, 0, 200}},
        {"shortest, a tiny arc", RotateMode::Shortest, false, {0, 0, 0}, {0, 0, 0.01f}},
        {"shortest in world space", RotateMode::Shortest, true, {5, 0, 0}, {0, 90, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pb::Transform* parent = NewObject("parent");
        // A turned parent makes local and world rotation differ, so a tween working in the wrong
        // space fails.
        parent->SetLocalEulerAngles({0, 30, 15});
        pb::Transform* t = scene->CreateObject("x", parent)->transform();
        auto current = [&] { return c.world ? t->Rotation() : t->LocalRotation(); };
        if (c.world)
            t->SetEulerAngles(c.start);
        else
            t->SetLocalEulerAngles(c.start);
        glm::quat startQ = current();
        // Taken back from the quaternion instead of from c.start, because several sets of Euler
        // angles can describe one orientation and the two need not agree.
        glm::vec3 startEuler = pb::Transform::QuatToEuler(startQ);
        if (c.world)
            Tweens::Rotate(t, c.end, 1, c.mode).SetEase(Ease::InOutCubic);
        else
            Tweens::LocalRotate(t, c.end, 1, c.mode).SetEase(Ease::InOutCubic);
        for (int frame = 1; frame <= 60; ++frame) {
            Frames(1);
            float f = pb::EaseValue(Ease::InOutCubic, std::min(frame / 60.0f, 1.0f));
            // A full turn has to mix the angles: 0 to -360 passes -180 at one half, whereas slerp
            // between those two equal orientations would not move. glm::slerp itself picks the
            // shorter arc.
            glm::quat expected = c.mode == RotateMode::Shortest
                                     ? glm::slerp(startQ, pb::Transform::EulerToQuat(c.end), f)
                                     : pb::Transform::EulerToQuat(glm::mix(startEuler, c.end, f));
            glm::quat q = current();
            // Takes the smaller of the distances to expected and to its negative, as both stand
            // for the same rotation.
            float error = std::min(glm::length(glm::vec4(q.x - expected.x, q.y - expected.y, q.z - expected.z,
                                                         q.w - expected.w)),
                                   glm::length(glm::vec4(q.x + expected.x, q.y + expected.y, q.z + expected.z,
                                                         q.w + expected.w)));
            ASSERT_LT(error, 2e-5f) << "frame " << frame;
        }
    }
}

TEST_F(TweenTest, HingeTurnsTheShortWayToItsLocalAngle) {
    pb::Transform* hinge = NewObject();
    Tweens::LocalRotate(hinge, {0, -170, 0}, 0.75f).SetEase(Ease::Linear);
    // Integer division gives 22 + 1 = 23 of 45 frames, so the angle is -170 * 23 / 45, about
    // -86.9. Going the long way round, through positive angles, would fail the bounds.
    Frames(45 / 2 + 1);  // past half way
    float half = LocalAngle(hinge, 1);
    EXPECT_LT(half, -85);
    EXPECT_GT(half, -90);
    Frames(30);
    EXPECT_NEAR(LocalAngle(hinge, 1), -170, 1e-3f);
    // The turn is about y alone, so x must still be 0.
    EXPECT_NEAR(hinge->LocalEulerAngles().x, 0, 1e-3f);
}

// ---------------------------------------------------------------------------
// Start values, relative ends, clocks

TEST_F(TweenTest, StartIsReadAfterTheDelayWhileARelativeEndIsFixedAtTheCall) {
    pb::Transform* t = NewObject();
    t->SetLocalPosition({0, 10, 0});
    Tween tween = Tweens::LocalMoveY(t, 50, 0.5f).SetRelative().SetDelay(0.5f).SetEase(Ease::Linear);
    // The delay lasts 30 frames, so the move below falls inside it.
    Frames(10);
    t->SetLocalPosition({0, 100, 0});  // moved during the delay: the tween starts from here
    // 20 frames finish the delay and 15 more are half of the 0.5 s tween.
    Frames(20 + 15);
    EXPECT_NEAR(t->LocalPosition().y, 80, 1e-3f);  // half way from 100 to 10 + 50
    Frames(15);
    EXPECT_FLOAT_EQ(t->LocalPosition().y, 60);
    EXPECT_FALSE(tween.IsActive());
    // Asking a finished tween for its length must give 0 instead of failing.
    EXPECT_FLOAT_EQ(tween.Duration(true), 0);  // stale handle
}

// Both runs set the time scale to 0. After 30 frames, 0.5 s of real time, the unscaled tween has
// reached its end while the scaled one has not left its start.
TEST_F(TweenTest, ScaledTweensStandStillAtTimeScaleZeroAndRealTimeOnesRun) {
    for (bool unscaled : {false, true}) {
        SCOPED_TRACE(unscaled ? "real time" : "scaled");
        SetUp();
        pb::Transform* t = NewObject();
        pb::Time::SetTimeScale(0);
        Tweens::LocalMoveX(t, 1, 0.5f).SetUnscaledTime(unscaled);
        Frames(30);
        EXPECT_FLOAT_EQ(t->LocalPosition().x, unscaled ? 1.0f : 0.0f);
    }
}

TEST_F(TweenTest, TweensKeepRunningOnInactiveObjects) {
    pb::Transform* t = NewObject();
    pb::Transform* child = scene->CreateObject("child", t)->transform();
    // Only the parent is switched off, so the child is inactive through its parent; its tween must
    // still advance and complete after 12 frames.
    t->gameObject()->SetActive(false);
    bool done = false;
    Tweens::Scale(child, 0.25f, 0.2f).OnComplete([&] { done = true; });
    Frames(12);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(child->LocalScale().x, 0.25f);
}
