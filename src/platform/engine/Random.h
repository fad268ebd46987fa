#pragma once
#include <cstdint>
#include <random>

namespace pb {

// Seedable uniform random numbers for the game.
class Random {
  public:
    static void InitState(uint64_t seed) { Engine().seed(seed); }
    // An integer in [min, maxExclusive); min when the range is empty.
    static int Range(int min, int maxExclusive);
    // A float in [min, max], both ends included.
    static float Range(float min, float max) { return min + (max - min) * Value(); }
    // A float in [0, 1], both ends included.
    static float Value();

  private:
    static std::mt19937_64& Engine();
};

}  // namespace pb
