/*
 * Runs the daily access report from end to end, with a fake clock, scripted analytics and device,
 * and a loopback HTTPS server that records the posted forms. A test sets its conditions, calls
 * Start, and lets Settle run frames until no routine is left; then it looks at the server's
 * requests and at the date stored under PREF_LAST_ACCESS_DATE. Preferences outlive Start, so
 * several starts in one test build on each other, and the stored date decides whether the next one
 * posts.
 */
#include <string>
#include <vector>

#include "net/NetFixture.h"
#include "platform/analytics/Analytics.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Culture.h"
#include "platform/device/Device.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/Storage.h"
#include "platform/settings/Settings.h"
#include "publisher/Accessor.h"
#include "publisher/EveryDay.h"
#include "publisher/Identifier.h"
#include "publisher/Referrer.h"

namespace {

using Nortvale::Accessor;
using Nortvale::EveryDay;

constexpr const char* kForm = "application/x-www-form-urlencoded";
// MD5 of "device-id" followed by the seconds of 2024-03-07 12:00:00 UTC, 1709812800.
constexpr const char* kCuid = "1016507282a1eec951d185f58ecdab94";

// The daily access report of a start of the app, against the loopback server.
class AccessReport : public pbtest::NetTest {
  protected:
    // The base class comes first, because the endpoint needs the port of the running server.
    // In-memory storage gives the test empty preferences, so no stored date holds back its first
    // report.
    void SetUp() override {
        NetTest::SetUp();
        pb::Storage::OpenInMemory();
        pb::Clock::SetCurrent(&clock);
        pb::Culture::SetCurrentForTests(&culture);
        pb::Analytics::SetCurrent(&analytics);
        pb::Device::SetCurrent(&device);
        UseEndpoint(server.Url("/client/access"));
        analytics.initialized = true;  // the SDK is up: the referrer is ready at its first frame
    }
    // The globals point at members of this fixture, so they have to be cleared before the fixture
    // is destroyed.
    void TearDown() override {
        NetTest::TearDown();
        pb::Settings::Reset();
        pb::Clock::SetCurrent(nullptr);
        pb::Culture::SetCurrentForTests(nullptr);
        pb::Analytics::SetCurrent(nullptr);
        pb::Device::SetCurrent(nullptr);
        pb::Storage::Close();
    }
    static void UseEndpoint(const std::string& url) {
        pb::Settings s;
        // SetValue returns an empty text when it accepts the value and a message when it does not.
        // The settings object is new, so it carries nothing over from an earlier call.
        ASSERT_EQ(s.SetValue("publisher.access_endpoint", url), "");
        pb::Settings::Set(std::move(s));
    }
    // A start of the app: the coordinator comes up in a fresh scene.
    EveryDay* Start() {
        // The reset takes the previous start's scene and coordinator away, while the preferences
        // stay, as they would when an app is closed and opened again.
        pb::Engine::Get().Reset();
        pb::Engine::Get().Scenes().CreateScene("game")->CreateObject("EveryDay")->AddComponent<EveryDay>();
        return EveryDay::Instance();
    }
    // Frames until the helpers are ready and the report's routine has ended.
    bool Settle() {
        // The report's routine does not exist yet right after Start, and a count of 0 would end
        // the wait at once. The two frames let it begin first.
        pb::Engine::Get().RunFrames(2);
        return FramesUntil([] { return pb::RoutineScheduler::Get().Count() == 0; }, 30);
    }
    // Checks the method, path and type of all requests received so far, then gives their bodies in
    // order of arrival. It uses EXPECT because ASSERT does not compile in a function that returns
    // a value.
    std::vector<std::string> Bodies() {
        std::vector<std::string> out;
        for (auto& r : server.Requests()) {
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.path, "/client/access");
            EXPECT_EQ(r.contentType, kForm);
            out.push_back(r.body);
        }
        return out;
    }

    pb::FakeClock clock{pb::DateTime::FromParts(2024, 3, 7, 12, 0, 0, pb::DateKind::Utc)};
    // Decides the text of the stored date: 3/7/2024 here, while the German culture used further
    // down writes 31.12.2024.
    pb::Culture culture = pb::Culture::FromLocaleName("en_US.UTF-8");
    pb::ScriptedAnalytics analytics;
    pb::ScriptedDevice device;
};

