#pragma once
#include <string>
#include <string_view>

#include "platform/clock/Clock.h"

namespace pb {

// The user's culture as the process locale gives it: how it writes a short date, and its region.
class Culture {
public:
    // From a POSIX locale name such as "en_US.UTF-8", "de_DE@euro" or "C".
    static Culture FromLocaleName(std::string_view localeName);
    // From the environment as it is now (LC_ALL, then LC_TIME, then LANG), unless a test set one.
    static Culture Current();
    static void SetCurrentForTests(const Culture* culture);  // nullptr returns to the environment

    const std::string& Name() const { return name; }            // "en-US"; "" for the invariant culture
    const std::string& Region() const { return region; }        // "US"; "" when the locale names none
    const std::string& ShortDatePattern() const { return pattern; }  // "M/d/yyyy"

    // The date part of t written with the short date pattern (d, dd, M, MM, yy, yyyy, other text as is).
    std::string ShortDate(const DateTime& t) const;

private:
    std::string name, region, pattern;
};

}  // namespace pb
