// A palette that has grown: the launch frame that appends the stored colors, and frames while the
// row is dragged sideways, with 0 and 200 bought colors, headless and drawn offscreen by OpenGL ES.
// The counter max_ms is the worst single frame; it must stay under the 16.7 ms of a 60 Hz frame.
// max_cpu_ms is the same frame's work on the main thread alone (its CPU time), which a loaded
// machine does not inflate; the offscreen runs rasterize on llvmpipe's own threads, outside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "gallery/storage/BexoUtil.h"
#include "game_scene.h"
#include "painting/BrushController.h"
#include "painting/BrushSelecter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/GlBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"
#include "store/PaletteScroll.h"
#include "store/Pallete.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void StoreColors(int n) {
    for (int i = 0; i < n; ++i)
        pb::SecurePrefs::SetString(Pallete::ColorKey(i),
                                   BexoUtil::SerializeColor({float(i % 17) / 16, float(i % 5) / 4, 0.5f, 1}));
    pb::SecurePrefs::SetInt("BUY_COLOR_COUNT", n);
}

bool UseGl(bool drawn) {
    if (!drawn) return true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto gl = pb::GlBackend::CreateOffscreen();
    if (!gl) return false;
    gl->drawEveryFrame = true;
    pb::RenderSystem::Get().SetBackend(std::move(gl));
    return true;
}

// Loads the game scene (built and activated behind the splash) and runs its first frame, in which
// the palette appends the stored colors; returns that frame's time.
double Launch(double* buildMs = nullptr, double* cpuMs = nullptr) {
    pbbench::RegisterGameScene("BenchPalette");
    auto& engine = pb::Engine::Get();
    auto start = Clock::now();
    engine.Scenes().LoadScene("BenchPalette");
    auto built = Clock::now();
    double cpu = ThreadCpuMs();
    engine.Step(1.0 / 60.0);
    if (cpuMs) *cpuMs = ThreadCpuMs() - cpu;
    if (buildMs) *buildMs = Ms(built - start);
    return Ms(Clock::now() - built);
}

void Finish() {
    pb::Engine::Get().Reset();
    pb::RenderSystem::Get().SetBackend(nullptr);
    pb::Storage::Close();
}

void BM_PaletteLaunch(benchmark::State& state) {
    pb::Log::SetQuiet(true);
    pb::Screen::SetSize(1080, 1920);
    if (!UseGl(state.range(1) != 0)) return state.SkipWithError("no OpenGL ES context");
    double worst = 0, build = 0, worstCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pb::Engine::Get().Reset();
        pb::Storage::OpenInMemory();
        StoreColors(int(state.range(0)));
        state.ResumeTiming();
        double b = 0, c = 0;
        worst = std::max(worst, Launch(&b, &c));
        build = std::max(build, b);
        worstCpu = std::max(worstCpu, c);
        if (Pallete::instance->colorList.size() < size_t(state.range(0)))
            state.SkipWithError("colors missing");
    }
    state.counters["max_ms"] = worst;
    state.counters["max_cpu_ms"] = worstCpu;
    state.counters["build_max_ms"] = build;
    Finish();
}
// range(0): bought colors; range(1): drawn offscreen.
BENCHMARK(BM_PaletteLaunch)->Args({0, 0})->Args({200, 0})->Args({0, 1})->Args({200, 1})->Unit(benchmark::kMillisecond);

void BM_PaletteScrollFrame(benchmark::State& state) {
    pb::Log::SetQuiet(true);
    pb::Screen::SetSize(1080, 1920);
    if (!UseGl(state.range(1) != 0)) return state.SkipWithError("no OpenGL ES context");
    pb::Engine::Get().Reset();
    pb::Storage::OpenInMemory();
    StoreColors(int(state.range(0)));
    Launch();
    auto& engine = pb::Engine::Get();
    engine.RunUntil([] { return BrushSelecter::instance->GetBrush(1)->IsActiveAndEnabled(); }, 120);
    auto* scroll = pb::Engine::Get().Scenes().ActiveScene()->FindComponent<PaletteScroll>();
    glm::vec2 at{540, 0};
    {
        pb::UiPlacement place;
        pb::UiSystem::Get().Placement(static_cast<pb::RectTransform*>(scroll->transform()), place);
        at.y = (place.toScreen * glm::vec4(0, 0, 0, 1)).y;
    }
    // One long drag to the left and back, a step every frame; a new drag each time it ends.
    int step = 0;
    double worst = 0, worstCpu = 0;
    for (auto _ : state) {
        if (step == 0) pb::Input::PushFingerDown(9, at);
        float dx = float(step < 120 ? step : 240 - step) * -30.0f;
        pb::Input::PushFingerMove(9, at + glm::vec2(dx, 0));
        if (++step == 240) {
            pb::Input::PushFingerUp(9, at);
            step = 0;
        }
        auto start = Clock::now();
        double cpu = ThreadCpuMs();
        engine.Step(1.0 / 60.0);
        worstCpu = std::max(worstCpu, ThreadCpuMs() - cpu);
        worst = std::max(worst, Ms(Clock::now() - start));
    }
    if (state.range(0) > 0 && scroll->Offset() == 0 && step > 10)
        state.SkipWithError("the row did not scroll");
    state.counters["max_ms"] = worst;
    state.counters["max_cpu_ms"] = worstCpu;
    Finish();
}
BENCHMARK(BM_PaletteScrollFrame)
    ->Args({0, 0})
    ->Args({200, 0})
    ->Args({0, 1})
    ->Args({200, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
