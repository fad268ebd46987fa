// Remote tuning values: any answer parses as a JSON object or is refused; whatever texts arrive under
// the brush keys, reads give a number or the fallback, and the completion event reaches its listener.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "FuzzCheck.h"
#include "platform/remote/RemoteSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Input: key and value texts separated by 0 bytes, in pairs.
    std::map<std::string, std::string> values;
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
    // The whole input as the service's answer: an object or a refusal, never a crash.
    std::map<std::string, std::string> parsed;
    if (pb::RemoteSettings::ParseObject(std::string(reinterpret_cast<const char*>(data), size), parsed))
        for (auto& [k, v] : parsed) FUZZ_CHECK(!v.empty());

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
