/*
 * Keeps each tuning value as JSON text and parses it only when a getter asks. Both getters read
 * through Value, whose result for a missing key or broken text passes no number test, so these
 * cases end at the fallback. Complete replaces the whole map before it raises the event, so
 * listeners already read the new values.
 */
#include "platform/remote/RemoteSettings.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace pb {

RemoteSettings& RemoteSettings::Get() {
    static RemoteSettings settings;
    return settings;
}

namespace {
nlohmann::json Value(const std::map<std::string, std::string>& values, const std::string& key) {
    auto it = values.find(key);
    if (it == values.end()) return nullptr;
    // With exceptions turned off, text that does not parse gives a discarded value instead of
    // throwing.
    return nlohmann::json::parse(it->second, nullptr, false);
}
}  // namespace

int RemoteSettings::GetInt(const std::string& key, int fallback) const {
    nlohmann::json v = Value(values, key);
    // The parser stores non-negative integers as unsigned, so they are tested first: 3000000000
    // exceeds the int range and gives the fallback.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        return u <= uint64_t(std::numeric_limits<int>::max()) ? int(u) : fallback;
    }
    if (!v.is_number_integer()) return fallback;
    auto i = v.get<int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max() ? int(i) : fallback;
}

float RemoteSettings::GetFloat(const std::string& key, float fallback) const {
    nlohmann::json v = Value(values, key);
    return v.is_number() ? v.get<float>() : fallback;
}

void RemoteSettings::Complete(std::map<std::string, std::string> newValues, bool fromServer, int response) {
    bool changed = newValues != values;
    values = std::move(newValues);
    onCompleted.Emit(fromServer, changed, response);
}

bool RemoteSettings::ParseObject(const std::string& json, std::map<std::string, std::string>& out) {
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) return false;
    out.clear();
    // dump keeps the quotes of a string, so each stored text can be parsed again on its own.
    for (auto& [k, v] : j.items()) out[k] = v.dump();
    return true;
}

}  // namespace pb
