/*
 * Exercises the identifier, referrer and coordinator components and the form encoder against the
 * fixture's scripted device, analytics, clock and in-memory preferences. The identifier and the
 * referrer become ready only once frames run, so the tests look at their state both before and
 * after calling Frames. Results are read from getters, ready signals, captured log lines and
 * stored preferences. Restart throws away the engine's objects but leaves the preferences, which
 * is how a later start of the app is played out.
 */
#include "platform/engine/GameObject.h"
#include "platform/prefs/Prefs.h"
#include "publisher/Accessor.h"
#include "publisher/EveryDay.h"
#include "publisher/Identifier.h"
#include "publisher/Referrer.h"
#include "services/ServicesFixture.h"

namespace {

using Nortvale::EveryDay;
using Nortvale::Identifier;
using Nortvale::Referrer;

using Publisher = pbtest::ServicesTest;

TEST_F(Publisher, CustomUserHashesTheDeviceIdAndTheSecondsOnceAndKeepsIt) {
    device.uniqueIdentifier = "abc";
    clock.SetUtcNow({pb::kUnixEpochTicks + 1'000'000'000 * pb::kTicksPerSecond, pb::DateKind::Utc});
    auto* id = scene->CreateObject("id")->AddComponent<Identifier>();
    // MD5 of the 13 bytes "abc1000000000".
    EXPECT_EQ(id->CustomUser(), "95518953b8be5024e99cd627b85c2cd7");
    EXPECT_EQ(pb::Prefs::GetString("PREF_IDCU"), "95518953b8be5024e99cd627b85c2cd7");
    // Both inputs of the hash change here, so the equal result below shows that the first value is
    // kept and not computed again.
    clock.Advance(86400 * 3);
    device.uniqueIdentifier = "other";
    EXPECT_EQ(id->CustomUser(), "95518953b8be5024e99cd627b85c2cd7");
}

TEST_F(Publisher, SecondsPast2038StayOneDecimalNumber) {
    device.uniqueIdentifier = "abc";
    // 3,000,000,000 exceeds the signed 32-bit maximum of 2,147,483,647; narrowed to 32 bits it
    // would enter the hashed text as -1294967296.
    clock.SetUtcNow({pb::kUnixEpochTicks + int64_t(3'000'000'000) * pb::kTicksPerSecond, pb::DateKind::Utc});
    auto* id = scene->CreateObject("id")->AddComponent<Identifier>();
    EXPECT_EQ(id->CustomUser(), Identifier::HashMd5("abc3000000000"));
}

TEST_F(Publisher, WithoutAdvertisingIdsTheIdentifierIsReadyEmptyWithTrackingOff) {
    // Storing 1 first means the 0 read back below must have been written by the component.
    pb::Prefs::SetInt("PREF_TRACKING_ENABLED", 1);
    auto* id = scene->CreateObject("id")->AddComponent<Identifier>();
    int raised = 0;
    auto c = id->onIdentifierReady.Connect([&] { ++raised; });
    EXPECT_FALSE(id->IsIdentifierReady());
    Frames(1);
    EXPECT_TRUE(id->IsIdentifierReady());
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(id->ForAdvertising(), "");
    EXPECT_EQ(pb::Prefs::GetInt("PREF_TRACKING_ENABLED", -1), 0);
    EXPECT_FALSE(id->TrackingEnabled());
}

TEST_F(Publisher, ThePlatformsAnswerSetsTheIdentifierAndTheTrackingFlag) {
    device.servesAdvertisingId = true;
    auto* id = scene->CreateObject("id")->AddComponent<Identifier>();
    EXPECT_TRUE(id->TrackingEnabled());  // 1 when absent
    // The scripted device holds its reply until Answer is called, so passing frames alone must not
    // make the identifier ready.
    Frames(3);
    EXPECT_FALSE(id->IsIdentifierReady());  // not before the platform answers
    device.Answer("ad-id-1", true);
    EXPECT_TRUE(id->IsIdentifierReady());
    EXPECT_EQ(id->ForAdvertising(), "ad-id-1");
    EXPECT_EQ(pb::Prefs::GetInt("PREF_TRACKING_ENABLED", -1), 1);
}

TEST_F(Publisher, InstanceFindsTheCoordinatorOrCreatesItsNamedObject) {
    pb::LogCapture log;
    EveryDay* created = EveryDay::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->gameObject()->name, "Nortvale.EveryDay");
    EXPECT_EQ(EveryDay::Instance(), created);
    // It keeps itself and its three helpers across scene loads.
    EXPECT_EQ(created->gameObject()->GetScene(), &pb::Engine::Get().Scenes().PersistentScene());
    EXPECT_NE(created->identifier, nullptr);
    EXPECT_NE(created->referrer, nullptr);
    EXPECT_NE(created->accessor, nullptr);
    EXPECT_EQ(created->gameObject()->GetComponent<Identifier>(), created->identifier);
    EXPECT_FALSE(log.Contains("There is more than one"));

    // Drops the persistent coordinator made above, which Instance would otherwise return again;
    // the pointer in created must not be used after this.
    Restart();
    auto* first = scene->CreateObject("EveryDay")->AddComponent<EveryDay>();
    scene->CreateObject("EveryDay")->AddComponent<EveryDay>();
    EXPECT_EQ(EveryDay::Instance(), first);
    EXPECT_EQ(log.Count("There is more than one EveryDay in the scene."), 1);
}

TEST_F(Publisher, AStoredNetworkMakesTheReferrerReadyAtStartWithoutARequest) {
    for (int stored : {1, 5}) {
        // The number is stored before the restart, so the new component finds it on its first
        // frame; 1 and 5 must behave alike.
        pb::Prefs::SetInt("PREF_REFERRER", stored);
        Restart();
        pb::LogCapture log;
        auto* r = scene->CreateObject("r")->AddComponent<Referrer>();
        int raised = 0;
        auto c = r->onReferrerReady.Connect([&] { ++raised; });
        EXPECT_FALSE(r->IsReferrerReady());
        Frames(1);
        EXPECT_TRUE(r->IsReferrerReady());
        EXPECT_EQ(raised, 1);
        EXPECT_TRUE(log.Contains("No refer"));
        EXPECT_FALSE(log.Contains("find refer"));
        EXPECT_EQ(analytics.appLinkRequests, 0);
    }
}

TEST_F(Publisher, TheReferrerGivesUpAfterThirtySecondsOfRealTimeEvenAtTimeScaleZero) {
    pb::LogCapture log;
    auto* r = scene->CreateObject("r")->AddComponent<Referrer>();
    pb::Time::SetTimeScale(0);
    Frames(1);
    EXPECT_TRUE(log.Contains("find refer"));
    EXPECT_TRUE(log.Contains("[ Invoke ] Referrer.FindFacebookRefer"));
    // At 60 frames a second this makes 1 + 1795 = 1796 frames, about 29.9 seconds, just short of
    // the limit; the ten frames that follow reach 1806, about 30.1 seconds.
    Frames(29 * 60 + 55);
    EXPECT_FALSE(r->IsReferrerReady());
    Frames(10);
    EXPECT_TRUE(r->IsReferrerReady());
    EXPECT_EQ(analytics.appLinkRequests, 0);
    // Giving up stores nothing, which leaves the preferences in the same state that led to the
    // search in this test.
    EXPECT_FALSE(pb::Prefs::HasKey("PREF_REFERRER"));
}

// Testing once a second from 0 up to and including 30 gives 31 tests, so the SDK may still turn up
// at the very moment the wait ends.
TEST_F(Publisher, TheThirtyFirstTestAtThirtySecondsStillFindsTheSdk) {
    auto* r = scene->CreateObject("r")->AddComponent<Referrer>();
    Frames(1);
    Frames(29 * 60 + 55);
    analytics.initialized = true;  // up just before the last test
    Frames(10);
    EXPECT_TRUE(r->IsReferrerReady());
    EXPECT_EQ(analytics.appLinkRequests, 1);
}

TEST_F(Publisher, ReadyAsSoonAsTheLinkIsAskedForAndAPositiveAnswerIsStoredForGood) {
    struct Case {
        std::optional<std::string> targetUrl;
        bool stored;
    } cases[] = {{"fb123://open", true}, {"", false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        // The first case stores a network; left in place, it would make the following cases skip
        // the request altogether.
        pb::Prefs::DeleteKey("PREF_REFERRER");
        analytics.initialized = true;
        Restart();
        auto* r = scene->CreateObject("r")->AddComponent<Referrer>();
        Frames(1);
        EXPECT_TRUE(r->IsReferrerReady());  // before the answer
        analytics.AnswerLink(c.targetUrl);
        EXPECT_EQ(pb::Prefs::GetInt("PREF_REFERRER", 0), c.stored ? 1 : 0);
        // An empty target and no target at all both count as no network, so Network stays without
        // a value and the key stays unset.
        EXPECT_EQ(r->Network().has_value(), c.stored);
    }
}

TEST_F(Publisher, TheFormIsEncodedByteByByte) {
    struct Case {
        std::string text, encoded;
    } cases[] = {
        {"a b", "a%20b"},
        {"a+b", "a%2bb"},
        {"AZaz09-._~()*", "AZaz09-._~()*"},
        {"!\"#$%&',/:;<=>?@[\\]^`{|}",
         "%21%22%23%24%25%26%27%2c%2f%3a%3b%3c%3d%3e%3f%40%5b%5c%5d%5e%60%7b%7c%7d"},
        {"\x01\x1f\x7f", "%01%1f%7f"},
        {"\xc3\xa9", "%c3%a9"},  // é as its UTF-8 bytes
        {"", ""},
    };
    // Bytes outside the kept set become a percent sign and two lowercase hex digits: a space is
    // 0x20 and gives %20, not a plus, while a real plus is 0x2b and gives %2b.
    for (const Case& c : cases) EXPECT_EQ(Nortvale::Accessor::Escape(c.text), c.encoded) << c.text;
    // Names are escaped as well as values, pairs keep their given order, and an empty value still
    // leaves its name and equals sign.
    EXPECT_EQ(Nortvale::Accessor::EncodeForm({{"cc", "US"}, {"a b", "x+y"}, {"idfa", ""}}),
              "cc=US&a%20b=x%2by&idfa=");
}

}  // namespace
