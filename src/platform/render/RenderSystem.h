#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/RenderFrame.h"

namespace pb {

class Renderer;
class Camera;
class Light;
class Animator;

// Draws a frame. The headless backend draws nothing; the OpenGL ES backend draws to a window
// or to an offscreen framebuffer.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual bool IsHeadless() const { return false; }
    // Draws one frame (and presents it, for a window).
    virtual void Draw(const RenderFrame& frame) = 0;
    // Draws the frame offscreen and reads it back: RGBA, row 0 at the top; nullptr if it cannot.
    virtual std::shared_ptr<Texture2D> Capture(const RenderFrame& frame) = 0;
};

class HeadlessBackend : public RenderBackend {
public:
    bool IsHeadless() const override { return true; }
    void Draw(const RenderFrame&) override { ++framesDrawn; }
    std::shared_ptr<Texture2D> Capture(const RenderFrame&) override { return nullptr; }
    int framesDrawn = 0;
};

// The frame's last phase: gathers every enabled renderer, camera and UI element into a
// RenderFrame (kept for inspection until the next frame) and hands it to the backend.
class RenderSystem : public FrameSystem {
public:
    static RenderSystem& Get();

    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& Backend() { return *backend; }

    // The frame built in the last render phase.
    const RenderFrame& LastFrame() const { return frame; }
    // Builds the current state into a frame without drawing it.
    const RenderFrame& BuildFrame();
    // Builds and draws the current state offscreen; nullptr with the headless backend.
    std::shared_ptr<Texture2D> CaptureFrame();

    // Adds screen-space items (the UI) after the camera passes.
    using OverlayBuilder = std::function<void(RenderFrame&)>;
    void SetOverlayBuilder(OverlayBuilder builder) { overlay = std::move(builder); }

    void RunPhase() override;
    void OnEngineReset() override;

    // Registries, kept by the components' enable and disable hooks.
    void Add(Renderer* r);
    void Remove(Renderer* r);
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<Animator*> animators;

private:
    RenderSystem();
    void Build(RenderFrame& out);

    std::unique_ptr<RenderBackend> backend;
    std::vector<Renderer*> renderers;
    RenderFrame frame;
    OverlayBuilder overlay;
};

}  // namespace pb
