/*
 * Plays the game scene with pushed fingers and counted frames, reading the state of the scene's
 * objects between steps. The round runs from the brush arriving, through done closing the book and
 * two taps knocking on it, to the third tap opening it and the print leaving for the wall. Timing
 * checks often come in pairs, one frame before a movement ends and on the frame where it ends, so
 * a changed duration shows up on one side or the other. The helpers go through static instance
 * pointers, so Launch has to run before them.
 */
#include <gtest/gtest.h>

#include "game/GameSceneFixture.h"
#include "gallery/DisplayFrameManager.h"
#include "painting/BrushController.h"
#include "painting/BrushSelecter.h"
#include "painting/FingerEffecter.h"
#include "painting/SoundManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/paint/PaintHit.h"
#include "platform/pool/Pool.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "rewards/ClaimPannel.h"
#include "scene/AutoPlayer.h"
#include "stage/FrameTitle.h"
#include "stage/InGamePannel.h"
#include "stage/InGameScaler.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"
#include "stage/devotherpic.h"

namespace {

using pbtest::GameSceneTest;

class StageFlow : public GameSceneTest {
  protected:
    ReflectPrinter* Book() { return StageManager::instance->mainObj; }
    BrushController* Brush(int i) { return BrushSelecter::instance->GetBrush(i); }
    // Waits for rack brush 1, the one a launch puts in hand. It is enabled only after it has
    // arrived, so positions read after this call are settled ones.
    void WaitForBrush() {
        ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return Brush(1)->IsActiveAndEnabled(); }, 120));
    }
    // One frame has passed when this returns, and the release is still queued: it takes effect in
    // the next frame the caller steps. Callers that count frames subtract that one.
    void Tap(glm::vec2 at) {
        pb::Input::PushFingerDown(2, at);
        Frames(1);
        pb::Input::PushFingerUp(2, at);
    }
    // Read back in the range 0 to 360, so the closed book's -170 appears as 190 and the
    // pressed-flat -179 as 181. A smaller reading therefore means closer to flat.
    float HingeY() { return Book()->printPageTrans->LocalEulerAngles().y; }
};

TEST_F(StageFlow, FreshInstallPlaysStageZeroWithRackBrushOneAndMarksTheSecondLaunch) {
    {
        pb::LogCapture log;
        Launch();
        EXPECT_EQ(log.Count("Launch Event"), 1);
        EXPECT_EQ(log.Count("Clear Stage Event 0"), 1);
    }
    EXPECT_EQ(StageManager::instance->curStageNum, 0);
    EXPECT_TRUE(pb::SecurePrefs::GetBool("ISSECOND", false));
    // Stage 0 is the fallback for a missing number; reading it must not write the key.
    EXPECT_FALSE(pb::SecurePrefs::HasKey("UserStageNum"));
    Frames(FramesFor(0.15));
    EXPECT_EQ(Book()->CurrentBrushIdx(), 1);
    glm::vec3 p = Brush(1)->transform()->LocalPosition();
    EXPECT_NEAR(p.x, -7, 1e-4);
    EXPECT_NEAR(p.y, -0.5, 1e-4);
    EXPECT_NEAR(p.z, 10.3, 1e-4);
    EXPECT_TRUE(Brush(1)->IsActiveAndEnabled());
    EXPECT_FALSE(Brush(0)->Enabled());
    EXPECT_EQ(Book()->drawPageRenderer->gameObject()->name, "Page0");

    // The next launch is a second one: no first-run clear.
    pb::Engine::Get().Reset();
    pb::LogCapture log;
    Launch();
    EXPECT_EQ(log.Count("Launch Event"), 1);
    EXPECT_EQ(log.Count("Clear Stage Event 0"), 0);
}

TEST_F(StageFlow, StoredStageNumberIsReadAndPlayingDoesNotAdvanceIt) {
    pb::SecurePrefs::SetInt("UserStageNum", 2);
    pb::SecurePrefs::SetBool("ISSECOND", true);
    Launch();
    EXPECT_EQ(StageManager::instance->curStageNum, 2);
    EXPECT_EQ(StageManager::instance->customTextureList.size(), 2u);
    WaitForBrush();
    // In a stage other than 0 the brush goes to the upper right of the page.
    EXPECT_NEAR(Brush(1)->transform()->LocalPosition().x, -3, 1e-4);
    Click("BtnDone");
    Frames(FramesFor(1));
    for (int i = 0; i < 3; ++i) {
        Tap({500, 900});
        Frames(10);
    }
    Frames(FramesFor(3));
    EXPECT_EQ(pb::SecurePrefs::GetInt("UserStageNum", -1), 2);
}

