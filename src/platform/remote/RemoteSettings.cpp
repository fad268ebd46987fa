#include "platform/remote/RemoteSettings.h"

#include <charconv>

namespace pb {

RemoteSettings& RemoteSettings::Get() {
    static RemoteSettings settings;
    return settings;
}

int RemoteSettings::GetInt(const std::string& key, int fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    int v = 0;
    auto [end, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
    return ec == std::errc() && end == it->second.data() + it->second.size() ? v : fallback;
}

float RemoteSettings::GetFloat(const std::string& key, float fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    float v = 0;
    auto [end, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
    return ec == std::errc() && end == it->second.data() + it->second.size() ? v : fallback;
}

void RemoteSettings::Complete(std::map<std::string, std::string> newValues, bool fromServer, int response) {
    bool changed = newValues != values;
    values = std::move(newValues);
    onCompleted.Emit(fromServer, changed, response);
}

}  // namespace pb
