/*
 * Drives the frame: Step advances time, runs the registered systems phase by phase and gives
 * components their Start and Update in between. Components sit in one list in creation order, each
 * keeping its index there as updateSlot. Removal blanks the slot, and Compact closes the gaps
 * after the frame's phases or on Reset, so a removal does not shift entries under the index loops
 * that call hooks.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <iterator>

#include "platform/engine/Guard.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

namespace pb {

namespace {
// Indexed by FramePhase, so the order must follow the enum; the assert catches a wrong count, not
// a wrong order.
constexpr const char* kPhaseNames[] = {"platform events phase", "finger events phase", "routines phase",
                                       "tweens phase",          "pool returns phase",  "render phase"};
static_assert(std::size(kPhaseNames) == size_t(FramePhase::Count));
}  // namespace

Engine& Engine::Get() {
    static Engine* engine = new Engine();  // never destroyed: hooks may still run at exit
    return *engine;
}

Engine::Engine() = default;

void Engine::AddSystem(FramePhase phase, FrameSystem* system) {
    auto& list = systems[size_t(phase)];
    // Adding a system twice to one phase has no effect; within a phase, systems run in the order
    // they were added.
    if (std::find(list.begin(), list.end(), system) == list.end()) list.push_back(system);
}

void Engine::RemoveSystem(FrameSystem* system) {
    for (auto& list : systems) std::erase(list, system);
}

void Engine::RegisterComponent(Component* component) {
    component->creationIndex = nextCreationIndex++;
    component->updateSlot = components.size();
    components.push_back(component);
}

void Engine::UnregisterComponent(Component* component) {
    size_t slot = component->updateSlot;
    // Blanked just if the slot still holds this component. Erasing here would make a running loop
    // skip the entry after it.
    if (slot < components.size() && components[slot] == component) components[slot] = nullptr;
    componentsDirty = true;
}

void Engine::RunSystems(FramePhase phase) {
    auto& list = systems[size_t(phase)];
    // Systems catch their own callbacks' failures; this only keeps one broken system from
    // ending the frame for the others.
    for (size_t i = 0; i < list.size(); ++i) {
        FrameSystem* system = list[i];
        Guarded(nullptr, kPhaseNames[size_t(phase)], [&] { system->RunPhase(); });
    }
}

void Engine::RunComponentUpdates() {
    // Start for every component that became enabled and active, then Update; components
    // created during this pass wait for the next frame.
    size_t n = components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components[i];
        // enableDelivered keeps Start from running ahead of OnEnable.
        if (!c || c->started || !c->enableDelivered || !c->IsActiveAndEnabled()) continue;
        c->started = true;
        Guarded(c, "Start", [&] { c->Start(); });
    }
    for (size_t i = 0; i < n; ++i) {
        Component* c = components[i];
        // A component first enabled during this pass still has started false, so its Start and
        // first Update come next frame.
        if (c && c->started && c->enableDelivered && c->IsActiveAndEnabled())
            Guarded(c, "Update", [&] { c->Update(); });
    }
}

void Engine::FreeDestroyed() {
    for (Scene* s : scenes.LoadedScenes()) s->FreeDestroyed();
    if (componentsDirty) Compact();
}

void Engine::Compact() {
    std::erase(components, nullptr);
    // Entries after a gap move down: [A, null, C] becomes [A, C], and C's slot must go from 2 to 1
    // or its removal would miss it.
    for (size_t i = 0; i < components.size(); ++i) components[i]->updateSlot = i;
    componentsDirty = false;
}

void Engine::Step(double realDelta) {
    Time::BeginFrame(realDelta);
    RunSystems(FramePhase::PlatformEvents);
    scenes.Poll();
    RunSystems(FramePhase::Fingers);
    RunComponentUpdates();
    RunSystems(FramePhase::Routines);
    RunSystems(FramePhase::Tweens);
    RunSystems(FramePhase::PoolReturns);
    RunSystems(FramePhase::Render);
    // Comes after Render, so an object marked in one phase is not freed here while later phases
    // may still look at it.
    FreeDestroyed();
}

void Engine::RunFrames(int count, double step) {
    for (int i = 0; i < count; ++i) Step(step);
}

void Engine::SendApplicationPause(bool paused) {
    size_t n = components.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components[i]; c && c->IsActiveAndEnabled())
            Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

void Engine::SendApplicationQuit() {
    size_t n = components.size();
    // Disabled and inactive components are told too, if they woke and were not destroyed; a pause
    // reaches just the active and enabled ones.
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components[i]; c && c->awoken && !c->destroyed)
            Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
}

void Engine::Reset() {
    // Scenes go first, so their teardown runs before the systems drop their state.
    scenes.UnloadAll();
    RoutineScheduler::Get();  // make sure it is registered so it resets with the rest
    for (auto& list : systems)
        for (FrameSystem* s : list) s->OnEngineReset();
    Compact();
    quitRequested = false;
    exitCode = 0;
    Time::Reset();
}

}  // namespace pb