TEST_F(StageFlow, ChangeBrushSwapsIntoTheSameSpotAndAlternates) {
    Launch();
    WaitForBrush();
    glm::vec3 spot = Brush(1)->transform()->Position();
    // Brush 1 is in hand at the start, so the first pass expects 0 and the second goes back to 1.
    // Both are held against the one spot recorded before the loop, so a drift over repeated swaps
    // would show.
    for (int expected : {0, 1}) {
        Click("BtnChangeBrush");
        int other = 1 - expected;
        EXPECT_FALSE(Brush(other)->Enabled());  // the old brush stops at once
        // Click has already used two frames of the swap. This stops one frame short of the
        // arrival, and the three frames below carry it past the end.
        Frames(FramesFor(0.3) - 2);
        EXPECT_FALSE(Brush(expected)->Enabled());  // the new one only when it has arrived
        Frames(3);
        EXPECT_EQ(Book()->CurrentBrushIdx(), expected);
        EXPECT_LT(glm::distance(Brush(expected)->transform()->Position(), spot), 1e-3f);
        EXPECT_LT(glm::distance(Brush(other)->transform()->Position(),
                                BrushSelecter::instance->GetBrushCasePos(other)),
                  1e-3f);
        EXPECT_TRUE(Brush(expected)->IsActiveAndEnabled());
        EXPECT_FALSE(Brush(other)->Enabled());
    }
    // Asking for the brush in hand changes nothing.
    int tweens = pb::Tweens::ActiveCount();
    Book()->PickBrush(1);
    EXPECT_EQ(pb::Tweens::ActiveCount(), tweens);
    Frames(FramesFor(0.3));
    EXPECT_EQ(Book()->CurrentBrushIdx(), 1);
    EXPECT_TRUE(Brush(1)->IsActiveAndEnabled());
    EXPECT_LT(glm::distance(Brush(1)->transform()->Position(), spot), 1e-3f);
}

TEST_F(StageFlow, AChangeWhileBrushesAreMovingIsIgnoredAndDoneWaitsForTheSwap) {
    Launch();
    WaitForBrush();
    Click("BtnChangeBrush");
    Click("BtnChangeBrush");  // during the swap
    Click("BtnDone");         // during the swap too: the book stays open
    Frames(FramesFor(0.5));
    // Index 0 shows that just the first change counted, since a second one carried out would have
    // brought brush 1 back. The hinge at 0 below shows the same for done.
    EXPECT_EQ(Book()->CurrentBrushIdx(), 0);
    EXPECT_TRUE(Brush(0)->IsActiveAndEnabled());
    EXPECT_FALSE(Brush(1)->Enabled());
    EXPECT_LT(glm::distance(Brush(1)->transform()->Position(), BrushSelecter::instance->GetBrushCasePos(1)),
              1e-3f);
    EXPECT_NEAR(HingeY(), 0, 1e-3);
}

