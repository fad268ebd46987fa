/*
 * Stores analytics events in an outbox at once and does the slower work by polling once per frame.
 * Init and link requests are queued with the current frame number, and RunPhase answers them in a
 * later frame or when their HTTP call is done, then lets Upload move one batch along. A batch
 * stays in the outbox until it is answered with success, so a failed or cancelled one is sent
 * again with the same sequence numbers. Open sets the options and the outbox that the rest share.
 */
#include "platform/analytics/Analytics.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/clock/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace pb {
namespace {

// Null selects the desktop implementation, which is then built on first use.
Analytics* current = nullptr;

constexpr double kFirstBackoffSeconds = 5;
constexpr double kMaxBackoffSeconds = 300;

}  // namespace

Analytics& Analytics::Current() {
    return current ? *current : DesktopAnalytics::Get();
}

Analytics* Analytics::SetCurrent(Analytics* analytics) {
    Analytics* before = current;
    current = analytics;
    return before;
}

DesktopAnalytics& DesktopAnalytics::Get() {
    static DesktopAnalytics desktop;
    return desktop;
}

// Registering here means RunPhase is called from the first use of Get onwards, with or without
// Open.
DesktopAnalytics::DesktopAnalytics() {
    Engine::Get().AddSystem(FramePhase::PlatformEvents, this);
}

// The call in flight must go first: uploadThrough is a sequence number of the old outbox, and a
// late success would delete unrelated events from the new one.
void DesktopAnalytics::Open(const std::string& databasePath, const AnalyticsOptions& o) {
    if (upload) upload->Cancel();
    upload = nullptr;
    options = o;
    outbox = std::make_unique<AnalyticsOutbox>(databasePath, o.cap);
    failures = 0;
    nextUpload = 0;
}

void DesktopAnalytics::Close() {
    if (upload) upload->Cancel();
    upload = nullptr;
    outbox.reset();
}

// Without a prior Open, or after Close, events go to an outbox in memory, so callers get a usable
// reference either way.
AnalyticsOutbox& DesktopAnalytics::Outbox() {
    if (!outbox) outbox = std::make_unique<AnalyticsOutbox>("", options.cap);
    return *outbox;
}

void DesktopAnalytics::Init(InitCallback done, VisibilityCallback vis) {
    // The desktop has no screens of its own to hide the game behind; the callback is kept all the same.
    if (vis) visibility = std::move(vis);
    pendingInits.push_back({Time::FrameCount(), std::move(done)});
}

void DesktopAnalytics::ActivateApp() {
    LogAppEvent("activate_app", std::nullopt, {});
}

void DesktopAnalytics::LogAppEvent(const std::string& name, std::optional<float> value,
                                   const EventParams& params) {
    OutboxEvent e;
    e.time = Clock::Current().UtcNow().ToIso() + "Z";
    e.name = name;
    if (value) e.value = double(*value);
    e.params = params;
    Outbox().Append(e);
}

// Three cases: a fixed link from the options, a request to the endpoint, or neither, which answers
// with no target and no error. Those without a call wait for a later frame.
void DesktopAnalytics::FetchDeferredAppLink(AppLinkCallback answer) {
    PendingLink link{Time::FrameCount(), std::move(answer), nullptr, {}};
    if (!options.deferredAppLink.empty()) {
        link.result.targetUrl = options.deferredAppLink;
    } else if (!options.endpoint.empty()) {
        nlohmann::json body = {{"app_id", options.appIdentifier}};
        link.call = HttpClient::Get().Post(options.endpoint + "/app_link", "application/json", body.dump());
    }
    pendingLinks.push_back(std::move(link));
}

void DesktopAnalytics::RunPhase() {
    int64_t frame = Time::FrameCount();
    if (!pendingInits.empty()) {
        // Due entries leave the queue before their callbacks run, because a callback may call Init
        // again and change the vector being walked.
        std::vector<PendingInit> due;
        for (auto it = pendingInits.begin(); it != pendingInits.end();) {
            if (it->frame < frame) {
                due.push_back(std::move(*it));
                it = pendingInits.erase(it);
            } else {
                ++it;
            }
        }
        // Set before the callbacks so that they already see IsInitialized() as true.
        if (!due.empty()) initialized = true;
        for (auto& p : due)
            if (p.done) p.done();
    }
    if (!pendingLinks.empty()) {
        std::vector<PendingLink> due;
        for (auto it = pendingLinks.begin(); it != pendingLinks.end();) {
            bool ready = it->call ? it->call->IsDone() : it->frame < frame;
            if (!ready) {
                ++it;
                continue;
            }
            if (it->call) {
                const HttpResult& r = it->call->Result();
                if (r.Ok()) {
                    // Parsing without exceptions turns a malformed body into a value that is not
                    // an object, which counts as no link rather than an error.
                    auto j = nlohmann::json::parse(r.body, nullptr, false);
                    if (j.is_object() && j.contains("target_url") && j["target_url"].is_string())
                        it->result.targetUrl = j["target_url"].get<std::string>();
                } else {
                    it->result.error = r.error.empty() ? "status " + std::to_string(r.status) : r.error;
                }
            }
            due.push_back(std::move(*it));
            it = pendingLinks.erase(it);
        }
        for (auto& p : due)
            if (p.answer) p.answer(p.result);
    }
    Upload();
}

void DesktopAnalytics::Upload() {
    if (options.endpoint.empty() || !outbox) return;
    if (upload) {
        if (!upload->IsDone()) return;
        if (upload->Result().Ok()) {
            // Events logged while the batch was in flight have higher numbers and stay.
            outbox->RemoveThrough(uploadThrough);
            failures = 0;
        } else {
            ++failures;
            // The wait doubles per failure in a row: 5, 10, 20 seconds and so on; the seventh
            // gives 5 * 64 = 320, cut to 300. The inner min bounds the shift however long the
            // streak lasts.
            double wait =
                std::min(kMaxBackoffSeconds, kFirstBackoffSeconds * double(1 << std::min(failures - 1, 10)));
            nextUpload = Time::RealTime() + wait;
            // One warning per streak of failures; a success resets the count.
            if (failures == 1) {
                const HttpResult& r = upload->Result();
                Log::Warning("analytics: sending events failed (" +
                             (r.error.empty() ? "status " + std::to_string(r.status) : r.error) +
                             "); they stay in the outbox");
            }
        }
        upload = nullptr;
    }
    if (Time::RealTime() < nextUpload) return;
    std::vector<OutboxEvent> batch = outbox->Oldest(options.batchSize);
    if (batch.empty()) return;
    std::string body = "{\"app_id\":" + nlohmann::json(options.appIdentifier).dump() + ",\"events\":[";
    for (size_t i = 0; i < batch.size(); ++i) {
        if (i) body += ',';
        body += batch[i].ToJson();
    }
    body += "]}";
    // Oldest returns ascending numbers, so the last event marks the whole batch for removal.
    uploadThrough = batch.back().seq;
    upload = HttpClient::Get().Post(options.endpoint + "/events", "application/json", std::move(body));
}

// Waiting callbacks are dropped without being called. The outbox stays open, so stored events are
// sent after the reset.
void DesktopAnalytics::OnEngineReset() {
    pendingInits.clear();
    for (auto& l : pendingLinks)
        if (l.call) l.call->Cancel();
    pendingLinks.clear();
    visibility = nullptr;
    initialized = false;
    upload = nullptr;  // the client cancels its calls on the same reset
    nextUpload = 0;
    failures = 0;
}

}  // namespace pb
