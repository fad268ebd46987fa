// The desktop ad SDK: event delivery, pacing of failures, the overlay and its reward rule.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ads/AdOverlay.h"
#include "platform/ads/HouseAdsSdk.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "support/EngineFixture.h"

namespace {

const std::string kHouseUnit = "0123456789abcdef";
const std::string kKey(86, 'k');
const std::string kAd = std::string(PB_SOURCE_DIR) + "/assets/ads/skygarden.webm";  // 6 s

// The handlers capture this, so a recorder has to stay at the address where Listen ran. Assigning
// a fresh Recorder to rec, as the loops below do, empties the lists but keeps that address.
struct Recorder {
    std::vector<std::string> events;
    std::vector<pb::Connection> conns;
    void Listen(pb::AdsSdk& sdk) {
        conns.push_back(sdk.OnSdkInitializedEvent.Connect([this](pb::SdkConfiguration) { events.push_back("init"); }));
        conns.push_back(sdk.OnRewardedAdLoadedEvent.Connect([this](std::string) { events.push_back("loaded"); }));
        conns.push_back(sdk.OnRewardedAdLoadFailedEvent.Connect(
            [this](std::string, int code) { events.push_back("failed " + std::to_string(code)); }));
        conns.push_back(sdk.OnRewardedAdFailedToDisplayEvent.Connect(
            [this](std::string, int code) { events.push_back("display failed " + std::to_string(code)); }));
        conns.push_back(sdk.OnRewardedAdDisplayedEvent.Connect([this](std::string) { events.push_back("displayed"); }));
        conns.push_back(sdk.OnRewardedAdClickedEvent.Connect([this](std::string) { events.push_back("clicked"); }));
        conns.push_back(sdk.OnRewardedAdHiddenEvent.Connect([this](std::string) { events.push_back("hidden"); }));
        conns.push_back(sdk.OnRewardedAdReceivedRewardEvent.Connect(
            [this](std::string, pb::AdReward) { events.push_back("reward"); }));
    }
    int Count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
};

class HouseAdsTest : public pbtest::EngineTest {
  protected:
    void SetUp() override {
        pbtest::EngineTest::SetUp();
        // Touch positions below count on this size: (540, 960) is the middle, and (1020, 1860) is
        // near the top right because y runs upwards.
        pb::Screen::SetSize(1080, 1920);
    }
    void TearDown() override {
        pb::AdsSdk::Install(nullptr);
        pbtest::EngineTest::TearDown();
    }
    // The recorder listens before the first call to the SDK, so no event can be missed. The
    // returned reference is good until another SDK is installed in its place.
    pb::HouseAdsSdk& Install(std::vector<std::string> inventory) {
        auto sdk = std::make_unique<pb::HouseAdsSdk>(std::move(inventory));
        auto* raw = sdk.get();
        pb::AdsSdk::Install(std::move(sdk));
        rec.Listen(*raw);
        raw->SetSdkKey(kKey);
        return *raw;
    }
    // Frames until pred holds, waiting for the decoder between frames.
    template <class Pred>
    bool FramesUntil(Pred pred, int maxFrames = 2000) {
        // pred is tested before each frame and once more after the last, so a pred that counts its
        // calls is one ahead of the frames run.
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            // Up to 5 seconds of real time per frame are given to the decoder, so game time does
            // not run ahead of a clip being prepared; after that the frame runs anyway.
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < end && !Decoded()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frames(1);
        }
        return pred();
    }
    // The cast is unchecked, so FramesUntil may be used only while a HouseAdsSdk is installed.
    bool Decoded() { return !static_cast<pb::HouseAdsSdk&>(pb::AdsSdk::Get()).DecoderBusy(); }
    Recorder rec;
};