TEST_F(StageFlow, DoneThenThreeTapsKnocksTwiceAndPrintsTheVeryTextureMirrored) {
    Launch();
    WaitForBrush();
    pb::LogCapture log;
    // A baseline, because the counter may have moved before this point; the three taps must add
    // exactly 3 to it.
    int ticksBefore = haptics->selections;
    Click("BtnDone");  // pressed in frame 1 of the print, released in frame 2
    int frame = 2;
    // Runs up to an absolute time since the press, whatever has been stepped already. Frame 1 is
    // the press itself, hence the + 1: 0.15 s is 9 frames, so the target is frame 10. Calls must
    // go forward in time, as the difference is what gets stepped.
    auto at = [&](double seconds) {
        int target = FramesFor(seconds) + 1;
        Frames(target - frame);
        frame = target;
    };
    // Read once while the case is still down. The case has gone up to y 22 by 0.45 s, so this
    // world position serves for the two checks around 0.15 s and no later.
    const glm::vec3 slot = BrushSelecter::instance->GetBrushCasePos(1);
    at(0.15 - 1.0 / 60);
    EXPECT_GT(glm::distance(Brush(1)->transform()->Position(), slot), 1e-3f);
    at(0.15);
    EXPECT_LT(glm::distance(Brush(1)->transform()->Position(), slot), 1e-3f);
    at(0.45 - 1.0 / 60);
    EXPECT_TRUE(Brush(1)->Enabled());
    EXPECT_LT(Book()->caseTrans->LocalPosition().y, 22 - 1e-3);
    at(0.45);
    EXPECT_NEAR(Book()->caseTrans->LocalPosition().y, 22, 1e-3);
    EXPECT_FALSE(Brush(1)->Enabled());
    at(0.75 - 1.0 / 60);
    EXPECT_EQ(scene->FindComponent<FingerEffecter>(), nullptr);
    at(0.75);
    EXPECT_NEAR(HingeY(), 190, 0.01);  // -170
    ASSERT_NE(Find<FingerEffecter>(), nullptr);
    EXPECT_TRUE(Find<FingerEffecter>()->IsActiveAndEnabled());

    // Drops the sound of the done button, leaving the list to what the taps play.
    played.clear();
    for (int tap = 0; tap < 2; ++tap) {
        Tap({100.0f + 300 * tap, 300});  // anywhere, even far off the book; the knock's first frame
        // A knock goes down for 0.1 s and comes back for 0.1 s; the frame spent inside Tap is
        // taken off the first half.
        Frames(FramesFor(0.1) - 1);
        EXPECT_NEAR(HingeY(), 181, 0.01) << "knock " << tap;  // pressed flat: -179
        Frames(FramesFor(0.1));
        EXPECT_NEAR(HingeY(), 190, 0.01);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"book", "book"}));

    auto* drawing = Book()->drawPageRenderer;
    Tap({900, 1700});  // the third tap: the book opens in this frame
    Frames(1);
    // One frame went by in Tap and one just above; both are taken off the 2.6 s waited for below.
    int sinceTap = 2;
    auto* print = Book()->printPageTrans->GetChild(0)->gameObject()->GetComponent<pb::MeshRenderer>();
    // Pointer comparison on purpose: print and drawing share one material and one texture, so what
    // was painted appears on the print without a copy.
    EXPECT_EQ(print->SharedMaterial(), drawing->SharedMaterial());
    EXPECT_EQ(print->SharedMaterial()->mainTexture, Book()->GetTexture());
    // The minus sign on x is the mirroring. The box keeps its size of 0.2 by 8.5 by 5.5 and only
    // its handedness flips.
    EXPECT_EQ(print->transform()->LocalScale(), glm::vec3(-0.2f, 8.5f, 5.5f));
    EXPECT_EQ(haptics->selections - ticksBefore, 3);
    EXPECT_EQ(played.size(), 2u);                                // the third tap plays no sound
    EXPECT_EQ(scene->FindComponent<FingerEffecter>(), nullptr);  // despawned

    // Open 0.75 s, slides 0.2 + 0.5 s, camera 0.3 + 0.35 + 0.5 s: the celebration takes the book
    // 2.6 s after the tap, and its flight to the wall moves it from the next frame on.
    Frames(FramesFor(2.6) - sinceTap);
    EXPECT_NEAR(Book()->transform()->LocalPosition().x, 0, 1e-4);
    EXPECT_NEAR(pb::Camera::Main()->fieldOfView, 80, 1e-3);
    EXPECT_EQ(Book()->transform()->LocalScale(), glm::vec3(1));
    Frames(1);
    EXPECT_GT(Book()->transform()->LocalScale().x, 1);
}

