/*
 * Drives rewarded videos from the start of the SDK to the reward. Awake subscribes to the
 * initialised signal and starts the SDK; the handler of that signal sets consent, connects the
 * rewarded-ad handlers and requests the first video. After that a failed load, a failed display or
 * a closed video leads to a new request, while the loaded, displayed and clicked events change
 * nothing. When a reward is granted, rewardType picks the panel that receives it, so it must hold
 * the right value by then.
 */
#include "ads/AdsManager.h"

#include "platform/engine/Log.h"
#include "platform/settings/Settings.h"
#include "rewards/ClaimPannel.h"
#include "rewards/GiftPannel.h"
#include "stage/HandOver.h"

AdsManager::AdsManager() : rewardedAdUnitId(pb::Settings::Get().GetString("ads.rewarded_ad_unit_id")) {}

void AdsManager::Awake() {
    // A second manager leaves the registration alone and still starts the SDK.
    if (!instance) instance = this;
    pb::AdsSdk& sdk = pb::AdsSdk::Get();
    // Connected before InitializeSdk, so the signal is not missed even if the SDK raises it during
    // that call.
    connections.push_back(sdk.OnSdkInitializedEvent.Connect([this](pb::SdkConfiguration c) { OnSdkInitializedEvent(c); }));
    sdk.SetSdkKey(pb::Settings::Get().GetString("ads.sdk_key"));
    sdk.InitializeSdk();
}

void AdsManager::OnDestroy() {
    // The handlers capture this, so their connections must go before the component does.
    connections.clear();
    // A manager that did not register leaves the other one's registration in place.
    if (instance == this) instance = nullptr;
}

void AdsManager::OnSdkInitializedEvent(pb::SdkConfiguration) {
    pb::AdsSdk::Get().SetHasUserConsent(true);
    pb::Log::Info("AppLovin SDK is initialized, start loading ads");
    InitializeRewardedAds();
}

void AdsManager::InitializeRewardedAds() {
    pb::AdsSdk& sdk = pb::AdsSdk::Get();
    connections.push_back(sdk.OnRewardedAdLoadedEvent.Connect([this](std::string id) { OnRewardedAdLoadedEvent(id); }));
    connections.push_back(
        sdk.OnRewardedAdLoadFailedEvent.Connect([this](std::string id, int code) { OnRewardedAdFailedEvent(id, code); }));
    connections.push_back(sdk.OnRewardedAdFailedToDisplayEvent.Connect(
        [this](std::string id, int code) { OnRewardedAdFailedToDisplayEvent(id, code); }));
    connections.push_back(sdk.OnRewardedAdDisplayedEvent.Connect([this](std::string id) { OnRewardedAdDisplayedEvent(id); }));
    connections.push_back(sdk.OnRewardedAdClickedEvent.Connect([this](std::string id) { OnRewardedAdClickedEvent(id); }));
    connections.push_back(sdk.OnRewardedAdHiddenEvent.Connect([this](std::string id) { OnRewardedAdDismissedEvent(id); }));
    connections.push_back(sdk.OnRewardedAdReceivedRewardEvent.Connect(
        [this](std::string id, pb::AdReward r) { OnRewardedAdReceivedRewardEvent(id, r); }));
    LoadRewardedAd();
}

void AdsManager::LoadRewardedAd() {
    pb::AdsSdk::Get().LoadRewardedAd(rewardedAdUnitId);
    pb::Log::Info("==load reward");
}

void AdsManager::LoadRewardedAtFirst() {
    LoadRewardedAd();
}

void AdsManager::ShowRewardedVideo() {
    pb::AdsSdk& sdk = pb::AdsSdk::Get();
    // With no video ready nothing is shown and no request is made here; the log line is written in
    // both cases.
    if (sdk.IsRewardedAdReady(rewardedAdUnitId)) sdk.ShowRewardedAd(rewardedAdUnitId);
    pb::Log::Info("==show rewardedvideo");
}

void AdsManager::OnRewardedAdLoadedEvent(const std::string&) {}

// A failed load is answered by a new request at once; the SDK paces its own answers.
void AdsManager::OnRewardedAdFailedEvent(const std::string&, int) {
    LoadRewardedAd();
}

void AdsManager::OnRewardedAdFailedToDisplayEvent(const std::string&, int) {
    LoadRewardedAd();
}

void AdsManager::OnRewardedAdDisplayedEvent(const std::string&) {}

void AdsManager::OnRewardedAdClickedEvent(const std::string&) {}

// Closed, rewarded or not: prepare the next one.
void AdsManager::OnRewardedAdDismissedEvent(const std::string&) {
    LoadRewardedAd();
}

void AdsManager::OnRewardedAdReceivedRewardEvent(const std::string&, pb::AdReward) {
    // Values other than 0 and 1 match neither branch, so the reward event then does nothing.
    if (rewardType == 1) {
        pb::Log::Info("claim gift pannel RV");
        if (GiftPannel::instance)
            GiftPannel::instance->GetRVReward();
        else
            HandOver("GiftPannel.GetRVReward()");
    } else if (rewardType == 0) {
        pb::Log::Info("claim pannel RV");
        if (ClaimPannel::instance) ClaimPannel::instance->GetRVReward();
    }
}
