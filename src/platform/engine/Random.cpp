/*
 * Draws uniform numbers from one shared engine with a constant default seed, so runs that never
 * call InitState repeat the same sequence.
 */
#include "platform/engine/Random.h"

namespace pb {

std::mt19937_64& Random::Engine() {
    static std::mt19937_64 engine(0x5eed);
    return engine;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<int64_t> d(min, int64_t(maxExclusive) - 1);
    return int(d(Engine()));
}

float Random::Value() {
    // 24 bits over 2^24 - 1 steps reaches both 0 and 1 exactly.
    uint32_t bits = uint32_t(Engine()() >> 40);
    return float(bits) / float((1u << 24) - 1);
}

}  // namespace pb
