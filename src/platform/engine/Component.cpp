/*
 * Turns changes of the enabled flag, object activity and destruction into lifecycle hook calls.
 * SyncActive compares the wanted state with what was last delivered, so a repeated call with
 * nothing changed runs no hook. Routine calls pass to the shared scheduler with this component as
 * owner.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Guard.h"
#include "platform/engine/Routine.h"

namespace pb {

Transform* Component::transform() const {
    return owner ? owner->transform() : nullptr;
}

bool Component::IsActiveAndEnabled() const {
    return enabled && !destroyed && owner && owner->ActiveInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    SyncActive();
}

void Component::SyncActive() {
    if (destroyed || !owner) return;
    Scene* scene = owner->GetScene();
    // Until the scene is activated nothing is recorded, so a later call can still deliver Awake
    // and OnEnable.
    if (!scene || !scene->IsActivated()) return;
    bool active = owner->ActiveInHierarchy();
    if (active && !awoken) {
        // Set before the hook runs, so a nested SyncActive, say from SetEnabled inside Awake, does
        // not call Awake again.
        awoken = true;
        Guarded(this, "Awake", [&] { Awake(); });
        // Awake may have hidden its own object or disabled itself.
        active = owner->ActiveInHierarchy();
    }
    bool shouldBeEnabled = active && enabled && !destroyed;
    if (shouldBeEnabled && !enableDelivered) {
        enableDelivered = true;
        Guarded(this, "OnEnable", [&] { OnEnable(); });
    } else if (!shouldBeEnabled && enableDelivered) {
        enableDelivered = false;
        Guarded(this, "OnDisable", [&] { OnDisable(); });
    }
}

void Component::DeliverDestroy() {
    if (destroyed) return;
    if (enableDelivered) {
        enableDelivered = false;
        Guarded(this, "OnDisable", [&] { OnDisable(); });
    }
    // OnDisable above still sees a live component; from here on SyncActive does nothing, and a
    // Destroy made inside OnDestroy returns at once.
    destroyed = true;
    RoutineScheduler::Get().StopAllOwnedBy(this);
    if (awoken) Guarded(this, "OnDestroy", [&] { OnDestroy(); });
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return RoutineScheduler::Get().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    RoutineScheduler::Get().Stop(handle);
    handle = {};
}

void Component::StopAllRoutines() {
    RoutineScheduler::Get().StopAllOwnedBy(this);
}

}  // namespace pb
