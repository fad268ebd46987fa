/*
 * Checks the banner that announces something at the start of certain stages: when it plays, how
 * its bar slides, how its ring flashes and how its letters hop. A stage start or a launch sets it
 * off, and the tests then run frames to fixed points of its 5 s course and read positions and
 * alpha from the panel. The times within one test add up, so changing one wait shifts the checks
 * after it.
 */
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "rewards/PannelNotify.h"

namespace {

class Notice : public pbtest::StoreSceneTest {
  protected:
    PannelNotify* Panel() { return PannelNotify::instance; }
    bool Shown() { return Panel()->gameObject()->ActiveSelf(); }
    float BarX() { return Panel()->barTrans->anchoredPosition.x; }
    float RingAlpha() { return Panel()->imgCircleLine->color.a; }
    float LetterY(size_t i) { return Panel()->textList[i]->anchoredPosition.y; }
    // The next stage starts from the gallery; the notice runs from this moment with its 2 s delay.
    void StartStage(int stage) {
        // The stage number must be set before the start, which decides by it whether the notice
        // plays.
        StageManager::instance->curStageNum = stage;
        StageManager::instance->OnClickStart();
    }
};

TEST_F(Notice, PlaysAtTheStartOfStagesThreeSevenAndFortyThreeOnly) {
    Launch();
    Frames(1);
    ASSERT_FALSE(Shown()) << "hidden before the first frame at stage 0";
    struct Case {
        int stage;
        bool plays;
    };
    // 43 plays but 47 does not, so a matching last digit is not enough.
    for (Case c : {Case{3, true}, {7, true}, {43, true}, {4, false}, {6, false}, {47, false}, {0, false}}) {
        StartStage(c.stage);
        EXPECT_EQ(Shown(), c.plays) << c.stage;
        // 5.1 s outlasts the whole notice, so each case begins with the panel hidden.
        Frames(FramesFor(5.1));
        EXPECT_FALSE(Shown()) << c.stage << ": hidden again when it ends";
    }
}

TEST_F(Notice, ALaunchAtStageSevenShowsItAfterOneSecond) {
    pb::SecurePrefs::SetInt("UserStageNum", 7);
    Launch();
    EXPECT_TRUE(Shown()) << "the first frame's hiding comes first, the launch notice after it";
    // One frame short of the 1 s delay the bar is still off screen; the extra frame in the next
    // wait makes up for it.
    Frames(FramesFor(1) - 1);
    EXPECT_FLOAT_EQ(BarX(), 1200);
    Frames(FramesFor(0.3) + 1);
    EXPECT_FLOAT_EQ(BarX(), 0);
    pb::SecurePrefs::SetInt("UserStageNum", 8);
    Restart();
    Frames(1);
    EXPECT_FALSE(Shown());
}

TEST_F(Notice, TwoSecondsDelayThenInThreeTenthsRingFlashesThreeTimesAndOutAtFourPointSeven) {
    Launch();
    Frames(1);
    StartStage(3);
    EXPECT_FLOAT_EQ(Panel()->barTrans->anchoredPosition.y, 516);
    Frames(FramesFor(2) - 1);
    EXPECT_FLOAT_EQ(BarX(), 1200) << "off screen for 2 s";
    // The bar covers 1200 units in 0.3 s, so it is halfway, at 600, after 0.15 s.
    Frames(FramesFor(0.15) + 1);
    EXPECT_NEAR(BarX(), 600, 1) << "linear";
    Frames(FramesFor(0.15));
    EXPECT_FLOAT_EQ(BarX(), 0) << "in place at 2.3 s";
    // The ring: down to alpha 0.2 and up to 1 in 0.4 s each, three times.
    for (int flash = 0; flash < 3; ++flash) {
        Frames(FramesFor(0.4));
        EXPECT_NEAR(RingAlpha(), 0.2f, 1e-3) << flash;
        Frames(FramesFor(0.4));
        EXPECT_NEAR(RingAlpha(), 1.0f, 1e-3) << flash;
    }
    EXPECT_FLOAT_EQ(BarX(), 0) << "still there at 4.7 s";
    // Three flashes of 0.8 s after the arrival at 2.3 s give 4.7 s. The bar then leaves to the
    // left at the speed it came in, passing -600 after 0.15 s.
    Frames(FramesFor(0.15));
    EXPECT_NEAR(BarX(), -600, 1);
    Frames(FramesFor(0.15) - 1);
    EXPECT_TRUE(Shown());
    Frames(2);
    EXPECT_FLOAT_EQ(BarX(), -1200);
    EXPECT_FALSE(Shown()) << "hidden at 5.0 s";
}

TEST_F(Notice, TheLettersHopTwiceOneAfterTheOtherAfterAPauseOfATenthPerLetter) {
    Launch();
    Frames(1);
    StartStage(3);
    size_t n = Panel()->textList.size();
    ASSERT_GE(n, 2u);
    // The last letter starts 2n - 1 tenths after the arrival and hops for 0.4 s. With ten letters
    // it ends at 2.3 s, just inside the 2.4 s the banner stays; with eleven it would need 2.5 s.
    ASSERT_LE(n, 10u) << "the wave must end before the banner leaves";
    Frames(FramesFor(2.3));  // the banner has arrived
    for (size_t i = 0; i < n; ++i) EXPECT_FLOAT_EQ(LetterY(i), -14) << "resting height, letter " << i;
    // Letter i sets off (n + i) tenths after the arrival: up, down, up, down, 0.1 s each.
    double start0 = double(n) * 0.1;
    Frames(FramesFor(start0 + 0.1));
    EXPECT_NEAR(LetterY(0), 0, 1e-3);
    EXPECT_NEAR(LetterY(1), -14, 0.01) << "the next letter waits a tenth longer";
    Frames(FramesFor(0.1));
    EXPECT_NEAR(LetterY(0), -14, 1e-3);
    EXPECT_NEAR(LetterY(1), 0, 1e-3);
    Frames(FramesFor(0.1));
    EXPECT_NEAR(LetterY(0), 0, 1e-3);
    Frames(FramesFor(0.1));
    EXPECT_NEAR(LetterY(0), -14, 1e-3) << "a double hop lasts 0.4 s";
    // Brings the time since the arrival to 0.2n + 0.5 s, which is 0.2 s after the last letter has
    // landed.
    Frames(FramesFor(double(n) * 0.1 + 0.1));
    for (size_t i = 0; i < n; ++i)
        EXPECT_FLOAT_EQ(LetterY(i), -14) << "every letter ends at -14, letter " << i;
    EXPECT_TRUE(Shown());
}

}  // namespace
