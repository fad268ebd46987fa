// Remote tuning values: a fetched document (any bytes) is parsed as a JSON object or refused, and
// whatever texts arrive under the brush keys, reads give a number or the fallback; the completion
// event reaches its listener.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "FuzzCheck.h"
#include "platform/remote/RemoteSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, std::string> values;
    if (size > 0 && data[0] == '{') {
        // A document as the service fetches it.
        if (pb::RemoteSettings::ParseObject(std::string(reinterpret_cast<const char*>(data), size), values)) {
            // Each member's text is JSON itself: wrapped again it parses to the same text.
            for (const auto& [key, json] : values) {
                std::map<std::string, std::string> again;
                FUZZ_CHECK(pb::RemoteSettings::ParseObject("{\"k\":" + json + "}", again));
                FUZZ_CHECK(again.size() == 1 && again.begin()->second == json);
            }
        } else {
            values.clear();
        }
    } else {
        // Otherwise: key and value texts separated by 0 bytes, in pairs.
        std::string parts[2];
        int part = 0;
        for (size_t i = 0; i <= size; ++i) {
            if (i == size || data[i] == 0) {
                if (part == 1) values[parts[0]] = parts[1], parts[0].clear(), parts[1].clear();
                part ^= 1;
                continue;
            }
            parts[part] += char(data[i]);
        }
    }
    auto& remote = pb::RemoteSettings::Get();
    int events = 0;
    pb::Connection c = remote.onCompleted.Connect([&](bool, bool, int) { ++events; });
    remote.Complete(values, true, 200);
    FUZZ_CHECK(events == 1);
    for (const char* key : {"ZR_Control_Test", "ZR_Brush_Point"}) {
        int i = remote.GetInt(key, -12345);
        float f = remote.GetFloat(key, -0.5f);
        FUZZ_CHECK(remote.HasKey(key) == (values.count(key) > 0));
        if (!remote.HasKey(key)) FUZZ_CHECK(i == -12345 && f == -0.5f);
        (void)std::isfinite(f);
    }
    remote.Clear();
    return 0;
}
