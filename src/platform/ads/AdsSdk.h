#pragma once
#include <memory>
#include <string>

#include "platform/engine/Signal.h"

namespace pb {

// What the SDK reports once it is initialised; the game reads nothing of it.
struct SdkConfiguration {
    bool consentFlowShown = false;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// The ad-mediation SDK as the game sees it. Every event arrives on the main thread in a frame
// after the call that caused it, never inside that call.
class AdsSdk {
  public:
    // Error codes of the load-failed and failed-to-display events.
    static constexpr int kErrorNoFill = 204;
    static constexpr int kErrorNotReady = -5602;
    static constexpr int kErrorMediaFailed = -5001;
    static constexpr int kErrorAlreadyShowing = -23;

    virtual ~AdsSdk() = default;

    Signal<SdkConfiguration> OnSdkInitializedEvent;
    Signal<std::string> OnRewardedAdLoadedEvent;
    Signal<std::string, int> OnRewardedAdLoadFailedEvent;
    Signal<std::string, int> OnRewardedAdFailedToDisplayEvent;
    Signal<std::string> OnRewardedAdDisplayedEvent;
    Signal<std::string> OnRewardedAdClickedEvent;
    Signal<std::string> OnRewardedAdHiddenEvent;
    Signal<std::string, AdReward> OnRewardedAdReceivedRewardEvent;

    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual bool HasUserConsent() const = 0;
    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

    // The SDK in use: the house-ads SDK unless a test installed another.
    static AdsSdk& Get();
    static void Install(std::unique_ptr<AdsSdk> sdk);
    static bool IsInstalled();

    // Called in the platform-events phase of every frame, and when the engine is reset.
    virtual void Tick() {}
    virtual void OnEngineReset() {}
};

}  // namespace pb
