/*
 * Provides the peers the network tests talk to: a TLS server that records requests, a port that
 * accepts and stays mute, and a port that refuses. MakeCert builds both the self-signed authority
 * and the server certificates; TestCa keeps the signing key, and HttpsTestServer has its
 * certificate issued while it is constructed. After that the server runs on its own thread,
 * sharing the recorded requests and the planned answer with the test under a mutex.
 */
#pragma once
// A real HTTPS server on loopback for the network tests, with certificates made here: a test CA
// whose PEM file the client trusts through the extra-CA setting, and server certificates it signs.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "storage/TempDir.h"

namespace pbtest {

struct Pkey {
    EVP_PKEY* p = EVP_EC_gen("P-256");
    ~Pkey() { EVP_PKEY_free(p); }
};

inline void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    // The certificate takes a copy of the extension, at the end of its list, so the original is
    // freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// The caller owns the result. Without an issuer the certificate is signed with its own key. The
// alternative name also picks the kind: null makes an authority that may sign others, a text makes
// a server certificate for those hosts.
inline X509* MakeCert(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                      const char* subjectAltName) {
    static std::atomic<long> serial{1};
    X509* cert = X509_new();
    // Versions count from zero, so 2 means X.509 version 3, which the extensions below need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    // Has to equal the issuer's subject name, or a client could not link the certificate to its
    // authority.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509_set_pubkey(cert, key);
    X509* signer = issuer ? issuer : cert;
    if (subjectAltName) {
        AddExt(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExt(cert, signer, NID_subject_alt_name, subjectAltName);
    } else {
        AddExt(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExt(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Comes last, because the signature covers all the fields and extensions set above.
    X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

// A certificate authority of the tests; its certificate is written to a PEM file.
class TestCa {
  public:
    explicit TestCa(const std::string& pemPath) : pemPath(pemPath) {
        cert = MakeCert("Print Book Test CA", key.p, nullptr, nullptr, nullptr);
        FILE* f = std::fopen(pemPath.c_str(), "wb");
        PEM_write_X509(f, cert);
        std::fclose(f);
    }
    ~TestCa() { X509_free(cert); }
    // A copy would free the same certificate and key a second time.
    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;

    X509* Issue(EVP_PKEY* serverKey, const char* subjectAltName) const {
        return MakeCert("Print Book Test Server", serverKey, cert, key.p, subjectAltName);
    }
    const std::string pemPath;

  private:
    Pkey key;
    X509* cert = nullptr;
};

// An HTTPS server on 127.0.0.1 that records every request and answers with `status`.
class HttpsTestServer {
  public:
    struct Received {
        std::string method, path, contentType, body;
    };

    HttpsTestServer(const TestCa& ca, const char* subjectAltName = "DNS:localhost,IP:127.0.0.1") {
        X509* cert = ca.Issue(key.p, subjectAltName);
        server = std::make_unique<httplib::SSLServer>(cert, key.p);
        // The server's TLS context holds its own reference by now, so this one can go.
        X509_free(cert);
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            {
                // Handlers run on the server's threads. Recording comes before answering, so a
                // client that has its response finds the request already listed.
                std::lock_guard lock(mutex);
                received.push_back({req.method, req.path, req.get_header_value("Content-Type"), req.body});
            }
            res.status = status;
            std::lock_guard lock(mutex);
            if (!location.empty()) res.set_header("Location", location);
            res.set_content(answer, "application/json");
        };
        server->set_keep_alive_max_count(1);  // one request per connection: stop() waits for none
        server->Post(".*", handler);
        server->Get(".*", handler);
        port = server->bind_to_any_port("127.0.0.1");
        // The port is bound before the thread starts, so it is known at once. The wait that
        // follows means that a finished constructor leaves a server ready for calls and for
        // stop().
        thread = std::thread([this] { server->listen_after_bind(); });
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HttpsTestServer() {
        // Has to come before the join, since the thread stays in its listen loop until the server
        // is stopped.
        server->stop();
        thread.join();
    }

    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return "https://" + host + ":" + std::to_string(port) + path;
    }
    std::vector<Received> Requests() {
        std::lock_guard lock(mutex);
        return received;
    }
    // Holds for all later requests until the next call. Leaving out the body or the redirect
    // clears the one set before.
    void Answer(int code, std::string body = "", std::string redirectTo = "") {
        std::lock_guard lock(mutex);
        status = code;
        answer = std::move(body);
        location = std::move(redirectTo);
    }

    int port = 0;

  private:
    Pkey key;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    std::mutex mutex;
    std::vector<Received> received;
    std::atomic<int> status{200};
    std::string answer, location;
};

// A port that takes connections and never says a word.
class SilentServer {
  public:
    SilentServer() {
        // The port in the address stays 0, so the kernel picks a free one and getsockname reads it
        // back. Connections are not accepted and stay queued; a backlog of 16 has room for the
        // eleven attempts of an access report.
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 16);  // the kernel completes the handshake; nobody reads
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd); }
    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port) + path;
    }
    int port = 0;

  private:
    int fd = -1;
};

// A loopback port with nothing listening: connections are refused at once.
inline int ClosedPort() {
    // Binding to port 0 yields a free number. The socket is closed without ever listening, so what
    // remains is a port on which nobody answers.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace pbtest
