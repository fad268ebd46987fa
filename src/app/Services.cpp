/*
 * Sets up the HTTP client, device identifier, analytics and remote settings from the loaded
 * settings, and shuts down the client and the outbox. The analytics dump works apart from these,
 * opening and closing the storage itself.
 */
#include "app/Services.h"

#include <cstdio>

#include "platform/analytics/Analytics.h"
#include "platform/device/Device.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/Storage.h"
#include "platform/remote/RemoteSettingsService.h"
#include "platform/settings/Settings.h"

namespace {

std::string DatabasePath() {
    pb::Storage& storage = pb::Storage::Global();
    // An in-memory store has no file on disk, so there is no path to build.
    if (storage.GetOutcome() == pb::Storage::Outcome::InMemory) return {};
    return storage.Directory() + "/" + pb::Storage::kDatabaseFile;
}

}  // namespace

void StartServices() {
    const pb::Settings& settings = pb::Settings::Get();
    pb::HttpOptions http;
    http.extraCaFile = settings.GetString("net.extra_ca_file");
    pb::HttpClient::Get().Configure(http);

    pb::Device::Desktop().SetApplicationIdentifier(settings.GetString("app.identifier"));

    pb::AnalyticsOptions analytics;
    analytics.endpoint = settings.GetString("analytics.endpoint");
    analytics.appIdentifier = settings.GetString("app.identifier");
    analytics.deferredAppLink = settings.GetString("publisher.deferred_app_link");
    pb::DesktopAnalytics::Get().Open(DatabasePath(), analytics);

    pb::RemoteSettingsService::Get().Start(settings.GetString("remote.source"));
}

void StopServices() {
    pb::HttpClient::Get().Shutdown();
    pb::DesktopAnalytics::Get().Close();
}

void DumpAnalytics(const std::string& dataDir) {
    pb::Storage::Open(dataDir);  // recovers a damaged database as a run would
    pb::AnalyticsOutbox outbox(DatabasePath());
    constexpr int kPage = 1000;
    // Each page resumes after the last seq printed, and a short page ends the loop: 2500 events
    // come as 1000, 1000 and 500. With exactly 1000, a second, empty page ends it before back() is
    // reached.
    int64_t after = 0;
    for (;;) {
        auto events = outbox.Oldest(kPage, after);
        for (const pb::OutboxEvent& e : events) std::printf("%s\n", e.ToJson().c_str());
        if (int(events.size()) < kPage) break;
        after = events.back().seq;
    }
    pb::Storage::Close();
}
