#include <benchmark/benchmark.h>

#include "celebration/CelebEffecter.h"
#include "game_scene.h"
#include "painting/BrushController.h"
#include "painting/BrushSelecter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Storage.h"
#include "platform/render/Screen.h"
#include "rewards/ClaimPannel.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"

namespace {

// The end of a stage in the real game scene, headless: `startFrame` times only the frame in which
// the print lands on the wall (picture stored, audience paid, banner spawned), otherwise every frame
// of the two seconds of celebration that follow, per frame.
void Celebration(benchmark::State& state, bool startFrame) {
    pb::Log::SetQuiet(true);
    auto& engine = pb::Engine::Get();
    engine.Reset();
    pb::Storage::OpenInMemory();
    pb::Screen::SetSize(1080, 1920);
    pbbench::RegisterGameScene("BenchCeleb");
    engine.Scenes().LoadScene("BenchCeleb");
    engine.RunUntil([] { return BrushSelecter::instance->GetBrush(1)->IsActiveAndEnabled(); }, 120);
    ReflectPrinter* book = StageManager::instance->mainObj;

    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CelebEffecter::instance->CompleteAndFrameAnim(book);
        engine.RunFrames(23);
        if (startFrame) state.ResumeTiming();
        engine.Step(1.0 / 60.0);  // 0.4 s: the landing
        if (startFrame) {
            state.PauseTiming();
            ++frames;
        } else {
            state.ResumeTiming();
        }
        for (int i = 0; i < 120; ++i) engine.Step(1.0 / 60.0);
        if (!startFrame) {
            state.PauseTiming();
            frames += 120;
        }
        ClaimPannel::instance->OnClickNoThx();
        engine.RunFrames(40);
        state.ResumeTiming();
    }
    state.counters["per_frame_us"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine.Reset();
    pb::Storage::Close();
}

void BM_CelebrationLandingFrame(benchmark::State& state) {
    Celebration(state, true);
}
void BM_CelebrationFrames(benchmark::State& state) {
    Celebration(state, false);
}
BENCHMARK(BM_CelebrationLandingFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CelebrationFrames)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
