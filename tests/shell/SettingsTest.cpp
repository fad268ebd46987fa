// The settings file: types, checks, the three sources and what is never shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine/Log.h"
#include "platform/settings/Settings.h"
#include "shell/SdkKey.h"
#include "storage/TempDir.h"

using pb::Settings;
using pb::SettingValue;

namespace {

using pbtest::kSdkKey;

// All literals are TOML source text with their quotes, so "12" is an integer while "\"1280\"" is a
// string. A null valid literal marks a row whose good value the test builds itself: the SDK key or
// the path of a temporary certificate file.
struct KeyCase {
    const char* table;
    const char* key;
    SettingValue defaultValue;
    const char* valid;  // TOML literal
    // For net.extra_ca_file this is a placeholder; the test puts the temporary path in its place.
    SettingValue validValue;
    // A literal of another TOML type. Types are matched strictly: 720.0 is no integer for
    // window.width, and 1 is no boolean for window.fullscreen.
    const char* wrongType;
    const char* invalid;  // nullptr: every value of the type is acceptable
};

// The local static is built on the first call, when kSdkKey, itself a string constructed at
// program start, already exists. A new setting needs a new row here, because the test compares the
// row count with Settings::Keys().
const std::vector<KeyCase>& Cases() {
    static const std::vector<KeyCase> cases = {
        {"ads", "sdk_key", std::string(), nullptr, kSdkKey, "12", "\"short-key\""},
        {"ads", "rewarded_ad_unit_id", std::string(), "\"0123456789abcdef\"", std::string("0123456789abcdef"),
         "true", "\"0123456789ABCDEF\""},
        {"publisher", "access_endpoint", std::string(), "\"https://access.example.com:8443/client/access\"",
         std::string("https://access.example.com:8443/client/access"), "1",
         "\"http://access.example.com/client/access\""},
        {"publisher", "deferred_app_link", std::string(), "\"fb1234://promo/7\"", std::string("fb1234://promo/7"),
         "[1]", "\"no scheme\""},
        {"remote", "source", std::string(), "\"file:///tmp/remote.json\"", std::string("file:///tmp/remote.json"),
         "3.5", "\"ftp://example.com/remote.json\""},
        {"analytics", "endpoint", std::string(), "\"https://127.0.0.1:9000/collect\"",
         std::string("https://127.0.0.1:9000/collect"), "false", "\"https://user@host/collect\""},
        {"app", "identifier", std::string("com.nortvale.printbook"), "\"org.example.paint\"",
         std::string("org.example.paint"), "7", "\"nodots\""},
        {"dev", "reset", false, "true", true, "\"yes\"", nullptr},
        {"sound", "enabled", true, "false", false, "0", nullptr},
        {"haptics", "enabled", true, "false", false, "\"off\"", nullptr},
        {"window", "width", int64_t(540), "720", int64_t(720), "720.0", "10"},
        {"window", "height", int64_t(960), "1280", int64_t(1280), "\"1280\"", "100000"},
        {"window", "fullscreen", false, "true", true, "1", nullptr},
        {"net", "extra_ca_file", std::string(), nullptr, std::string(), "[]", "\"/no/such/ca.pem\""},
    };
    return cases;
}

std::string Toml(const KeyCase& c, const std::string& literal) {
    return std::string("# a comment\n[") + c.table + "]\n" + c.key + " = " + literal + "\n";
}

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { pb::Log::SetQuiet(true); }
    // The global settings outlive a test, so they are put back here for the next one.
    void TearDown() override { Settings::Reset(); }
};

}  // namespace

