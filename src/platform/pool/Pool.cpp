/*
 * Hands out objects built from templates and takes them back by deactivating them, so that a later
 * Spawn can wake one instead of building anew. Each copy has a record whose idle flag tells
 * whether it may be handed out. Despawn sets the flag through ReturnNow, at once or, after a
 * delay, from RunPhase. The single pool registers itself with the engine at its first use.
 */
#include "platform/pool/Pool.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace pb {

Pool& Pool::Get() {
    static Pool* pool = [] {
        auto* p = new Pool();
        Engine::Get().AddSystem(FramePhase::PoolReturns, p);
        return p;
    }();
    return *pool;
}

Pool::Copy* Pool::FindCopy(const GameObject* object) {
    for (auto& c : copies)
        if (c.object.Get() == object) return &c;
    return nullptr;
}

const Pool::Copy* Pool::FindCopy(const GameObject* object) const {
    return const_cast<Pool*>(this)->FindCopy(object);
}

GameObject* Pool::Spawn(const Template& tmpl, Transform* parent) {
    // Copies of an unloaded scene are gone; forget them.
    std::erase_if(copies, [](const Copy& c) { return !c.object.IsValid() || c.object->IsDestroying(); });

    for (auto& c : copies) {
        // Matched by name alone, and build does not run again: the pool restores only parent,
        // sibling order and local pose, so templates need distinct names.
        if (!c.idle || c.templateName != tmpl.name) continue;
        GameObject* o = c.object.Get();
        if (parent && parent->gameObject()->GetScene() != o->GetScene()) continue;
        c.idle = false;
        o->transform()->SetParent(parent, false);
        o->transform()->SetAsLastSibling();  // a spawned copy comes last, also back under its old parent
        o->transform()->SetLocalPosition(c.position);
        o->transform()->SetLocalRotation(c.rotation);
        o->transform()->SetLocalScale(c.scale);
        // Comes last because enable hooks may spawn in turn, which can move the records in copies;
        // c is not used after this.
        o->SetActive(true);
        return o;
    }

    Scene* scene = parent ? parent->gameObject()->GetScene() : Engine::Get().Scenes().ActiveScene();
    if (!scene) {
        Log::Error("pool: no scene to spawn " + tmpl.name + " in");
        return nullptr;
    }
    GameObject* o = tmpl.ui ? scene->CreateUiObject(tmpl.name, parent) : scene->CreateObject(tmpl.name, parent);
    o->SetActive(false);
    tmpl.build(*o);
    Transform* t = o->transform();
    // Recorded after build, to catch the pose it set, and before activation, so hooks that run
    // then already find the object spawned.
    copies.push_back(
        {Ref<GameObject>(o), tmpl.name, t->LocalPosition(), t->LocalRotation(), t->LocalScale()});
    o->SetActive(true);
    return o;
}

void Pool::ReturnNow(Copy& copy) {
    if (copy.idle) return;
    // Set before deactivating, so a disable hook that despawns the same copy again ends at the
    // check above.
    copy.idle = true;
    // A later delayed return must not take back the copy once it is spawned again.
    std::erase_if(pendingReturns, [&](const PendingReturn& r) { return r.object == copy.object; });
    if (GameObject* o = copy.object.Get()) o->SetActive(false);
}

void Pool::Despawn(GameObject* object, float delay) {
    Copy* c = FindCopy(object);
    if (!c) {
        Log::Warning("pool: " + (object ? object->name : std::string("null")) +
                     " was not spawned by the pool");
        return;
    }
    if (delay <= 0) {
        ReturnNow(*c);
        return;
    }
    pendingReturns.push_back({c->object, Time::Now() + delay});
}

bool Pool::IsSpawned(const GameObject* object) const {
    const Copy* c = FindCopy(object);
    return c && !c->idle;
}

size_t Pool::IdleCount(const std::string& templateName) const {
    return size_t(std::count_if(copies.begin(), copies.end(), [&](const Copy& c) {
        return c.idle && c.templateName == templateName && c.object.IsValid();
    }));
}

void Pool::RunPhase() {
    if (pendingReturns.empty()) return;
    // The small margin lets a return due a rounding error after this frame's time still run now.
    double now = Time::Now() + 1e-4;
    auto due = std::stable_partition(pendingReturns.begin(), pendingReturns.end(),
                                     [&](const PendingReturn& r) { return r.at > now; });
    // Taken out of the queue first, because ReturnNow erases from pendingReturns and disable hooks
    // may add to it.
    std::vector<PendingReturn> ready(due, pendingReturns.end());
    pendingReturns.erase(due, pendingReturns.end());
    for (auto& r : ready)
        if (Copy* c = FindCopy(r.object.Get()); c && r.object.IsValid()) ReturnNow(*c);
}

void Pool::OnEngineReset() {
    copies.clear();
    pendingReturns.clear();
}

}  // namespace pb
