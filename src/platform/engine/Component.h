#pragma once
#include <cstdint>

#include "platform/engine/Handle.h"

namespace pb {

class GameObject;
class Transform;
class Routine;
struct RoutineHandle;

// Base of every behaviour on a scene object. Which hooks run is decided by the component's
// enabled flag and its object's active state:
//   Awake      once, when created (on an inactive object: when the object is first activated)
//   OnEnable   each time it becomes enabled and active
//   Start      once, before the first frame update in which it is enabled and active
//   Update     every frame while enabled and active
//   OnDisable  each time it stops being enabled and active
//   OnDestroy  once, when it or its object is destroyed (only if Awake ran)
class Component : public Referenced {
  public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return owner; }
    Transform* transform() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Timed routines owned by this component (see Routine.h).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    friend void Destroy(Component*);

    // Delivers Awake/OnEnable or OnDisable to match the current state.
    void SyncActive();
    void DeliverDestroy();

    friend class RoutineScheduler;

    GameObject* owner = nullptr;
    uint64_t creationIndex = 0;
    size_t updateSlot = 0;  // index in the engine's update list
    int routineCount = 0;   // routines it owns, so stopping none is free
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enableDelivered = false;
    bool destroyed = false;
};

}  // namespace pb
