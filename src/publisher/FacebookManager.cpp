/*
 * Brings up the analytics SDK on waking, activates the app once it is ready and again on each
 * resume, and forwards gameplay events with the retention day. The first component to wake becomes
 * the shared instance and stays so until destroyed.
 */
#include "publisher/FacebookManager.h"

#include <cassert>
#include <string>

#include "platform/analytics/Analytics.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "publisher/Retention.h"

void FacebookManager::Awake() {
    pb::Analytics& sdk = pb::Analytics::Current();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
    } else {
        // The SDK may call back after this component is gone, so the callbacks hold a weak
        // reference and test it first.
        pb::Ref<FacebookManager> self(this);
        sdk.Init(
            [self] {
                if (self) self->InitCallback();
            },
            [self](bool isGameShown) {
                if (self) self->OnGameShown(isGameShown);
            });
    }
    if (!instance) instance = this;
}

void FacebookManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void FacebookManager::InitCallback() {
    pb::Analytics& sdk = pb::Analytics::Current();
    if (sdk.IsInitialized())
        sdk.ActivateApp();
    else
        pb::Log::Warning("Failed to Initialize the Facebook SDK");
}

// Freezes scaled game time while the game is hidden. Showing it again sets the scale to 1,
// whatever it was before.
void FacebookManager::OnGameShown(bool isGameShown) {
    pb::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

// On resume, an SDK that is still not initialized gets another try. This callback captures
// nothing, so it does not depend on the component's lifetime.
void FacebookManager::OnApplicationPause(bool paused) {
    if (paused) return;
    pb::Analytics& sdk = pb::Analytics::Current();
    if (sdk.IsInitialized())
        sdk.ActivateApp();
    else
        sdk.Init([] { pb::Analytics::Current().ActivateApp(); });
}

void FacebookManager::LaunchApp() {
    // Retention must be set before any event is sent, since its day goes into the parameters.
    assert(Retention);
    pb::Analytics::Current().LogAppEvent("launch", 1.0f, {{"retention", Retention->Day()}});
    pb::Log::Info("Launch Event");
}

// Stage numbers count from 0 here and from 1 in the event: stage 0 is sent as 1.
void FacebookManager::TryStage(int stageNum) {
    assert(Retention);
    pb::EventParams params{{"retention", Retention->Day()}, {"stage", stageNum + 1}};
    pb::Analytics::Current().LogAppEvent("try", 1.0f, params);
    pb::Log::Info("Try Stage Event " + std::to_string(stageNum + 1));
}

void FacebookManager::ClearStage(int stageNum) {
    assert(Retention);
    pb::EventParams params{{"retention", Retention->Day()}, {"stage", stageNum + 1}};
    pb::Analytics::Current().LogAppEvent("clear", 1.0f, params);
    pb::Log::Info("Clear Stage Event " + std::to_string(stageNum + 1));
}

// The number is sent as it comes, without the + 1 of TryStage().
void FacebookManager::RVShowEvent(int stageNum) {
    assert(Retention);
    pb::EventParams params{{"stage", stageNum}, {"retention", Retention->Day()}};
    pb::Analytics::Current().LogAppEvent("ads_rv", 1.0f, params);
    pb::Log::Info("==rvShow " + std::to_string(stageNum));
}
