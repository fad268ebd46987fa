#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pb {

using SettingValue = std::variant<bool, int64_t, std::string>;

enum class SettingType { Bool, Int, String };

// One key of the settings file. A dotted name "ads.sdk_key" is the key sdk_key of the table [ads].
// Adding a setting takes one entry in the table of keys in Settings.cpp.
struct SettingKey {
    std::string name;
    SettingType type;
    SettingValue defaultValue;
    // Why a value of the right type is not acceptable; empty when it is. Null: every value is.
    std::function<std::string(const SettingValue&)> validate;
    bool secret = false;  // never logged or printed
    std::string help;     // one line, for --print-settings and the README
};

// The program's settings: typed, validated values, read once at start from the committed defaults
// (assets/settings.toml), the user's file ($XDG_CONFIG_HOME/printbook/settings.toml) and the file
// given on the command line, each overriding single keys of the ones before.
//
// Game and platform code read the settings in force through Settings::Get(); tests set their own
// with Settings::Set() and put the defaults back with Settings::Reset().
class Settings {
  public:
    // The built-in defaults.
    Settings();

    static const Settings& Get();
    static void Set(Settings settings);
    static void Reset();

    // Every known key, in the order they are printed.
    static const std::vector<SettingKey>& Keys();
    static const SettingKey* FindKey(std::string_view name);

    // Reading a name that is not in the table, or with the wrong type, is a programmer error.
    bool GetBool(std::string_view name) const;
    int64_t GetInt(std::string_view name) const;
    const std::string& GetString(std::string_view name) const;
    const SettingValue& GetValue(std::string_view name) const;
    // Sets one value when it passes the key's checks; otherwise returns why not and keeps the old one.
    std::string SetValue(std::string_view name, SettingValue value, std::string_view source = "code");
    // Where the value in force came from: "default" or a file name.
    const std::string& SourceOf(std::string_view name) const;

    // Overrides single keys from TOML text. A text that is not TOML returns false with
    // "source:line: what is wrong" in `error` and changes nothing. A key of the wrong type, an
    // invalid value or an unknown key logs one line naming the source and the key and leaves that
    // key as it was.
    bool ApplyToml(std::string_view text, const std::string& source, std::string& error);
    // The same from a file. A missing file is an error only when `required`.
    bool ApplyFile(const std::string& path, bool required, std::string& error);

    // The user's settings file: $XDG_CONFIG_HOME/printbook/settings.toml, else ~/.config/...
    static std::string UserFile();
    // Defaults, then <assetsDir>/settings.toml, the user's file and `extraFile` (when not empty).
    static bool Load(const std::string& assetsDir, const std::string& extraFile, Settings& out,
                     std::string& error);

    // "name = value" lines with the source of each value; secrets show only whether they are set.
    std::string Describe() const;
    // How a secret value is shown: never its characters.
    static std::string Mask(const std::string& secret);

  private:
    size_t IndexOf(std::string_view name) const;

    std::vector<SettingValue> values;  // in the order of Keys()
    std::vector<std::string> sources;
};

}  // namespace pb
