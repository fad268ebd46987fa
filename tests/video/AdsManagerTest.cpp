// The ad manager against a scripted SDK: start-up, the retry table, showing and the reward dispatch.
#include <gtest/gtest.h>

#include "ads/AdsManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/settings/Settings.h"
#include "support/EngineFixture.h"

namespace {

const std::string kUnit = "f63b5a6ed0a09611";

// Writes the key, start, load and show requests down as short lines and answers none of them, so a
// test raises the events itself and decides when they come. IsInitialized stays false even after
// the start event, which leaves that event as the sign that the SDK is up.
struct ScriptedSdk : pb::AdsSdk {
    std::vector<std::string> calls;
    bool ready = false;
    bool consent = false;
    void SetSdkKey(const std::string& key) override { calls.push_back("key " + std::to_string(key.size())); }
    void InitializeSdk() override { calls.push_back("init"); }
    bool IsInitialized() const override { return false; }
    void SetHasUserConsent(bool c) override { consent = c; }
    bool HasUserConsent() const override { return consent; }
    void LoadRewardedAd(const std::string& unit) override { calls.push_back("load " + unit); }
    bool IsRewardedAdReady(const std::string&) override { return ready; }
    void ShowRewardedAd(const std::string& unit) override { calls.push_back("show " + unit); }
    int Loads() const { return int(std::count(calls.begin(), calls.end(), "load " + kUnit)); }
};

class AdsManagerTest : public pbtest::EngineTest {
  protected:
    // Settings and SDK have to be in place before Make, because adding the component already
    // starts the SDK; no frame is needed for that.
    void SetUp() override {
        pbtest::EngineTest::SetUp();
        pb::Settings s;
        ASSERT_EQ(s.SetValue("ads.rewarded_ad_unit_id", kUnit), "");
        ASSERT_EQ(s.SetValue("ads.sdk_key", std::string(86, 'K')), "");
        pb::Settings::Set(s);
        auto owned = std::make_unique<ScriptedSdk>();
        // The pointer is taken before the move, which empties owned; from then on pb::AdsSdk owns
        // the object and sdk only watches it.
        sdk = owned.get();
        pb::AdsSdk::Install(std::move(owned));
    }
    void TearDown() override {
        // The SDK and the settings are global, so both are put back here, or the next test would
        // inherit them.
        pb::AdsSdk::Install(nullptr);
        pb::Settings::Reset();
        pbtest::EngineTest::TearDown();
    }
    AdsManager* Make() { return scene->CreateObject("AdsManager")->AddComponent<AdsManager>(); }
    void Initialised() { sdk->OnSdkInitializedEvent.Emit(pb::SdkConfiguration{}); }
    ScriptedSdk* sdk = nullptr;
};

TEST_F(AdsManagerTest, StartsTheSdkAndLoadsOnlyOnceItReportsBack) {
    pb::LogCapture log;
    AdsManager* m = Make();
    EXPECT_EQ(AdsManager::instance, m);
    EXPECT_EQ(m->rewardedAdUnitId, kUnit);
    // Comparing the whole list also fixes the order, key before start, and shows that no load has
    // gone out yet.
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"key 86", "init"}));
    EXPECT_FALSE(sdk->consent);

    Initialised();
    EXPECT_TRUE(sdk->consent);
    EXPECT_EQ(sdk->calls.back(), "load " + kUnit);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"AppLovin SDK is initialized, start loading ads", "==load reward"}));

    // A second manager leaves the registration alone but starts the SDK again.
    Make();
    EXPECT_EQ(AdsManager::instance, m);
    EXPECT_EQ(std::count(sdk->calls.begin(), sdk->calls.end(), "init"), 2);
}

TEST_F(AdsManagerTest, RetryTable) {
    Make();
    Initialised();
    struct Case {
        const char* event;
        std::function<void()> emit;
        int loads;  // further load requests it causes
    } cases[] = {
        {"loaded", [&] { sdk->OnRewardedAdLoadedEvent.Emit(kUnit); }, 0},
        {"load failed", [&] { sdk->OnRewardedAdLoadFailedEvent.Emit(kUnit, 204); }, 1},
        {"failed to display", [&] { sdk->OnRewardedAdFailedToDisplayEvent.Emit(kUnit, -1); }, 1},
        {"displayed", [&] { sdk->OnRewardedAdDisplayedEvent.Emit(kUnit); }, 0},
        {"clicked", [&] { sdk->OnRewardedAdClickedEvent.Emit(kUnit); }, 0},
        {"hidden", [&] { sdk->OnRewardedAdHiddenEvent.Emit(kUnit); }, 1},
    };
    // Initialised has caused one load already, so each row counts the difference. An ad that
    // failed or was closed asks for the next one, while loaded, displayed and clicked ask for
    // nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        int before = sdk->Loads();
        c.emit();
        EXPECT_EQ(sdk->Loads() - before, c.loads);
    }
    // A failing load is asked again after every report, without limit.
    int before = sdk->Loads();
    // This ends after 50 rounds because the scripted LoadRewardedAd raises no event; a failure
    // raised from inside it would recurse without end.
    for (int i = 0; i < 50; ++i) sdk->OnRewardedAdLoadFailedEvent.Emit(kUnit, 204);
    EXPECT_EQ(sdk->Loads() - before, 50);
}

TEST_F(AdsManagerTest, ShowsOnlyAReadyVideoAndLogsEitherWay) {
    AdsManager* m = Make();
    Initialised();
    for (bool ready : {false, true}) {
        SCOPED_TRACE(ready);
        sdk->ready = ready;
        // Clearing drops the earlier key, start and load lines, leaving only what the show call
        // adds: nothing when no video is ready, though the log line is written in both cases.
        sdk->calls.clear();
        pb::LogCapture log;
        m->ShowRewardedVideo();
        EXPECT_EQ(sdk->calls, ready ? std::vector<std::string>{"show " + kUnit} : std::vector<std::string>{});
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"==show rewardedvideo"});
    }
}

TEST_F(AdsManagerTest, TheRewardGoesToThePanelNamedByRewardType) {
    AdsManager* m = Make();
    Initialised();
    struct Case {
        int rewardType;
        std::vector<std::string> lines;
    } cases[] = {
        {1, {"claim gift pannel RV"}},
        {0, {"claim pannel RV"}},
        {2, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rewardType);
        // The type is set after start-up and still decides, so it is read when the reward arrives.
        // 1 and 0 each log their own panel's line, 2 and -1 log none, and the 999 coins appear
        // nowhere.
        m->rewardType = c.rewardType;
        pb::LogCapture log;
        sdk->OnRewardedAdReceivedRewardEvent.Emit(kUnit, pb::AdReward{"coins", 999});
        std::vector<std::string> lines;
        for (auto& l : log.Lines())
            if (l.rfind("hand-over:", 0) != 0) lines.push_back(l);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(m->rewardType, c.rewardType);  // not reset after a payout
    }
}

TEST_F(AdsManagerTest, BeforeTheSdkReportsBackOnlyTheFirstStageLoadReachesIt) {
    AdsManager* m = Make();
    // This load goes out without the start event, but the handlers are connected only by that
    // event, so the reward writes no line and the failure asks for no new load.
    m->LoadRewardedAtFirst();
    EXPECT_EQ(sdk->Loads(), 1);
    // No callbacks yet: a reward now pays nothing.
    pb::LogCapture log;
    sdk->OnRewardedAdReceivedRewardEvent.Emit(kUnit, pb::AdReward{});
    sdk->OnRewardedAdLoadFailedEvent.Emit(kUnit, 204);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(sdk->Loads(), 1);
}

}  // namespace
