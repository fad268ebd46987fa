// The progress bar's four steps and the gift panel that every fourth opens, through the real scene.
#include <gtest/gtest.h>

#include "ads/AdsManager.h"
#include "gallery/GallerySceneFixture.h"
#include "platform/ads/HouseAdsSdk.h"
#include "rewards/GiftPannel.h"
#include "rewards/ProgressBar.h"
#include "store/Pallete.h"

namespace {

class ProgressGift : public pbtest::GallerySceneTest {
  protected:
    void SetUp() override {
        pbtest::GallerySceneTest::SetUp();
        // Nothing to serve: the bonus button's video is never ready unless a test says so.
        pb::AdsSdk::Install(std::make_unique<pb::HouseAdsSdk>(std::vector<std::string>{}));
    }
    void TearDown() override {
        pbtest::GallerySceneTest::TearDown();
        pb::AdsSdk::Install(nullptr);
    }
    static ProgressBar& Bar() { return *ProgressBar::instance; }
    static GiftPannel& Gift() { return *GiftPannel::instance; }
    static std::vector<bool> Filled() {
        std::vector<bool> out;
        for (auto* c : Bar().circleTransList) out.push_back(c->gameObject()->ActiveSelf());
        return out;
    }
    // The claim panel with the bar's next step, as the celebration opens them.
    void Fill() {
        ClaimPannel::instance->SetClaimPannel(10);
        Bar().SetProgressBar();
    }
    // A whole gift: the fourth fill, the opening, and its buttons ready.
    void OpenGift() {
        pb::SecurePrefs::SetInt("StageSumIdx", 3);
        Launch();
        Fill();
        Frames(FramesFor(1.4) + FramesFor(2.7) + 1);
        ASSERT_TRUE(Shown("GiftPannel"));
    }
};

TEST_F(ProgressGift, TheStoredCountDrawsTheBarBeforeItsFirstFrame) {
    struct Case {
        const char* stored;  // nullptr: missing
        int value;
        std::vector<bool> filled;
        int kept;
    } cases[] = {
        {nullptr, 0, {false, false, false, false}, 0},
        {"2", 2, {true, true, false, false}, 2},
        {"3", 3, {true, true, true, false}, 3},
        {"7", 7, {false, false, false, false}, 0},
        {"-1", -1, {false, false, false, false}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        TearDown();
        SetUp();
        if (c.stored) pb::SecurePrefs::SetInt("StageSumIdx", c.value);
        Launch();
        EXPECT_EQ(Filled(), c.filled);
        EXPECT_EQ(Bar().stageSumIdx, c.kept);
        EXPECT_FALSE(Shown("ProgressBar"));
    }
}

TEST_F(ProgressGift, AFillStoresTheNextStepAtOnceAndPopsItsCircle) {
    Launch();
    Fill();
    EXPECT_TRUE(Shown("ProgressBar"));
    EXPECT_EQ(pb::SecurePrefs::GetInt("StageSumIdx", -1), 1);
    EXPECT_FLOAT_EQ(Bar().circleTransList[0]->LocalScale().x, 0.1f);
    EXPECT_FLOAT_EQ(Bar().checkTransList[0]->LocalScale().x, 0.1f);
    EXPECT_FALSE(Shown("Barrior"));
    Frames(FramesFor(0.3));
    EXPECT_FLOAT_EQ(Bar().circleTransList[0]->LocalScale().x, 0.1f);  // the 0.3 s start delay
    Frames(FramesFor(0.4));
    EXPECT_NEAR(Bar().circleTransList[0]->LocalScale().x, 1.0f, 1e-4);
    Frames(FramesFor(0.2));
    EXPECT_NEAR(Bar().checkTransList[0]->LocalScale().x, 1.05f, 1e-4);
    Frames(FramesFor(0.1));
    EXPECT_NEAR(Bar().checkTransList[0]->LocalScale().x, 1.0f, 1e-4);
    Frames(FramesFor(1.0));
    EXPECT_FALSE(Shown("GiftPannel"));  // not the fourth step
    // Leaving the claim panel keeps the filled step for the next time.
    Click("BtnNoThanks");
    EXPECT_FALSE(Shown("ProgressBar"));
    EXPECT_EQ(Filled(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(ProgressGift, TheFourthStepBouncesTheGiftAndOpensThePanel) {
    pb::SecurePrefs::SetInt("StageSumIdx", 3);
    Launch();
    Fill();
    EXPECT_TRUE(Shown("Barrior"));
    EXPECT_EQ(pb::SecurePrefs::GetInt("StageSumIdx", -1), 0);
    // The barrier keeps the claim panel from being left under the opening gift.
    Frames(FramesFor(0.7));
    Click("BtnNoThanks");
    EXPECT_TRUE(ClaimPannel::instance->IsOpen());
    Frames(FramesFor(1.0) - FramesFor(0.7) - 2);
    EXPECT_FLOAT_EQ(Bar().giftTrans->LocalScale().x, 1.0f);
    Frames(FramesFor(0.1));
    EXPECT_NEAR(Bar().giftTrans->LocalScale().x, 1.2f, 1e-4);
    Frames(FramesFor(0.3) - 1);
    EXPECT_FALSE(Shown("GiftPannel"));
    Frames(1);  // 1.4 s
    EXPECT_TRUE(Shown("GiftPannel"));
    EXPECT_FALSE(Shown("Barrior"));
    Frames(FramesFor(2.7) + 1);
    Click("BtnGiftClaim");
    Frames(FramesFor(0.3));
    Click("BtnNoThanks");
    EXPECT_FALSE(ClaimPannel::instance->IsOpen());
    // After a whole cycle the bar starts empty.
    EXPECT_EQ(Filled(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(ProgressGift, GiftsAlternateColorThenMoneyFromAFreshInstall) {
    pb::SecurePrefs::SetInt("userdollor", 100);
    std::vector<std::string> got;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            // A restart between gifts: the kind of the next one is stored.
            pb::Engine::Get().Reset();
        }
        OpenGift();
        int colors = Pallete::instance->colorCount;
        int money = UserDollor::instance->dollorCount;
        pb::Color offered = Gift().rewardColor;
        Click("BtnGiftClaim");
        if (Pallete::instance->colorCount == colors + 1) {
            got.push_back("color");
            EXPECT_EQ(money, UserDollor::instance->dollorCount);
            EXPECT_EQ(pb::SecurePrefs::GetInt("BUY_COLOR_COUNT", 0), colors + 1);
            EXPECT_FLOAT_EQ(offered.a, 1.0f);
        } else if (UserDollor::instance->dollorCount == money + 500) {
            got.push_back("500");
        } else {
            got.push_back("nothing");
        }
        Frames(FramesFor(0.2) + 1);
        EXPECT_FALSE(Shown("GiftPannel"));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"color", "500", "color"}));
    EXPECT_EQ(pb::SecurePrefs::GetBool("IS_DOLLOR_TURN", false), true);
}

TEST_F(ProgressGift, ButtonsWaitForTheOpeningAndEachPaysOncePerOpening) {
    pb::SecurePrefs::SetBool("IS_DOLLOR_TURN", true);
    pb::SecurePrefs::SetInt("StageSumIdx", 3);
    Launch();
    Fill();
    Frames(FramesFor(1.4));
    ASSERT_TRUE(Shown("GiftPannel"));
    // 2.7 s of opening in which the buttons take no clicks.
    Frames(FramesFor(2.7) - 3);
    Click("BtnGiftClaim");
    EXPECT_EQ(UserDollor::instance->dollorCount, 0);
    EXPECT_TRUE(Gift().IsOpen());
    Frames(2);
    // The video's reward, even twice, pays the bonus once and takes its button away.
    Gift().GetRVReward();
    Gift().GetRVReward();
    EXPECT_EQ(UserDollor::instance->dollorCount, 1000);
    EXPECT_FALSE(Shown("BtnGiftBonus"));
    Click("BtnGiftClaim");
    Gift().OnClickClaim();  // a second press while it closes
    EXPECT_EQ(UserDollor::instance->dollorCount, 1500);
    EXPECT_FALSE(pb::SecurePrefs::GetBool("IS_DOLLOR_TURN", true));
}

TEST_F(ProgressGift, TheBonusButtonAsksTheAdManagerForTheGiftsVideo) {
    OpenGift();
    ASSERT_NE(AdsManager::instance, nullptr);
    pb::LogCapture log;
    Click("BtnGiftBonus");
    EXPECT_EQ(AdsManager::instance->rewardType, 1);
    EXPECT_EQ(log.Count("==show rewardedvideo"), 1);
    // No video ready: the panel and its buttons stay as they were.
    EXPECT_TRUE(Shown("BtnGiftBonus"));
    EXPECT_TRUE(Gift().IsOpen());
}

}  // namespace
