/*
 * Runs the analytics client and the remote settings service against a local HTTPS server, and
 * checks the requests that arrive and the state that is left behind. A test scripts the server's
 * answer, starts a request, then steps engine frames until a condition on the client side holds.
 * The services, the storage and the engine are singletons, so the fixture resets them around each
 * test to keep one test's events and settings out of the next.
 */
#include <nlohmann/json.hpp>

#include "ads/RemoteSetter.h"
#include "net/NetFixture.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Time.h"
#include "platform/prefs/Storage.h"
#include "platform/remote/RemoteSettings.h"
#include "platform/remote/RemoteSettingsService.h"

namespace {

using pb::DesktopAnalytics;

class ServicesNet : public pbtest::NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        pb::Storage::OpenInMemory();
        pb::RemoteSettings::Get().Clear();
    }
    // Analytics closes while the engine and the storage are still up, and the storage goes last.
    void TearDown() override {
        DesktopAnalytics::Get().Close();
        NetTest::TearDown();
        pb::RemoteSettings::Get().Clear();
        pb::Storage::Close();
    }
    // Left out of SetUp so that a test can script the server's answer before analytics opens. The
    // endpoint is a base address: the tests expect /events and /app_link to be appended to it.
    void OpenAnalytics() {
        pb::AnalyticsOptions o;
        o.endpoint = server.Url("/collect");
        o.appIdentifier = "com.nortvale.printbook";
        DesktopAnalytics::Get().Open("", o);
    }
};

TEST_F(ServicesNet, EventsArePostedInOrderAndLeaveTheOutboxOnlyAfterATwoHundred) {
    server.Answer(503);
    OpenAnalytics();
    auto& sdk = DesktopAnalytics::Get();
    sdk.LogAppEvent("launch", 1.0f, {{"retention", 0}});
    sdk.LogAppEvent("try", 1.0f, {{"retention", 0}, {"stage", 1}});
    // The server can have the request on record before the client has its reply, so the wait also
    // asks for no call in flight.
    ASSERT_TRUE(
        FramesUntil([&] { return server.Requests().size() == 1 && pb::HttpClient::Get().InFlight() == 0; }));
    // Extra frames give the refusal time to be handled, so an outbox wrongly emptied by it would
    // show below.
    pb::Engine::Get().RunFrames(2);
    EXPECT_EQ(sdk.Outbox().Count(), 2);  // refused: kept

    server.Answer(200);
    sdk.LogAppEvent("clear", 1.0f, {{"retention", 0}, {"stage", 1}});
    ASSERT_TRUE(FramesUntil([&] { return sdk.Outbox().Count() == 0; }));  // after the back-off
    auto got = server.Requests();
    // One refused request and at least one accepted. The last must carry all three events, the two
    // refused ones first.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got.back().path, "/collect/events");
    EXPECT_EQ(got.back().contentType, "application/json");
    auto body = nlohmann::json::parse(got.back().body);
    EXPECT_EQ(body["app_id"], "com.nortvale.printbook");
    ASSERT_EQ(body["events"].size(), 3u);
    EXPECT_EQ(body["events"][0]["name"], "launch");
    // nlohmann::json sorts object keys by default, so the dumped text does not depend on the order
    // in which the params were written.
    EXPECT_EQ(body["events"][1]["params"].dump(), R"({"retention":0,"stage":1})");
    EXPECT_EQ(body["events"][2]["name"], "clear");
}

TEST_F(ServicesNet, TheDeferredAppLinkComesFromTheEndpointsAnswer) {
    OpenAnalytics();
    struct Case {
        int status;
        std::string answer, link;
    } cases[] = {{200, R"({"target_url":"fb123://promo"})", "fb123://promo"},
                 {200, R"({"target_url":null})", ""},
                 {200, "not json", ""},
                 {404, R"({"target_url":"fb123://promo"})", ""}};
    for (const Case& c : cases) {
        server.Answer(c.status, c.answer);
        // Starts without a value, so the wait can tell a callback that has not run from one that
        // ran and found no link, which stores an empty string.
        std::optional<std::string> link;
        DesktopAnalytics::Get().FetchDeferredAppLink(
            [&](const pb::AppLinkResult& r) { link = r.targetUrl.value_or(""); });
        ASSERT_TRUE(FramesUntil([&] { return link.has_value(); })) << c.answer;
        EXPECT_EQ(*link, c.link) << c.answer;
        EXPECT_EQ(server.Requests().back().path, "/collect/app_link");
    }
}

TEST_F(ServicesNet, RemoteSettingsFromHttpsAreCachedForAFailedFetch) {
    pb::Scene* scene = pb::Engine::Get().Scenes().CreateScene("game");
    auto* setter = scene->CreateObject("RemoteSetter")->AddComponent<RemoteSetter>();
    std::vector<bool> fromServer;
    auto c =
        pb::RemoteSettings::Get().onCompleted.Connect([&](bool s, bool, int) { fromServer.push_back(s); });

    server.Answer(200, R"({"ZR_Control_Test": 2, "ZR_Brush_Point": 1.5})");
    pb::RemoteSettingsService::Get().Start(server.Url("/remote.json"));
    ASSERT_TRUE(FramesUntil([&] { return pb::RemoteSettingsService::Get().Completed(); }));
    // Comparing the whole vector also checks that the signal fired exactly once.
    EXPECT_EQ(fromServer, std::vector<bool>{true});
    EXPECT_EQ(setter->ControlVar(), 2);

    // A server error, a redirect and a valid JSON body of the wrong shape all count as failures,
    // and the values 2 and 1.5 from the first fetch must survive each.
    for (int status : {500, 302, 200}) {
        server.Answer(status, status == 200 ? "[\"not an object\"]" : "{}");
        fromServer.clear();
        pb::RemoteSettingsService::Get().Start(server.Url("/remote.json"));
        // Start has to take Completed back to false. If it stayed true from the round before, the
        // wait would end at once with fromServer still empty.
        ASSERT_TRUE(FramesUntil([&] { return pb::RemoteSettingsService::Get().Completed(); }));
        EXPECT_EQ(fromServer, std::vector<bool>{false}) << status;
        EXPECT_EQ(setter->ControlVar(), 2) << status;
        EXPECT_FLOAT_EQ(setter->BrushPos(), 1.5f) << status;
    }
}

}  // namespace
