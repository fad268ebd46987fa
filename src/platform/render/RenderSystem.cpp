/*
 * Gathers the registered components into one RenderFrame and passes it to the current backend.
 * Build() does the work for the render phase, inspection and capture alike: it poses the
 * animators, copies the light, fills and sorts one pass per camera, lets the overlay builder add
 * its items and then takes the poses off again. The registries hold raw pointers, so a component
 * must leave them before it is destroyed.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/engine/Transform.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"

namespace pb {

RenderSystem& RenderSystem::Get() {
    static RenderSystem* system = [] {
        auto* s = new RenderSystem();  // never destroyed: components unregister at exit
        Engine::Get().AddSystem(FramePhase::Render, s);
        return s;
    }();
    return *system;
}

RenderSystem::RenderSystem() : backend(std::make_unique<HeadlessBackend>()) {}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> b) {
    // Null selects the headless backend, so Backend() can always dereference.
    backend = b ? std::move(b) : std::make_unique<HeadlessBackend>();
}

void RenderSystem::Add(Renderer* r) {
    // A renderer listed twice would be collected, and drawn, twice per camera.
    if (std::find(renderers.begin(), renderers.end(), r) == renderers.end()) renderers.push_back(r);
}

void RenderSystem::Remove(Renderer* r) {
    std::erase(renderers, r);
}

// The backend and the overlay builder survive a reset.
void RenderSystem::OnEngineReset() {
    frame.Clear();
    // The registries empty themselves as scenes unload; whatever is left is stale.
    renderers.clear();
    cameras.clear();
    lights.clear();
    animators.clear();
}

void RenderSystem::Build(RenderFrame& out) {
    out.Clear();
    out.width = Screen::Width();
    out.height = Screen::Height();

    // Animated poses exist only while the frame is gathered.
    std::vector<Animator*> posed = animators;
    // Working on a copy means the animators posed here are the ones restored at the end, even if
    // the registry changes meanwhile.
    for (Animator* a : posed) a->ApplyPose();

    out.light = {};
    out.light.ambient = Light::ambient;
    // An alpha of 0 marks the ground colour as unset.
    out.light.ground = Light::groundAmbient.a > 0 ? Light::groundAmbient : Light::ambient;
    if (Light* l = Light::Main()) {
        out.light.present = true;
        out.light.direction = glm::normalize(l->Direction());
        out.light.color = l->color;
        out.light.intensity = l->intensity;
        out.light.shadows = l->shadows;
        out.light.shadowCenter = l->shadowCenter;
        out.light.shadowRadius = l->shadowRadius;
        out.light.shadowStrength = l->shadowStrength;
        out.light.shadowSoftness = l->shadowSoftness;
        out.light.shadowResolution = l->shadowResolution;
    }

    std::vector<Camera*> order = cameras;
    // Lower depth comes first; cameras of equal depth keep their registration order.
    std::stable_sort(order.begin(), order.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* cam : order) {
        CameraPass pass;
        pass.camera = cam;
        pass.view = cam->ViewMatrix();
        pass.projection = cam->ProjectionMatrix();
        pass.background = cam->backgroundColor;
        pass.clear = cam->clearFlags;
        ViewInfo view;
        view.view = pass.view;
        view.position = cam->transform()->Position();
        view.right = cam->transform()->Right();
        view.up = cam->transform()->Up();
        view.forward = cam->transform()->Forward();
        for (size_t i = 0; i < renderers.size(); ++i) renderers[i]->Collect(pass.items, out, view);
        // Opaque first in registration order, then blended things back to front.
        auto firstBlended = std::stable_partition(pass.items.begin(), pass.items.end(),
                                                  [](const DrawItem& d) { return !d.transparent; });
        // sortingOrder outranks distance: order 1 at depth 12 comes after order 0 at depth 5.
        // Within one order, depth 12 comes before depth 5.
        std::stable_sort(firstBlended, pass.items.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            return a.depth > b.depth;
        });
        // Being stable, this moves on-top items to the end without disturbing the order just made.
        std::stable_partition(pass.items.begin(), pass.items.end(), [](const DrawItem& d) { return !d.onTop; });
        out.passes.push_back(std::move(pass));
    }
    if (overlay) overlay(out);

    // Runs after the overlay builder, so that still sees the posed transforms. Poses come off in
    // the reverse of the order they went on.
    for (auto it = posed.rbegin(); it != posed.rend(); ++it) (*it)->RestorePose();
}

const RenderFrame& RenderSystem::BuildFrame() {
    Build(frame);
    return frame;
}

void RenderSystem::RunPhase() {
    Build(frame);
    backend->Draw(frame);
}

// Rebuilds the stored frame, so LastFrame() changes too.
std::shared_ptr<Texture2D> RenderSystem::CaptureFrame() {
    Build(frame);
    return backend->Capture(frame);
}

}  // namespace pb