TEST_F(AccessReport, TheFormCarriesItsFieldsInOrderWithTheTrackingAndNetworkConditions) {
    // With tracking off the idfa field is left out; with tracking on and no identifier it stays as
    // an empty "idfa=". The network field appears when PREF_REFERRER is stored. In the last case
    // "a b+c" becomes "a%20b%2bc", a space as %20 and hex digits in lower case, and the cuid
    // differs because it is made from another device id.
    struct Case {
        const char* what;
        std::string advertisingId;
        bool tracking;
        bool facebook;
        std::string deviceId;
        std::string body;
    } cases[] = {
        {"tracking on, network stored", "ad-1", true, true, "device-id",
         std::string("cc=US&platform=android&package_name=com.nortvale.printbook&cuid=") + kCuid +
             "&idfv=device-id&idfa=ad-1&network=facebook"},
        {"tracking off: no idfa", "ad-1", false, false, "device-id",
         std::string("cc=US&platform=android&package_name=com.nortvale.printbook&cuid=") + kCuid +
             "&idfv=device-id"},
        {"tracking on, empty identifier", "", true, false, "device-id",
         std::string("cc=US&platform=android&package_name=com.nortvale.printbook&cuid=") + kCuid +
             "&idfv=device-id&idfa="},
        {"a space and a plus sign", "ad 1+2", true, false, "a b+c",
         "cc=US&platform=android&package_name=com.nortvale.printbook&cuid=568f0b21fc9411254f00338460ca8f42"
         "&idfv=a%20b%2bc&idfa=ad%201%2b2"},
    };
    pb::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases run on the same day, so a date left by the previous case would stop the next
        // report.
        pb::Prefs::DeleteAll();
        if (c.facebook) pb::Prefs::SetInt("PREF_REFERRER", 1);
        analytics.initialized = true;
        device.servesAdvertisingId = true;
        device.uniqueIdentifier = c.deviceId;
        size_t before = server.Requests().size();
        Start();
        // Gives the new scene its first frames, so the helpers have started before the device
        // answers.
        pbtest::NetTest::FramesUntil([] { return pb::Time::FrameCount() > 2; });
        device.Answer(c.advertisingId, c.tracking);
        ASSERT_TRUE(Settle());
        auto bodies = Bodies();
        ASSERT_EQ(bodies.size(), before + 1);
        EXPECT_EQ(bodies.back(), c.body);
        EXPECT_EQ(pb::Prefs::GetString("PREF_LAST_ACCESS_DATE"), "3/7/2024");
    }
    // No identifier and no body reaches the log.
    for (const std::string& line : log.Lines())
        for (const char* secret : {kCuid, "device-id", "ad-1", "idfv", "cuid="})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(AccessReport, ElevenFailuresOneSecondApartStoreNothing) {
    server.Answer(500);
    Start();
    pb::Engine::Get().RunFrames(2);
    // Holds the time at which a frame first saw each request. The inner loop catches up when
    // several have arrived since the last frame.
    std::vector<double> postedAt;
    ASSERT_TRUE(FramesUntil([&] {
        size_t n = server.Requests().size();
        while (postedAt.size() < n) postedAt.push_back(pb::Time::RealTime());
        return pb::RoutineScheduler::Get().Count() == 0;
    }));
    pb::Engine::Get().RunFrames(120);
    // The first attempt and ten retries. The 120 extra frames before this line leave time for a
    // twelfth to show itself.
    EXPECT_EQ(server.Requests().size(), 11u);
    for (size_t i = 1; i < postedAt.size(); ++i) EXPECT_GE(postedAt[i] - postedAt[i - 1], 1.0 - 1e-6);
    EXPECT_FALSE(pb::Prefs::HasKey("PREF_LAST_ACCESS_DATE"));
    // The next start tries again.
    server.Answer(200);
    Start();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Requests().size(), 12u);
}

TEST_F(AccessReport, ASuccessStoresTheUtcDateInTheShortFormAndTheSameDayPostsNothingMore) {
    // With the offset of 120 minutes, local time is 01:30 on 1 January 2025, so a stored
    // 12/31/2024 can only come from the UTC date.
    clock.SetUtcNow(pb::DateTime::FromParts(2024, 12, 31, 23, 30, 0, pb::DateKind::Utc));
    clock.SetUtcOffsetMinutes(120);  // local time is already the next year
    Start();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(pb::Prefs::GetString("PREF_LAST_ACCESS_DATE"), "12/31/2024");
    ASSERT_EQ(server.Requests().size(), 1u);

    // In seconds: 23:30 becomes 23:50 UTC, still the same day. The 60 minutes added further down
    // lead to 00:50 on 1 January.
    clock.Advance(20 * 60);
    Start();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Requests().size(), 1u);

    // Another date format the same day is another text: reported again.
    pb::Culture german = pb::Culture::FromLocaleName("de_DE.UTF-8");
    pb::Culture::SetCurrentForTests(&german);
    Start();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(pb::Prefs::GetString("PREF_LAST_ACCESS_DATE"), "31.12.2024");

    clock.Advance(60 * 60);  // the next UTC day
    Start();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(pb::Prefs::GetString("PREF_LAST_ACCESS_DATE"), "01.01.2025");
}

