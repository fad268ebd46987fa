#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Engine.h"

namespace pb {

// A template for the pool: a builder that fills a fresh, inactive root object with its
// components, children and designer data. The pool activates the root afterwards, so Awake
// runs with every field already set.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
    bool ui = false;  // the root is a user-interface object (a RectTransform)
    explicit operator bool() const { return bool(build); }
};

// Spawns copies of templates, reusing returned ones.
class Pool : public FrameSystem {
  public:
    static Pool& Get();

    // A copy of the template under parent (none: the active scene's root) as its last child,
    // activated, so its enable hooks run. A reused copy gets back the local pose the template built it with.
    GameObject* Spawn(const Template& tmpl, Transform* parent = nullptr);
    // Deactivates the copy and keeps it for reuse, at once or after delay seconds of scaled time.
    void Despawn(GameObject* copy, float delay = 0);
    bool IsSpawned(const GameObject* copy) const;
    size_t IdleCount(const std::string& templateName) const;

    void RunPhase() override;  // delayed returns
    void OnEngineReset() override;

  private:
    Pool() = default;
    struct Copy {
        Ref<GameObject> object;
        std::string templateName;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
        bool idle = false;
    };
    struct PendingReturn {
        Ref<GameObject> object;
        double at;
    };
    Copy* FindCopy(const GameObject* object);
    const Copy* FindCopy(const GameObject* object) const;
    void ReturnNow(Copy& copy);

    std::vector<Copy> copies;
    std::vector<PendingReturn> pendingReturns;
};

}  // namespace pb
