// The settings file: any text is applied key by key or refused whole; every value in force passes its
// key's own check, and the description never shows a secret.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/engine/Log.h"
#include "platform/settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    pb::Settings s;
    std::string error;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!s.ApplyToml(text, "fuzz.toml", error)) FUZZ_CHECK(!error.empty());
    for (const pb::SettingKey& key : pb::Settings::Keys()) {
        const pb::SettingValue& v = s.GetValue(key.name);
        FUZZ_CHECK(v.index() == size_t(key.type));
        if (key.validate) FUZZ_CHECK(key.validate(v).empty());
    }
    std::string shown = s.Describe();
    for (const pb::SettingKey& key : pb::Settings::Keys())
        if (key.secret)
            if (const std::string& secret = s.GetString(key.name); secret.size() >= 8)
                FUZZ_CHECK(shown.find(secret) == std::string::npos);
    return 0;
}
