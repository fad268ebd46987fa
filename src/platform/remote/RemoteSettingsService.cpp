/*
 * Drives one load of the settings through a small state machine. Start reads a local file at once
 * or begins a fetch that RunPhase polls; both end in Finish, which picks the new answer or the
 * cached one and moves to Ready. RunPhase then hands the values over once and moves to Done.
 */
#include "platform/remote/RemoteSettingsService.h"

#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/remote/RemoteSettings.h"

namespace pb {

namespace {
constexpr size_t kMaxFileBytes = 1 << 20;
}

RemoteSettingsService& RemoteSettingsService::Get() {
    static RemoteSettingsService service;
    return service;
}

RemoteSettingsService::RemoteSettingsService() {
    Engine::Get().AddSystem(FramePhase::PlatformEvents, this);
}

void RemoteSettingsService::Start(const std::string& source) {
    // Dropping the earlier call keeps its late answer from finishing this start.
    if (call) call->Cancel();
    call = nullptr;
    values.clear();
    fromServer = false;
    response = 0;
    if (source.empty()) {
        state = State::Ready;
        return;
    }
    std::string path = source.rfind("file://", 0) == 0 ? source.substr(7) : source;
    if (path == source && source.find("://") != std::string::npos) {
        state = State::Fetching;  // anything but https is refused by the client and counts as failed
        call = HttpClient::Get().Fetch(source);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || text.str().size() > kMaxFileBytes) {
        Log::Warning("remote settings: cannot read " + path + "; using the last values kept");
        Finish(nullptr, 0);
    } else {
        std::string answer = text.str();
        // A file has no HTTP status, so a successful read reports 200.
        Finish(&answer, 200);
    }
}

void RemoteSettingsService::Finish(const std::string* answer, int code) {
    response = code;
    std::map<std::string, std::string> parsed;
    if (answer && RemoteSettings::ParseObject(*answer, parsed)) {
        values = std::move(parsed);
        fromServer = true;
        // Cached only after it has parsed, so a bad answer cannot replace the last good one.
        Prefs::SetString(kCacheKey, *answer);
    } else {
        if (answer)
            Log::Warning("remote settings: the answer is not a JSON object; using the last values kept");
        fromServer = false;
        if (!RemoteSettings::ParseObject(Prefs::GetString(kCacheKey, "{}"), values)) values.clear();
    }
    state = State::Ready;
}

void RemoteSettingsService::RunPhase() {
    if (state == State::Fetching && call && call->IsDone()) {
        // The result is held in a local, so its body outlives the call released on the next line.
        HttpResult r = call->Result();
        call = nullptr;
        if (r.Ok()) {
            Finish(&r.body, r.status);
        } else {
            Log::Warning("remote settings: fetch failed (" +
                         (r.error.empty() ? "status " + std::to_string(r.status) : r.error) +
                         "); using the last values kept");
            Finish(nullptr, r.status);
        }
    }
    if (state != State::Ready || RemoteSettings::Get().onCompleted.ListenerCount() == 0) return;
    // Set before the event is raised, so a listener that asks Completed() gets true.
    state = State::Done;
    RemoteSettings::Get().Complete(std::move(values), fromServer, response);
    values.clear();
}

void RemoteSettingsService::OnEngineReset() {
    if (call) call->Cancel();
    call = nullptr;
    state = State::Idle;
    values.clear();
}

}  // namespace pb
