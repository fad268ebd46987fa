#include "platform/remote/RemoteSettings.h"

#include <charconv>

namespace pb {

RemoteSettings& RemoteSettings::Get() {
    static RemoteSettings settings;
    return settings;
}

namespace {
// The whole text as a number, or the fallback.
template <class T>
T Parse(const std::map<std::string, std::string>& values, const std::string& key, T fallback) {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    const std::string& text = it->second;
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size() ? v : fallback;
}
}  // namespace

int RemoteSettings::GetInt(const std::string& key, int fallback) const {
    return Parse(values, key, fallback);
}

float RemoteSettings::GetFloat(const std::string& key, float fallback) const {
    return Parse(values, key, fallback);
}

void RemoteSettings::Complete(std::map<std::string, std::string> newValues, bool fromServer, int response) {
    bool changed = newValues != values;
    values = std::move(newValues);
    onCompleted.Emit(fromServer, changed, response);
}

}  // namespace pb
