/*
 * Keeps the program's settings as typed values, each with a note of where it came from. A table of
 * keys gives the type, default and check of each setting, and the values and sources of a Settings
 * object run parallel to that table. Load starts from the defaults and lays up to three TOML files
 * over them, each entry passing through SetValue; Set then makes the result the one that Get
 * returns. Checks return an empty string for a good value and otherwise a phrase that completes a
 * message about the key.
 */
#include "platform/settings/Settings.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <toml++/toml.h>

#include "platform/engine/Log.h"

namespace pb {
namespace {

using Check = std::function<std::string(const SettingValue&)>;

// The value must hold a string, or std::get throws. SetValue compares types before it runs a
// check, so the checks can rely on this.
const std::string& Str(const SettingValue& v) {
    return std::get<std::string>(v);
}

// An empty string passes, so callers that need content test for it separately.
bool AllOf(const std::string& s, bool (*ok)(char)) {
    for (char c : s)
        if (!ok(c)) return false;
    return true;
}

bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// An https:// (or, with allowFile, file://) URL with a plain host and no user part; on success
// `path` is the part from the first '/' after the host (without a query).
std::string UrlProblem(const std::string& url, bool allowFile, std::string* path = nullptr) {
    // Read as unsigned so that bytes above 127 do not turn negative and count as control
    // characters.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return "has spaces or control characters";
    if (allowFile && url.rfind("file:///", 0) == 0) {
        if (path) *path = url.substr(7);
        return {};
    }
    if (url.rfind("https://", 0) != 0)
        return allowFile ? "needs an https:// or file:/// URL" : "needs an https:// URL";
    std::string rest = url.substr(8);
    // The host and port end at the first of these characters, or at the end of the URL when there
    // is none.
    size_t slash = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, slash);
    std::string host = authority, port;
    // A final ']' means the colons belong to a bracketed address. [::1] is all host, while
    // [::1]:8443 splits into [::1] and 8443.
    if (size_t colon = authority.rfind(':'); colon != std::string::npos && authority.back() != ']') {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        // The length and digit tests come first because std::stoi would throw on text without
        // digits or on a number too large for int.
        if (port.empty() || port.size() > 5 || !AllOf(port, [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(port) == 0 || std::stoi(port) > 65535)
            return "has a bad port";
    }
    bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
    // '@' is not among the allowed characters, so a name such as user@host is refused here.
    if (host.empty() ||
        (!bracketed && !AllOf(host, [](char c) { return IsAlnum(c) || c == '.' || c == '-'; })))
        return "needs a host name";
    if (path) {
        *path = slash == std::string::npos ? "" : rest.substr(slash);
        if (size_t q = path->find_first_of("?#"); q != std::string::npos) path->erase(q);
    }
    return {};
}

// Empty means "not set" and passes; other text must satisfy UrlProblem.
Check OptionalUrl(bool allowFile) {
    return [allowFile](const SettingValue& v) {
        return Str(v).empty() ? std::string() : UrlProblem(Str(v), allowFile);
    };
}

// Both ends are allowed values.
Check IntRange(int64_t lo, int64_t hi) {
    return [lo, hi](const SettingValue& v) {
        int64_t n = std::get<int64_t>(v);
        return n < lo || n > hi ? "needs a number from " + std::to_string(lo) + " to " + std::to_string(hi)
                                : std::string();
    };
}

std::string SdkKeyProblem(const SettingValue& v) {
    const std::string& s = Str(v);
    if (s.empty()) return {};
    if (s.size() != 86 || !AllOf(s, [](char c) { return IsAlnum(c) || c == '-' || c == '_'; }))
        return "needs 86 letters, digits, '-' or '_'";
    return {};
}

std::string AdUnitProblem(const SettingValue& v) {
    const std::string& s = Str(v);
    if (s.empty()) return {};
    if (s.size() != 16 || !AllOf(s, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return "needs 16 lower-case hexadecimal digits";
    return {};
}

std::string AccessEndpointProblem(const SettingValue& v) {
    const std::string& s = Str(v);
    if (s.empty()) return {};
    std::string path;
    if (std::string why = UrlProblem(s, false, &path); !why.empty()) return why;
    if (path != "/client/access" || s.find_first_of("?#") != std::string::npos)
        return "needs the path /client/access";
    return {};
}

std::string AppIdProblem(const SettingValue& v) {
    // A package name: two or more dot-separated parts, each starting with a letter.
    const std::string& s = Str(v);
    // std::getline yields no last empty part for a trailing dot: "com.example." counts as two good
    // parts, which is why the end is also tested below.
    std::stringstream parts(s);
    std::string part;
    int count = 0;
    while (std::getline(parts, part, '.')) {
        ++count;
        bool letter = !part.empty() && ((part[0] >= 'a' && part[0] <= 'z') || (part[0] >= 'A' && part[0] <= 'Z'));
        if (!letter || !AllOf(part, [](char c) { return IsAlnum(c) || c == '_'; }))
            return "needs a package name such as com.example.game";
    }
    // The count is tested first, so back() is never called on an empty string.
    return count >= 2 && s.back() != '.' ? std::string() : "needs a package name such as com.example.game";
}

std::string ReadableFileProblem(const SettingValue& v) {
    const std::string& s = Str(v);
    if (s.empty()) return {};
    // The file is opened when the setting is applied, so a missing one is reported then instead of
    // at its first use.
    std::ifstream in(s, std::ios::binary);
    return in ? std::string() : "names no readable file";
}

// Looser than UrlProblem: spaces and schemes other than https are accepted, and only "://" must
// occur somewhere.
std::string LinkProblem(const SettingValue& v) {
    const std::string& s = Str(v);
    for (unsigned char c : s)
        if (c < ' ' || c == 0x7f) return "has control characters";
    if (s.size() > 2048) return "is longer than 2048 characters";
    if (!s.empty() && s.find("://") == std::string::npos) return "needs a URL such as fb123://open";
    return {};
}

constexpr bool kSecret = true;

// The order here is the order of the values and sources in each Settings object and of the lines
// in Describe. Defaults are written with their exact types because SetValue compares a new value's
// type with the default's. A null check means that the type alone decides.
std::vector<SettingKey> MakeKeys() {
    using T = SettingType;
    // clang-format off
    return {
        {"ads.sdk_key", T::String, std::string(), SdkKeyProblem, kSecret,
         "the ad-mediation SDK key (86 letters, digits, - and _; empty: no SDK account)"},
        {"ads.rewarded_ad_unit_id", T::String, std::string(), AdUnitProblem, false,
         "the rewarded-video ad unit (16 lower-case hex digits)"},
        {"publisher.access_endpoint", T::String, std::string(), AccessEndpointProblem, false,
         "the daily access report's https:// URL, path /client/access (empty: no report)"},
        {"publisher.deferred_app_link", T::String, std::string(), LinkProblem, false,
         "a deferred app link to report instead of asking the analytics SDK (tests)"},
        {"remote.source", T::String, std::string(), OptionalUrl(true), false,
         "where the remote tuning values come from: https:// or file:/// URL (empty: built-in values)"},
        {"analytics.endpoint", T::String, std::string(), OptionalUrl(false), false,
         "the analytics collector's https:// URL (empty: events stay in the local outbox)"},
        {"app.identifier", T::String, std::string("com.nortvale.printbook"), AppIdProblem, false,
         "the application identifier (package name)"},
        {"dev.reset", T::Bool, false, nullptr, false,
         "the developer reset: the D key clears all progress"},
        {"sound.enabled", T::Bool, true, nullptr, false, "sound effects on or off"},
        {"haptics.enabled", T::Bool, true, nullptr, false, "haptic ticks on or off"},
        {"window.width", T::Int, int64_t(540), IntRange(64, 16384), false, "window width in points"},
        {"window.height", T::Int, int64_t(960), IntRange(64, 16384), false, "window height in points"},
        {"window.fullscreen", T::Bool, false, nullptr, false, "start in fullscreen"},
        {"net.extra_ca_file", T::String, std::string(), ReadableFileProblem, false,
         "a PEM file of further trusted certificate authorities (empty: the system's only)"},
    };
    // clang-format on
}

// Built with the defaults on first use, so Get works before anything has been loaded.
Settings& Current() {
    static Settings current;
    return current;
}

// Worded to follow "needs " in a message.
const char* TypeName(SettingType t) {
    switch (t) {
        case SettingType::Bool: return "true or false";
        case SettingType::Int: return "a whole number";
        case SettingType::String: return "a quoted text";
    }
    return "";
}

// The node's value when it has the key's type.
std::optional<SettingValue> ValueOf(const toml::node& node, SettingType type) {
    // value_exact does not convert: 1 is not accepted for true, nor 540.0 for a whole number.
    switch (type) {
        case SettingType::Bool:
            if (auto b = node.value_exact<bool>()) return SettingValue(*b);
            break;
        case SettingType::Int:
            if (auto i = node.value_exact<int64_t>()) return SettingValue(*i);
            break;
        case SettingType::String:
            if (auto s = node.value_exact<std::string>()) return SettingValue(*s);
            break;
    }
    return std::nullopt;
}

std::string Where(const std::string& source, const toml::node& node) {
    return source + ":" + std::to_string(node.source().begin.line);
}

// Escapes quotes and backslashes, so a"b is shown as "a\"b".
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

const std::vector<SettingKey>& Settings::Keys() {
    // Built once and never changed, so pointers from FindKey stay valid and indexes agree between
    // Settings objects.
    static const std::vector<SettingKey> keys = MakeKeys();
    return keys;
}

const SettingKey* Settings::FindKey(std::string_view name) {
    for (auto& k : Keys())
        if (k.name == name) return &k;
    return nullptr;
}

Settings::Settings() {
    for (auto& k : Keys()) {
        // Each default has to pass its own check; a new key whose default fails stops a debug
        // build here.
        assert(!k.validate || k.validate(k.defaultValue).empty());
        values.push_back(k.defaultValue);
        sources.emplace_back("default");
    }
}

const Settings& Settings::Get() {
    return Current();
}

// Get keeps returning the same object, now with the new contents. A reference taken earlier from
// GetString must not be used after this.
void Settings::Set(Settings settings) {
    Current() = std::move(settings);
}

void Settings::Reset() {
    Current() = Settings();
}

// Names are expected to be known here. An unknown one trips the assert, or yields index 0 where
// asserts are compiled out. SetValue calls FindKey first because its names may come from a file.
size_t Settings::IndexOf(std::string_view name) const {
    const auto& keys = Keys();
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].name == name) return i;
    assert(!"no such setting");
    return 0;
}

const SettingValue& Settings::GetValue(std::string_view name) const {
    return values[IndexOf(name)];
}

bool Settings::GetBool(std::string_view name) const {
    const SettingValue& v = GetValue(name);
    assert(std::holds_alternative<bool>(v));
    // With asserts compiled out, asking for the wrong type gives false; GetInt gives 0 and
    // GetString an empty text in the same case.
    return std::holds_alternative<bool>(v) && std::get<bool>(v);
}

int64_t Settings::GetInt(std::string_view name) const {
    const SettingValue& v = GetValue(name);
    assert(std::holds_alternative<int64_t>(v));
    return std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : 0;
}

const std::string& Settings::GetString(std::string_view name) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string empty;
    const SettingValue& v = GetValue(name);
    assert(std::holds_alternative<std::string>(v));
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : empty;
}

const std::string& Settings::SourceOf(std::string_view name) const {
    return sources[IndexOf(name)];
}

std::string Settings::SetValue(std::string_view name, SettingValue value, std::string_view source) {
    const SettingKey* key = FindKey(name);
    if (!key) return "is not a known setting";
    // This has to precede the check, which reads the value with std::get for the key's type.
    if (value.index() != key->defaultValue.index()) return std::string("needs ") + TypeName(key->type);
    if (key->validate)
        if (std::string why = key->validate(value); !why.empty()) return why;
    // Nothing is stored until every test has passed, so a refused value leaves the old value and
    // its source in place.
    size_t i = IndexOf(name);
    values[i] = std::move(value);
    sources[i] = std::string(source);
    return {};
}

// Returns false only when the text is not valid TOML, and then nothing has been applied because
// parsing finishes before the walk begins. Unknown keys and refused values are logged as warnings
// and the rest still applies.
bool Settings::ApplyToml(std::string_view text, const std::string& source, std::string& error) {
    toml::table root;
    try {
        root = toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        error = source + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
        return false;
    }
    // Walk every key of the file, however deep, so that misspelt ones are reported too; the lines
    // come out in the file's order.
    std::vector<std::pair<uint32_t, std::string>> problems;
    // Problems are gathered with their line numbers instead of logged at once, because a TOML
    // table is walked in the order of its key names.
    auto report = [&](const toml::node& node, const std::string& what) {
        problems.emplace_back(node.source().begin.line, "settings: " + Where(source, node) + ": " + what);
    };
    std::function<void(const toml::table&, const std::string&)> walk = [&](const toml::table& t,
                                                                            const std::string& prefix) {
        for (auto&& [k, node] : t) {
            std::string name = prefix + std::string(k.str());
            const SettingKey* key = FindKey(name);
            if (!key) {
                // A table that is not itself a key is searched with a longer prefix: sdk_key under
                // [ads] is looked up as ads.sdk_key.
                if (const toml::table* sub = node.as_table()) {
                    walk(*sub, name + ".");
                    continue;
                }
                report(node, "unknown key " + name + "; ignored");
                continue;
            }
            std::optional<SettingValue> value = ValueOf(node, key->type);
            std::string why = value ? SetValue(name, std::move(*value), source)
                                    : std::string("needs ") + TypeName(key->type);
            // The line names the key and the reason, never the value: it may be a secret.
            if (why.empty()) continue;
            // SetValue did not touch the entry, so this still names the default or the earlier
            // file whose value stays in force.
            const std::string& before = sources[IndexOf(name)];
            report(node, name + " " + why + "; keeping " +
                             (before == "default" ? std::string("the default") : "the value of " + before));
        }
    };
    walk(root, "");
    // Stable, so several problems on one line keep the order in which they were found.
    std::stable_sort(problems.begin(), problems.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [line, text] : problems) Log::Warning(text);
    return true;
}

bool Settings::ApplyFile(const std::string& path, bool required, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A missing optional file counts as success and leaves `error` untouched.
        if (!required) return true;
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ApplyToml(ss.str(), path, error);
}

// A variable that is set but empty is treated like an unset one. With neither available the result
// is empty, and Load skips the user's file.
std::string Settings::UserFile() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/printbook/settings.toml";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/printbook/settings.toml";
    return {};
}

// Later files win: defaults, then the assets folder, then the user's file, then extraFile. The
// current settings are not changed; that takes a call to Set. On failure `out` may already hold
// values from the earlier files.
bool Settings::Load(const std::string& assetsDir, const std::string& extraFile, Settings& out,
                    std::string& error) {
    out = Settings();
    if (!out.ApplyFile(assetsDir + "/settings.toml", false, error)) return false;
    if (std::string user = UserFile(); !user.empty() && !out.ApplyFile(user, false, error)) return false;
    // A file that was named explicitly must exist, unlike the two before it.
    return extraFile.empty() || out.ApplyFile(extraFile, true, error);
}

// Shows only whether a secret is set and how long it is.
std::string Settings::Mask(const std::string& secret) {
    return secret.empty() ? "\"\" (secret, not set)"
                          : "******** (secret, " + std::to_string(secret.size()) + " characters)";
}

std::string Settings::Describe() const {
    std::string out;
    const auto& keys = Keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const SettingValue& v = values[i];
        std::string shown;
        // Tested before the types so that a secret never reaches the branches that print values. A
        // key marked secret must therefore be a string, or std::get throws.
        if (keys[i].secret)
            shown = Mask(std::get<std::string>(v));
        else if (auto* b = std::get_if<bool>(&v))
            shown = *b ? "true" : "false";
        else if (auto* n = std::get_if<int64_t>(&v))
            shown = std::to_string(*n);
        else
            shown = Quote(std::get<std::string>(v));
        // Gives lines such as: window.width = 540    # default
        out += keys[i].name + " = " + shown + "    # " + sources[i] + "\n";
    }
    return out;
}

}  // namespace pb
