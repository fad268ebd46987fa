/*
 * Builds scene objects and carries changes of active state and destruction down the transform
 * tree. An object counts as active when it and every ancestor have activeSelf set; SetActive
 * compares that result before and after and walks the subtree if it changed. Components are owned
 * by the object's list but also registered with the engine, so the two must be kept in step.
 */
#include "platform/engine/GameObject.h"

#include <cassert>

#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"

namespace pb {

GameObject::GameObject(Scene* scene, std::string name, bool rectTransform)
    : name(std::move(name)), scene(scene) {
    std::unique_ptr<Component> t;
    if (rectTransform)
        t = std::make_unique<RectTransform>();
    else
        t = std::make_unique<Transform>();
    // Set before Attach, whose SyncActive may reach ActiveInHierarchy, which starts from this
    // pointer.
    transformComponent = static_cast<Transform*>(t.get());
    Attach(std::move(t));
}

GameObject::~GameObject() {
    // Components go in reverse order of creation; the transform last.
    while (!components.empty()) {
        // The engine holds a raw pointer, so it is cleared before the component is freed.
        Engine::Get().UnregisterComponent(components.back().get());
        components.pop_back();
    }
}

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = transformComponent; t; t = t->Parent())
        if (!t->gameObject()->activeSelf) return false;
    return true;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // owner comes first: SyncActive finds the scene and the active state through it and does
    // nothing without it.
    c->owner = this;
    components.push_back(std::move(component));
    Engine::Get().RegisterComponent(c);
    c->SyncActive();
}

void GameObject::SetActive(bool active) {
    if (activeSelf == active) return;
    bool wasActive = ActiveInHierarchy();
    activeSelf = active;
    // Under an inactive parent both answers are false, so the new flag is kept but no hook runs.
    if (wasActive == ActiveInHierarchy()) return;
    // SyncActive stops no routines, so hiding an object has to do it here.
    if (!active) StopRoutinesInSubtree();
    SyncSubtree();
}

void GameObject::SyncSubtree() {
    // Index loops: a hook may add components or children.
    for (size_t i = 0; i < components.size(); ++i) components[i]->SyncActive();
    auto& kids = transformComponent->Children();
    for (size_t i = 0; i < kids.size(); ++i) kids[i]->gameObject()->SyncSubtree();
}

void GameObject::StopRoutinesInSubtree() {
    for (auto& c : components) RoutineScheduler::Get().StopAllOwnedBy(c.get());
    for (Transform* child : transformComponent->Children()) child->gameObject()->StopRoutinesInSubtree();
}

GameObject* GameObject::Find(const std::string& objectName) {
    for (Scene* s : Engine::Get().Scenes().LoadedScenes())
        if (GameObject* o = s->FindObject(objectName, false)) return o;
    return nullptr;
}

void Destroy(GameObject* object) {
    // An object already marked returns at once, and its children are not walked again.
    if (!object || object->destroying) return;
    object->destroying = true;
    if (object->scene) object->scene->hasDestroying = true;
    for (Transform* child : object->transform()->Children()) Destroy(child->gameObject());
}

void Destroy(Component* component) {
    if (!component) return;
    assert(dynamic_cast<Transform*>(component) == nullptr && "destroy the object instead");
    // The hooks run right here, not at the end of the frame; the component is left in its object's
    // list, where GetComponent skips it.
    component->DeliverDestroy();
}

}  // namespace pb
