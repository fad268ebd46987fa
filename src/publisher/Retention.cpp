/*
 * Counts days from a local date stamp that is written on the first run and kept as decimal text.
 * Awake() makes sure the stamp exists before computing the day; the result is then cached for the
 * component's life.
 */
#include "publisher/Retention.h"

#include <charconv>
#include <optional>

#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"

namespace {

std::optional<int64_t> ParseInt64(const std::string& text) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be a number: empty text and "12x" both give no value.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

void Retention::Awake() {
    StampDayZero();
    UpdateDay();
}

int Retention::Day() {
    // -1 means not computed yet, which lets Day() be called before Awake().
    if (day < 0) UpdateDay();
    return day;
}

pb::DateTime Retention::GetToday(int hour) const {
    return pb::Clock::Current().LocalNow().WithHourMinute(hour, 0);
}

std::string Retention::StampText(const pb::DateTime& local) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, pb::Clock::Current().ToBinary(local));
    return std::string(buf, end);
}

void Retention::StampDayZero() {
    if (!pb::Prefs::HasKey(kStampKey)) pb::Prefs::SetString(kStampKey, StampText(GetToday(0)));
}

void Retention::UpdateDay() {
    pb::Clock& clock = pb::Clock::Current();
    std::string text = pb::Prefs::GetString(kStampKey);
    std::optional<pb::DateTime> zero;
    if (auto binary = ParseInt64(text)) zero = clock.FromBinary(*binary);
    // Only a local stamp will do, as it is subtracted from local time below.
    if (!zero || zero->kind != pb::DateKind::Local) {
        // A damaged stamp would fail every launch: start the count again from today.
        pb::Log::Warning("retention: the stored \"retentionStamp\" does not parse; stamping today");
        pb::DateTime today = GetToday(0);
        pb::Prefs::SetString(kStampKey, StampText(today));
        zero = clock.FromBinary(clock.ToBinary(today));
    }
    // First run Monday 15:20 stamps Monday 00:00; on Tuesday at 09:00, 33 hours have passed and
    // the day is 1.
    int64_t days = (clock.LocalNow().ticks - zero->ticks) / pb::kTicksPerDay;
    // A clock set back before day zero counts as the first day.
    day = days < 0 ? 0 : int(days);
}
