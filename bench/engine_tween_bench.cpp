// Cost of the tween phase per running tween and frame.
//   printbook_bench --benchmark_filter=TweenPhase
// ns_per_tween is the figure to read; each run holds 10,000 endless tweens on as many objects.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

namespace {

// The numeric values matter: they are passed as benchmark arguments and index kNames, and Register
// stops at GameMix, so it has to stay last.
enum class Kind {
    LocalMove,
    LocalMoveY,
    Scale,
    RotateShortest,
    RotateFullTurn,
    WorldMoveUnderParent,
    Generic,
    Sequence,
    GameMix
};

struct Holder : pb::Component {
    float value = 0;
};

// The shares of the game's own tweens: moves, scales, panel slides, fades and some rotations.
Kind MixKind(int i) {
    // Each slot is 5 percent: 8 local moves, 5 scales, 3 generic floats, 3 rotations and 1 world
    // move. A count that is a multiple of 20 gets these shares exactly.
    static const Kind kinds[20] = {
        Kind::LocalMove,      Kind::LocalMove,      Kind::LocalMoveY,     Kind::LocalMoveY,
        Kind::LocalMove,      Kind::LocalMoveY,     Kind::LocalMove,      Kind::LocalMoveY,
        Kind::Scale,          Kind::Scale,          Kind::Scale,          Kind::Scale,
        Kind::Scale,          Kind::Generic,        Kind::Generic,        Kind::Generic,
        Kind::RotateShortest, Kind::RotateShortest, Kind::RotateFullTurn, Kind::WorldMoveUnderParent};
    return kinds[i % 20];
}

// Loops are endless, so the number of running tweens stays constant while timed. The parent is
// moved and turned so that a world move under it needs a real conversion to local space.
void Build(pb::Scene* scene, int count, Kind all) {
    pb::Transform* parent = scene->CreateObject("parent")->transform();
    parent->SetLocalPosition({1, 2, 3});
    parent->SetLocalEulerAngles({0, 30, 0});
    for (int i = 0; i < count; ++i) {
        Kind kind = all == Kind::GameMix ? MixKind(i) : all;
        float duration = 0.5f + float(i % 7) * 0.1f;  // loops wrap on different frames
        pb::Transform* t =
            scene->CreateObject("o", kind == Kind::WorldMoveUnderParent ? parent : nullptr)->transform();
        switch (kind) {
            case Kind::LocalMove:
                pb::Tweens::LocalMove(t, {1, 2, 3}, duration).SetLoops(-1);
                break;
            case Kind::LocalMoveY:
                pb::Tweens::LocalMoveY(t, 5, duration).SetLoops(-1);
                break;
            case Kind::Scale:
                pb::Tweens::Scale(t, 2.0f, duration).SetLoops(-1, pb::LoopType::Yoyo);
                break;
            case Kind::RotateShortest:
                pb::Tweens::LocalRotate(t, {0, -170, 0}, duration).SetLoops(-1);
                break;
            case Kind::RotateFullTurn:
                // A turn of -360 ends in the orientation it began with, so a shortest-path
                // rotation would have nothing to do; FullTurn keeps the whole travel.
                pb::Tweens::LocalRotate(t, {0, 0, -360}, duration, pb::RotateMode::FullTurn)
                    .SetEase(pb::Ease::Linear)
                    .SetLoops(-1);
                break;
            case Kind::WorldMoveUnderParent:
                pb::Tweens::Move(t, {4, 5, 6}, duration).SetLoops(-1);
                break;
            case Kind::Generic: {
                auto* h = t->gameObject()->AddComponent<Holder>();
                // The lambdas hold a raw pointer, which relies on the scene's objects staying
                // alive until the reset after the timed loop.
                pb::Tweens::To(
                    h, [h] { return h->value; }, [h](float v) { h->value = v; }, 1.0f, duration)
                    .SetLoops(-1);
                break;
            }
            // Not reached: GameMix was replaced by MixKind's pick above, and that table doesn't
            // contain GameMix.
            case Kind::GameMix:
                break;
            case Kind::Sequence:
                // Counted as four tweens: the bounce shape, a pause and three steps.
                if (i % 4 == 0) {
                    // One pass lasts 0.2 + 0.15 + 0.15 + 0.1 = 0.6 s, as the joined move runs
                    // beside the second scale. With a count of 10,000 this makes 2500 sequences,
                    // all of the same length because `duration` isn't used here.
                    pb::Tweens::NewSequence()
                        .AppendInterval(0.2f)
                        .Append(pb::Tweens::Scale(t, 0.9f, 0.15f))
                        .Append(pb::Tweens::Scale(t, 0.8f, 0.15f))
                        .Join(pb::Tweens::LocalMoveX(t, 1, 0.15f))
                        .Append(pb::Tweens::LocalRotate(t, {0, 0, 10}, 0.1f))
                        .SetLoops(-1);
                }
                break;
        }
    }
}

// Calls the tween phase directly instead of stepping the engine, so the rest of a frame stays out
// of the figure.
void BM_TweenPhase(benchmark::State& state) {
    const int count = int(state.range(0));
    const Kind kind = Kind(state.range(1));
    pb::Log::SetQuiet(true);
    pb::Engine::Get().Reset();
    pb::Scene* scene = pb::Engine::Get().Scenes().CreateScene("bench");
    Build(scene, count, kind);
    // No engine step runs here to set the frame time, so it is set once by hand and stands for
    // every phase below.
    pb::Time::BeginFrame(1.0 / 60.0);
    pb::TweenManager& tweens = pb::TweenManager::Get();
    tweens.RunPhase();  // every tween has taken its start value
    for (auto _ : state) tweens.RunPhase();
    // Phase time over tween count: 500 us for 10,000 tweens reads 50 ns.
    state.counters["ns_per_tween"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    pb::Engine::Get().Reset();
}

// The least any animation system pays: reach each target through its handle and write it
// (world: the transform's own cost of a world position under a rotated parent).
void BM_TargetWriteBaseline(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool world = state.range(1) != 0;
    pb::Engine::Get().Reset();
    pb::Scene* scene = pb::Engine::Get().Scenes().CreateScene("bench");
    pb::Transform* parent = scene->CreateObject("parent")->transform();
    parent->SetLocalPosition({1, 2, 3});
    parent->SetLocalEulerAngles({0, 30, 0});
    std::vector<pb::Ref<pb::Transform>> targets;
    for (int i = 0; i < count; ++i)
        targets.emplace_back(scene->CreateObject("o", world ? parent : nullptr)->transform());
    float step = 0;
    for (auto _ : state) {
        // Moves the target on each pass, so the writes carry a new position instead of repeating
        // the last one.
        step += 0.001f;
        for (auto& t : targets) {
            pb::Transform* p = t.Get();
            if (!p) continue;
            if (world)
                p->SetPosition(glm::vec3(step, 1, 2));
            else
                p->SetLocalPosition(glm::vec3(step, 1, 2));
        }
    }
    // Same counter name as in BM_TweenPhase, though here it is per write, so the two can be read
    // side by side.
    state.counters["ns_per_tween"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    pb::Engine::Get().Reset();
}
BENCHMARK(BM_TargetWriteBaseline)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

// Indexed by the value of Kind, so the order must match the enum.
const char* const kNames[] = {"local_move",      "local_move_y",     "scale_yoyo",
                              "rotate_shortest", "rotate_full_turn", "world_move_under_parent",
                              "generic_float",   "sequences",        "game_mix"};

// Nine kinds at two counts give 18 runs, named like TweenPhase/scale_yoyo/10000/2, where the last
// number is the Kind.
void Register() {
    for (int k = 0; k <= int(Kind::GameMix); ++k)
        benchmark::RegisterBenchmark((std::string("TweenPhase/") + kNames[k]).c_str(), BM_TweenPhase)
            ->Args({10000, k})
            ->Args({1000, k})
            ->Unit(benchmark::kMicrosecond);
}

// Initialising this constant registers the benchmarks before main starts; the comma supplies a
// value because Register returns nothing.
[[maybe_unused]] const bool registered = (Register(), true);

}  // namespace
