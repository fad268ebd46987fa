/*
 * Checks dates counted in ticks of 100 ns, their 64-bit binary form, the system clock's time zone
 * and the date style of a locale. Most clock tests use FakeClock, whose instant and offset are
 * fixed, so the expected texts are exact. The tests that change TZ or LC_ALL save the variable
 * first and restore it at the end, since the environment is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/clock/Clock.h"
#include "platform/clock/Culture.h"

namespace {

using pb::DateKind;
using pb::DateTime;

TEST(ClockTest, TicksCountFromYearOne) {
    EXPECT_EQ(DateTime::FromParts(1, 1, 1).ticks, 0);
    EXPECT_EQ(DateTime::FromParts(1970, 1, 1).ticks, pb::kUnixEpochTicks);
    EXPECT_EQ(DateTime::FromParts(2024, 3, 7, 12).ticks, 638454096000000000);
    // A second has 10,000,000 ticks, so adding 9,999,999 reaches the last tick of the year 9999.
    EXPECT_EQ(DateTime::FromParts(9999, 12, 31, 23, 59, 59).ticks + 9'999'999, pb::kMaxDateTicks);

    // The seven digits of the fraction are the ticks themselves: 1234567 ticks show as .1234567.
    DateTime t = DateTime::FromParts(2024, 2, 29, 23, 59, 30).AddTicks(1234567);
    EXPECT_EQ(t.Year(), 2024);
    EXPECT_EQ(t.Month(), 2);
    EXPECT_EQ(t.Day(), 29);
    EXPECT_EQ(t.ToIso(), "2024-02-29T23:59:30.1234567");
    // Hour and minute move; seconds and the fraction stay.
    EXPECT_EQ(t.WithHourMinute(0, 0).ToIso(), "2024-02-29T00:00:30.1234567");
}

TEST(ClockTest, BinaryLocalFormStartsWithMinusAndRoundTrips) {
    // 22:15 UTC with an offset of 90 minutes is 23:45 local time. The 42 extra ticks would reveal
    // any rounding.
    pb::FakeClock clock(DateTime::FromParts(2024, 3, 7, 22, 15, 0, DateKind::Utc).AddTicks(42), 90);
    DateTime local = clock.LocalNow();
    EXPECT_EQ(local.ToIso(), "2024-03-07T23:45:00.0000042");

    int64_t binary = clock.ToBinary(local);
    // The two top bits hold the kind. For a local time bit 63 is set, which makes the number
    // negative, and bit 62 is clear; the lower 62 bits hold the ticks in UTC.
    EXPECT_TRUE(uint64_t(binary) >> 63);
    EXPECT_FALSE((uint64_t(binary) >> 62) & 1);
    EXPECT_EQ(uint64_t(binary) & ((uint64_t(1) << 62) - 1), uint64_t(clock.UtcNowTicks()));  // the UTC instant
    EXPECT_EQ(std::to_string(binary)[0], '-');

    auto back = clock.FromBinary(binary);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, local);

    // Read back after a move to another zone: the same instant, shown in the new zone.
    clock.SetUtcOffsetMinutes(-300);
    back = clock.FromBinary(binary);
    ASSERT_TRUE(back);
    // 22:15 UTC less 300 minutes is 17:15.
    EXPECT_EQ(back->ToIso(), "2024-03-07T17:15:00.0000042");
    EXPECT_EQ(clock.ToUtc(*back).ticks, clock.UtcNowTicks());
}

TEST(ClockTest, OtherBinaryFormsAndNonDates) {
    pb::FakeClock clock;
    DateTime utc = clock.UtcNow();
    int64_t binary = clock.ToBinary(utc);
    // A UTC time has the top bits 01, so its number is positive.
    EXPECT_EQ(uint64_t(binary) >> 62, 1u);
    EXPECT_EQ(clock.FromBinary(binary), utc);
    // With both kind bits clear the number is plain ticks of an unspecified kind.
    EXPECT_EQ(clock.FromBinary(12345), (DateTime{12345, DateKind::Unspecified}));
    // Ticks past the largest date give no value, with or without the UTC bit set.
    EXPECT_FALSE(clock.FromBinary(pb::kMaxDateTicks + 1));
    EXPECT_FALSE(clock.FromBinary(int64_t((uint64_t(1) << 62) | uint64_t(pb::kMaxDateTicks + 1))));
}

TEST(ClockTest, SystemClockFollowsTheProcessZone) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    // Five hours behind UTC in winter and four in summer, so noon UTC becomes 07:00 in January and
    // 08:00 in July.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);  // a rule string, so no zone database is needed
    pb::SystemClock clock;
    DateTime winter = DateTime::FromParts(2024, 1, 15, 12, 0, 0, DateKind::Utc);
    DateTime summer = DateTime::FromParts(2024, 7, 15, 12, 0, 0, DateKind::Utc);
    EXPECT_EQ(clock.ToLocal(winter).ToIso(), "2024-01-15T07:00:00.0000000");
    EXPECT_EQ(clock.ToLocal(summer).ToIso(), "2024-07-15T08:00:00.0000000");
    // The trip to local time and back must keep single ticks, although the C library's calendar
    // functions work in whole seconds.
    EXPECT_EQ(clock.ToUtc(clock.ToLocal(summer).AddTicks(5)).ticks, summer.ticks + 5);
    auto back = clock.FromBinary(clock.ToBinary(clock.ToLocal(winter)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToIso(), "2024-01-15T07:00:00.0000000");

    // Now is now: within a few seconds of the C library's time.
    EXPECT_NEAR(double(clock.UnixSeconds()), double(std::time(nullptr)), 5);
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    // Makes the C library read the restored zone again, so later tests do not keep this one.
    tzset();
}

TEST(CultureTest, ShortDateAndRegionFromTheLocale) {
    // The day and the month differ, so a swapped order shows: 3/7 in the US, 07/03 in Great
    // Britain.
    const DateTime t = DateTime::FromParts(2024, 3, 7, 23, 0, 0, DateKind::Utc);
    struct Case {
        const char* locale;
        const char* name;
        const char* region;
        const char* date;
    } cases[] = {
        {"en_US.UTF-8", "en-US", "US", "3/7/2024"},   {"en_GB.UTF-8", "en-GB", "GB", "07/03/2024"},
        {"de_DE@euro", "de-DE", "DE", "07.03.2024"}, {"ja_JP.UTF-8", "ja-JP", "JP", "2024/03/07"},
        {"en_NZ.UTF-8", "en-NZ", "NZ", "3/7/2024"},  // unknown here and not installed: the language's first
        {"C.UTF-8", "", "", "03/07/2024"},            {"POSIX", "", "", "03/07/2024"},
    };
    for (const Case& c : cases) {
        // The encoding after the dot and the modifier after the @ are dropped, and the underscore
        // becomes a hyphen: de_DE@euro gives de-DE. C and POSIX have no name or region.
        pb::Culture culture = pb::Culture::FromLocaleName(c.locale);
        EXPECT_EQ(culture.Name(), c.name) << c.locale;
        EXPECT_EQ(culture.Region(), c.region) << c.locale;
        EXPECT_EQ(culture.ShortDate(t), c.date) << c.locale;
    }
}

TEST(CultureTest, CurrentReadsTheEnvironmentEachTime) {
    const char* old = std::getenv("LC_ALL");
    std::string saved = old ? old : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(pb::Culture::Current().Region(), "DE");
    setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_EQ(pb::Culture::Current().ShortDatePattern(), "M/d/yyyy");
    pb::Culture fixed = pb::Culture::FromLocaleName("ja_JP");
    // The override wins over the environment, where LC_ALL still says en_US.
    pb::Culture::SetCurrentForTests(&fixed);
    EXPECT_EQ(pb::Culture::Current().Name(), "ja-JP");
    // Cleared while the local culture still exists, so that Current reads the environment again in
    // later tests.
    pb::Culture::SetCurrentForTests(nullptr);
    if (old) setenv("LC_ALL", saved.c_str(), 1);
    else unsetenv("LC_ALL");
}

}  // namespace
