#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"

namespace pb {

struct HttpOptions {
    // PEM certificates trusted on top of the system's store (tests trust their own server this way).
    std::string extraCaFile;
    double connectTimeoutSeconds = 10;
    // A request that has not completed by then is a transport failure.
    double timeoutSeconds = 30;
    // A longer response body is refused (a transport failure).
    size_t maxResponseBytes = 1 << 20;
};

enum class HttpOutcome {
    Pending,
    Success,           // a 2xx answer
    HttpFailure,       // any other status, redirects included: they are not followed
    TransportFailure,  // no answer: connection, TLS, time-out, oversized response
    Refused,           // not an https:// URL; nothing was sent
};

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::Pending;
    int status = 0;     // HTTP status when an answer arrived
    std::string body;   // the response body
    std::string error;  // why it failed, for diagnostics (never holds the request)
    bool Ok() const { return outcome == HttpOutcome::Success; }
};

// One request. The caller keeps it and polls IsDone(), or passes a callback; either way the result
// arrives on the main thread in the platform-events phase of a frame, never inside the call that
// started it.
class HttpCall {
  public:
    bool IsDone() const { return result.outcome != HttpOutcome::Pending; }
    const HttpResult& Result() const { return result; }
    // The request is dropped: no callback runs and the transfer is stopped.
    void Cancel();

  private:
    friend class HttpClient;
    friend struct HttpWorker;
    HttpResult result;
    std::function<void(const HttpResult&)> done;
    bool cancelled = false;
    uint64_t id = 0;
};
using HttpCallPtr = std::shared_ptr<HttpCall>;

// HTTPS requests on libcurl's multi interface. Transfers run on one background thread; the frame
// only hands requests over and collects what completed, so no frame ever waits on the network.
//
// Ordering: Post/Get queue the request at once. In the platform-events phase of each frame every
// request that completed since the last frame gets its result and then its callback, in the order
// they completed. Engine::Reset cancels everything in flight.
//
// Peers are always verified (certificate chain and host name) against the system's CA store plus
// HttpOptions::extraCaFile; only https:// is spoken; redirects are not followed.
class HttpClient : public FrameSystem {
  public:
    using Callback = std::function<void(const HttpResult&)>;

    static HttpClient& Get();

    // Applies to requests started afterwards. An unreadable CA file logs one line and is ignored.
    void Configure(const HttpOptions& options);
    const HttpOptions& Options() const { return options; }

    HttpCallPtr Post(const std::string& url, const std::string& contentType, std::string body,
                     Callback done = {});
    HttpCallPtr Fetch(const std::string& url, Callback done = {});

    // Requests started and not yet delivered.
    size_t InFlight() const;

    void RunPhase() override;
    void OnEngineReset() override;
    // Stops every transfer and the background thread (the app calls this before it exits).
    void Shutdown();

    ~HttpClient() override;

  private:
    friend class HttpCall;
    HttpClient();
    HttpCallPtr Start(const std::string& method, const std::string& url, const std::string& contentType,
                      std::string body, Callback done);

    HttpOptions options;
    std::unique_ptr<struct HttpWorker> worker;
};

}  // namespace pb
