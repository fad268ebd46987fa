#pragma once
#include <cstdio>
#include <cstdlib>

// A property a fuzz target checks: when it does not hold, the run stops here with the reason, and
// libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(cond)                                                                       \
    do {                                                                                       \
        if (!(cond)) {                                                                         \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)
