#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace pb {

class Scene;

// A named scene object: a transform, child objects and components. Its scene owns it.
class GameObject : public Referenced {
  public:
    ~GameObject() override;

    std::string name;

    Transform* transform() const { return transformComponent; }
    Scene* GetScene() const { return scene; }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform()->Children())
            if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    bool IsDestroying() const { return destroying; }

    // An active object anywhere in the loaded scenes with that name, or nullptr.
    static GameObject* Find(const std::string& name);

  private:
    friend class Scene;
    friend class SceneManager;
    friend class Transform;
    friend void Destroy(GameObject*);
    friend void Destroy(Component*);

    GameObject(Scene* scene, std::string name, bool rectTransform);
    void Attach(std::unique_ptr<Component> component);
    // Brings every component of this subtree in line with its active state.
    void SyncSubtree();
    void StopRoutinesInSubtree();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform()->Children())
            child->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    Scene* scene;
    Transform* transformComponent = nullptr;
    std::vector<std::unique_ptr<Component>> components;
    bool activeSelf = true;
    bool destroying = false;
};

// Marks for destruction at the end of the frame (children go with their parent).
void Destroy(GameObject* object);
void Destroy(Component* component);

}  // namespace pb
