// The rewarded video through the real game scene: the claim panel's double button plays a house
// ad to its end and pays twice the earnings.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "ads/AdsManager.h"
#include "gallery/GallerySceneFixture.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/HouseAdsSdk.h"

namespace {

class RewardedVideoScene : public pbtest::GallerySceneTest {
  protected:
    void TearDown() override {
        pbtest::GallerySceneTest::TearDown();
        pb::AdsSdk::Install(nullptr);
    }
    static pb::HouseAdsSdk& Sdk() { return static_cast<pb::HouseAdsSdk&>(pb::AdsSdk::Get()); }
    // Frames until pred holds, letting the decoder keep up between frames.
    template <class Pred>
    static bool FramesUntil(Pred pred, int maxFrames) {
        for (int i = 0; i < maxFrames && !pred(); ++i) {
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (Sdk().DecoderBusy() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frames(1);
        }
        return pred();
    }
    void Tap(glm::vec2 at) {
        pb::Input::PushFingerDown(1, at);
        Frames(1);
        pb::Input::PushFingerUp(1, at);
        Frames(1);
    }
};

TEST_F(RewardedVideoScene, DoubleButtonPlaysTheVideoToItsEndAndPaysTwice) {
    Launch();
    ASSERT_NE(AdsManager::instance, nullptr);
    ASSERT_TRUE(FramesUntil([] { return Sdk().IsRewardedAdReady(AdsManager::instance->rewardedAdUnitId); }, 600));
    OpenClaim(57);
    played.clear();
    Click("BtnClaim");
    ASSERT_TRUE(Sdk().ShowingAd());
    EXPECT_EQ(AdsManager::instance->rewardType, 0);

    // Taps on the game behind the video do nothing: the no-thanks button stays unpressed.
    Click("BtnNoThanks");
    EXPECT_TRUE(ClaimPannel::instance->IsOpen());
    EXPECT_EQ(UserDollor::instance->dollorCount, 0);

    ASSERT_TRUE(FramesUntil([] { return Sdk().Overlay()->RewardEarned(); }, 60 * 8));
    Frames(3);  // the reward event arrives a frame later
    EXPECT_EQ(UserDollor::instance->dollorCount, 114);
    EXPECT_FALSE(ClaimPannel::instance->IsOpen());
    EXPECT_FALSE(Shown("pannelBg"));
    EXPECT_TRUE(played.empty());  // no sound on the video path

    Tap({1080 - 60, 1920 - 60});  // the overlay's close button
    Frames(2);
    EXPECT_FALSE(Sdk().ShowingAd());
    Frames(FramesFor(0.6));
    for (const char* b : {"BtnNewStage", "BtnRetry"}) EXPECT_TRUE(Shown(b)) << b;
    EXPECT_EQ(UserDollor::instance->dollorCount, 114);
    // Closing asked for the next video.
    EXPECT_TRUE(FramesUntil([] { return Sdk().IsRewardedAdReady(AdsManager::instance->rewardedAdUnitId); }, 600));
}

}  // namespace