// Runs each key through fresh Settings objects: one without the key, one with a good value, then
// one for each bad literal. A fresh object means that a value left from an earlier step cannot
// hide a failure.
TEST_F(SettingsTest, EveryKeyValidWrongTypeInvalidAndMissing) {
    pbtest::TempDir dir;
    std::string ca = dir / "ca.pem";
    // The unnamed stream is destroyed at the end of the statement, which writes and closes the
    // file before the settings check it.
    std::ofstream(ca) << "-----BEGIN CERTIFICATE-----\n";
    ASSERT_EQ(Cases().size(), Settings::Keys().size()) << "a key without a case";
    for (const KeyCase& c : Cases()) {
        std::string name = std::string(c.table) + "." + c.key;
        SCOPED_TRACE(name);
        // TOML strings need quotes, so they are added around the raw key or path here.
        std::string validLiteral = c.valid ? c.valid : "\"" + (name == "ads.sdk_key" ? kSdkKey : ca) + "\"";
        SettingValue validValue = name == "net.extra_ca_file" ? SettingValue(ca) : c.validValue;

        Settings missing;
        std::string error;
        // A file that does not mention the key is no error; the key keeps its default.
        ASSERT_TRUE(missing.ApplyToml("[other]\n", "user.toml", error));
        EXPECT_EQ(missing.GetValue(name), c.defaultValue);

        Settings valid;
        pb::LogCapture log;
        ASSERT_TRUE(valid.ApplyToml(Toml(c, validLiteral), "user.toml", error)) << error;
        EXPECT_EQ(valid.GetValue(name), validValue);
        EXPECT_EQ(valid.SourceOf(name), "user.toml");
        EXPECT_TRUE(log.Lines().empty());

        std::vector<std::string> bad{c.wrongType};
        // Booleans have no invalid value of the right type, so their rows test the wrong type
        // alone.
        if (c.invalid) bad.push_back(c.invalid);
        for (const std::string& literal : bad) {
            Settings s;
            log.Clear();
            // The text is well-formed TOML, so applying it succeeds even though the value is
            // refused. The refusal shows in the log and in the default that stays.
            ASSERT_TRUE(s.ApplyToml(Toml(c, literal), "user.toml", error)) << literal;
            EXPECT_EQ(s.GetValue(name), c.defaultValue) << literal;
            ASSERT_EQ(log.Lines().size(), 1u) << literal;
            // The space after the name makes sure the whole name was matched and not the start of
            // a longer one.
            EXPECT_NE(log.Lines()[0].find("user.toml:3: " + name + " "), std::string::npos) << log.Lines()[0];
        }
    }
}

TEST_F(SettingsTest, UnknownKeysAreNamedAndTheRestStillApplies) {
    Settings s;
    pb::LogCapture log;
    std::string error;
    ASSERT_TRUE(s.ApplyToml("[window]\nwidht = 700\nheight = 700\n[nosuch.table]\nx = 1\n", "mine.toml", error));
    EXPECT_EQ(s.GetInt("window.width"), 540);
    EXPECT_EQ(s.GetInt("window.height"), 700);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[0].find("mine.toml:2: unknown key window.widht"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[1].find("mine.toml:5: unknown key nosuch.table.x"), std::string::npos);
}

// A refused value falls back to the previous source and not to the default: 5 is out of range, so
// the width stays 800 from a.toml rather than going back to 540.
TEST_F(SettingsTest, AnInvalidValueKeepsTheOneOfTheSourceBefore) {
    Settings s;
    std::string error;
    ASSERT_TRUE(s.ApplyToml("[window]\nwidth = 800\n", "a.toml", error));
    pb::LogCapture log;
    ASSERT_TRUE(s.ApplyToml("[window]\nwidth = 5\n", "b.toml", error));
    EXPECT_EQ(s.GetInt("window.width"), 800);
    EXPECT_TRUE(log.Contains("keeping the value of a.toml"));
}

