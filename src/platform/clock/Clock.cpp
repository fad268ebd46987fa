/*
 * Converts between tick counts, calendar dates, time zones and a packed 64-bit form. Calendar
 * fields come from a floored day count, which the two civil-date routines turn into year, month
 * and day and back. The Clock conversions are built on three primitives that a concrete clock
 * supplies: the current UTC ticks, the offset at an instant, and local to UTC. SystemClock gets
 * these from the C library's zone functions. The installed clock is one process-wide pointer, with
 * a static system clock behind it when the pointer is null.
 */
#include "platform/clock/Clock.h"

#include <cstdio>
#include <ctime>

namespace pb {
namespace {

constexpr uint64_t kLocalMask = uint64_t(1) << 63;
constexpr uint64_t kUtcMask = uint64_t(1) << 62;
// The low 62 bits are enough for the ticks because kMaxDateTicks is below 2^62.
constexpr uint64_t kTicksMask = kUtcMask - 1;
constexpr int64_t kTicksCeiling = int64_t(kUtcMask);
constexpr int64_t kDaysTo1970 = kUnixEpochTicks / kTicksPerDay;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so a leap day falls at the end of its year and the month
    // formula needs no leap test. For 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080, and 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month, day;
};

constexpr Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out of doe so that dividing by 365 cannot run into the next year. Day 0
    // gives doe 135080, yoe 369, doy 306 and mp 10, which is January 1970.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

static_assert(DaysFromCivil(1, 1, 1) == -kDaysTo1970);

// Rounds down where plain division rounds toward zero: one tick before midnight belongs to day -1,
// not day 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

Civil CivilOf(int64_t ticks) { return CivilFromDays(FloorDiv(ticks, kTicksPerDay) - kDaysTo1970); }

// Borrowed, so an installed clock must stay alive until it is replaced.
Clock* currentClock = nullptr;

}  // namespace

// The parts are not range-checked: hour 24 comes out as midnight of the next day.
DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, DateKind kind) {
    int64_t days = DaysFromCivil(year, month, day) + kDaysTo1970;
    return {days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute + second * kTicksPerSecond, kind};
}

int DateTime::Year() const { return int(CivilOf(ticks).year); }
int DateTime::Month() const { return CivilOf(ticks).month; }
int DateTime::Day() const { return CivilOf(ticks).day; }

DateTime DateTime::WithHourMinute(int hour, int minute) const {
    int64_t dayStart = ticks - ticks % kTicksPerDay;
    return {dayStart + hour * kTicksPerHour + minute * kTicksPerMinute + ticks % kTicksPerMinute, kind};
}

std::string DateTime::ToIso() const {
    Civil c = CivilOf(ticks);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02d.%07lld", static_cast<long long>(c.year),
                  c.month, c.day, Hour(), Minute(), Second(), static_cast<long long>(TicksOfSecond()));
    return buf;
}

DateTime Clock::ToLocal(DateTime t) const {
    if (t.kind == DateKind::Local) return t;
    return {t.ticks + UtcOffsetAt(t.ticks), DateKind::Local};
}

DateTime Clock::ToUtc(DateTime t) const {
    if (t.kind == DateKind::Utc) return t;
    return {LocalToUtc(t.ticks), DateKind::Utc};
}

int64_t Clock::UnixSeconds() const { return FloorDiv(UtcNowTicks() - kUnixEpochTicks, kTicksPerSecond); }

int64_t Clock::ToBinary(DateTime t) const {
    switch (t.kind) {
        case DateKind::Local: {
            int64_t utc = LocalToUtc(t.ticks);
            // Adding 2^62 keeps the value inside the low 62 bits, where FromBinary recognises it
            // by its closeness to the top.
            if (utc < 0) utc += kTicksCeiling;  // a local time just after year 1 in a zone east of UTC
            return int64_t(uint64_t(utc) | kLocalMask);
        }
        case DateKind::Utc:
            return int64_t(uint64_t(t.ticks) | kUtcMask);
        case DateKind::Unspecified:
            break;
    }
    return t.ticks;
}

std::optional<DateTime> Clock::FromBinary(int64_t data) const {
    uint64_t u = uint64_t(data);
    if (u & kLocalMask) {
        int64_t utc = int64_t(u & kTicksMask);
        // Undoes the wrap made by ToBinary. Midnight of 0001-01-01 at UTC+1 is stored as 2^62
        // minus one hour, and no real date reaches that high.
        if (utc > kTicksCeiling - kTicksPerDay) utc -= kTicksCeiling;
        // The instant can lie slightly outside the date range, so the offset is looked up at the
        // nearest valid one.
        int64_t offset = UtcOffsetAt(utc < 0 ? 0 : utc > kMaxDateTicks ? kMaxDateTicks : utc);
        int64_t local = utc + offset;
        if (local < 0) local += kTicksPerDay;
        if (local < 0 || local > kMaxDateTicks) return std::nullopt;
        return DateTime{local, DateKind::Local};
    }
    int64_t ticks = int64_t(u & kTicksMask);
    if (ticks > kMaxDateTicks) return std::nullopt;
    return DateTime{ticks, (u & kUtcMask) ? DateKind::Utc : DateKind::Unspecified};
}

Clock& Clock::Current() {
    static SystemClock system;
    return currentClock ? *currentClock : system;
}

void Clock::SetCurrent(Clock* clock) { currentClock = clock; }

int64_t SystemClock::UtcNowTicks() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100 + kUnixEpochTicks;
}

int64_t SystemClock::UtcOffsetAt(int64_t utcTicks) const {
    // localtime_r is not required to reread the zone settings itself.
    tzset();  // pick up a change of zone made while running
    time_t t = time_t(FloorDiv(utcTicks - kUnixEpochTicks, kTicksPerSecond));
    tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return int64_t(local.tm_gmtoff) * kTicksPerSecond;
}

int64_t SystemClock::LocalToUtc(int64_t localTicks) const {
    tzset();
    Civil c = CivilOf(localTicks);
    int64_t inDay = localTicks - FloorDiv(localTicks, kTicksPerDay) * kTicksPerDay;
    tm local{};
    local.tm_year = int(c.year - 1900);
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = int(inDay / kTicksPerHour);
    local.tm_min = int(inDay % kTicksPerHour / kTicksPerMinute);
    local.tm_sec = int(inDay % kTicksPerMinute / kTicksPerSecond);
    // A negative value makes mktime work out whether daylight saving applies.
    local.tm_isdst = -1;
    time_t t = mktime(&local);
    // -1 is mktime's failure value and also the second before 1970, so a date of 31 December 1969
    // is accepted as a real result.
    if (t == time_t(-1) && !(local.tm_year == 69 && local.tm_mon == 11 && local.tm_mday == 31))
        return localTicks - UtcOffsetAt(localTicks);  // outside what the zone library covers
    // mktime works in whole seconds, so the fraction is added back here.
    return int64_t(t) * kTicksPerSecond + kUnixEpochTicks + inDay % kTicksPerSecond;
}

}  // namespace pb
