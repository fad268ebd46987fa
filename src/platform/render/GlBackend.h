#pragma once
#include <cstdint>
#include <memory>
#include <unordered_set>

#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace pb {

// OpenGL ES 3.0 drawing of a RenderFrame. With a visible window each frame is drawn and
// presented; with a hidden one frames are drawn only when captured (or, with drawEveryFrame,
// into the offscreen framebuffer without reading back).
class GlBackend : public RenderBackend {
public:
    explicit GlBackend(std::unique_ptr<Window> window);
    ~GlBackend() override;

    // A hidden window and its backend; nullptr when no GL context can be had.
    static std::unique_ptr<GlBackend> CreateOffscreen();

    void Draw(const RenderFrame& frame) override;
    std::shared_ptr<Texture2D> Capture(const RenderFrame& frame) override;

    Window* GetWindow() const { return window.get(); }
    bool drawEveryFrame = false;  // hidden window: draw offscreen every frame (benchmarks)
    int offscreenSamples = 4;     // multisampling of offscreen frames

    struct Stats {
        uint64_t uploadBytes = 0;  // texel bytes sent to the GPU
        uint64_t uploads = 0;
        uint64_t drawCalls = 0;
        uint64_t frames = 0;
    };
    Stats stats;

    // Sends a texture's pending changes now (benchmarks); returns the bytes sent.
    uint64_t Upload(Texture2D& texture);

private:
    struct Impl;
    std::unique_ptr<Window> window;
    std::unique_ptr<Impl> impl;
};

}  // namespace pb
