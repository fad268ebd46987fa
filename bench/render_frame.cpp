// Frame cost of the showcase: headless (gathering only) and drawn offscreen by OpenGL ES.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/Showcase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/GlBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"

namespace {

void LoadShowcase(int w, int h) {
    pb::Log::SetQuiet(true);
    pb::Engine::Get().Reset();
    pb::Screen::SetSize(w, h);
    pb::Engine::Get().Scenes().Register(
        {"Showcase", nullptr, [](pb::Scene& s, std::shared_ptr<void>) { BuildShowcase(s); }});
    pb::Engine::Get().Scenes().LoadScene("Showcase");
    pb::Engine::Get().RunFrames(10);
}

pb::GlBackend* UseGl() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto gl = pb::GlBackend::CreateOffscreen();
    pb::GlBackend* raw = gl.get();
    if (gl) pb::RenderSystem::Get().SetBackend(std::move(gl));
    return raw;
}

void Finish() {
    pb::Engine::Get().Reset();
    pb::RenderSystem::Get().SetBackend(nullptr);
}

void BM_ShowcaseFrameHeadless(benchmark::State& state) {
    LoadShowcase(1080, 1920);
    for (auto _ : state) pb::Engine::Get().Step(1.0 / 60.0);
    Finish();
}
BENCHMARK(BM_ShowcaseFrameHeadless)->Unit(benchmark::kMicrosecond);

// A whole frame drawn into the offscreen target (no read-back), at the window's and at a
// phone's resolution, with and without multisampling.
void BM_ShowcaseFrameOffscreen(benchmark::State& state) {
    pb::GlBackend* gl = UseGl();
    if (!gl) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    gl->drawEveryFrame = true;
    gl->offscreenSamples = int(state.range(2));
    LoadShowcase(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) pb::Engine::Get().Step(1.0 / 60.0);
    state.counters["draws/frame"] = double(gl->stats.drawCalls) / double(gl->stats.frames);
    Finish();
}
// range(2): multisampling.
BENCHMARK(BM_ShowcaseFrameOffscreen)
    ->Args({540, 960, 4})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 4})
    ->Args({1080, 1920, 0})
    ->Unit(benchmark::kMillisecond);

// A screenshot: drawing plus reading the pixels back.
void BM_ShowcaseCapture(benchmark::State& state) {
    if (!UseGl()) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    LoadShowcase(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(pb::RenderSystem::Get().CaptureFrame());
    Finish();
}
BENCHMARK(BM_ShowcaseCapture)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

}  // namespace
