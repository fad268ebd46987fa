#include <gtest/gtest.h>

#include <cmath>

#include "StoreFixture.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "stage/BtnDone.h"
#include "stage/BtnPlus.h"
#include "stage/InGamePannel.h"
#include "stage/TutorialManager.h"

namespace {

class Tutorial : public pbtest::StoreSceneTest {
  protected:
    void LaunchAtStage(int stage) {
        if (stage > 0) pb::SecurePrefs::SetInt("UserStageNum", stage);
        launched = pb::Time::Now();  // the stage is selected in the first frame
        Launch();
    }
    double SinceLaunch() { return pb::Time::Now() - launched; }
    void RunTo(double seconds) { Frames(std::max(0, FramesFor(seconds - SinceLaunch()))); }
    BtnDone* Done() { return BtnDone::instance; }
    float DoneScale() { return Done()->transform()->LocalScale().x; }
    bool Highlight() { return Done()->effect->gameObject()->ActiveSelf(); }
    pb::Transform* Hold() { return TutorialManager::instance->holdFinger; }
    pb::Transform* Draw() { return TutorialManager::instance->drawFinger; }
    void PressDone() { Press(Find<InGamePannel>()->btnDone->transform()); }
    // A stroke on the page that lasts long enough for paint to flow.
    void Stroke(int finger) {
        pb::Input::PushFingerDown(finger, {540, 1150});
        Frames(FramesFor(0.8));
        pb::Input::PushFingerUp(finger, {600, 1150});
        Frames(1);
    }
    double launched = 0;
};

// A z angle in (-180, 180].
float TurnZ(pb::Transform* t) {
    float z = std::fmod(t->LocalEulerAngles().z, 360.0f);
    if (z > 180) z -= 360;
    if (z <= -180) z += 360;
    return z;
}

TEST_F(Tutorial, StageZeroDoneAtFiveSecondsNeverShowsTheHighlightOrTheBounce) {
    LaunchAtStage(0);
    EXPECT_FLOAT_EQ(DoneScale(), 0.8f) << "the resting scale from the first stage selection on";
    WaitForBrush();
    EXPECT_TRUE(Hold()->gameObject()->ActiveSelf());
    RunTo(5);
    PressDone();
    EXPECT_FALSE(Hold()->gameObject()->ActiveSelf());
    for (int second = 5; second < 30; ++second) {
        Frames(60);
        ASSERT_FALSE(Highlight()) << second;
        ASSERT_FLOAT_EQ(DoneScale(), 0.8f) << second;
    }
}

TEST_F(Tutorial, StageZeroHighlightSpinsAndBounceLoopsFromTenSeconds) {
    LaunchAtStage(0);
    RunTo(9.95);
    EXPECT_FALSE(Highlight());
    EXPECT_FLOAT_EQ(DoneScale(), 0.8f);
    RunTo(10.05);
    EXPECT_TRUE(Highlight());
    RunTo(15.05);
    // Linear, a full turn in 20 s: a quarter after 5 s.
    EXPECT_NEAR(TurnZ(Done()->effect), -90, 1.5);
    EXPECT_GT(DoneScale(), 0.8f - 1e-6f) << "the bounce loop runs too";
}

TEST_F(Tutorial, TheBounceLoopRunsEveryPointEightSecondsAfterItsWait) {
    LaunchAtStage(3);
    RunTo(20.45);
    EXPECT_FLOAT_EQ(DoneScale(), 0.8f);
    // After the 20 s wait, a 0.5 s pause, up to 0.9 in 0.15 s and back in 0.15 s, again and again.
    auto rise = [&] {
        double t = SinceLaunch();
        EXPECT_TRUE(pb::Engine::Get().RunUntil([&] { return DoneScale() > 0.8f + 1e-4f; }, 120));
        return SinceLaunch() - t;
    };
    double first = 20.45 + rise();
    EXPECT_NEAR(first, 20.5, 2.5 / 60);
    RunTo(first + 0.15 - 1.0 / 60);
    EXPECT_NEAR(DoneScale(), 0.9f, 0.01f);
    RunTo(first + 0.3);
    EXPECT_NEAR(DoneScale(), 0.8f, 1e-4);
    double second = SinceLaunch() + rise();
    EXPECT_NEAR(second - first, 0.8, 1.5 / 60);
}

TEST_F(Tutorial, StageThreeDoneAtTwentyFiveSecondsStopsTheBounceWhereItIs) {
    LaunchAtStage(3);
    WaitForBrush();
    EXPECT_FALSE(Hold()->gameObject()->ActiveSelf()) << "no hand hints after stage 0";
    RunTo(19.9);
    EXPECT_FLOAT_EQ(DoneScale(), 0.8f);
    RunTo(25.4);  // 5.4 s into the loop: 0.1 s into a bounce, on its way up
    float atDone = DoneScale();
    EXPECT_GT(atDone, 0.8f);
    EXPECT_LT(atDone, 0.9f);
    PressDone();
    float stopped = DoneScale();
    Frames(FramesFor(3));
    EXPECT_FLOAT_EQ(DoneScale(), stopped);
    EXPECT_GT(stopped, 0.8f);
    EXPECT_LT(stopped, 0.9f);
    EXPECT_FALSE(Highlight());
}

TEST_F(Tutorial, EachStrokeOfStageZeroRestartsTheDrawHintAndTheHoldHintStaysHidden) {
    LaunchAtStage(0);
    // The hold hint shows as the first brush sets off, and pulses between 0.5 and 0.6.
    EXPECT_TRUE(Hold()->gameObject()->ActiveSelf());
    Frames(FramesFor(0.4) - 1);
    EXPECT_NEAR(Hold()->LocalScale().x, 0.6f, 1e-4);
    Frames(FramesFor(0.4));
    EXPECT_NEAR(Hold()->LocalScale().x, 0.5f, 1e-4);
    WaitForBrush();
    for (int stroke = 0; stroke < 3; ++stroke) {
        Stroke(10 + stroke);
        EXPECT_FALSE(Hold()->gameObject()->ActiveSelf()) << stroke;
        ASSERT_TRUE(Draw()->gameObject()->ActiveSelf()) << stroke;
        glm::vec3 p = Draw()->LocalPosition();
        // Paint started once the fill time was held: the hand has just set out on its 3 s path.
        float t = (p.x + 1.8f) / 1.05f;
        EXPECT_GT(t, 0.0f) << stroke;
        EXPECT_LT(t, 0.35f) << stroke << ": restarted at this stroke";
        EXPECT_NEAR(p.y, 0.69f + t * 0.93f, 1e-3) << "on its straight path";
        Frames(FramesFor(1.5));
    }
    // Two slides of 3 s, then the hand hides.
    Frames(FramesFor(4.2));
    EXPECT_TRUE(Draw()->gameObject()->ActiveSelf());
    Frames(FramesFor(0.3));
    EXPECT_FALSE(Draw()->gameObject()->ActiveSelf());
    EXPECT_FALSE(Hold()->gameObject()->ActiveSelf());
}

TEST_F(Tutorial, ThePlusButtonsHighlightSpinsLikeTheDoneButtons) {
    LaunchAtStage(3);
    Frames(1);
    BtnPlus* plus = TutorialManager::instance->btnPlus;
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->gameObject(), RowChildren().back()->gameObject()) << "the palette's current add button";
    EXPECT_FALSE(plus->effect->gameObject()->ActiveSelf());
    plus->TutorialStart();
    EXPECT_TRUE(plus->effect->gameObject()->ActiveSelf());
    Frames(FramesFor(10));
    EXPECT_NEAR(std::abs(TurnZ(plus->effect)), 180, 1.5);
    Pallete::instance->BuyColor({1, 1, 1, 1});
    EXPECT_EQ(TutorialManager::instance->btnPlus->gameObject(), RowChildren().back()->gameObject());
}

}  // namespace
