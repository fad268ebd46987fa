#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/GameObject.h"

namespace pb {

// A set of scene objects. A scene is built first, then activated: activation creates and enables
// the components of its active objects in scene order.
class Scene {
  public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name; }
    bool IsActivated() const { return activated; }

    GameObject* CreateObject(std::string objectName, Transform* parent = nullptr);
    // A user-interface object: its transform is a RectTransform.
    GameObject* CreateUiObject(std::string objectName, Transform* parent = nullptr);

    GameObject* FindObject(const std::string& objectName, bool includeInactive = true) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (auto& o : objects)
            if (includeInactive || o->ActiveInHierarchy())
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects)
            if (includeInactive || o->ActiveInHierarchy())
                for (T* t : o->GetComponents<T>()) out.push_back(t);
        return out;
    }
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects; }

    // Runs Awake/OnEnable of every active object's components, in scene order.
    void Activate();

  private:
    friend class GameObject;
    friend void Destroy(GameObject*);
    friend class SceneManager;
    friend class Engine;
    GameObject* Create(std::string objectName, Transform* parent, bool rect);
    // Frees objects marked for destruction; returns whether any were freed.
    bool FreeDestroyed();
    // Takes an object (and its subtree) out of this scene into another.
    void MoveSubtreeTo(GameObject* root, Scene& target);

    std::string name;
    std::vector<std::unique_ptr<GameObject>> objects;  // creation order
    bool activated = false;
    bool hasDestroying = false;  // something was marked since the last free
};

// A loadable scene: `load` runs on a worker thread (asset decoding) and its result is handed to
// `build`, which creates the objects on the main thread.
struct SceneDefinition {
    std::string name;
    std::function<std::shared_ptr<void>()> load;
    std::function<void(Scene&, std::shared_ptr<void>)> build;
};

// The progress of an asynchronous scene load.
class AsyncOperation {
  public:
    bool allowSceneActivation = true;
    bool IsDone() const { return done; }
    // 0.9 once the assets are ready and activation is held, 1 when done.
    float Progress() const { return done ? 1.0f : (loaded ? 0.9f : 0.0f); }
    // The scene could not be loaded (no such scene, or its assets failed): done, and nothing
    // replaced the active scene. Error() says why.
    bool Failed() const { return failed; }
    const std::string& Error() const { return error; }
    const std::string& SceneName() const { return sceneName; }

  private:
    friend class SceneManager;
    std::string sceneName;
    std::thread worker;
    std::atomic<bool> loaded{false};
    bool failed = false;
    std::string error;  // written by the worker before `loaded`
    std::shared_ptr<void> assets;
    bool done = false;
};

class SceneManager {
  public:
    SceneManager();
    ~SceneManager();

    void Register(SceneDefinition definition);
    bool HasScene(const std::string& sceneName) const { return definitions.count(sceneName) > 0; }

    // Replaces the active scene at once.
    Scene* LoadScene(const std::string& sceneName);
    // Loads in the background; the new scene replaces the active one in the first frame after its
    // assets are ready and allowSceneActivation is true.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& sceneName);

    // An empty scene made active at once (tests and tools build into it).
    Scene* CreateScene(const std::string& sceneName);

    Scene* ActiveScene() const { return active.get(); }
    // Objects that survive scene loads live here.
    Scene& PersistentScene() { return *persistent; }
    void DontDestroyOnLoad(GameObject* object);

    // Drives pending asynchronous loads; called by the engine once a frame.
    void Poll();
    // Fixed-clock runs (headless): a load whose activation is allowed is waited for in the next
    // frame, so that what happens in which frame never depends on the machine's speed.
    void SetWaitForLoads(bool wait) { waitForLoads = wait; }
    void UnloadAll();

    // Every loaded scene: the persistent one first.
    std::vector<Scene*> LoadedScenes() const;

  private:
    void Replace(std::unique_ptr<Scene> next);

    std::map<std::string, SceneDefinition> definitions;
    std::unique_ptr<Scene> persistent;
    std::unique_ptr<Scene> active;
    std::vector<std::shared_ptr<AsyncOperation>> pending;
    bool waitForLoads = false;
};

}  // namespace pb
