/*
 * Follows the claim panel from opening to payout. SetClaimPannel fills in the amount and its
 * double and starts the slide up; the no-thanks button follows 0.6 s later. No thanks pays the
 * plain amount and a video reward pays twice that, both into the wallet's dollorCount. An opening
 * pays once, and only a new opening allows another payout.
 */
#include <gtest/gtest.h>

#include "gallery/GallerySceneFixture.h"
#include "platform/ads/HouseAdsSdk.h"

namespace {

using pbtest::GallerySceneTest;

class ClaimPanel : public GallerySceneTest {
  protected:
    // Dereferences the panel's instance, so the tests call it only after Launch.
    static ClaimPannel& P() { return *ClaimPannel::instance; }
    bool NoThanksShown() const { return Shown("BtnNoThanks"); }
};

TEST_F(ClaimPanel, PanelStartsHiddenAndOpensWithTheAmountAndTwiceIt) {
    Launch();
    Frames(1);
    for (const char* part : {"d1", "d2", "d3", "cp", "cpBg", "pannelBg", "Reward", "BtnClaim", "BtnNoThanks"})
        EXPECT_FALSE(Shown(part)) << part;
    P().SetClaimPannel(57);
    EXPECT_EQ(P().rewardText->text, "57");
    EXPECT_EQ(P().claimText->text, "114");
    EXPECT_EQ(P().thisTrans->anchoredPosition.y, -1000);
    // BtnNoThanks is not in this list, because it comes up later than the other parts.
    for (const char* part : {"d1", "d2", "d3", "cp", "cpBg", "pannelBg", "Reward", "BtnClaim"})
        EXPECT_TRUE(Shown(part)) << part;
    Frames(FramesFor(0.25));
    EXPECT_NEAR(P().thisTrans->anchoredPosition.y, 300, 1e-3);
}

TEST_F(ClaimPanel, NoThanksComesAfterSixTenthsOfASecondAndPaysThePlainAmountWithASound) {
    pb::SecurePrefs::SetInt("userdollor", 10);
    Launch();
    Frames(1);  // the panel has hidden its no-thanks button
    P().SetClaimPannel(57);
    Frames(FramesFor(0.6) - 1);
    EXPECT_FALSE(NoThanksShown());
    Frames(2);
    EXPECT_TRUE(NoThanksShown());
    // Cleared so that the list holds just the sounds of the click: one for no thanks.
    played.clear();
    Click("BtnNoThanks");
    EXPECT_EQ(UserDollor::instance->dollorCount, 67);
    EXPECT_EQ(played, (std::vector<std::string>{"btn"}));
    EXPECT_FALSE(Shown("pannelBg"));
    Frames(1);
    EXPECT_FALSE(NoThanksShown());
}

TEST_F(ClaimPanel, TheVideoRewardPaysTwiceAndPlaysNoSound) {
    Launch();
    OpenClaim(57);
    played.clear();
    P().GetRVReward();
    EXPECT_EQ(UserDollor::instance->dollorCount, 114);
    EXPECT_TRUE(played.empty());
}

TEST_F(ClaimPanel, WithNoVideoReadyTheDoubleButtonLeavesThePanelOpen) {
    // An ad SDK with nothing to serve.
    pb::AdsSdk::Install(std::make_unique<pb::HouseAdsSdk>(std::vector<std::string>{}));
    Launch();
    OpenClaim(57);
    pb::LogCapture log;
    Click("BtnClaim");
    // The click did ask for a video, once, so the unchanged wallet comes from the lack of an ad
    // and not from a missed click.
    EXPECT_EQ(log.Count("==show rewardedvideo"), 1);
    EXPECT_EQ(UserDollor::instance->dollorCount, 0);
    EXPECT_TRUE(Shown("pannelBg"));
    EXPECT_TRUE(NoThanksShown());
    EXPECT_TRUE(P().IsOpen());
    // Install is a static call, so the empty SDK would outlast this test if it were not replaced
    // here.
    pb::AdsSdk::Install(nullptr);
}

TEST_F(ClaimPanel, OneOpeningPaysOnceWhateverArrivesAfterwards) {
    Launch();
    OpenClaim(57);
    pb::LogCapture log;
    P().OnClickNoThx();
    P().OnClickNoThx();  // a second press in the same frame
    P().GetRVReward();   // a late video reward
    P().OnClickClaim(true);
    // Only the first call counts: 57, with neither a second 57 nor the doubled 114 on top.
    EXPECT_EQ(UserDollor::instance->dollorCount, 57);
    EXPECT_TRUE(log.Contains("claim panel: video reward after the payout of this opening; nothing paid"));
    // The next opening pays again.
    OpenClaim(20);
    P().OnClickClaim(true);
    // 57 from the first opening and twice 20 from this one make 97.
    EXPECT_EQ(UserDollor::instance->dollorCount, 97);
}

TEST_F(ClaimPanel, ASecondOpeningRestartsTheNoThanksDelayAndTheSpin) {
    Launch();
    OpenClaim(5);
    Claim();
    P().SetClaimPannel(6);
    Frames(FramesFor(0.3));
    P().OnOffPannel(true);  // shown again: the 0.6 s start from here
    // Counted from the opening, 0.6 s have passed well before this wait ends, so a button still
    // hidden shows that the delay began again.
    Frames(FramesFor(0.6) - 1);
    EXPECT_FALSE(NoThanksShown());
    Frames(2);
    EXPECT_TRUE(NoThanksShown());
    EXPECT_TRUE(P().rotTween.IsActive());
    EXPECT_NEAR(P().rotTween.Duration(), 20, 1e-4);
}

TEST_F(ClaimPanel, LeavingThePanelBringsTheGalleryButtonsBackWithPreviousHiddenAtStageZero) {
    Launch();
    OpenClaim(57);
    Claim();
    EXPECT_FALSE(Shown("BtnPrev"));
    for (const char* b : {"BtnNext", "BtnNewStage", "BtnRetry"}) EXPECT_TRUE(Shown(b)) << b;
}

}  // namespace
