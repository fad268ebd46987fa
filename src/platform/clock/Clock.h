#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pb {

constexpr int64_t kTicksPerSecond = 10'000'000;  // one tick is 100 ns
constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00:00
constexpr int64_t kMaxDateTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999

enum class DateKind { Unspecified, Utc, Local };

// A date and time as 100-ns ticks since 0001-01-01 00:00:00 (proleptic Gregorian), in UTC or local time.
struct DateTime {
    int64_t ticks = 0;
    DateKind kind = DateKind::Unspecified;

    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              DateKind kind = DateKind::Unspecified);

    int Year() const;
    int Month() const;  // 1..12
    int Day() const;    // 1..31
    int Hour() const { return int(ticks % kTicksPerDay / kTicksPerHour); }
    int Minute() const { return int(ticks % kTicksPerHour / kTicksPerMinute); }
    int Second() const { return int(ticks % kTicksPerMinute / kTicksPerSecond); }
    int64_t TicksOfSecond() const { return ticks % kTicksPerSecond; }

    DateTime AddTicks(int64_t delta) const { return {ticks + delta, kind}; }
    DateTime AddSeconds(double seconds) const { return AddTicks(int64_t(seconds * kTicksPerSecond)); }
    // The same day with the hour and minute replaced; seconds and fractions stay.
    DateTime WithHourMinute(int hour, int minute) const;

    // "2024-03-07T09:05:00.0000000", for logs and tests.
    std::string ToIso() const;

    bool operator==(const DateTime&) const = default;
};

// Wall-clock time and the local zone's rules. The game asks Clock::Current(); tests install a FakeClock.
class Clock {
public:
    virtual ~Clock() = default;

    virtual int64_t UtcNowTicks() const = 0;
    // Local time minus UTC, in ticks, at a UTC instant.
    virtual int64_t UtcOffsetAt(int64_t utcTicks) const = 0;
    // The UTC instant of a local wall-clock time (times skipped or repeated by a change of the clocks
    // resolve as the zone library resolves them).
    virtual int64_t LocalToUtc(int64_t localTicks) const = 0;

    DateTime UtcNow() const { return {UtcNowTicks(), DateKind::Utc}; }
    DateTime LocalNow() const { return ToLocal(UtcNow()); }
    DateTime ToLocal(DateTime t) const;  // Utc (or Unspecified, taken as UTC) to Local
    DateTime ToUtc(DateTime t) const;    // Local (or Unspecified, taken as local) to Utc
    // Whole seconds since 1970-01-01 00:00:00 UTC, fraction dropped.
    int64_t UnixSeconds() const;

    // The 64-bit binary form: Local stores the UTC instant with bit 63 set and bit 62 clear; Utc
    // stores the ticks with bit 62 set; Unspecified stores the bare ticks.
    int64_t ToBinary(DateTime t) const;
    // Back from the binary form; the Local form comes back as local time in the current zone.
    // Empty for a value that is no date.
    std::optional<DateTime> FromBinary(int64_t data) const;

    static Clock& Current();
    // Installs a clock for the process (tests); nullptr restores the system clock.
    static void SetCurrent(Clock* clock);
};

// The real clock and the process's time zone (TZ, /etc/localtime).
class SystemClock : public Clock {
public:
    int64_t UtcNowTicks() const override;
    int64_t UtcOffsetAt(int64_t utcTicks) const override;
    int64_t LocalToUtc(int64_t localTicks) const override;
};

// A clock that moves only when told, in a zone with a fixed offset from UTC.
class FakeClock : public Clock {
public:
    explicit FakeClock(DateTime utcNow = DateTime::FromParts(2024, 3, 7, 12, 0, 0, DateKind::Utc),
                       int utcOffsetMinutes = 0)
        : now(utcNow.ticks), offset(int64_t(utcOffsetMinutes) * kTicksPerMinute) {}

    void SetUtcNow(DateTime utc) { now = utc.ticks; }
    void SetLocalNow(DateTime local) { now = local.ticks - offset; }
    void Advance(double seconds) { now += int64_t(seconds * kTicksPerSecond); }
    void SetUtcOffsetMinutes(int minutes) { offset = int64_t(minutes) * kTicksPerMinute; }

    int64_t UtcNowTicks() const override { return now; }
    int64_t UtcOffsetAt(int64_t) const override { return offset; }
    int64_t LocalToUtc(int64_t localTicks) const override { return localTicks - offset; }

private:
    int64_t now;
    int64_t offset;
};

// Installs a clock for the lifetime of a scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { Clock::SetCurrent(&clock); }
    ~ScopedClock() { Clock::SetCurrent(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace pb
