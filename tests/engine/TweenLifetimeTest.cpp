/*
 * Checks how tweens and sequences end other than by running out: killed by handle, by target or
 * all at once, or left without a live target. A typical test builds a tween, steps frames at 60 to
 * the second, interrupts it, then runs on past its planned end to show that no value moves and no
 * callback fires. Tweens::ActiveCount returning to 0 shows that nothing is left in the store. The
 * later tests do the interrupting from inside callbacks, while the tween phase itself is running.
 */
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "TweenFixture.h"

using pb::Ease;
using pb::Sequence;
using pb::Tween;
using pb::TweenId;
using pb::Tweens;

namespace {

bool Active(TweenId id) {
    return Tween(id).IsActive();
}

}  // namespace

// ---------------------------------------------------------------------------
// Kill

TEST_F(TweenTest, KillStopsWhereItIsAndCompleteKillJumpsToTheEnd) {
    using Build = std::function<TweenId(pb::Transform*, int& completions)>;
    Build tween = [](pb::Transform* t, int& n) {
        return Tweens::LocalMoveX(t, 1, 1).SetEase(Ease::Linear).OnComplete([&n] { ++n; });
    };
    Build endlessTween = [](pb::Transform* t, int& n) {
        return Tweens::LocalMoveX(t, 1, 1).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&n] { ++n; });
    };
    Build sequence = [](pb::Transform* t, int& n) {
        return Tweens::NewSequence()
            .AppendInterval(0.1f)
            .Append(Tweens::LocalMoveX(t, 1, 0.9f).SetEase(Ease::Linear))
            .OnComplete([&n] { ++n; });
    };
    Build endlessSequence = [](pb::Transform* t, int& n) {
        return Tweens::NewSequence()
            .Append(Tweens::LocalMoveX(t, 1, 1).SetEase(Ease::Linear))
            .Append(Tweens::LocalMoveY(t, 1, 1).SetEase(Ease::Linear))
            .SetLoops(-1)
            .OnComplete([&n] { ++n; });
    };
    // Marks cases that should keep the x measured just before the kill. NAN cannot clash with a
    // real expected position, but needs isnan to detect, since it equals nothing, itself included.
    constexpr float kWhereItWas = NAN;
    struct Case {
        const char* name;
        Build build;
        bool complete;
        float x, y;  // after the kill
        int completions;
    };
    const Case cases[] = {
        {"tween", tween, false, kWhereItWas, 0, 0},
        {"endless tween", endlessTween, false, kWhereItWas, 0, 0},
        {"sequence", sequence, false, kWhereItWas, 0, 0},
        {"endless sequence", endlessSequence, false, kWhereItWas, 0, 0},
        {"tween, completed", tween, true, 1, 0, 1},
        {"endless tween, completed", endlessTween, true, 1, 0, 1},
        {"sequence, completed", sequence, true, 1, 0, 1},
        {"endless sequence, completed: the current loop ends", endlessSequence, true, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pb::Transform* t = NewObject();
        // Captured by reference in the callbacks, so the tween must be gone before this iteration
        // ends; the last check confirms it.
        int completions = 0;
        TweenId id = c.build(t, completions);
        Frames(30);
        // Half a second in, the one-second moves are at 0.5 and the sequence with the interval is
        // at (0.5 - 0.1) / 0.9 = 0.44, both within the bounds.
        float x = t->LocalPosition().x;
        EXPECT_GT(x, 0.3f);
        EXPECT_LT(x, 0.6f);
        // With complete set, even an endless tween reports completion once, though it would never
        // get there by itself.
        Tween(id).Kill(c.complete);
        EXPECT_FALSE(Active(id));
        EXPECT_EQ(completions, c.completions);
        // 120 frames are two seconds, enough for the finite cases to have run out if the kill had
        // failed.
        Frames(120);
        EXPECT_FLOAT_EQ(t->LocalPosition().x, std::isnan(c.x) ? x : c.x);
        EXPECT_FLOAT_EQ(t->LocalPosition().y, c.y);
        EXPECT_EQ(completions, c.completions);
        Tween(id).Kill(true);  // again, and completing: nothing
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
}

TEST_F(TweenTest, AKilledStepStaysPutWhileItsSequenceRunsOn) {
    pb::Transform* t = NewObject();
    Tween first = Tweens::LocalMoveX(t, 1, 0.5f);
    bool done = false;
    Sequence s = Tweens::NewSequence().Append(first).Append(Tweens::LocalMoveY(t, 1, 0.5f)).OnComplete([&] {
        done = true;
    });
    Frames(15);
    float x = t->LocalPosition().x;
    first.Kill();
    // Together with the first 15 this makes 60 frames, one second, which covers both half-second
    // steps.
    Frames(45);
    EXPECT_TRUE(done);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FLOAT_EQ(t->LocalPosition().x, x);
    EXPECT_FLOAT_EQ(t->LocalPosition().y, 1);
}

TEST_F(TweenTest, KillByTargetTakesItsTweensAndTheSequencesHoldingThem) {
    pb::Transform* a = NewObject("a");
    pb::Transform* b = NewObject("b");
    pb::Transform* c = NewObject("c");
    Tween own = Tweens::LocalMoveX(a, 1, 1);
    Sequence shared =
        Tweens::NewSequence().Append(Tweens::LocalMoveX(b, 1, 1)).Join(Tweens::Scale(a, 2.0f, 1));
    bool cDone = false;
    Tween other = Tweens::LocalMoveX(c, 1, 1).OnComplete([&] { cDone = true; });
    Frames(6);
    // Counts own and shared: the Scale on a sits inside shared, so the whole sequence goes and
    // counts once, taking the move of b with it.
    EXPECT_EQ(Tweens::Kill(a), 2);
    EXPECT_FALSE(own.IsActive());
    EXPECT_FALSE(shared.IsActive());
    EXPECT_TRUE(other.IsActive());
    float bx = b->LocalPosition().x;
    Frames(6);
    EXPECT_FLOAT_EQ(b->LocalPosition().x, bx);
    Tweens::KillAll(true);
    EXPECT_TRUE(cDone);
    EXPECT_FLOAT_EQ(c->LocalPosition().x, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, PausedTweensHoldAndResume) {
    pb::Transform* t = NewObject();
    Tween step = Tweens::LocalMoveX(t, 1, 0.5f).SetEase(Ease::Linear);
    Sequence s = Tweens::NewSequence().Append(step).Pause();
    Frames(10);
    EXPECT_TRUE(s.IsActive());
    EXPECT_FALSE(s.IsPlaying());
    // A step follows the sequence that holds it, so pausing the sequence also makes the step
    // report that it is not playing.
    EXPECT_FALSE(step.IsPlaying());
    EXPECT_EQ(t->LocalPosition().x, 0);
    s.Play();
    Frames(15);
    EXPECT_TRUE(step.IsPlaying());
    // 15 frames are half of the 0.5 s step; the 10 paused frames add nothing.
    EXPECT_NEAR(t->LocalPosition().x, 0.5f, 1e-4f);
}

// ---------------------------------------------------------------------------
// Handles

TEST_F(TweenTest, AStaleHandleNeverReachesTheTweenThatReusedItsSlot) {
    pb::Transform* t = NewObject();
    Tween old = Tweens::LocalMoveX(t, 1, 0.1f);
    Frames(6);
    EXPECT_FALSE(old.IsActive());
    int completions = 0;
    Tween now = Tweens::LocalMoveY(t, 1, 0.5f).OnComplete([&] { ++completions; });
    // Required for the rest to mean anything: in a different slot the new tween could not be hit
    // by the old handle anyway.
    ASSERT_EQ(now.index, old.index);  // the slot is reused, with a new generation
    old.Kill();
    old.Kill(true);
    // Each setter must ignore a stale handle yet still return one, so the chain runs through. Had
    // it reached now, the delay of 5 s would keep that tween from completing below.
    old.SetLoops(-1).SetDelay(5).OnComplete([] { FAIL() << "stale handle reached a live tween"; }).Pause();
    EXPECT_TRUE(now.IsActive());
    Frames(30);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(t->LocalPosition().y, 1);

    Tween beforeReset = Tweens::LocalMoveZ(t, 1, 1);
    pb::Engine::Get().Reset();
    pb::Transform* u = pb::Engine::Get().Scenes().CreateScene("again")->CreateObject("u")->transform();
    Tween afterReset = Tweens::LocalMoveZ(u, 1, 0.5f);
    // Same index again, so generations must not start over at a Reset, or beforeReset would match
    // afterReset.
    EXPECT_EQ(afterReset.index, beforeReset.index);
    beforeReset.Kill();
    EXPECT_TRUE(afterReset.IsActive());
    EXPECT_FALSE(Tween().IsActive());
    Tween().Kill();
}

// ---------------------------------------------------------------------------
// Destroyed targets

TEST_F(TweenTest, ADestroyedTargetKillsItsTweensBeforeAnyStepOrCallbackRuns) {
    // A case returns its tween and the object to destroy, since that may be the target, its parent
    // or the owner of the link.
    struct Built {
        TweenId id;
        pb::GameObject* doomed;
    };
    using Build = std::function<Built(TweenTest&, int& calls)>;
    struct Case {
        const char* name;
        Build build;
    };
    const Case cases[] = {
        {"tween",
         [](TweenTest& f, int& calls) {
             pb::Transform* t = f.NewObject();
             return Built{Tweens::LocalMoveX(t, 1, 1).OnComplete([&calls] { ++calls; }), t->gameObject()};
         }},
        {"generic value of a component",
         [](TweenTest& f, int& calls) {
             auto* image = f.NewObject()->gameObject()->AddComponent<FakeImage>();
             return Built{FadeAlpha(image, 0, 1).OnComplete([&calls] { ++calls; }), image->gameObject()};
         }},
        {"sequence with a later step on it",
         [](TweenTest& f, int& calls) {
             pb::Transform* alive = f.NewObject("alive");
             pb::Transform* t = f.NewObject("doomed");
             Sequence s = Tweens::NewSequence()
                              .Append(Tweens::LocalMoveX(alive, 1, 1))
                              .AppendCallback([&calls] { ++calls; })
                              .Append(Tweens::LocalMoveX(t, 1, 1))
                              .OnComplete([&calls] { ++calls; });
             return Built{s, t->gameObject()};
         }},
        {"callbacks only, linked to their owner",
         [](TweenTest& f, int& calls) {
             auto* owner = f.NewObject("owner")->gameObject()->AddComponent<UpdateHook>();
             // No step touches the owner here, so SetLink alone ties the sequence to its life; the
             // 2 s delay keeps it waiting when the owner goes.
             Sequence s = Tweens::NewSequence().SetDelay(2).SetLink(owner).OnComplete([&calls] { ++calls; });
             return Built{s, owner->gameObject()};
         }},
        {"child of a destroyed parent",
         [](TweenTest& f, int& calls) {
             pb::Transform* parent = f.NewObject("parent");
             pb::Transform* child = f.scene->CreateObject("child", parent)->transform();
             return Built{Tweens::Scale(child, 2.0f, 1).OnComplete([&calls] { ++calls; }),
                          parent->gameObject()};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        int calls = 0;
        Built built = c.build(*this, calls);
        Frames(6);
        pb::Destroy(built.doomed);  // freed at the end of the next frame
        Frames(1);
        // Still active because the object is freed after the tweens of that frame have run; a
        // later tween phase finds the target gone.
        EXPECT_TRUE(Active(built.id));
        // 2.5 seconds, longer than the longest case at 2 s, so a callback that survived would have
        // been counted.
        Frames(150);
        EXPECT_FALSE(Active(built.id));
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
}

TEST_F(TweenTest, ACallbackThatUnloadsTheSceneLeavesTheRestOfThePhaseHarmless) {
    pb::Transform* a = NewObject("a");
    pb::Transform* b = NewObject("b");
    auto* image = NewObject("c")->gameObject()->AddComponent<FakeImage>();
    bool later = false;
    // Creating a scene unloads the current one, so the objects a, b and c are freed in the middle
    // of the tween phase.
    Tweens::LocalMoveX(a, 1, 0.1f).OnComplete([] { pb::Engine::Get().Scenes().CreateScene("next"); });
    // Made after the first, so they run after it in the same phase, on freed objects.
    Tween onB = Tweens::LocalMoveX(b, 1, 0.5f);
    // This fade also ends at 0.1 s, so its callback would be due in the very phase in which the
    // scene goes.
    Sequence s =
        Tweens::NewSequence().Append(FadeAlpha(image, 0, 0.1f)).AppendCallback([&] { later = true; });
    Frames(6);
    EXPECT_FALSE(onB.IsActive());
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(later);
    Frames(30);
}

// ---------------------------------------------------------------------------
// Callbacks that change tweens while the tween phase runs

TEST_F(TweenTest, CallbacksMayKillAndStartTweensDuringThePhase) {
    pb::Transform* t = NewObject();
    pb::Transform* u = NewObject("u");
    Tween victim = Tweens::LocalMoveY(u, 1, 1);
    int finished = 0;
    // Many new tweens make the store grow while the callback that makes them runs.
    Tweens::LocalMoveX(t, 1, 0.1f).OnComplete([&, t] {
        victim.Kill();
        for (int i = 0; i < 600; ++i) Tweens::LocalMoveZ(t, float(i), 0.1f).OnComplete([&] { ++finished; });
        t->SetLocalScale(glm::vec3(3));  // touches captured state after the store grew
    });
    Frames(6);
    float y = u->LocalPosition().y;
    EXPECT_FALSE(victim.IsActive());
    // Neither victim nor the finished move on t counts any more, only the 600 made in the
    // callback.
    EXPECT_EQ(Tweens::ActiveCount(), 600);
    Frames(6);
    EXPECT_EQ(finished, 600);
    EXPECT_FLOAT_EQ(u->LocalPosition().y, y);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, ASequenceKilledByItsOwnCallbackRunsNothingFurther) {
    using KillFrom = std::function<void(Sequence&, pb::Transform*)>;
    struct Case {
        const char* name;
        KillFrom kill;
    };
    const Case cases[] = {
        {"kill", [](Sequence& s, pb::Transform*) { s.Kill(); }},
        {"complete-kill from inside", [](Sequence& s, pb::Transform*) { s.Kill(true); }},
        {"kill all", [](Sequence&, pb::Transform*) { Tweens::KillAll(true); }},
        {"kill its target", [](Sequence&, pb::Transform* t) { Tweens::Kill(t, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pb::Transform* t = NewObject();
        bool completed = false, afterwards = false;
        // Declared before the step because the step's callback refers to it; by the time that
        // callback runs, the sequence has been assigned.
        Sequence s;
        Tween step = Tweens::LocalMoveX(t, 1, 0.1f).OnComplete([&] { c.kill(s, t); });
        s = Tweens::NewSequence()
                .Append(step)
                .AppendCallback([&] { afterwards = true; })
                .Append(Tweens::LocalMoveY(t, 1, 0.1f))
                .OnComplete([&] { completed = true; });
        Frames(30);
        EXPECT_FALSE(s.IsActive());
        EXPECT_FALSE(afterwards);
        // Holds even for the completing kills: a sequence ended from its own step's callback does
        // not report completion.
        EXPECT_FALSE(completed);
        // The step reached its end value before its OnComplete ran, so the kill leaves x at 1 and
        // the second move never begins.
        EXPECT_FLOAT_EQ(t->LocalPosition().x, 1);
        EXPECT_EQ(t->LocalPosition().y, 0);
    }
}
