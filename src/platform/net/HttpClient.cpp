/*
 * Runs HTTPS requests on a worker thread and delivers their results on the main thread. Start
 * records the call and hands a self-contained Request to the worker, whose loop drives libcurl and
 * publishes finished results by id. RunPhase matches those ids to the calls still recorded and
 * runs the callbacks, so forgetting a call is enough to silence it. Only the hand-over lists and
 * the stop flag are shared between the threads, under one mutex; curl transfers belong to the
 * worker alone.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"

namespace pb {
namespace {

// Certificates added to every connection's store, on top of the system's.
struct TrustSet {
    // Owned here. Each request holds a shared pointer to its set, so a later Configure cannot free
    // certificates a running transfer uses.
    std::vector<X509*> certs;
    ~TrustSet() {
        for (X509* c : certs) X509_free(c);
    }
};

// Never returns null: with no path or an unreadable file the set is simply empty, which
// OnSslContext relies on.
std::shared_ptr<const TrustSet> LoadTrust(const std::string& path) {
    auto set = std::make_shared<TrustSet>();
    if (path.empty()) return set;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        Log::Warning("net: cannot read the extra CA file " + path + "; only the system's are trusted");
        return set;
    }
    while (X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr)) set->certs.push_back(cert);
    std::fclose(f);
    // The read loop ends with a failed read at the end of the file, which leaves an entry in this
    // thread's OpenSSL error queue.
    ERR_clear_error();
    if (set->certs.empty()) Log::Warning("net: no certificate in the extra CA file " + path);
    return set;
}

bool IsHttps(const std::string& url) {
    if (url.size() < 9) return false;
    std::string scheme = url.substr(0, 8);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "https://";
}

// Loopback never goes through a proxy; the environment's exceptions still apply.
std::string NoProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* var : {"no_proxy", "NO_PROXY"})
        if (const char* v = std::getenv(var); v && *v) {
            list += ",";
            list += v;
            break;
        }
    return list;
}

struct Request {
    uint64_t id = 0;
    std::string method, url, contentType, body;
    HttpOptions options;
    std::shared_ptr<const TrustSet> trust;
};

// One request in progress. Curl keeps raw pointers into this object, so it stays at one heap
// address, and its handle must leave the multi handle before it is destroyed.
struct Transfer {
    Request request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string response;
    bool tooBig = false;
    char error[CURL_ERROR_SIZE] = {};
    ~Transfer() {
        // The handle goes first because it still refers to the header list.
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

// Curl calls this for each piece of the body, so the limit is checked against the running total.
// With the default 1048576 bytes, 1048000 held plus 1000 new is refused before anything is
// appended.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->response.size() + n > t->request.options.maxResponseBytes) {
        t->tooBig = true;
        return 0;  // aborts the transfer
    }
    t->response.append(data, n);
    return n;
}

CURLcode OnSslContext(CURL*, void* sslContext, void* user) {
    auto* trust = static_cast<const TrustSet*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    // The store takes its own reference, so the set still owns and later frees its certificates.
    for (X509* cert : trust->certs) X509_STORE_add_cert(store, cert);
    ERR_clear_error();  // a certificate the store already holds is no failure
    return CURLE_OK;
}

}  // namespace

struct HttpWorker {
    struct Finished {
        uint64_t id;
        HttpResult result;
    };

    // The thread starts in the body, once every member, including those declared after it, is
    // initialized.
    HttpWorker() : multi(curl_multi_init()), noProxy(NoProxyList()) {
        thread = std::thread([this] { Main(); });
    }
    // The thread uses the multi handle until it exits, so the handle is freed only after the join.
    // The wake-up keeps the join from waiting out the poll.
    ~HttpWorker() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        curl_multi_cleanup(multi);
    }

    void Add(Request r) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(r));
        }
        // Ends the worker's poll early; otherwise a new request could wait up to a second to be
        // noticed.
        curl_multi_wakeup(multi);
    }
    void Cancel(uint64_t id) {
        {
            std::lock_guard lock(mutex);
            cancels.push_back(id);
        }
        curl_multi_wakeup(multi);
    }
    std::vector<Finished> TakeFinished() {
        std::lock_guard lock(mutex);
        return std::exchange(finished, {});
    }

    // Main-thread side: every call not yet delivered, and refusals waiting for the next frame.
    std::map<uint64_t, HttpCallPtr> calls;
    std::vector<Finished> refused;
    uint64_t nextId = 1;

  private:
    void Main() {
        std::map<uint64_t, std::unique_ptr<Transfer>> active;
        for (;;) {
            std::vector<Request> adding;
            std::vector<uint64_t> cancelling;
            {
                std::lock_guard lock(mutex);
                // Stopping drops whatever is still queued: those requests are never sent and
                // publish no result.
                if (stop) break;
                // Taking the lists by swap keeps the lock short, so the main thread never waits
                // behind curl's work.
                adding.swap(incoming);
                cancelling.swap(cancels);
            }
            for (uint64_t id : cancelling) {
                auto it = active.find(id);
                if (it == active.end()) continue;
                curl_multi_remove_handle(multi, it->second->easy);
                active.erase(it);
            }
            for (Request& r : adding) {
                auto t = Begin(std::move(r));
                if (!t->easy) {
                    Publish(t->request.id,
                            {HttpOutcome::TransportFailure, 0, {}, "cannot set up the request"});
                    continue;
                }
                curl_multi_add_handle(multi, t->easy);
                // Moving the pointer leaves the Transfer where it is, so the addresses given to
                // curl in Begin stay valid.
                active[t->request.id] = std::move(t);
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                // Recovers the Transfer that Begin attached to the handle.
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                CURLcode rc = msg->data.result;
                HttpResult result;
                // OK means only that an answer arrived in full: a 404 or a 302 lands here too,
                // becomes HttpFailure and keeps its body.
                if (rc == CURLE_OK) {
                    long status = 0;
                    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
                    result.status = int(status);
                    result.outcome =
                        status >= 200 && status < 300 ? HttpOutcome::Success : HttpOutcome::HttpFailure;
                    result.body = std::move(t->response);
                } else {
                    result.outcome = HttpOutcome::TransportFailure;
                    // The most specific reason wins: our own size check, then curl's detailed
                    // message, then the general text for the code.
                    result.error = t->tooBig
                                       ? "the response is larger than " +
                                             std::to_string(t->request.options.maxResponseBytes) + " bytes"
                                       : (t->error[0] ? t->error : curl_easy_strerror(rc));
                }
                // Copied because erasing the entry destroys the Transfer, and the message belongs
                // to a handle about to be removed.
                uint64_t id = t->request.id;
                curl_multi_remove_handle(multi, t->easy);
                active.erase(id);
                Publish(id, std::move(result));
            }
            // Sleeps until a socket is ready, a curl timer is due, a wake-up arrives or a second
            // passes.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Detaches what is still running before the map destroys it.
        for (auto& [id, t] : active) curl_multi_remove_handle(multi, t->easy);
    }

    // Takes the request over first, so the strings and buffers curl is pointed at live in the
    // Transfer. If no handle can be made, easy stays null and Main publishes a failure.
    std::unique_ptr<Transfer> Begin(Request r) {
        auto t = std::make_unique<Transfer>();
        t->request = std::move(r);
        CURL* e = curl_easy_init();
        if (!e) return t;
        t->easy = e;
        const Request& q = t->request;
        curl_easy_setopt(e, CURLOPT_URL, q.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        // Keeps curl from using signals for time-outs, which do not mix with threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, const_cast<TrustSet*>(q.trust.get()));
        // Curl takes whole milliseconds: 2.5 seconds becomes 2500.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(q.options.connectTimeoutSeconds * 1000));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(q.options.timeoutSeconds * 1000));
        // Turns down a body whose announced length is already too large; OnData covers lengths not
        // known in advance.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(q.options.maxResponseBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
        curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str());
        curl_easy_setopt(e, CURLOPT_USERAGENT, "PrintBook/0.1");
        if (q.method == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // Curl does not copy the body, and the explicit size lets it contain zero bytes.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, q.body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(q.body.size()));
            t->headers = curl_slist_append(t->headers, ("Content-Type: " + q.contentType).c_str());
            t->headers = curl_slist_append(t->headers, "Expect:");  // no wait for a 100 Continue
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        }
        return t;
    }

    void Publish(uint64_t id, HttpResult result) {
        std::lock_guard lock(mutex);
        finished.push_back({id, std::move(result)});
    }

    CURLM* multi;
    std::string noProxy;
    std::thread thread;
    std::mutex mutex;
    std::vector<Request> incoming;
    std::vector<uint64_t> cancels;
    std::vector<Finished> finished;
    bool stop = false;
};

namespace {
// Starts as an empty set, so requests made before Configure still carry a valid pointer.
std::shared_ptr<const TrustSet>& CurrentTrust() {
    static std::shared_ptr<const TrustSet> trust = std::make_shared<TrustSet>();
    return trust;
}
}  // namespace

void HttpCall::Cancel() {
    // A finished call keeps its result, so cancelling it from its own callback does nothing.
    if (IsDone() || cancelled) return;
    cancelled = true;
    done = nullptr;
    HttpClient& client = HttpClient::Get();
    if (client.worker) {
        // This is what silences the call: a result already on its way finds no entry in RunPhase
        // and is discarded.
        client.worker->calls.erase(id);
        client.worker->Cancel(id);
    }
}

HttpClient& HttpClient::Get() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() {
    // Done before any worker exists, as curl's global setup should precede its use on other
    // threads.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Engine::Get().AddSystem(FramePhase::PlatformEvents, this);
}

HttpClient::~HttpClient() {
    Shutdown();
}

void HttpClient::Configure(const HttpOptions& o) {
    options = o;
    CurrentTrust() = LoadTrust(o.extraCaFile);
}

HttpCallPtr HttpClient::Post(const std::string& url, const std::string& contentType, std::string body,
                             Callback done) {
    return Start("POST", url, contentType, std::move(body), std::move(done));
}

HttpCallPtr HttpClient::Fetch(const std::string& url, Callback done) {
    return Start("GET", url, {}, {}, std::move(done));
}

HttpCallPtr HttpClient::Start(const std::string& method, const std::string& url,
                              const std::string& contentType, std::string body, Callback done) {
    // Created on first use, and again if a request follows Shutdown.
    if (!worker) worker = std::make_unique<HttpWorker>();
    auto call = std::make_shared<HttpCall>();
    call->id = worker->nextId++;
    call->done = std::move(done);
    worker->calls[call->id] = call;
    if (!IsHttps(url)) {
        // Held for the next RunPhase, so a refusal arrives like any other result and never inside
        // this call.
        worker->refused.push_back({call->id, {HttpOutcome::Refused, 0, {}, "only https:// is allowed"}});
        return call;
    }
    worker->Add({call->id, method, url, contentType, std::move(body), options, CurrentTrust()});
    return call;
}

size_t HttpClient::InFlight() const {
    return worker ? worker->calls.size() : 0;
}

void HttpClient::RunPhase() {
    if (!worker || worker->calls.empty()) return;
    // Both lists are moved out first, so callbacks can start new requests while this batch is
    // delivered. Refusals come before completed transfers.
    std::vector<HttpWorker::Finished> ready = std::exchange(worker->refused, {});
    for (auto& f : worker->TakeFinished()) ready.push_back(std::move(f));
    for (auto& f : ready) {
        auto it = worker->calls.find(f.id);
        if (it == worker->calls.end()) continue;  // cancelled
        HttpCallPtr call = std::move(it->second);
        // Removed before the callback runs, so InFlight no longer counts it there.
        worker->calls.erase(it);
        call->result = std::move(f.result);
        // Emptying the stored function lets go of its captures after the call, even when it
        // captured the HttpCall itself.
        if (auto done = std::exchange(call->done, nullptr)) done(call->result);
    }
}

// Callers may still hold these calls: they are marked cancelled but stay Pending, so IsDone never
// becomes true for them.
void HttpClient::OnEngineReset() {
    if (!worker) return;
    auto calls = std::exchange(worker->calls, {});
    for (auto& [id, call] : calls) {
        call->cancelled = true;
        call->done = nullptr;
        worker->Cancel(id);
    }
    worker->refused.clear();
}

void HttpClient::Shutdown() {
    // Detaches the calls while the worker still exists; destroying it then joins the thread.
    OnEngineReset();
    worker.reset();
}

}  // namespace pb
