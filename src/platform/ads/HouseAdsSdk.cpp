/*
 * Serves rewarded ads from a list of local clips behind the AdsSdk interface. A load picks the
 * next clip and prepares it in a separate player; a show empties the slot and opens an overlay
 * with that clip. Tick polls both, turns what it sees into posted events and delivers the posts
 * that are due, so no event fires inside the call that caused it. The slot goes from Empty to
 * Loading to Ready, and back to Empty on failure, show or reset. A frame system passes the
 * engine's ticks and resets to the installed SDK.
 */
#include "platform/ads/HouseAdsSdk.h"

#include <algorithm>
#include <filesystem>

#include "platform/ads/AdOverlay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/video/VideoPlayer.h"

namespace pb {

namespace {

// Runs the installed SDK's Tick in the platform-events phase of every frame.
class AdsPump : public FrameSystem {
  public:
    void RunPhase() override;
    void OnEngineReset() override;
};

// A function-local static is created on first use, so the order in which other statics are set up
// does not matter.
std::unique_ptr<AdsSdk>& Installed() {
    static std::unique_ptr<AdsSdk> sdk;
    return sdk;
}

void AdsPump::RunPhase() {
    if (auto& sdk = Installed()) sdk->Tick();
}

void AdsPump::OnEngineReset() {
    if (auto& sdk = Installed()) sdk->OnEngineReset();
}

// The static's initialiser runs once, so repeated calls add one system only. The pump looks up the
// SDK at each tick and therefore outlives a change of SDK.
void EnsurePump() {
    static AdsPump* pump = [] {
        auto* p = new AdsPump;
        Engine::Get().AddSystem(FramePhase::PlatformEvents, p);
        return p;
    }();
    (void)pump;
}

}  // namespace

AdsSdk& AdsSdk::Get() {
    EnsurePump();
    auto& sdk = Installed();
    // The fallback has an empty inventory, so its loads answer with the no-fill error until an SDK
    // with clips is installed.
    if (!sdk) sdk = std::make_unique<HouseAdsSdk>(std::vector<std::string>{});
    return *sdk;
}

bool AdsSdk::IsInstalled() {
    return Installed() != nullptr;
}

void AdsSdk::Install(std::unique_ptr<AdsSdk> sdk) {
    EnsurePump();
    Installed() = std::move(sdk);
}

HouseAdsSdk::HouseAdsSdk(std::vector<std::string> inventory) : inventory(std::move(inventory)) {}

// Its objects live in the application-long scene, which the engine's reset clears.
HouseAdsSdk::~HouseAdsSdk() = default;

std::vector<std::string> HouseAdsSdk::InventoryIn(const std::string& assetsDir) {
    std::vector<std::string> clips;
    std::error_code ec;
    // With the error code passed in, a missing folder gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(assetsDir + "/ads", ec))
        if (entry.path().extension() == ".webm") clips.push_back(entry.path().string());
    // Directory order is unspecified; sorting makes the rotation of clips repeatable.
    std::sort(clips.begin(), clips.end());
    return clips;
}

// The frame stamp keeps the event back until a later frame, and notBefore can delay it further in
// real time.
void HouseAdsSdk::Post(std::function<void()> fire, double notBefore) {
    pending.push_back({Time::FrameCount(), notBefore, std::move(fire)});
}

void HouseAdsSdk::SetSdkKey(const std::string& key) {
    sdkKey = key;
}

void HouseAdsSdk::OnEngineReset() {
    // Its objects went with the engine's scenes; what was under way is dropped.
    pending.clear();
    initRequested = initialized = false;
    slot = Slot::Empty;
    loader.Reset();
    overlay.Reset();
    rewardSent = false;
    clicksSent = 0;
}

void HouseAdsSdk::InitializeSdk() {
    if (initRequested) return;  // its answer is on the way
    // House ads are the game's own: they need no account, so no key is fine too.
    if (sdkKey.empty()) Log::Info("ads: no SDK key is set; serving house ads only");
    initRequested = true;
    Post([this] {
        initRequested = false;
        initialized = true;
        OnSdkInitializedEvent.Emit(SdkConfiguration{});
    });
}

void HouseAdsSdk::FailLoad(const std::string& unit, int code) {
    slot = Slot::Empty;
    // Failure answers are spaced at least kFailurePace apart, which slows a caller that reloads on
    // each failure. If the last answer was due at 10.0, a failure at 10.1 is answered at 10.0 plus
    // the pace. The slot is already empty meanwhile.
    double at = std::max(Time::RealTime(), lastFailureAnswer + kFailurePace);
    lastFailureAnswer = at;
    Post([this, unit, code] { OnRewardedAdLoadFailedEvent.Emit(unit, code); }, at);
}

VideoPlayer* HouseAdsSdk::Loader() const {
    return loader.Get();
}

void HouseAdsSdk::LoadRewardedAd(const std::string& adUnitId) {
    if (slot == Slot::Loading) return;  // the answer to the load under way serves this one too
    if (slot == Slot::Ready) {
        Post([this, adUnitId] { OnRewardedAdLoadedEvent.Emit(adUnitId); });
        return;
    }
    if (inventory.empty()) {
        FailLoad(adUnitId, kErrorNoFill);
        return;
    }
    // Takes the clips in turn: with three, the picks are 0, 1, 2, 0. The index moves on before the
    // outcome is known, so a clip that fails is not the next one tried, unless it is the only one.
    const std::string& clip = inventory[nextClip++ % inventory.size()];
    // Preparing the clip proves it plays; the overlay plays it from the start when shown.
    if (!loader) {
        GameObject* o = Engine::Get().Scenes().PersistentScene().CreateObject("HouseAdLoader");
        loader = o->AddComponent<VideoPlayer>();
    }
    loader->SetClip({clip});
    loader->Prepare();
    slot = Slot::Loading;
    loadingUnit = adUnitId;
}

bool HouseAdsSdk::IsRewardedAdReady(const std::string& adUnitId) {
    return slot == Slot::Ready && adUnitId == loadingUnit && !ShowingAd();
}

bool HouseAdsSdk::ShowingAd() const {
    return overlay.IsValid();
}

AdOverlay* HouseAdsSdk::Overlay() const {
    return overlay.Get();
}

// True while a load is neither prepared nor failed, or while the open overlay's player has no next
// frame ready.
bool HouseAdsSdk::DecoderBusy() const {
    if (slot == Slot::Loading && loader && !loader->IsPrepared() && !loader->PrepareFailed()) return true;
    AdOverlay* o = overlay.Get();
    return o && o->Player() && !o->Player()->NextFrameReady();
}

void HouseAdsSdk::ShowRewardedAd(const std::string& adUnitId) {
    if (ShowingAd()) return;  // one video at a time; this show is ignored
    if (!IsRewardedAdReady(adUnitId)) {
        Post([this, adUnitId] { OnRewardedAdFailedToDisplayEvent.Emit(adUnitId, kErrorNotReady); });
        return;
    }
    // Emptied at once, so the next ad can load while this one plays; the overlay uses the path
    // saved in readyClip.
    slot = Slot::Empty;
    if (VideoPlayer* vp = Loader()) vp->Stop();
    showingUnit = adUnitId;
    overlay = AdOverlay::Open(readyClip);
    Post([this, adUnitId] { OnRewardedAdDisplayedEvent.Emit(adUnitId); });
}

void HouseAdsSdk::WatchLoad() {
    if (slot != Slot::Loading) return;
    VideoPlayer* vp = Loader();
    if (!vp) {  // the engine was reset under the load
        slot = Slot::Empty;
        return;
    }
    if (vp->IsPrepared()) {
        slot = Slot::Ready;
        readyClip = vp->Clip().path;
        // The event fires in a later frame, when another load may have changed loadingUnit, so the
        // lambda keeps its own copy.
        std::string unit = loadingUnit;
        Post([this, unit] { OnRewardedAdLoadedEvent.Emit(unit); });
    } else if (vp->PrepareFailed()) {
        Log::Warning("ads: house ad " + vp->Clip().path + " cannot be played");
        vp->Stop();
        FailLoad(loadingUnit, kErrorMediaFailed);
    }
}

// Posts keep their order, so a reward and clicks seen in the same frame as the close are delivered
// before the hidden event.
void HouseAdsSdk::WatchOverlay() {
    AdOverlay* o = overlay.Get();
    if (!o) return;
    std::string unit = showingUnit;
    if (o->RewardEarned() && !rewardSent) {
        rewardSent = true;
        Post([this, unit] { OnRewardedAdReceivedRewardEvent.Emit(unit, AdReward{"coins", 1}); });
    }
    // One event for each tap not yet reported: with 3 taps counted and 1 sent, two more are
    // posted.
    for (; clicksSent < o->ClickCount(); ++clicksSent)
        Post([this, unit] { OnRewardedAdClickedEvent.Emit(unit); });
    if (o->Closed()) {
        Destroy(o->gameObject());
        // The overlay is let go before the hidden event is delivered, so a handler of that event
        // may already show the next ad.
        overlay.Reset();
        rewardSent = false;
        clicksSent = 0;
        Post([this, unit] { OnRewardedAdHiddenEvent.Emit(unit); });
    }
}

void HouseAdsSdk::Tick() {
    WatchLoad();
    WatchOverlay();
    // Deliver what was posted in earlier frames and is due; new posts wait for the next frame.
    int64_t frame = Time::FrameCount();
    double now = Time::RealTime();
    std::deque<Pending> later;
    std::vector<std::function<void()>> due;
    for (auto& p : pending) {
        // Both conditions must hold: the post is from an earlier frame and its time has come. The
        // rest keep their order for a later tick.
        if (p.frame < frame && p.notBefore <= now)
            due.push_back(std::move(p.fire));
        else
            later.push_back(std::move(p));
    }
    // The queue is settled before any handler runs, because a handler may load or show an ad and
    // so post into pending.
    pending.swap(later);
    for (auto& fire : due) fire();
}

}  // namespace pb
