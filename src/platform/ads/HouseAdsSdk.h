#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ads/AdsSdk.h"
#include "platform/engine/Handle.h"

namespace pb {

class AdOverlay;
class VideoPlayer;

// The desktop SDK: rewarded videos are the game's own house ads, short clips played full screen
// with a countdown. The reward is granted when the clip has played to its end; closing earlier
// grants nothing. It collects nothing about the player, so consent is only recorded.
//
// Ordering contract: calls only record work; Tick() (the platform-events phase of each frame)
// watches the clip being prepared and the overlay, and delivers due events. An event posted
// during frame N is delivered in frame N + 1 at the earliest. Failed loads are answered no more
// than once a second, so a caller that reloads at once on every failure never spins.
class HouseAdsSdk : public AdsSdk {
  public:
    explicit HouseAdsSdk(std::vector<std::string> inventory);
    ~HouseAdsSdk() override;
    // The clips under DIR/ads/, in name order.
    static std::vector<std::string> InventoryIn(const std::string& assetsDir);

    void SetSdkKey(const std::string& key) override;
    void InitializeSdk() override;
    bool IsInitialized() const override { return initialized; }
    void SetHasUserConsent(bool consent) override { this->consent = consent; }
    bool HasUserConsent() const override { return consent; }
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) override;
    void ShowRewardedAd(const std::string& adUnitId) override;

    void Tick() override;
    void OnEngineReset() override;
    bool ShowingAd() const;
    AdOverlay* Overlay() const;  // the overlay while a video is up
    // A clip is being prepared, or the playing one's next frame is not decoded yet (tests pace on it).
    bool DecoderBusy() const;
    static constexpr double kFailurePace = 1.0;  // real seconds between two failure answers

  private:
    void Post(std::function<void()> fire, double notBeforeRealTime = 0);
    void FailLoad(const std::string& unit, int code);
    void WatchLoad();
    void WatchOverlay();
    VideoPlayer* Loader() const;

    std::vector<std::string> inventory;
    size_t nextClip = 0;
    std::string sdkKey;
    bool initialized = false;
    bool initRequested = false;
    bool consent = false;

    enum class Slot { Empty, Loading, Ready };
    Slot slot = Slot::Empty;
    std::string loadingUnit;
    std::string readyClip;
    Ref<VideoPlayer> loader;
    Ref<AdOverlay> overlay;
    std::string showingUnit;
    bool rewardSent = false;  // one show grants at most one reward
    int clicksSent = 0;
    double lastFailureAnswer = -1e9;

    struct Pending {
        int64_t frame;
        double notBefore;
        std::function<void()> fire;
    };
    std::deque<Pending> pending;
};

}  // namespace pb
