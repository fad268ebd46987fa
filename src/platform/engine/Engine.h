#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/Scene.h"

namespace pb {

// One frame, in this fixed order (tests rely on it):
//   1. PlatformEvents  window and device events, pending scene loads
//   2. Fingers         finger down / held / up events
//   3. Start, then Update of every component, in creation order
//   4. Routines        timed routines
//   5. Tweens          tweens and sequences; completion callbacks run here
//   6. PoolReturns     delayed returns to the object pool
//   7. Render
//   then objects marked for destruction are freed.
enum class FramePhase { PlatformEvents, Fingers, Routines, Tweens, PoolReturns, Render, Count };

// A service that runs in one phase of every frame.
class FrameSystem {
  public:
    virtual ~FrameSystem() = default;
    virtual void RunPhase() = 0;
    // Drops all state: the engine is being reset (tests build many scenes in one process).
    virtual void OnEngineReset() {}
};

class Engine {
  public:
    static Engine& Get();

    SceneManager& Scenes() { return scenes; }

    void AddSystem(FramePhase phase, FrameSystem* system);
    void RemoveSystem(FrameSystem* system);

    // Runs one frame that took realDelta seconds.
    void Step(double realDelta);
    // Fixed-step frames for headless runs and tests.
    void RunFrames(int count, double step = 1.0 / 60.0);
    // Frames until the predicate holds or maxFrames ran; returns whether it held.
    template <class Pred>
    bool RunUntil(Pred pred, int maxFrames, double step = 1.0 / 60.0) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Step(step);
        }
        return pred();
    }

    void SendApplicationPause(bool paused);
    void SendApplicationQuit();
    // Ends the run after this frame; the first non-zero exit code asked for is the process's.
    void RequestQuit(int exitCode = 0) {
        quitRequested = true;
        if (this->exitCode == 0) this->exitCode = exitCode;
    }
    bool QuitRequested() const { return quitRequested; }
    int ExitCode() const { return exitCode; }

    // Destroys every scene, stops every routine and tween, resets time and systems.
    void Reset();

    // Update order bookkeeping for components.
    void RegisterComponent(Component* component);
    void UnregisterComponent(Component* component);

  private:
    Engine();
    void RunSystems(FramePhase phase);
    void RunComponentUpdates();
    void FreeDestroyed();
    void Compact();

    SceneManager scenes;
    std::array<std::vector<FrameSystem*>, size_t(FramePhase::Count)> systems;
    std::vector<Component*> components;  // creation order; nulls are compacted after updates
    uint64_t nextCreationIndex = 1;
    bool quitRequested = false;
    int exitCode = 0;
    bool componentsDirty = false;
};

}  // namespace pb
