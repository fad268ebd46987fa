#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include "game_scene.h"
#include "painting/BrushController.h"
#include "painting/BrushSelecter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/prefs/Storage.h"
#include "platform/render/GlBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"

namespace {

// A headless frame of the real game scene while the player paints: the finger moves every frame
// and paint flows. Against it, a frame of the same scene with nobody touching the screen.
void GameFrame(benchmark::State& state, bool painting, pb::GlBackend* gl = nullptr) {
    pb::Log::SetQuiet(true);
    auto& engine = pb::Engine::Get();
    engine.Reset();
    pb::Storage::OpenInMemory();
    pb::Screen::SetSize(1080, 1920);
    pbbench::RegisterGameScene("BenchGame");
    engine.Scenes().LoadScene("BenchGame");
    engine.RunUntil([] { return BrushSelecter::instance->GetBrush(1)->IsActiveAndEnabled(); }, 120);

    glm::vec2 at{540, 1150};
    if (painting) {
        pb::Input::PushFingerDown(0, at);
        engine.RunFrames(50);  // past the fill time: paint flows
    }
    float phase = 0;
    for (auto _ : state) {
        if (painting) {
            phase += 0.05f;
            pb::Input::PushFingerMove(0, at + glm::vec2(std::sin(phase) * 300, std::cos(phase * 0.7f) * 300));
        }
        engine.Step(1.0 / 60.0);
    }
    if (painting && !BrushSelecter::instance->GetBrush(1)->IsPainting()) state.SkipWithError("not painting");
    if (gl) state.counters["draws/frame"] = double(gl->stats.drawCalls) / double(std::max<uint64_t>(1, gl->stats.frames));
    engine.Reset();
    pb::Storage::Close();
}

void BM_GameFramePainting(benchmark::State& state) {
    GameFrame(state, true);
}
void BM_GameFrameIdle(benchmark::State& state) {
    GameFrame(state, false);
}
BENCHMARK(BM_GameFramePainting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameIdle)->Unit(benchmark::kMicrosecond);

// The same painting frame drawn by OpenGL ES into a 1080 x 1920 offscreen target, multisampled
// as screenshots are: what the look costs.
void BM_GameFramePaintingOffscreen(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto backend = pb::GlBackend::CreateOffscreen();
    if (!backend) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    pb::GlBackend* gl = backend.get();
    gl->drawEveryFrame = true;
    gl->offscreenSamples = int(state.range(0));
    pb::RenderSystem::Get().SetBackend(std::move(backend));
    GameFrame(state, true, gl);
    pb::RenderSystem::Get().SetBackend(nullptr);
}
BENCHMARK(BM_GameFramePaintingOffscreen)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