TEST_F(AccessReport, UntrustedAndMisnamedServersGetNothingAndTheReportFails) {
    pbtest::TestCa stranger(dir / "stranger.pem");
    pbtest::HttpsTestServer untrusted(stranger);
    // This certificate comes from the authority the client trusts but names another host, so the
    // name check alone has to turn it away.
    pbtest::HttpsTestServer misnamed(ca, "DNS:print-book.invalid");
    for (pbtest::HttpsTestServer* peer : {&untrusted, &misnamed}) {
        UseEndpoint(peer->Url("/client/access"));
        Start();
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(peer->Requests().empty());
        EXPECT_FALSE(pb::Prefs::HasKey("PREF_LAST_ACCESS_DATE"));
    }
}

TEST_F(AccessReport, AServerThatNeverAnswersFailsAfterTheTimeOutAndIsRetried) {
    pbtest::SilentServer silent;
    // Changing a copy of the current options keeps the trust in the test authority. Eleven
    // time-outs of 0.2 s and ten pauses of a second make about 12 s; at 30 s the time-outs alone
    // would take 330 s.
    pb::HttpOptions o = pb::HttpClient::Get().Options();
    o.timeoutSeconds = 0.2;  // 30 s in the game
    pb::HttpClient::Get().Configure(o);
    UseEndpoint(silent.Url("/client/access"));
    Start();
    ASSERT_TRUE(Settle());  // eleven time-outs, then the routine ends
    EXPECT_FALSE(pb::Prefs::HasKey("PREF_LAST_ACCESS_DATE"));
}

TEST_F(AccessReport, AnHttpEndpointIsRefusedBySettingsAndClient) {
    std::string http = "http://127.0.0.1:" + std::to_string(server.port) + "/client/access";
    pb::Settings s;
    EXPECT_NE(s.SetValue("publisher.access_endpoint", http), "");
    UseEndpoint("");  // the report is off
    Start();
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(pb::Prefs::HasKey("PREF_IDCU"));  // no form was built
    // Hands the plain address straight to the Accessor, past the settings that refused it, so that
    // the client's own refusal is put to the test.
    auto* accessor =
        pb::Engine::Get().Scenes().ActiveScene()->CreateObject("a")->AddComponent<Accessor>(http);
    accessor->Access();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(pb::Prefs::HasKey("PREF_LAST_ACCESS_DATE"));
}

TEST_F(AccessReport, TheReportStartsOnceWhicheverHelperIsReadyLast) {
    // The referrer last: the SDK comes up after the identifier answered.
    analytics.initialized = false;
    Start();
    pb::Engine::Get().RunFrames(90);
    EXPECT_TRUE(EveryDay::Instance()->identifier->IsIdentifierReady());
    EXPECT_FALSE(EveryDay::Instance()->referrer->IsReferrerReady());
    EXPECT_EQ(pb::HttpClient::Get().InFlight(), 0u);
    analytics.initialized = true;
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Requests().size(), 1u);

    // The identifier last: the referrer is ready at once with a stored network.
    pb::Prefs::DeleteKey("PREF_LAST_ACCESS_DATE");
    pb::Prefs::SetInt("PREF_REFERRER", 1);
    // Makes the identifier wait for device.Answer, so that it is the helper that is ready last.
    device.servesAdvertisingId = true;
    Start();
    pb::Engine::Get().RunFrames(30);
    EXPECT_TRUE(EveryDay::Instance()->referrer->IsReferrerReady());
    EXPECT_EQ(pb::HttpClient::Get().InFlight(), 0u);
    device.Answer("ad", true);
    ASSERT_TRUE(Settle());
    // Time for a wrongly repeated report to arrive. The expected 2 is one request for each of the
    // two starts.
    pb::Engine::Get().RunFrames(60);
    EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