// The sources apply in the order assets, user configuration, extra file, and they merge key by
// key. The width goes 600, 700, 800; the height stops at 701 because the extra file has none;
// fullscreen comes from the assets alone.
TEST_F(SettingsTest, LaterSourcesOverrideSingleKeys) {
    pbtest::TempDir dir;
    std::filesystem::create_directories(dir / "assets");
    std::filesystem::create_directories(dir / "config/printbook");
    std::ofstream(dir / "assets/settings.toml") << "[window]\nwidth = 600\nheight = 601\nfullscreen = true\n";
    std::ofstream(dir / "config/printbook/settings.toml") << "[window]\nwidth = 700\nheight = 701\n";
    std::ofstream(dir / "extra.toml") << "[window]\nwidth = 800\n";
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, since the pointer from getenv may no longer hold the old value
    // afterwards.
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);

    Settings s;
    std::string error;
    ASSERT_TRUE(Settings::Load(dir / "assets", dir / "extra.toml", s, error)) << error;
    EXPECT_EQ(s.GetInt("window.width"), 800);
    EXPECT_EQ(s.GetInt("window.height"), 701);
    EXPECT_TRUE(s.GetBool("window.fullscreen"));
    EXPECT_EQ(s.SourceOf("window.width"), dir / "extra.toml");
    EXPECT_EQ(s.SourceOf("window.height"), dir / "config/printbook/settings.toml");
    EXPECT_EQ(s.SourceOf("window.fullscreen"), dir / "assets/settings.toml");
    EXPECT_EQ(s.SourceOf("sound.enabled"), "default");

    // Only the file asked for on the command line must exist.
    ASSERT_TRUE(Settings::Load(dir / "nowhere", "", s, error)) << error;
    EXPECT_FALSE(Settings::Load(dir / "assets", dir / "missing.toml", s, error));
    EXPECT_EQ(error, dir / "missing.toml" + ": cannot be read");

    // The old pointer is tested for null but not read. This tells a variable that was unset from
    // one that was set but empty.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SettingsTest, TextThatIsNotTomlNamesFileAndLine) {
    Settings s;
    std::string error;
    EXPECT_FALSE(s.ApplyToml("[window]\nwidth = 800\nheight = = 3\n", "bad.toml", error));
    // Searching backwards from position 0 can match at the start alone, so this is a prefix check.
    EXPECT_EQ(error.rfind("bad.toml:3: ", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("bad.toml:3: ").size());
    EXPECT_EQ(s.GetInt("window.width"), 540) << "nothing of a broken file applies";
}

// Keeps assets/settings.toml and the defaults in the code equal: a default changed in one must be
// changed in the other. A key that the file leaves out passes too, as it keeps its built-in value.
TEST_F(SettingsTest, TheCommittedDefaultsAreTheBuiltInOnes) {
    Settings fromFile;
    std::string error;
    ASSERT_TRUE(fromFile.ApplyFile(std::string(PB_SOURCE_DIR) + "/assets/settings.toml", true, error)) << error;
    Settings builtIn;
    for (auto& k : Settings::Keys()) EXPECT_EQ(fromFile.GetValue(k.name), builtIn.GetValue(k.name)) << k.name;
}

TEST_F(SettingsTest, SecretsAreNeverShownOrLogged) {
    Settings s;
    std::string error;
    pb::LogCapture log;
    ASSERT_TRUE(s.ApplyToml("[ads]\nsdk_key = \"" + kSdkKey + "\"\n", "a.toml", error));
    // One character short, at 85 instead of 86, so the key is refused and the one from a.toml
    // stays. The refusal must log one line without quoting the value.
    ASSERT_TRUE(s.ApplyToml("[ads]\nsdk_key = \"" + kSdkKey.substr(0, 85) + "\"\n", "b.toml", error));
    EXPECT_EQ(s.GetString("ads.sdk_key"), kSdkKey);
    std::string shown = s.Describe();
    // Looking for the first eight characters also catches a key that is shown in part.
    EXPECT_EQ(shown.find(kSdkKey.substr(0, 8)), std::string::npos) << shown;
    EXPECT_NE(shown.find("ads.sdk_key = ******** (secret, 86 characters)"), std::string::npos) << shown;
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].find(kSdkKey.substr(0, 8)), std::string::npos) << log.Lines()[0];
}

// SetValue returns an empty string on success and otherwise the reason. The integer 1 is not
// converted to true, and the refused calls leave the earlier true in place.
TEST_F(SettingsTest, TheGlobalSettingsCanBeSetAndReset) {
    Settings s;
    EXPECT_EQ(s.SetValue("dev.reset", true), "");
    EXPECT_EQ(s.SetValue("dev.reset", int64_t(1)), "needs true or false");
    EXPECT_EQ(s.SetValue("no.such", true), "is not a known setting");
    Settings::Set(s);
    EXPECT_TRUE(Settings::Get().GetBool("dev.reset"));
    Settings::Reset();
    EXPECT_FALSE(Settings::Get().GetBool("dev.reset"));
}
