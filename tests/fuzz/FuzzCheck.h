#pragma once
#include <cstdio>
#include <cstdlib>

#include "platform/engine/Log.h"

// A property a fuzz target checks: when it does not hold, the run stops here with the reason, and
// libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(cond)                                                                       \
    do {                                                                                       \
        if (!(cond)) {                                                                         \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// No terminal output, and lines go to a file at once: kept for a file not yet open, they would pile
// up in memory, and the leak check would scan the heap after every input.
inline void QuietLog() {
    static bool once = [] {
        pb::Log::SetQuiet(true);
        pb::Log::OpenFile("/dev/null");
        return true;
    }();
    (void)once;
}