TEST_F(StageFlow, TapPromptSpawnsOncePerStageAndMovesWithinItsArea) {
    Launch();
    WaitForBrush();
    Click("BtnDone");
    Frames(FramesFor(1));
    auto* prompt = Find<FingerEffecter>();
    ASSERT_NE(prompt, nullptr);
    // Three positions are checked with two taps between them. The break keeps the third tap for
    // the pool checks below, because that tap takes the prompt away.
    for (int i = 0; i < 3; ++i) {
        glm::vec3 p = prompt->transform()->LocalPosition();
        EXPECT_TRUE(p.x >= -2 && p.x <= 2 && p.y >= -1 && p.y <= 4 && p.z == -1) << p.x << " " << p.y;
        if (i == 2) break;
        Tap({540, 1000});
        Frames(2);
        EXPECT_GT(glm::distance(prompt->transform()->LocalPosition(), p), 1e-3f) << "knock " << i << " moves it";
    }
    // The idle count going from 0 to 1 while the scene still holds one FingerEffecter, inactive
    // ones included, shows that the prompt was returned to the pool and not destroyed.
    EXPECT_EQ(pb::Pool::Get().IdleCount("TapPrompt"), 0u);
    Tap({540, 1000});
    Frames(1);
    EXPECT_EQ(pb::Pool::Get().IdleCount("TapPrompt"), 1u);
    EXPECT_EQ(scene->FindComponents<FingerEffecter>(true).size(), 1u);

    // The stage is played again after the claim: the same prompt comes back, counting from zero.
    ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return ClaimPannel::instance->IsOpen(); }, FramesFor(10)));
    // The claim has to be open before it can be declined, and declining comes before the retry
    // that puts the same stage back on the easel.
    ClaimPannel::instance->OnClickNoThx();
    DisplayFrameManager::instance->OnClickRetryStage();
    // Done is pressed once the in-game panel is back on screen.
    auto* panel = static_cast<pb::RectTransform*>(Find<InGamePannel>()->transform());
    ASSERT_TRUE(pb::Engine::Get().RunUntil(
        [&] { return Book()->IsBrushInHand() && panel->anchoredPosition.y == 300; }, FramesFor(10)));
    Click("BtnDone");
    Frames(FramesFor(1));
    EXPECT_EQ(Find<FingerEffecter>(), prompt);
    EXPECT_EQ(prompt->TouchCount(), 0);
    EXPECT_EQ(scene->FindComponents<FingerEffecter>(true).size(), 1u);
}

TEST_F(StageFlow, ClosedBookWigglesEveryThreePointThreeSecondsAndAKnockRestartsTheKnock) {
    Launch();
    WaitForBrush();
    Click("BtnDone");
    ASSERT_TRUE(
        pb::Engine::Get().RunUntil([&] { return scene->FindComponent<FingerEffecter>() != nullptr; }, 120));
    // Turns the 0 to 360 reading into a signed angle, so that a lean of -1, read as 359, can be
    // compared directly.
    auto tilt = [&] {
        float z = Book()->transform()->LocalEulerAngles().z;
        return z > 180 ? z - 360 : z;
    };
    Frames(FramesFor(3) - 1);
    EXPECT_EQ(tilt(), 0);  // the 3 s pause
    Frames(FramesFor(0.1) + 1);
    EXPECT_NEAR(tilt(), -1, 1e-3);
    Frames(FramesFor(0.1));
    EXPECT_NEAR(tilt(), 1, 1e-3);
    Frames(FramesFor(0.1));
    EXPECT_EQ(tilt(), 0);  // -1, 1, -1, and the loop starts over from the rest angle
    // The remaining 3 s pause plus the 0.1 s swing out to -1. With the two steps of 0.1 s since
    // the first -1 this makes the period of 3.3 s.
    Frames(FramesFor(3.1));
    EXPECT_NEAR(tilt(), -1, 1e-3);  // the second wiggle, 3.3 s after the first

    // A tap while a knock runs starts a new knock from the current angle.
    Tap({540, 900});
    Frames(3);
    // Four frames into a press that lasts 0.1 s, or 6 frames, so the hinge is between 190 and 181
    // and still moving towards flat.
    float mid = HingeY();
    Tap({540, 900});
    Frames(1);
    // The lower bound allows for the flat position at 181 but not for going past it; the upper
    // bound fails if the new knock were to start again from 190.
    EXPECT_GT(HingeY(), 180.5f);
    EXPECT_LT(HingeY(), mid);  // still on its way down, no jump back to -170
    Frames(FramesFor(0.2) + 2);
    EXPECT_NEAR(HingeY(), 190, 0.01);
}

