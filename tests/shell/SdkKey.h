#pragma once
#include <string>

namespace pbtest {

// A well-formed ads SDK key (86 characters); the tests check that it never shows.
inline const std::string kSdkKey =
    "aB3-_dEfGhIjKlMnOpQrStUvWxYz0123456789aB3-_dEfGhIjKlMnOpQrStUvWxYz0123456789aB3-_dEfgh";

}  // namespace pbtest
