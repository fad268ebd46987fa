/*
 * Times one whole engine step over a scene of 1000 objects, once with a sleeping routine on each
 * and once with the bare components. The gap between the two results is the price of routines that
 * only wait. The engine is one shared instance, so each benchmark resets it before building its
 * scene and again when done.
 */
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"

namespace {

struct Owner : pb::Component {};

pb::Routine LongWait() {
    co_await pb::WaitSeconds(1e9);
}

// Per-frame cost of routines that are waiting: the common case in the game.
void BM_FrameWithWaitingRoutines(benchmark::State& state) {
    pb::Log::SetQuiet(true);
    auto& engine = pb::Engine::Get();
    engine.Reset();
    pb::Scene* scene = engine.Scenes().CreateScene("bench");
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* o = scene->CreateObject("o")->AddComponent<Owner>();
        o->StartRoutine(LongWait());
    }
    for (auto _ : state) engine.Step(1.0 / 60.0);
    // The whole step divided by the routine count, baseline included: a 50 us step over 1000
    // routines reads 50 ns.
    state.counters["ns_per_routine"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    engine.Reset();
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(1000);

// The same frame without routines: the baseline the routine cost is read against.
void BM_FrameWithIdleComponents(benchmark::State& state) {
    pb::Log::SetQuiet(true);
    auto& engine = pb::Engine::Get();
    engine.Reset();
    pb::Scene* scene = engine.Scenes().CreateScene("bench");
    for (int i = 0; i < int(state.range(0)); ++i) scene->CreateObject("o")->AddComponent<Owner>();
    for (auto _ : state) engine.Step(1.0 / 60.0);
    engine.Reset();
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(1000);

}  // namespace
