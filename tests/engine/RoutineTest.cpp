/*
 * Checks when routines start, wait, resume and stop. Wait logs its begin, suspends on the given
 * awaiter and logs its end with the frame number, while a Guard inside it logs when the coroutine
 * is unwound, so the owner's log tells a finished routine from a stopped one. Owner holds the log
 * and starts the routines, and the handle's IsValid tells whether one is still running. Frames are
 * stepped by hand, 60 to the second.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "support/EngineFixture.h"

namespace {

struct Owner : pb::Component {
    std::vector<std::string> log;
};

// Marks when it resumes; its destructor shows that stopping ends it at its wait.
struct Guard {
    std::vector<std::string>* log;
    ~Guard() { log->push_back("unwound"); }
};

pb::Routine Wait(Owner* o, pb::WaitAwaiter wait, std::string tag) {
    // Lives in the coroutine frame, so unwound is logged both after a normal end and when the
    // routine is stopped at the co_await.
    Guard g{&o->log};
    o->log.push_back(tag + ".begin");
    co_await wait;
    o->log.push_back(tag + ".end@" + std::to_string(pb::Time::FrameCount()));
}

class Routines : public pbtest::EngineTest {
  protected:
    Owner* owner = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        owner = scene->CreateObject("owner")->AddComponent<Owner>();
    }
};

TEST_F(Routines, FirstStepRunsInsideStart) {
    owner->StartRoutine(Wait(owner, pb::NextFrame(), "r"));
    EXPECT_EQ(owner->log, (std::vector<std::string>{"r.begin"}));
}

TEST_F(Routines, ScaledWaitStandsStillAtTimeScaleZeroRealWaitDoesNot) {
    struct Case {
        pb::WaitAwaiter wait;
        const char* tag;
        bool endsWhilePaused;
    };
    for (Case c : {Case{pb::WaitSeconds(0.5), "scaled", false}, Case{pb::WaitRealtime(0.5), "real", true}}) {
        owner->log.clear();
        pb::Time::SetTimeScale(0);
        auto h = owner->StartRoutine(Wait(owner, c.wait, c.tag));
        // 40 frames exceed the half second, so the real wait ends while scaled time is frozen; the
        // scaled one needs the second 40 at scale 1.
        Frames(40);
        EXPECT_EQ(h.IsValid(), !c.endsWhilePaused) << c.tag;
        pb::Time::SetTimeScale(1);
        Frames(40);
        EXPECT_FALSE(h.IsValid()) << c.tag;
    }
}

TEST_F(Routines, HalfSecondWaitEndsOnTheThirtiethFrame) {
    Frames(1);  // frame 1: the wait starts here
    auto h = owner->StartRoutine(Wait(owner, pb::WaitSeconds(0.5), "w"));
    Frames(29);
    EXPECT_TRUE(h.IsValid());
    Frames(1);
    EXPECT_FALSE(h.IsValid());
    // Index 1 follows w.begin at 0. Starting in frame 1 and waiting 30 frames of 1/60 s gives
    // frame 31.
    EXPECT_EQ(owner->log.at(1), "w.end@31");
}

TEST_F(Routines, StopByHandleEndsAtTheCurrentWait) {
    auto h = owner->StartRoutine(Wait(owner, pb::WaitSeconds(1), "w"));
    Frames(10);
    owner->StopRoutine(h);
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(owner->log, (std::vector<std::string>{"w.begin", "unwound"}));
    Frames(100);
    EXPECT_EQ(owner->log.size(), 2u);
    owner->StopRoutine(h);  // a stale handle is harmless
}

TEST_F(Routines, AwaitingAnotherRoutineRunsItToItsEnd) {
    // Captures nothing and takes the owner as a parameter: parameters are copied into the
    // coroutine frame, while captures would stay in the lambda object.
    auto outer = [](Owner* o) -> pb::Routine {
        o->log.push_back("outer.begin");
        co_await Wait(o, pb::WaitSeconds(0.25), "inner");
        o->log.push_back("outer.after");
        co_await pb::NextFrame();
        o->log.push_back("outer.end");
    };
    auto h = owner->StartRoutine(outer(owner));
    EXPECT_EQ(owner->log, (std::vector<std::string>{"outer.begin", "inner.begin"}));
    Frames(15);  // 0.25 s
    EXPECT_EQ(owner->log.back(), "outer.after");
    EXPECT_TRUE(h.IsValid());
    Frames(1);
    EXPECT_EQ(owner->log.back(), "outer.end");
    EXPECT_FALSE(h.IsValid());
}

TEST_F(Routines, StoppedByDeactivationAndDestructionButNotByDisabling) {
    struct Case {
        const char* what;
        void (*act)(Owner*);
        bool survives;
    };
    const Case cases[] = {
        {"disable component", [](Owner* o) { o->SetEnabled(false); }, true},
        {"deactivate object", [](Owner* o) { o->gameObject()->SetActive(false); }, false},
        {"deactivate parent", [](Owner* o) { o->transform()->Parent()->gameObject()->SetActive(false); },
         false},
        {"destroy object", [](Owner* o) { pb::Destroy(o->gameObject()); }, false},
    };
    for (const Case& c : cases) {
        auto* parent = scene->CreateObject("parent");
        auto* o = scene->CreateObject("o", parent->transform())->AddComponent<Owner>();
        auto h = o->StartRoutine(Wait(o, pb::WaitSeconds(0.5), "w"));
        c.act(o);
        Frames(40);
        EXPECT_EQ(h.IsValid(), false) << c.what;  // ended either way by now
        if (c.survives) {
            // The handle is invalid in each case by now, so the log has to show that the wait was
            // completed: a stopped routine would have unwound at index 1. Read only for the
            // survivor, as a destroyed owner's log is gone with it.
            EXPECT_EQ(o->log.at(1).rfind("w.end", 0), 0u) << c.what;
        }
        pb::Destroy(parent);
        Frames(1);
    }
}

TEST_F(Routines, RoutineMayStopItself) {
    // Declared first because the routine gets its address; it is filled in when StartRoutine
    // returns, and the first NextFrame makes sure it is read later than that.
    pb::RoutineHandle self;
    auto r = [](Owner* o, pb::RoutineHandle* h) -> pb::Routine {
        co_await pb::NextFrame();
        o->StopRoutine(*h);
        o->log.push_back("after stop");  // runs on to the next wait, then ends
        co_await pb::NextFrame();
        o->log.push_back("never");
    };
    self = owner->StartRoutine(r(owner, &self));
    Frames(5);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"after stop"}));
}

}  // namespace
