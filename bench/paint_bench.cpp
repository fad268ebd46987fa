// Painter cost against a plain copy of the page, measured in the same run.
//   PageCopy         memcpy of a 1024 x 1024 RGBA page (the baseline)
//   PaintStep/L      one stroke step of the raster: the capsule from the last hit to a hit L texels on
//   PaintFrame/step:L/level:V  one engine frame while painting: hit line, ray cast, the step, the
//                    changed mark; V is the raster's instruction-set level (0 baseline SSE2,
//                    1 x86-64-v2, 2 x86-64-v3, -1 the best this processor runs)
// Counters: vsCopy = time per step or frame / time of one page copy (the best copy right before
// and right after, in the same process); Mpx = texels painted per second (millions); stampMpx = the same coverage as
// disc stamps spaced a quarter radius apart would paint, per second; changedKB and changedShare =
// bytes marked for upload per step vs the whole page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/paint/PaintHit.h"
#include "platform/paint/PaintSphere.h"
#include "platform/paint/PaintableSurface.h"

namespace {

constexpr int kPage = 1024;
constexpr float kRadius = 16;  // texels
constexpr size_t kPageBytes = size_t(kPage) * kPage * 4;

// Seconds of one full-page copy now: the best of many, so it is the memory system's speed.
double CopySeconds() {
    static std::vector<uint8_t> src(kPageBytes, 200), dst(kPageBytes, 0);
    double best = 1e9;
    for (int i = 0; i < 30; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        std::memcpy(dst.data(), src.data(), kPageBytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// A point bouncing across the page at a fixed speed, along a diagonal-ish zigzag.
struct Path {
    glm::vec2 p{100, 140};
    glm::vec2 dir = glm::normalize(glm::vec2(1, 0.73f));
    glm::vec2 Next(float step) {
        p += dir * step;
        for (int k = 0; k < 2; ++k) {
            if (p[k] < 40) p[k] = 80 - p[k], dir[k] = -dir[k];
            if (p[k] > kPage - 40) p[k] = 2 * (kPage - 40) - p[k], dir[k] = -dir[k];
        }
        return p;
    }
};

void Report(benchmark::State& state, double copySeconds, double seconds, int64_t texels, double changedBytes,
            float step) {
    double per = seconds / double(state.iterations());
    state.counters["vsCopy"] = per / copySeconds;
    double stamps = 1 + step / (kRadius / 4);
    state.counters["stampMpx"] = stamps * 3.14159265 * kRadius * kRadius / per / 1e6;
    state.counters["Mpx"] = double(texels) / seconds / 1e6;
    state.counters["changedKB"] = changedBytes / double(state.iterations()) / 1024;
    state.counters["changedShare"] = changedBytes / double(state.iterations()) / double(kPageBytes);
}

void PageCopy(benchmark::State& state) {
    std::vector<uint8_t> src(kPageBytes, 200), dst(kPageBytes, 0);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kPageBytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPageBytes));
}
BENCHMARK(PageCopy);

void PaintStep(benchmark::State& state) {
    const float step = float(state.range(0));
    pb::RenderTexture tex(kPage, kPage);
    pb::StrokeCanvas canvas;
    pb::StrokeStyle style;
    style.radius = kRadius;
    style.hardness = 0.8f;
    style.color = {30, 90, 200, 255};
    Path path;
    glm::vec2 last = path.p;
    uint32_t stroke = canvas.BeginStroke();
    canvas.PaintCapsule(tex, stroke, last, last, style);  // page buffers allocated before timing
    double copy = CopySeconds();
    int64_t texels0 = canvas.TexelsVisited();
    double changed = 0;
    int n = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        glm::vec2 next = path.Next(step);
        pb::TexRect r = canvas.PaintCapsule(tex, stroke, last, next, style);
        tex.MarkChanged(r);
        changed += double(r.width) * r.height * 4;
        last = next;
        if (++n % 240 == 0) stroke = canvas.BeginStroke();  // a stroke per four seconds of drawing
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    copy = std::min(copy, CopySeconds());
    Report(state, copy, seconds, canvas.TexelsVisited() - texels0, changed, step);
}
BENCHMARK(PaintStep)->Arg(0)->Arg(4)->Arg(16)->Arg(64);

void PaintFrame(benchmark::State& state) {
    const float step = float(state.range(0));
    // Second argument: the instruction-set level of the raster's loops (-1: the best there is).
    const auto level = pb::RasterLevel(state.range(1));
    const pb::RasterLevel was = pb::StrokeCanvas::Level();
    if (!pb::StrokeCanvas::SetLevel(level)) {
        state.SkipWithError("this processor lacks that level");
        return;
    }
    pb::Log::SetQuiet(true);
    pb::Engine& engine = pb::Engine::Get();
    pb::Scene* scene = engine.Scenes().CreateScene("bench");
    pb::GameObject* page = scene->CreateObject("page");
    auto* surface = page->AddComponent<pb::PaintableSurface>();
    surface->size = {4, 4};
    surface->texture = std::make_shared<pb::RenderTexture>(kPage, kPage);
    pb::GameObject* brush = scene->CreateObject("brush");
    auto* hit = brush->AddComponent<pb::PaintHit>();
    auto* sphere = brush->AddComponent<pb::PaintSphere>();
    sphere->radius = kRadius * 4 / kPage;
    sphere->color = {0.1f, 0.4f, 0.8f, 1};
    hit->connectHits = true;
    auto place = [&](glm::vec2 texel) {
        glm::vec2 uv{texel.x / kPage, 1 - texel.y / kPage};
        brush->transform()->SetPosition(surface->UvToWorld(uv) - glm::vec3(0, 0, 1));
    };
    Path path;
    place(path.p);
    engine.Step(1.0 / 60);
    surface->texture->TakeChangedRect();
    double copy = CopySeconds();
    int64_t texels0 = surface->Canvas().TexelsVisited();
    double changed = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        place(path.Next(step));
        engine.Step(1.0 / 60);
        // What the renderer would upload this frame.
        pb::TexRect r = surface->texture->TakeChangedRect();
        changed += double(r.width) * r.height * 4;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    copy = std::min(copy, CopySeconds());
    Report(state, copy, seconds, surface->Canvas().TexelsVisited() - texels0, changed, step);
    engine.Reset();
    pb::StrokeCanvas::SetLevel(was);
}
BENCHMARK(PaintFrame)
    ->ArgNames({"step", "level"})
    ->Args({0, -1})
    ->Args({4, -1})
    ->Args({16, -1})
    ->Args({64, -1})
    ->Args({16, 0})
    ->Args({16, 1})
    ->Args({16, 2});

}  // namespace
