#pragma once
#include <string>
#include <vector>

#include "platform/ads/AdsSdk.h"
#include "platform/engine/Component.h"

// The one component that talks to the ad-mediation SDK: starts it, keeps a rewarded video
// loaded, and hands a granted reward to the panel that asked for the video.
class AdsManager : public pb::Component {
  public:
    static inline AdsManager* instance = nullptr;

    // 0: the claim panel asked for the video on show, 1: the gift panel.
    int rewardType = 0;

    // Read from the settings when the component is constructed.
    const std::string rewardedAdUnitId;

    AdsManager();

    void ShowRewardedVideo();
    void LoadRewardedAtFirst();
    void InitializeRewardedAds();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void LoadRewardedAd();
    void OnSdkInitializedEvent(pb::SdkConfiguration config);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId);
    void OnRewardedAdClickedEvent(const std::string& adUnitId);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, pb::AdReward reward);

    std::vector<pb::Connection> connections;
};
