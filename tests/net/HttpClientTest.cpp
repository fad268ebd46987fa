/*
 * Checks which outcome HttpClient gives a call, using real loopback servers that answer, stay
 * silent or show the wrong certificate. A test starts a call, runs frames through Wait until it is
 * done, and then reads the result; the server's own record shows whether anything was really sent.
 * Tests that change one option copy the current ones and configure the copy, which keeps the
 * fixture's test authority trusted.
 */
#include <string>

#include "net/NetFixture.h"
#include "platform/engine/Time.h"

namespace {

using pb::HttpClient;
using pb::HttpOutcome;
using pbtest::NetTest;

TEST_F(NetTest, PostArrivesWithItsBodyAndContentTypeAndCompletesInALaterFrame) {
    server.Answer(200, "{\"ok\":true}");
    // Counts callback runs: the result has to be delivered once, not again in a later frame.
    int calls = 0;
    auto call = HttpClient::Get().Post(server.Url("/client/access"), "application/x-www-form-urlencoded",
                                       "a=1&b=2", [&](const pb::HttpResult& r) {
                                           ++calls;
                                           EXPECT_EQ(r.body, "{\"ok\":true}");
                                       });
    EXPECT_FALSE(call->IsDone());  // never inside the call that started it
    ASSERT_TRUE(Wait(call));
    EXPECT_EQ(call->Result().outcome, HttpOutcome::Success);
    EXPECT_EQ(call->Result().status, 200);
    EXPECT_EQ(calls, 1);
    auto got = server.Requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].path, "/client/access");
    EXPECT_EQ(got[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(got[0].body, "a=1&b=2");
}

TEST_F(NetTest, OnlyTwoHundredsSucceedAndRedirectsAreNotFollowed) {
    // The rows sit on the edges of the ranges: 299 still succeeds, while 301 to 399 fail just as
    // 400 and above do.
    struct Case {
        int status;
        HttpOutcome outcome;
    } cases[] = {{200, HttpOutcome::Success},     {204, HttpOutcome::Success},
                 {299, HttpOutcome::Success},     {301, HttpOutcome::HttpFailure},
                 {302, HttpOutcome::HttpFailure}, {304, HttpOutcome::HttpFailure},
                 {399, HttpOutcome::HttpFailure}, {400, HttpOutcome::HttpFailure},
                 {404, HttpOutcome::HttpFailure}, {500, HttpOutcome::HttpFailure}};
    for (const Case& c : cases) {
        size_t before = server.Requests().size();
        // The Location header is sent with every status here. The server answers and records any
        // path, so a redirect that was followed would add a second request, for /elsewhere.
        server.Answer(c.status, "", server.Url("/elsewhere"));
        auto call = HttpClient::Get().Post(server.Url("/client/access"), "text/plain", "x");
        ASSERT_TRUE(Wait(call)) << c.status;
        EXPECT_EQ(call->Result().outcome, c.outcome) << c.status;
        EXPECT_EQ(call->Result().status, c.status);
        auto got = server.Requests();
        ASSERT_EQ(got.size(), before + 1) << c.status;  // a redirect is not followed
        EXPECT_EQ(got.back().path, "/client/access");
    }
}

TEST_F(NetTest, UntrustedOrMisnamedServersGetNoRequestAndFail) {
    pbtest::TestCa stranger(dir / "stranger.pem");
    pbtest::HttpsTestServer untrusted(stranger);
    pbtest::HttpsTestServer misnamed(ca, "DNS:print-book.invalid");
    // The peer is a reference because a server, with its thread and mutex, cannot be copied. The
    // misnamed one is tried by address and as localhost, and its certificate covers neither.
    struct Case {
        const char* what;
        pbtest::HttpsTestServer& peer;
        std::string url;
    } cases[] = {
        {"certificate from an unknown authority", untrusted, untrusted.Url("/client/access")},
        {"name does not match", misnamed, misnamed.Url("/client/access")},
        {"name does not match (localhost)", misnamed, misnamed.Url("/client/access", "localhost")},
    };
    for (Case& c : cases) {
        auto call = HttpClient::Get().Post(c.url, "text/plain", "cuid=secret");
        ASSERT_TRUE(Wait(call)) << c.what;
        EXPECT_EQ(call->Result().outcome, HttpOutcome::TransportFailure) << c.what;
        // The handshake fails before the request is written, so the body does not reach the peer.
        EXPECT_TRUE(c.peer.Requests().empty()) << c.what;
    }
    // The trusted server under the name on its certificate is fine.
    auto ok = HttpClient::Get().Post(server.Url("/", "localhost"), "text/plain", "x");
    ASSERT_TRUE(Wait(ok));
    EXPECT_EQ(ok->Result().outcome, HttpOutcome::Success);
}

TEST_F(NetTest, WithoutTheExtraCaTheTestServerIsNotTrusted) {
    // Default options replace the fixture's, and with them goes the extra authority. The failure
    // shows that the other tests succeed because of that setting and not because checking is off.
    HttpClient::Get().Configure({});
    auto call = HttpClient::Get().Post(server.Url("/"), "text/plain", "x");
    ASSERT_TRUE(Wait(call));
    EXPECT_EQ(call->Result().outcome, HttpOutcome::TransportFailure);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(NetTest, PlainHttpAndOtherSchemesAreRefusedWithoutSending) {
    for (std::string url : {"http://127.0.0.1:" + std::to_string(server.port) + "/client/access",
                            std::string("ftp://127.0.0.1/x"), std::string("file:///etc/passwd"),
                            std::string("127.0.0.1/x"), std::string("")}) {
        auto call = HttpClient::Get().Post(url, "text/plain", "x");
        // A refusal also arrives in a later frame, so callers can treat it like any other result.
        EXPECT_FALSE(call->IsDone());
        ASSERT_TRUE(Wait(call)) << url;
        EXPECT_EQ(call->Result().outcome, HttpOutcome::Refused) << url;
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(NetTest, ATimeOutOfThirtySecondsIsTheDefault) {
    // The time-out tests configure shorter values, so the default is pinned here.
    EXPECT_EQ(pb::HttpOptions{}.timeoutSeconds, 30);
}

TEST_F(NetTest, AServerThatNeverAnswersIsATransportFailureAfterTheTimeOut) {
    pbtest::SilentServer silent;
    pb::HttpOptions o = HttpClient::Get().Options();
    o.timeoutSeconds = 0.5;  // the default 30 s, shortened for the test
    HttpClient::Get().Configure(o);
    auto call = HttpClient::Get().Post(silent.Url("/client/access"), "text/plain", "x");
    ASSERT_TRUE(Wait(call));
    EXPECT_EQ(call->Result().outcome, HttpOutcome::TransportFailure);
    // No response arrived, so there is no status to report and it stays 0.
    EXPECT_EQ(call->Result().status, 0);
}

TEST_F(NetTest, AResponseOverTheLimitIsRefused) {
    pb::HttpOptions o = HttpClient::Get().Options();
    // The limit is inclusive: a body of 1000 bytes succeeds and one of 1001 fails. The failure
    // counts as a transport failure although the server answered 200.
    o.maxResponseBytes = 1000;
    HttpClient::Get().Configure(o);
    struct Case {
        size_t size;
        HttpOutcome outcome;
    } cases[] = {{1000, HttpOutcome::Success},
                 {1001, HttpOutcome::TransportFailure},
                 {200000, HttpOutcome::TransportFailure}};
    for (const Case& c : cases) {
        server.Answer(200, std::string(c.size, 'x'));
        auto call = HttpClient::Get().Fetch(server.Url("/settings.json"));
        ASSERT_TRUE(Wait(call));
        EXPECT_EQ(call->Result().outcome, c.outcome) << c.size;
        if (c.outcome == HttpOutcome::Success) {
            EXPECT_EQ(call->Result().body.size(), c.size);
        }
    }
}

TEST_F(NetTest, CancelledAndResetCallsRunNoCallback) {
    int calls = 0;
    auto cancelled = HttpClient::Get().Post(server.Url("/"), "text/plain", "x", [&](auto&) { ++calls; });
    cancelled->Cancel();
    auto reset = HttpClient::Get().Post(server.Url("/"), "text/plain", "x", [&](auto&) { ++calls; });
    // The reset drops the second call while it is still pending. The third, started afterwards,
    // shows that the client still works, and waiting for it gives the dropped ones time to
    // misbehave.
    pb::Engine::Get().Reset();
    auto after = HttpClient::Get().Post(server.Url("/"), "text/plain", "x", [&](auto&) { ++calls; });
    ASSERT_TRUE(Wait(after));
    pb::Engine::Get().RunFrames(10);
    // The one callback belongs to the third call. The ten frames before this line would let a late
    // one from the first two raise the count.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(cancelled->IsDone());
    EXPECT_FALSE(reset->IsDone());
    EXPECT_EQ(HttpClient::Get().InFlight(), 0u);
}

}  // namespace