TEST_F(StageFlow, SecondDonePressWhileThePanelSlidesIsIgnored) {
    Launch();
    WaitForBrush();
    played.clear();
    Click("BtnDone");  // the panel starts to slide out
    // Pressed and released on the button where it is at that moment, while it slides.
    auto panelY = [&] { return static_cast<pb::RectTransform*>(Find<InGamePannel>()->transform())->anchoredPosition.y; };
    glm::vec2 at;
    ASSERT_TRUE(AutoPlayer::ScreenCentreOf("BtnDone", at));
    // The panel's place off screen is -400. Being more than 100 above it means the press comes
    // early in the slide.
    ASSERT_GT(panelY(), -400 + 100);
    pb::Input::PushFingerDown(1, at);
    Frames(1);
    // The button has moved during the frame, so its place is asked again and the finger follows.
    // Released at the old place, the finger might miss the button, and the test would pass without
    // having tried a second press.
    ASSERT_TRUE(AutoPlayer::ScreenCentreOf("BtnDone", at));
    pb::Input::PushFingerMove(1, at);
    pb::Input::PushFingerUp(1, at);
    Frames(1);
    ASSERT_GT(panelY(), -400 + 1e-3);  // still sliding when released
    // One button sound, from the first click: the second press got no response.
    EXPECT_EQ(std::count(played.begin(), played.end(), "btn"), 1);
}

TEST_F(StageFlow, CatalogueWrapsPastItsEndAndTitlesFollowTheStage) {
    Launch();
    auto* catalogue = Book()->gameObject()->GetComponent<devotherpic>();
    int n = int(catalogue->freeDrawTestList.size());
    ASSERT_GE(n, 12);
    // An index past the end wraps round: with 12 entries, 13 selects entry 1. Exactly that page is
    // active, and the book's drawing page must have been switched to it too.
    catalogue->GetStage(n + 1);
    for (int i = 0; i < n; ++i) EXPECT_EQ(catalogue->freeDrawTestList[size_t(i)]->ActiveSelf(), i == 1) << i;
    EXPECT_EQ(Book()->drawPageRenderer->gameObject(), catalogue->freeDrawTestList[1]);

    // The plate counts from 1 while the list counts from 0, so stage 4 reads "5" but takes its
    // name from index 4.
    StageManager::instance->curStageNum = 4;
    FrameTitle::instance->SetStageNumText();
    FrameTitle::instance->SetTitleName();
    EXPECT_EQ(FrameTitle::instance->stageNumText->text, "5 / " + std::to_string(n));
    EXPECT_EQ(FrameTitle::instance->titleText->text, catalogue->freeDrawTestName[4]);
}

TEST_F(StageFlow, SoundTableReplaysThePreviousClipForAnUnknownName) {
    Launch();
    played.clear();
    auto* sounds = SoundManager::instance;
    sounds->PlaySound("no such sound");  // nothing played before: nothing to play again
    EXPECT_TRUE(played.empty());
    sounds->PlaySound("clear");
    sounds->PlaySound("clap");  // same frame: both play, as one-shots
    sounds->PlaySound("book");
    sounds->PlaySound("no such sound");
    sounds->PlaySound("btn");
    sounds->PlaySound("brush");
    // The fourth entry comes from the unknown name: "book" was the clip before it, so it stands
    // there twice.
    EXPECT_EQ(played, (std::vector<std::string>{"clear", "clap", "book", "book", "btn", "brush"}));
}

TEST_F(StageFlow, TallScreensShrinkTheInGamePanel) {
    struct Case {
        int w, h;
        float scale;
    };
    // The first shape is about 2.17 times as high as wide and shrinks to 0.9; the others, at about
    // 1.78 and exactly 2, keep full size. The last case pins down that a ratio of 2 does not yet
    // count as tall.
    for (Case c : {Case{1080, 2340, 0.9f}, Case{1080, 1920, 1}, Case{1000, 2000, 1}}) {
        pb::Engine::Get().Reset();
        pb::Screen::SetSize(c.w, c.h);
        Launch();
        EXPECT_FLOAT_EQ(Find<InGameScaler>()->transform()->LocalScale().x, c.scale) << c.w << "x" << c.h;
    }
}

}  // namespace

