/*
 * Finds or creates the single component of a class and caches a weak reference to it. A lookup
 * tries the cache, then the loaded scenes, then an object with the class's qualified name, and
 * adds the component there if need be.
 */
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace Nortvale {

// Gives a component class one instance, found in the loaded scenes or created on an object named
// after the class. T names itself with a static kQualifiedName such as "Nortvale.EveryDay".
template <class T>
class Singleton : public pb::Component {
  public:
    static T* Instance() {
        // An instance whose object is being destroyed counts as gone, so the search starts again.
        if (T* t = instance.Get(); t && !t->gameObject()->IsDestroying()) return t;
        instance.Reset();
        std::vector<T*> found;
        pb::SceneManager& scenes = pb::Engine::Get().Scenes();
        for (pb::Scene* s : scenes.LoadedScenes())
            for (T* t : s->template FindComponents<T>())
                if (t->Enabled() && !t->gameObject()->IsDestroying()) found.push_back(t);
        // With several candidates the first found is used and an error logged; the others are left
        // in place.
        if (!found.empty()) {
            instance = found.front();
            if (found.size() > 1)
                pb::Log::Error("There is more than one " + std::string(ShortName()) + " in the scene.");
        }
        if (!instance) {
            const std::string name = T::kQualifiedName;
            // An object of that name may exist without a usable component, in which case it is
            // reused rather than duplicated.
            pb::GameObject* object = pb::GameObject::Find(name);
            if (!object) {
                pb::Scene* scene = scenes.ActiveScene() ? scenes.ActiveScene() : &scenes.PersistentScene();
                object = scene->CreateObject(name);
            }
            instance = object->template AddComponent<T>();
        }
        return instance.Get();
    }

  private:
    static std::string_view ShortName() {
        std::string_view q = T::kQualifiedName;
        // "Nortvale.EveryDay" gives "EveryDay"; a name without a dot is used whole.
        size_t dot = q.rfind('.');
        return dot == std::string_view::npos ? q : q.substr(dot + 1);
    }

    static inline pb::Ref<T> instance;
};

}  // namespace Nortvale
