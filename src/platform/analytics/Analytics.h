#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/analytics/Outbox.h"
#include "platform/engine/Engine.h"
#include "platform/net/HttpClient.h"

namespace pb {

using EventParams = std::vector<std::pair<std::string, int>>;

// The answer to a deferred app link request; no link is an empty (or absent) target URL.
struct AppLinkResult {
    std::optional<std::string> targetUrl;
    std::string error;
};

// The social analytics SDK. Callbacks arrive on the main thread, never inside the call that asks.
class Analytics {
  public:
    using InitCallback = std::function<void()>;
    using VisibilityCallback = std::function<void(bool isGameShown)>;
    using AppLinkCallback = std::function<void(const AppLinkResult&)>;

    virtual ~Analytics() = default;

    virtual bool IsInitialized() const = 0;
    // `done` runs in a later frame; `visibility` tells whether the SDK's own screens hide the game.
    virtual void Init(InitCallback done, VisibilityCallback visibility = {}) = 0;
    // Records one start or resume of the app.
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& name, std::optional<float> value,
                             const EventParams& params) = 0;
    virtual void FetchDeferredAppLink(AppLinkCallback answer) = 0;

    // The implementation in use: the desktop one unless a test set another.
    static Analytics& Current();
    // nullptr restores the desktop one. Returns the one in use before.
    static Analytics* SetCurrent(Analytics* analytics);
};

struct AnalyticsOptions {
    // https base URL of the collector: batches go to <endpoint>/events, the deferred app link comes
    // from <endpoint>/app_link. Empty: events stay in the outbox.
    std::string endpoint;
    std::string appIdentifier;
    // When not empty, every deferred app link request answers with this target URL (tests).
    std::string deferredAppLink;
    int64_t cap = AnalyticsOutbox::kDefaultCap;
    int batchSize = 100;
};

// The desktop SDK: events go to the durable outbox in the game's storage and, when an endpoint is
// set, are posted in batches and removed once the collector answered 2xx.
//
// Ordering: in the platform-events phase of each frame, first the init callbacks of earlier frames
// run, then app link answers, then one batch is started when none is in flight and the back-off
// after a failure has passed (real time).
class DesktopAnalytics : public Analytics, public FrameSystem {
  public:
    static DesktopAnalytics& Get();

    // Opens the outbox in the storage's database file ("" keeps it in memory) with these options.
    void Open(const std::string& databasePath, const AnalyticsOptions& options);
    void Close();
    AnalyticsOutbox& Outbox();
    const AnalyticsOptions& Options() const { return options; }

    bool IsInitialized() const override { return initialized; }
    void Init(InitCallback done, VisibilityCallback visibility = {}) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& name, std::optional<float> value, const EventParams& params) override;
    void FetchDeferredAppLink(AppLinkCallback answer) override;

    void RunPhase() override;
    void OnEngineReset() override;

  private:
    DesktopAnalytics();
    void Upload();

    AnalyticsOptions options;
    std::unique_ptr<AnalyticsOutbox> outbox;
    bool initialized = false;
    struct PendingInit {
        int64_t frame;
        InitCallback done;
    };
    std::vector<PendingInit> pendingInits;
    struct PendingLink {
        int64_t frame;
        AppLinkCallback answer;
        HttpCallPtr call;  // null: the answer is known already
        AppLinkResult result;
    };
    std::vector<PendingLink> pendingLinks;
    VisibilityCallback visibility;
    HttpCallPtr upload;
    int64_t uploadThrough = 0;
    double nextUpload = 0;
    int failures = 0;
};

// Records what the game asks of the SDK (tests).
class ScriptedAnalytics : public Analytics {
  public:
    struct Event {
        std::string name;
        std::optional<float> value;
        EventParams params;
    };
    bool initialized = false;
    bool initSucceeds = true;  // what Answer() leaves the SDK as
    int activations = 0;
    int initRequests = 0;
    int appLinkRequests = 0;
    std::vector<Event> events;
    InitCallback pendingInit;
    VisibilityCallback visibility;
    AppLinkCallback pendingLink;

    bool IsInitialized() const override { return initialized; }
    void Init(InitCallback done, VisibilityCallback vis = {}) override {
        ++initRequests;
        pendingInit = std::move(done);
        if (vis) visibility = std::move(vis);
    }
    void ActivateApp() override { ++activations; }
    void LogAppEvent(const std::string& name, std::optional<float> value,
                     const EventParams& params) override {
        events.push_back({name, value, params});
    }
    void FetchDeferredAppLink(AppLinkCallback answer) override {
        ++appLinkRequests;
        pendingLink = std::move(answer);
    }
    // Completes the pending initialisation.
    void FinishInit() {
        initialized = initSucceeds;
        if (auto d = std::exchange(pendingInit, nullptr)) d();
    }
    void AnswerLink(std::optional<std::string> targetUrl) {
        if (auto a = std::exchange(pendingLink, nullptr)) a({std::move(targetUrl), {}});
    }
};

}  // namespace pb
