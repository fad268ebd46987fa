/*
 * Moves through the picture gallery by button presses and checks the stage on view, the places of
 * the frames and which buttons show. Stored stages decide where a test starts: with 5 stored,
 * stage 5 is on view and frames 0 to 6 exist, one beyond it. The claim has to be taken first,
 * because leaving that panel brings the gallery buttons up. A click acts in its release frame,
 * which is already the first frame of the move it starts, so many of the waits are a frame or two
 * short of the full time.
 */
#include <gtest/gtest.h>

#include "gallery/GallerySceneFixture.h"
#include "stage/ReflectPrinter.h"

namespace {

using pbtest::GallerySceneTest;

using pbtest::kCentre, pbtest::kRight, pbtest::kLeft, pbtest::kParkedLeft, pbtest::kParkedRight;

class Browse : public GallerySceneTest {
  protected:
    // Stage `stages` is on view with its claim taken: the gallery buttons are up and take clicks.
    void ToGallery(int stages) {
        StoreProgress(stages);
        Launch();
        OpenClaim(50);
        // Claim waits 0.6 s, longer than the half second the buttons slide, so a test's first
        // click is not lost.
        Claim();
    }
    bool ButtonReady(const std::string& name) const {
        pb::GameObject* o = Object(name);
        return o && o->GetComponent<pb::Button>()->CanClick();
    }
    static bool Near(glm::vec3 a, glm::vec3 b) { return glm::distance(a, b) < 1e-3f; }
};

TEST_F(Browse, ButtonsSlideUpFiftyUnitsInHalfASecondAndOnlyThenTakeClicks) {
    StoreProgress(2);
    Launch();
    OpenClaim(50);
    auto* next = Object("BtnNewStage")->GetComponent<pb::Button>();
    auto* rect = static_cast<pb::RectTransform*>(next->transform());
    float restY = rect->anchoredPosition.y;
    Click("BtnNoThanks");  // AppearBtn runs in the release frame
    EXPECT_LT(rect->anchoredPosition.y, restY - 45);  // lowered by 50, one frame of the way back up
    EXPECT_FALSE(next->CanClick());
    Frames(FramesFor(0.5) - 2);
    EXPECT_FALSE(next->CanClick());
    Frames(2);
    EXPECT_TRUE(next->CanClick());
    EXPECT_NEAR(rect->anchoredPosition.y, restY, 1e-3);
}

// Next is hidden on the newest stage and previous on stage 0. With three stages finished, stage 3
// shows only previous, stage 2 shows both and stage 0 only next.
TEST_F(Browse, PreviousAndNextFollowTheVisibilityRule) {
    ToGallery(3);  // stage 3 on view, the newest
    EXPECT_TRUE(Shown("BtnPrev"));
    EXPECT_FALSE(Shown("BtnNext"));
    Click("BtnPrev");
    EXPECT_EQ(Stage(), 2);
    EXPECT_TRUE(Shown("BtnPrev"));
    EXPECT_TRUE(Shown("BtnNext"));
    Click("BtnPrev");
    Click("BtnPrev");
    EXPECT_EQ(Stage(), 0);
    EXPECT_FALSE(Shown("BtnPrev"));
    EXPECT_TRUE(Shown("BtnNext"));
    Frames(FramesFor(0.7));
    EXPECT_TRUE(Near(PosOf(0), kCentre));
    EXPECT_TRUE(Near(PosOf(1), kRight));
    // Frames two or more places from the one on view share a single parked place, so 2 and 3
    // coincide here.
    EXPECT_TRUE(Near(PosOf(2), kParkedRight));
    EXPECT_TRUE(Near(PosOf(3), kParkedRight));
    EXPECT_EQ(FrameTitle::instance->stageNumText->text.substr(0, 4), "1 / ");
}

TEST_F(Browse, NextAtTheFirstAndNewestStageShakesFrameZeroAndAPressDuringTheShakeDoesNotRestartIt) {
    ToGallery(0);
    EXPECT_TRUE(Shown("BtnNext"));  // at stage 0 the next button stays, even on the newest stage
    Click("BtnNext");               // the shake starts in the release frame
    EXPECT_EQ(Stage(), 0);
    Frames(FramesFor(0.1) - 1);
    float x = PosOf(0).x;
    EXPECT_NE(x, 0);
    Click("BtnNext");  // off centre: no new shake
    // A shake restarted by the second press would still have about 0.1 s to run at this point, so
    // x is back at 0 only if that press was ignored.
    Frames(FramesFor(0.3) - FramesFor(0.1) - 1);
    EXPECT_EQ(PosOf(0).x, 0) << "the first shake ended on time";
    Click("BtnNext");  // back in the centre: a new shake
    Frames(FramesFor(0.05) - 1);
    EXPECT_NEAR(PosOf(0).x, -0.5f, 1e-3);
}

TEST_F(Browse, NewStageOnTheNewestStageStoresTheNextNumberAddsAFrameAndStartsIt) {
    ToGallery(5);
    Click("BtnNewStage");
    EXPECT_EQ(pb::SecurePrefs::GetInt("UserStageNum", 0), 6);
    EXPECT_EQ(Stage(), 6);
    // Frames 0 to 7: the new stage 6 and one more on its right. Asserted because FrameAt(7) is
    // read below.
    ASSERT_EQ(Gallery().displayFrameList.size(), 8u);
    EXPECT_EQ(Gallery().CurrentFrame(), FrameAt(6));
    for (const char* b : {"BtnPrev", "BtnNext", "BtnNewStage", "BtnRetry", "BtnPrint"}) EXPECT_FALSE(Shown(b)) << b;
    EXPECT_TRUE(StageManager::instance->mainObj->gameObject()->ActiveSelf());
    Frames(FramesFor(0.7) - 2);
    EXPECT_FALSE(Near(PosOf(6), kCentre));
    Frames(1);
    EXPECT_TRUE(Near(PosOf(4), kParkedLeft));
    EXPECT_TRUE(Near(PosOf(5), kLeft));
    EXPECT_TRUE(Near(PosOf(6), kCentre));
    EXPECT_TRUE(Near(PosOf(7), kRight));
    EXPECT_EQ(ScaleOf(6), glm::vec3(1));
    EXPECT_EQ(ScaleOf(5), glm::vec3(0.5f, 0.5f, 1));
}

TEST_F(Browse, NewStageFromStageTwoOfFiveStepsEveryFifthOfASecondThenStartsStageSix) {
    ToGallery(5);
    for (int i = 0; i < 3; ++i) Click("BtnPrev");
    Frames(FramesFor(0.7));
    ASSERT_EQ(Stage(), 2);
    pb::LogCapture log;
    Click("BtnNewStage");  // 1 / (7 - 2) = 0.2 s per step
    EXPECT_EQ(Stage(), 3);
    const int step = FramesFor(0.2);
    // The release frame and these step - 1 frames make up one whole step: frame 3 has just
    // arrived, and the next frame starts the step to stage 4.
    Frames(step - 1);
    EXPECT_EQ(Stage(), 3);
    EXPECT_TRUE(Near(PosOf(3), kCentre)) << "each step's move lasts one step";
    Frames(1);
    EXPECT_EQ(Stage(), 4);
    Frames(step);
    EXPECT_EQ(Stage(), 5);
    // The stored number stays at 5 while the gallery passes finished stages; only the step to
    // stage 6 raises it.
    EXPECT_EQ(pb::SecurePrefs::GetInt("UserStageNum", 0), 5);
    Frames(step);
    EXPECT_EQ(Stage(), 6);
    EXPECT_EQ(pb::SecurePrefs::GetInt("UserStageNum", 0), 6);
    EXPECT_EQ(Gallery().displayFrameList.size(), 8u);
    Frames(step);
    EXPECT_TRUE(Near(PosOf(6), kCentre));
    EXPECT_TRUE(Near(PosOf(7), kRight));
}

// A retry leaves the progress alone: the stored number stays 5 and the list keeps its 7 frames,
// with frame 2 as the current one.
TEST_F(Browse, RetryPlaysTheStageOnViewAgainAndItsFrameTakesTheNextPicture) {
    ToGallery(5);
    for (int i = 0; i < 3; ++i) Click("BtnPrev");
    Frames(FramesFor(0.7));
    Click("BtnRetry");
    EXPECT_EQ(Stage(), 2);
    EXPECT_EQ(pb::SecurePrefs::GetInt("UserStageNum", 0), 5);
    EXPECT_EQ(Gallery().CurrentFrame(), FrameAt(2));
    EXPECT_EQ(Gallery().displayFrameList.size(), 7u);
    EXPECT_FALSE(Shown("BtnRetry"));
}

TEST_F(Browse, GoGalleryStepsBackButNeverBeforeStageZero) {
    ToGallery(1);
    Gallery().GoGallery();
    EXPECT_EQ(Stage(), 0);
    Gallery().GoGallery();
    EXPECT_EQ(Stage(), 0);
    Frames(FramesFor(0.7));
    EXPECT_TRUE(Near(PosOf(0), kCentre));
}

}  // namespace
