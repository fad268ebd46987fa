#pragma once
#include <map>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/net/HttpClient.h"

namespace pb {

// Fetches the remote tuning values once per start of the app and completes RemoteSettings with them.
// The source is an https:// URL, or a file:/// URL or path of a local file, holding one JSON object. The last
// good answer is kept in the plain preference store; a fetch that fails (transport, status, an answer that is
// no JSON object) completes with those cached values instead, as not updated from the server. With no source
// it completes once with no values, so every reader takes its fallbacks.
//
// Ordering: the completion is raised in the platform-events phase of a frame after Start, and not
// before something listens to RemoteSettings::onCompleted (a scene loading behind a splash still gets
// it).
class RemoteSettingsService : public FrameSystem {
  public:
    static constexpr const char* kCacheKey = "PB_REMOTE_SETTINGS";

    static RemoteSettingsService& Get();

    void Start(const std::string& source);
    bool Completed() const { return state == State::Done; }

    void RunPhase() override;
    void OnEngineReset() override;

  private:
    RemoteSettingsService();
    void Finish(const std::string* answer, int response);

    enum class State { Idle, Fetching, Ready, Done };
    State state = State::Idle;
    HttpCallPtr call;
    std::map<std::string, std::string> values;
    bool fromServer = false;
    int response = 0;
};

}  // namespace pb