TEST_F(HouseAdsTest, EventsArriveInALaterFrameNeverInsideTheCall) {
    auto& sdk = Install({kAd});
    sdk.InitializeSdk();
    EXPECT_TRUE(rec.events.empty());
    Frames(1);
    EXPECT_EQ(rec.events, std::vector<std::string>{"init"});

    sdk.LoadRewardedAd(kHouseUnit);
    EXPECT_EQ(rec.Count("loaded"), 0);
    ASSERT_TRUE(FramesUntil([&] { return rec.Count("loaded") == 1; })) << ::testing::PrintToString(rec.events);
    EXPECT_TRUE(sdk.IsRewardedAdReady(kHouseUnit));
    // Readiness belongs to the unit that was loaded, not to the SDK as a whole.
    EXPECT_FALSE(sdk.IsRewardedAdReady("fedcba9876543210"));

    sdk.ShowRewardedAd(kHouseUnit);
    EXPECT_EQ(rec.Count("displayed"), 0);
    Frames(1);
    EXPECT_EQ(rec.Count("displayed"), 1);
}

TEST_F(HouseAdsTest, AFailingInventoryAnswersAboutOnceASecondEvenWhenReloadedAtOnce) {
    std::string damaged = (std::filesystem::temp_directory_path() / "pb-ads-damaged.webm").string();
    // The temporary stream closes at the end of this statement, so the 2048 bytes are written out
    // before the SDK opens the file.
    std::ofstream(damaged, std::ios::binary) << std::string(2048, 'x');
    struct Case {
        const char* what;
        std::vector<std::string> inventory;
        std::string failure;
    } cases[] = {
        {"empty inventory", {}, "failed 204"},
        {"damaged clip", {damaged}, "failed -5001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec = Recorder{};
        auto& sdk = Install(c.inventory);
        // The ad manager's policy: load again at once on every failure.
        auto again = sdk.OnRewardedAdLoadFailedEvent.Connect([&](std::string unit, int) { sdk.LoadRewardedAd(unit); });
        // Only this first load is asked for here; each later one comes from the handler above,
        // from inside the failure event.
        sdk.LoadRewardedAd(kHouseUnit);
        // Five seconds of frames, each waiting for a clip's preparation to settle as real time would.
        int frames = 0;
        // The predicate turns true at its 301st call, after 300 frames or 5 s; the limit is 301
        // rounds so that the loop gets to it.
        FramesUntil([&] { return ++frames > 5 * 60; }, 5 * 60 + 1);
        int failures = rec.Count(c.failure);
        // One failure a second makes about five; an answer in the very next frame would give
        // hundreds. The total below also rules out other events, such as loaded.
        EXPECT_GE(failures, 4);
        EXPECT_LE(failures, 6);
        EXPECT_EQ(int(rec.events.size()), failures);
    }
    std::filesystem::remove(damaged);
}

TEST_F(HouseAdsTest, TheRewardComesOnlyWhenTheClipPlayedToItsEnd) {
    struct Case {
        const char* what;
        int closeAfterFrames;  // -1: close once the clip has ended
        int rewards;
    } cases[] = {{"closed early", 60, 0}, {"watched to the end", -1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec = Recorder{};
        auto& sdk = Install({kAd});
        sdk.LoadRewardedAd(kHouseUnit);
        ASSERT_TRUE(FramesUntil([&] { return sdk.IsRewardedAdReady(kHouseUnit); }));
        sdk.ShowRewardedAd(kHouseUnit);
        ASSERT_TRUE(sdk.ShowingAd());
        // Showing uses the loaded ad up at once, before a frame has run.
        EXPECT_FALSE(sdk.IsRewardedAdReady(kHouseUnit));
        sdk.ShowRewardedAd(kHouseUnit);  // a second show while one is up is ignored
        if (c.closeAfterFrames >= 0) {
            int n = 0;
            // 60 frames run, one second into a 6 s clip, so the countdown is still going when the
            // overlay closes.
            FramesUntil([&] { return ++n > c.closeAfterFrames; });
            EXPECT_EQ(sdk.Overlay()->CountdownText().rfind("Reward in ", 0), 0u) << sdk.Overlay()->CountdownText();
        } else {
            // The limit of 480 frames is 8 s, 2 s more than the clip lasts.
            ASSERT_TRUE(FramesUntil([&] { return sdk.Overlay()->RewardEarned(); }, 60 * 8));
            Frames(2);
            EXPECT_EQ(sdk.Overlay()->CountdownText(), "Reward earned!");
        }
        sdk.Overlay()->Close();
        Frames(3);
        EXPECT_FALSE(sdk.ShowingAd());
        EXPECT_EQ(rec.Count("reward"), c.rewards);
        EXPECT_EQ(rec.Count("displayed"), 1);
        EXPECT_EQ(rec.Count("hidden"), 1);
        // The ignored second show must not turn into a failure either; -5602 is what a show with
        // nothing loaded reports.
        EXPECT_EQ(rec.Count("display failed -5602"), 0);
    }
}

TEST_F(HouseAdsTest, ShowingWithNothingLoadedFailsToDisplay) {
    auto& sdk = Install({kAd});
    sdk.ShowRewardedAd(kHouseUnit);
    Frames(2);
    EXPECT_FALSE(sdk.ShowingAd());
    EXPECT_EQ(rec.events, std::vector<std::string>{"display failed -5602"});
}

TEST_F(HouseAdsTest, TheOverlayTakesEveryTouchWhileItIsUp) {
    pb::GameObject* canvas = scene->CreateUiObject("Canvas");
    canvas->AddComponent<pb::Canvas>();
    pb::GameObject* b = scene->CreateUiObject("GameButton", canvas->transform());
    static_cast<pb::RectTransform*>(b->transform())->sizeDelta = {1242, 2208};
    b->AddComponent<pb::Image>();
    int gameClicks = 0, gameFingers = 0;
    b->AddComponent<pb::Button>()->AddListener([&] { ++gameClicks; });
    auto down = pb::Input::OnFingerDown.Connect([&](const pb::Finger&) { ++gameFingers; });

    auto& sdk = Install({kAd});
    sdk.LoadRewardedAd(kHouseUnit);
    ASSERT_TRUE(FramesUntil([&] { return sdk.IsRewardedAdReady(kHouseUnit); }));
    // A finger already down when the video comes up is lifted for the game.
    int lifted = 0;
    auto up = pb::Input::OnFingerUp.Connect([&](const pb::Finger&) { ++lifted; });
    pb::Input::PushFingerDown(1, {100, 100});
    Frames(1);
    EXPECT_EQ(gameFingers, 1);
    // The lift reaches the game inside this call, not a frame later, so the game is not left
    // holding a finger under the video.
    sdk.ShowRewardedAd(kHouseUnit);
    EXPECT_EQ(lifted, 1);

    // The two frames after the lift leave room for events that the SDK delivers in a later frame.
    auto tap = [&](glm::vec2 p) {
        pb::Input::PushFingerDown(2, p);
        Frames(1);
        pb::Input::PushFingerUp(2, p);
        Frames(2);
    };
    tap({540, 960});  // on the video: the SDK counts a click
    // The real lift of finger 1 comes while the overlay is up; the game has already had its lift,
    // so the count stays at 1.
    pb::Input::PushFingerUp(1, {100, 100});
    Frames(1);
    EXPECT_EQ(gameClicks, 0);
    EXPECT_EQ(gameFingers, 1);
    EXPECT_EQ(lifted, 1);
    EXPECT_EQ(rec.Count("clicked"), 1);

    tap({1080 - 60, 1920 - 60});  // the close button, top right
    Frames(1);
    EXPECT_FALSE(sdk.ShowingAd());
    EXPECT_EQ(rec.Count("hidden"), 1);
    // The same tap as on the video now reaches the button, which shows that the button can be hit
    // at this point and that the 0 clicks before were the overlay's doing.
    tap({540, 960});
    EXPECT_EQ(gameClicks, 1);
    EXPECT_EQ(gameFingers, 2);
}

}  // namespace
