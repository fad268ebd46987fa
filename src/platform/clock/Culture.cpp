/*
 * Turns a POSIX locale name into a culture name, a region and a short date pattern, and writes
 * dates with that pattern. The name is first cut down to language and region, then looked up in
 * the built-in table, then in the C library, then by language alone, and the first hit wins.
 * Current takes the name from the environment anew on each call, unless a test culture is
 * installed.
 */
#include "platform/clock/Culture.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <optional>

namespace pb {
namespace {

// Short date patterns of common cultures; a locale not listed here uses the C library's date format
// when that locale is installed, else its language's first entry, else the invariant pattern.
struct KnownCulture {
    const char* name;
    const char* pattern;
};
// Order matters within a language, because its first entry also serves regions found nowhere else:
// es_AR, when not installed, gets the pattern of es-ES.
constexpr KnownCulture kKnown[] = {
    {"en-US", "M/d/yyyy"},   {"en-GB", "dd/MM/yyyy"}, {"en-AU", "d/MM/yyyy"},  {"en-IN", "dd-MM-yyyy"},
    {"de-DE", "dd.MM.yyyy"}, {"de-AT", "dd.MM.yyyy"}, {"de-CH", "dd.MM.yyyy"}, {"fr-FR", "dd/MM/yyyy"},
    {"fr-CA", "yyyy-MM-dd"}, {"es-ES", "dd/MM/yyyy"}, {"es-MX", "dd/MM/yyyy"}, {"it-IT", "dd/MM/yyyy"},
    {"pt-BR", "dd/MM/yyyy"}, {"pt-PT", "dd/MM/yyyy"}, {"nl-NL", "d-M-yyyy"},   {"ru-RU", "dd.MM.yyyy"},
    {"pl-PL", "dd.MM.yyyy"}, {"tr-TR", "d.MM.yyyy"},  {"ja-JP", "yyyy/MM/dd"}, {"ko-KR", "yyyy-MM-dd"},
    {"zh-CN", "yyyy/M/d"},   {"zh-TW", "yyyy/M/d"},   {"sv-SE", "yyyy-MM-dd"},
};
constexpr const char* kInvariantPattern = "MM/dd/yyyy";

// Not owned: the culture must outlive its use here, although Current hands out copies.
const Culture* testCulture = nullptr;

// The C library's strftime date format turned into a pattern, when every directive is a known one.
std::optional<std::string> PatternFromStrftime(const std::string& fmt) {
    std::string out;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') {
            out += fmt[i];
            continue;
        }
        // A lone % at the end makes the format unusable.
        if (++i >= fmt.size()) return std::nullopt;
        switch (fmt[i]) {
            case 'd': out += "dd"; break;
            case 'e': out += "d"; break;
            case 'm': out += "MM"; break;
            case 'Y': out += "yyyy"; break;
            case 'y': out += "yy"; break;
            case 'D': out += "MM/dd/yy"; break;
            case 'F': out += "yyyy-MM-dd"; break;
            // One unknown directive rejects the whole format, so the caller moves on to its next
            // fallback instead of showing half a date.
            default: return std::nullopt;
        }
    }
    return out;
}

std::optional<std::string> SystemPattern(const std::string& localeName) {
    locale_t loc = newlocale(LC_TIME_MASK, localeName.c_str(), locale_t(0));
    // newlocale returns null when the locale is not installed.
    if (!loc) return std::nullopt;
    // Copied into a string before freelocale, since the returned text belongs to the locale.
    std::string fmt = nl_langinfo_l(D_FMT, loc);
    freelocale(loc);
    return PatternFromStrftime(fmt);
}

// Adds leading zeros up to width but never cuts digits off.
std::string Pad(int v, size_t width) {
    std::string s = std::to_string(v);
    return s.size() < width ? std::string(width - s.size(), '0') + s : s;
}

}  // namespace

Culture Culture::FromLocaleName(std::string_view localeName) {
    Culture c;
    // Drops the charset and modifier: "de_DE@euro" leaves "de_DE", which becomes the name "de-DE".
    std::string_view base = localeName.substr(0, localeName.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX") {
        c.pattern = kInvariantPattern;
        return c;
    }
    size_t sep = base.find_first_of("_-");
    std::string language(base.substr(0, sep));
    if (sep != std::string_view::npos) c.region = std::string(base.substr(sep + 1));
    c.name = c.region.empty() ? language : language + "-" + c.region;

    for (const KnownCulture& k : kKnown)
        if (c.name == k.name) {
            c.pattern = k.pattern;
            return c;
        }
    // The C library is asked with the full name, charset included, because installed locales are
    // found by it.
    if (auto sys = SystemPattern(std::string(localeName))) {
        c.pattern = *sys;
        return c;
    }
    for (const KnownCulture& k : kKnown)
        if (std::string_view(k.name).substr(0, language.size() + 1) == language + "-") {
            c.pattern = k.pattern;
            return c;
        }
    c.pattern = kInvariantPattern;
    return c;
}

Culture Culture::Current() {
    if (testCulture) return *testCulture;
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable that is set but empty counts as unset, and the next one is tried.
        if (v && *v) return FromLocaleName(v);
    }
    return FromLocaleName("C");
}

void Culture::SetCurrentForTests(const Culture* culture) { testCulture = culture; }

std::string Culture::ShortDate(const DateTime& t) const {
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        char ch = pattern[i];
        // A run of equal letters is one field, and its length picks the padding. For 2024-03-07,
        // "M/d/yyyy" gives "3/7/2024" and "dd.MM.yy" gives "07.03.24".
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == ch) ++run;
        if (ch == 'd') {
            out += Pad(t.Day(), run >= 2 ? 2 : 1);
        } else if (ch == 'M') {
            out += Pad(t.Month(), run >= 2 ? 2 : 1);
        } else if (ch == 'y') {
            out += run <= 2 ? Pad(t.Year() % 100, run) : Pad(t.Year(), run);
        } else {
            out.append(run, ch);
        }
        i += run;
    }
    return out;
}

}  // namespace pb