// Faults found in play: fingers that arrive while the book closes.
class StageFlowFaults : public StageFlow {
  protected:
    static constexpr glm::vec2 kOnPage{540, 1150};
    // A rack slot in the case's own frame; asked while the case is in view.
    glm::vec3 RestLocal(int i) {
        // The case later rises to y 22 and carries the brushes along. In its own frame a resting
        // brush keeps the same coordinates, so this value still holds after the case has left.
        return Book()->caseTrans->InverseTransformPoint(BrushSelecter::instance->GetBrushCasePos(i));
    }
};

TEST_F(StageFlowFaults, TheBrushPutBackIgnoresFingersAndRidesTheCase) {
    struct Case {
        const char* name;
        bool downBeforeDone;  // a finger already painting when done is pressed, or one coming right after
    };
    for (Case c : {Case{"held through done", true}, Case{"tap right after done", false}}) {
        pb::Engine::Get().Reset();
        Launch();
        WaitForBrush();
        glm::vec3 rest = RestLocal(1);
        if (c.downBeforeDone) {
            pb::Input::PushFingerDown(0, kOnPage);
            Frames(FramesFor(0.8));
        }
        Click("BtnDone");
        if (!c.downBeforeDone) pb::Input::PushFingerDown(0, kOnPage);
        // Drags for 0.6 s, longer than the 0.45 s the case needs to be up, moving 4 right and 3
        // down in each frame. A brush still following the finger would end far from its slot.
        for (int i = 0; i < FramesFor(0.6); ++i) {
            pb::Input::PushFingerMove(0, kOnPage + glm::vec2(i * 4, -i * 3));
            Frames(1);
        }
        EXPECT_NEAR(Book()->caseTrans->LocalPosition().y, 22, 1e-3) << c.name;
        EXPECT_LT(glm::distance(Brush(1)->transform()->LocalPosition(), rest), 1e-3f) << c.name;
        EXPECT_FALSE(Brush(1)->Enabled()) << c.name;
        EXPECT_FALSE(Brush(1)->IsPainting()) << c.name;
        pb::Input::PushFingerUp(0, kOnPage);
        Frames(1);
    }
}

TEST_F(StageFlowFaults, BrushReleasedInTheFrameOfDoneChangesNothing) {
    Launch();
    WaitForBrush();
    glm::vec2 done, change;
    ASSERT_TRUE(AutoPlayer::ScreenCentreOf("BtnDone", done));
    ASSERT_TRUE(AutoPlayer::ScreenCentreOf("BtnChangeBrush", change));
    // Both slots are recorded before done is pressed, while the case is still in view.
    const glm::vec3 rest[2] = {RestLocal(0), RestLocal(1)};
    pb::Input::PushFingerDown(1, done);
    pb::Input::PushFingerDown(2, change);
    Frames(1);
    pb::Input::PushFingerUp(1, done);  // done first, then the change in the same frame
    pb::Input::PushFingerUp(2, change);
    Frames(FramesFor(1));
    EXPECT_NEAR(HingeY(), 190, 0.01);  // the book closed
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(Brush(i)->Enabled()) << i;
        EXPECT_LT(glm::distance(Brush(i)->transform()->LocalPosition(), rest[i]), 1e-3f) << i;
    }
    // Both brushes are back in the rack and the late change has handed out neither.
    EXPECT_EQ(Book()->CurrentBrush(), nullptr);
}

TEST_F(StageFlowFaults, StageNumberPlateReadsSensiblyPastTheCatalogue) {
    Launch();
    int n = int(Book()->gameObject()->GetComponent<devotherpic>()->freeDrawTestList.size());
    struct Case {
        int stage;
        std::string text;
    };
    const std::string total = " / " + std::to_string(n);
    // Within the catalogue the plate shows number and total; from stage n on it drops the total,
    // which the number would exceed. With 12 entries, stage 11 reads "12 / 12", stage 12 reads
    // "13" and stage 40 reads "41".
    for (const Case& c : {Case{0, "1" + total}, Case{n - 1, std::to_string(n) + total},
                          Case{n, std::to_string(n + 1)}, Case{3 * n + 4, std::to_string(3 * n + 5)}}) {
        StageManager::instance->curStageNum = c.stage;
        FrameTitle::instance->SetStageNumText();
        EXPECT_EQ(FrameTitle::instance->stageNumText->text, c.text) << c.stage;
    }
}
