// What a playing clip costs the main thread: the frame step that hands a decoded frame to its
// texture (decoding runs on the worker and is waited for outside the timing), and the upload of
// that frame by the GL renderer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render/GlBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/video/VideoPlayer.h"

namespace {

const char* Clip(int which) {
    return which == 0 ? PB_SOURCE_DIR "/assets/crosspromo/skygarden.webm" : PB_SOURCE_DIR "/assets/ads/skygarden.webm";
}

void WaitForDecoder(const pb::VideoPlayer* player) {
    while (!player->NextFrameReady()) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// Arg 0: the 256 x 256 promotional icon; 1: the 720 x 1280 rewarded video.
// Arg 2nd: 0 headless, 1 drawn by the offscreen GL renderer (the frame's upload counts).
void BM_VideoFrameOnTheMainThread(benchmark::State& state) {
    pb::Log::SetQuiet(true);
    auto& engine = pb::Engine::Get();
    engine.Reset();
    bool gl = state.range(1) == 1;
    if (gl) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        pb::Screen::SetSize(720, 1280);
        auto backend = pb::GlBackend::CreateOffscreen();
        if (!backend) {
            state.SkipWithError("no offscreen GL");
            return;
        }
        pb::RenderSystem::Get().SetBackend(std::move(backend));
    }
    pb::Scene* scene = engine.Scenes().CreateScene("bench");
    pb::GameObject* canvas = scene->CreateUiObject("Canvas");
    canvas->AddComponent<pb::Canvas>();
    pb::GameObject* o = scene->CreateUiObject("Video", canvas->transform());
    auto* raw = o->AddComponent<pb::RawImage>();
    auto* player = o->AddComponent<pb::VideoPlayer>();
    player->isLooping = true;
    player->SetClip({Clip(int(state.range(0)))});
    player->Play();
    // Two engine frames per clip frame at 60 Hz: an iteration steps twice, one step shows a new
    // frame, so the time per iteration is the cost of one clip frame plus one idle frame.
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WaitForDecoder(player);
        state.ResumeTiming();
        engine.Step(1.0 / 60.0);
        engine.Step(1.0 / 60.0);
        raw->texture = player->Texture();
        ++shown;
    }
    state.counters["clip_frames"] = shown;
    engine.Reset();
    if (gl) pb::RenderSystem::Get().SetBackend(nullptr);
}
BENCHMARK(BM_VideoFrameOnTheMainThread)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(240)  // eight seconds of clip; each waits for its frame's decode, untimed
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Starting a clip's preparation: the frame that asks for it only starts the worker.
void BM_PrepareCall(benchmark::State& state) {
    pb::Log::SetQuiet(true);
    auto& engine = pb::Engine::Get();
    engine.Reset();
    pb::Scene* scene = engine.Scenes().CreateScene("bench");
    auto* player = scene->CreateObject("v")->AddComponent<pb::VideoPlayer>();
    for (auto _ : state) {
        player->SetClip({Clip(1)});
        player->Prepare();
        state.PauseTiming();
        player->Stop();
        state.ResumeTiming();
    }
    engine.Reset();
}
BENCHMARK(BM_PrepareCall)->Unit(benchmark::kMicrosecond);

}  // namespace
