/*
 * Checks how days since the first run are counted, and which analytics events and SDK calls
 * follow, against a settable clock and a recording analytics object. Build plays one app start by
 * creating Retention and FacebookManager and linking them; Restart comes before the next. The
 * starts are joined by the stored retentionStamp preference, which the first run writes and later
 * runs compare with the clock. A test therefore sets the clock before it builds.
 */
#include <locale>

#include "platform/analytics/Outbox.h"
#include "platform/prefs/Prefs.h"
#include "publisher/FacebookManager.h"
#include "publisher/Identifier.h"
#include "publisher/Retention.h"
#include "services/ServicesFixture.h"

namespace {

using pb::DateKind;
using pb::DateTime;
using pb::EventParams;

class AnalyticsEvents : public pbtest::ServicesTest {
  protected:
    // Retention and FacebookManager as the game scene builds them.
    FacebookManager* Build() {
        auto* retention = scene->CreateObject("Retention")->AddComponent<Retention>();
        auto* facebook = scene->CreateObject("FacebookManager")->AddComponent<FacebookManager>();
        facebook->Retention = retention;
        return facebook;
    }
    // Each call is a new app start at the given local time. The first call in a test also writes
    // the stamp, and later ones are measured against it.
    int DayAt(DateTime local) {
        clock.SetLocalNow(local);
        Restart();
        return Build()->Retention->Day();
    }
};

TEST_F(AnalyticsEvents, TheStampIsTheLocalMidnightOfDayZeroInTheBinaryLocalForm) {
    clock.SetLocalNow(DateTime::FromParts(2024, 3, 7, 15, 42, 0));
    Build();
    // 2024-03-07 00:00:00 UTC is 638453664000000000 ticks; bit 63 set makes it negative.
    EXPECT_EQ(pb::Prefs::GetString("retentionStamp"), "-8584918372854775808");
    // Written once: later starts keep it.
    clock.Advance(3 * 86400.0);
    Restart();
    EXPECT_EQ(Build()->Retention->Day(), 3);
    EXPECT_EQ(pb::Prefs::GetString("retentionStamp"), "-8584918372854775808");
}

// Digits grouped in threes with a dot, as some cultures write numbers.
struct Grouping : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    char do_decimal_point() const override { return ','; }
    // The character with value 3 is the group size, and the last size repeats, so a stream using
    // this facet prints 1234567 as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(AnalyticsEvents, StoredAndSentNumbersIgnoreTheLocalesGrouping) {
    // The global locale is process-wide state, so the old one is kept and put back at the end. The
    // checks in between are EXPECTs, which do not return early; a failing ASSERT would leave the
    // grouping on for later tests. The locale owns the new facet and deletes it.
    std::locale before = std::locale::global(std::locale(std::locale::classic(), new Grouping));
    clock.SetLocalNow(DateTime::FromParts(2024, 3, 7, 15, 42, 0));
    Build();
    EXPECT_EQ(pb::Prefs::GetString("retentionStamp"), "-8584918372854775808");
    device.uniqueIdentifier = "abc";
    clock.SetUtcNow({pb::kUnixEpochTicks + 1'000'000'000 * pb::kTicksPerSecond, DateKind::Utc});
    auto* id = scene->CreateObject("id")->AddComponent<Nortvale::Identifier>();
    EXPECT_EQ(id->CustomUser(), Nortvale::Identifier::HashMd5("abc1000000000"));
    pb::OutboxEvent e;
    e.seq = 12345;
    e.name = "try";
    e.value = 1.5;
    e.params = {{"stage", 1234567}};
    EXPECT_EQ(e.ToJson(), R"({"seq":12345,"time":"","name":"try","value":1.5,"params":{"stage":1234567}})");
    std::locale::global(before);
}

TEST_F(AnalyticsEvents, DayOneBeginsAtTheSecondsOfTheFirstRunPastMidnight) {
    // The stamp drops the hour and minute but keeps the seconds, so this run is stamped 00:00:30
    // on 7 March. Days are whole 24-hour spans from there: 00:00:29 on 8 March is one second short
    // and still day 0.
    EXPECT_EQ(DayAt(DateTime::FromParts(2024, 3, 7, 23, 59, 30)), 0);
    struct Case {
        DateTime local;
        int day;
    } cases[] = {
        {DateTime::FromParts(2024, 3, 7, 23, 59, 59), 0}, {DateTime::FromParts(2024, 3, 8, 0, 0, 0), 0},
        {DateTime::FromParts(2024, 3, 8, 0, 0, 29), 0},   {DateTime::FromParts(2024, 3, 8, 0, 0, 30), 1},
        {DateTime::FromParts(2024, 3, 9, 0, 0, 29), 1},   {DateTime::FromParts(2024, 3, 9, 0, 0, 30), 2},
        {DateTime::FromParts(2025, 3, 7, 0, 0, 30), 365},
    };
    for (const Case& c : cases) EXPECT_EQ(DayAt(c.local), c.day) << c.local.ToIso();
}

TEST_F(AnalyticsEvents, AChangeOfTimeZoneShiftsWhenTheDayAdvances) {
    clock.SetUtcNow(DateTime::FromParts(2024, 3, 7, 9, 0, 0, DateKind::Utc));  // stamped at 00:00 UTC
    Build();
    clock.SetUtcOffsetMinutes(300);  // five hours east: day zero is read back as 05:00 local
    // The stamp marks an instant, not a wall-clock time. At the new offset 04:59:59 local is
    // 23:59:59 UTC on 7 March, one second short of a full day.
    EXPECT_EQ(DayAt(DateTime::FromParts(2024, 3, 8, 4, 59, 59)), 0);
    EXPECT_EQ(DayAt(DateTime::FromParts(2024, 3, 8, 5, 0, 0)), 1);
}

TEST_F(AnalyticsEvents, ADamagedStampIsReplacedAndAClockSetBackCountsAsDayZero) {
    // The 20-digit number is too large for 64 bits. The last one is the right tick count for a
    // midnight but lacks the local-time bit, and is refused as well.
    for (const char* bad : {"garbage", "", "12 ", "99999999999999999999", "638453664000000000"}) {
        pb::Prefs::SetString("retentionStamp", bad);
        pb::LogCapture log;
        Restart();
        EXPECT_EQ(Build()->Retention->Day(), 0) << bad;
        EXPECT_TRUE(log.Contains("\"retentionStamp\" does not parse")) << bad;
        EXPECT_NE(pb::Prefs::GetString("retentionStamp"), bad);
    }
    // The loop leaves a valid stamp behind, which now lies in the future. The negative difference
    // is reported as day 0 and not as a negative day.
    clock.Advance(-5 * 86400.0);  // the clock set back
    Restart();
    EXPECT_EQ(Build()->Retention->Day(), 0);
}

TEST_F(AnalyticsEvents, EventsCarryTheirParametersInOrderWithTheValueOne) {
    clock.SetLocalNow(DateTime::FromParts(2024, 3, 7, 8, 0, 0));
    Build();
    clock.Advance(2 * 86400.0);
    Restart();
    FacebookManager* fb = Build();
    // Capturing starts after Build, so line i of the log belongs to event i.
    pb::LogCapture log;
    fb->LaunchApp();
    fb->TryStage(4);
    fb->ClearStage(4);
    fb->ClearStage(-1);
    fb->RVShowEvent(4);
    struct Expected {
        const char* name;
        EventParams params;
        const char* line;
    } expected[] = {
        {"launch", {{"retention", 2}}, "Launch Event"},
        {"try", {{"retention", 2}, {"stage", 5}}, "Try Stage Event 5"},
        {"clear", {{"retention", 2}, {"stage", 5}}, "Clear Stage Event 5"},
        {"clear", {{"retention", 2}, {"stage", 0}}, "Clear Stage Event 0"},
        {"ads_rv", {{"stage", 4}, {"retention", 2}}, "==rvShow 4"},
    };
    ASSERT_EQ(analytics.events.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(analytics.events[i].name, expected[i].name);
        EXPECT_EQ(analytics.events[i].value, 1.0f);
        EXPECT_EQ(analytics.events[i].params, expected[i].params) << expected[i].name;
        EXPECT_EQ(log.Lines().at(i), expected[i].line);
    }
}

TEST_F(AnalyticsEvents, TheSdkStartsOnceAndEveryResumeActivatesTheApp) {
    pb::LogCapture log;
    FacebookManager* fb = Build();
    EXPECT_EQ(FacebookManager::instance, fb);
    EXPECT_EQ(analytics.initRequests, 1);
    EXPECT_EQ(analytics.activations, 0);
    analytics.FinishInit();
    EXPECT_EQ(analytics.activations, 1);

    pb::Engine::Get().SendApplicationPause(true);
    EXPECT_EQ(analytics.activations, 1);  // pausing sends nothing
    pb::Engine::Get().SendApplicationPause(false);
    EXPECT_EQ(analytics.activations, 2);

    // Already up at the next start: activated at once.
    Restart();
    Build();
    EXPECT_EQ(analytics.initRequests, 1);
    // One activation each from the finished init, the resume and the second start.
    EXPECT_EQ(analytics.activations, 3);
    EXPECT_FALSE(log.Contains("Failed to Initialize the Facebook SDK"));
}

TEST_F(AnalyticsEvents, AFailedStartIsLoggedAndTheNextResumeTriesAgain) {
    analytics.initSucceeds = false;
    pb::LogCapture log;
    Build();
    analytics.FinishInit();
    EXPECT_EQ(log.Count("Failed to Initialize the Facebook SDK"), 1);
    EXPECT_EQ(analytics.activations, 0);
    // A resume while the SDK is not up asks for another init in place of activating.
    pb::Engine::Get().SendApplicationPause(false);
    EXPECT_EQ(analytics.initRequests, 2);
    analytics.FinishInit();  // activates whatever the outcome, without a log line
    EXPECT_EQ(analytics.activations, 1);
    EXPECT_EQ(log.Count("Failed to Initialize the Facebook SDK"), 1);
}

TEST_F(AnalyticsEvents, TheSdkScreensStopTheGameAndShowingItAgainRunsItAtScaleOne) {
    Build();
    ASSERT_TRUE(analytics.visibility);
    // A scale other than 1 shows that the earlier value is not restored when the game is shown
    // again.
    pb::Time::SetTimeScale(0.5f);
    analytics.visibility(false);
    EXPECT_EQ(pb::Time::TimeScale(), 0.0f);
    analytics.visibility(true);
    EXPECT_EQ(pb::Time::TimeScale(), 1.0f);
}

}  // namespace
