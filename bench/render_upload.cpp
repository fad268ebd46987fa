// Texture uploads: a small changed rectangle (a brush dab) against the whole picture.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdlib>

#include "platform/render/GlBackend.h"

namespace {

pb::GlBackend* Gl() {
    static std::unique_ptr<pb::GlBackend> gl = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return pb::GlBackend::CreateOffscreen();
    }();
    return gl.get();
}

// range(0): texture side; range(1): side of the changed square, 0 for the whole texture.
void BM_TextureUpload(benchmark::State& state) {
    pb::GlBackend* gl = Gl();
    if (!gl) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    int side = int(state.range(0)), dab = int(state.range(1));
    pb::Texture2D tex(side, side);
    gl->Upload(tex);
    uint64_t bytes = 0;
    int step = 0;
    for (auto _ : state) {
        if (dab > 0) {
            int x = (step * 37) % (side - dab), y = (step * 53) % (side - dab);
            tex.MarkChanged({x, y, dab, dab});
        } else {
            tex.MarkAllChanged();
        }
        ++step;
        bytes += gl->Upload(tex);
        glFinish();
    }
    state.counters["bytes/upload"] = double(bytes) / double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_TextureUpload)->Args({1024, 32})->Args({1024, 0})->Unit(benchmark::kMicrosecond);

}  // namespace
