#include "platform/engine/Scene.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/Engine.h"
#include "platform/engine/Guard.h"
#include "platform/engine/Log.h"

namespace pb {

Scene::Scene(std::string name) : name(std::move(name)) {}

Scene::~Scene() {
    // Nothing made by a farewell hook wakes up; index loops, since hooks may still add objects.
    activated = false;
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->destroying = true;
    for (size_t i = objects.size(); i-- > 0;) {
        GameObject* o = objects[i].get();
        o->destroying = true;
        for (size_t k = 0; k < o->components.size(); ++k) o->components[k]->DeliverDestroy();
    }
    for (auto& o : objects) o->transform()->children.clear(), o->transform()->parent = nullptr;
    while (!objects.empty()) objects.pop_back();
}

GameObject* Scene::Create(std::string objectName, Transform* parent, bool rect) {
    assert(!parent || parent->gameObject()->GetScene() == this);
    // Build inactive so the transform's hooks wait until the object is in place.
    std::unique_ptr<GameObject> o(new GameObject(this, std::move(objectName), rect));
    GameObject* raw = o.get();
    objects.push_back(std::move(o));
    if (parent) raw->transform()->SetParent(parent, false);
    return raw;
}

GameObject* Scene::CreateObject(std::string objectName, Transform* parent) {
    return Create(std::move(objectName), parent, false);
}

GameObject* Scene::CreateUiObject(std::string objectName, Transform* parent) {
    return Create(std::move(objectName), parent, true);
}

GameObject* Scene::FindObject(const std::string& objectName, bool includeInactive) const {
    for (auto& o : objects)
        if (o->name == objectName && !o->destroying && (includeInactive || o->ActiveInHierarchy()))
            return o.get();
    return nullptr;
}

void Scene::Activate() {
    if (activated) return;
    activated = true;
    // Roots in scene order, each subtree depth first. Objects made by these hooks wake as they are
    // made; a root that an Awake moves to another scene must not shift the others.
    std::vector<Ref<GameObject>> roots;
    for (auto& o : objects)
        if (!o->transform()->Parent()) roots.emplace_back(o.get());
    for (auto& root : roots)
        if (GameObject* o = root.Get(); o && o->scene == this) o->SyncSubtree();
}

bool Scene::FreeDestroyed() {
    if (!hasDestroying) return false;
    hasDestroying = false;
    // Children added to an object after it was marked go with it.
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->destroying)
            for (Transform* child : objects[i]->transform()->Children()) Destroy(child->gameObject());
    bool any = false;
    // OnDestroy hooks may destroy further objects: repeat until none is left undelivered.
    for (bool delivered = true; delivered;) {
        delivered = false;
        for (size_t i = 0; i < objects.size(); ++i) {
            GameObject* o = objects[i].get();
            if (!o->destroying) continue;
            any = true;
            for (size_t k = o->components.size(); k-- > 0;) {
                if (o->components[k]->destroyed) continue;
                o->components[k]->DeliverDestroy();
                delivered = true;
            }
        }
    }
    if (!any) return false;
    for (auto& o : objects)
        if (o->destroying) {
            o->transform()->DetachFromParent();
            for (Transform* child : o->transform()->children) child->parent = nullptr;
            o->transform()->children.clear();
        }
    std::erase_if(objects, [](auto& o) { return o->destroying; });
    return true;
}

void Scene::MoveSubtreeTo(GameObject* root, Scene& target) {
    auto it = std::find_if(objects.begin(), objects.end(), [&](auto& o) { return o.get() == root; });
    if (it == objects.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    objects.erase(it);
    owned->scene = &target;
    if (owned->destroying) target.hasDestroying = true;
    target.objects.push_back(std::move(owned));
    for (Transform* child : root->transform()->Children()) MoveSubtreeTo(child->gameObject(), target);
}

// ---------------------------------------------------------------------------

SceneManager::SceneManager() : persistent(std::make_unique<Scene>("DontDestroyOnLoad")) {
    persistent->activated = true;
}

SceneManager::~SceneManager() {
    UnloadAll();
}

void SceneManager::Register(SceneDefinition definition) {
    std::string key = definition.name;
    definitions[key] = std::move(definition);
}

void SceneManager::Replace(std::unique_ptr<Scene> next) {
    // The old scene's hooks run before the new scene's objects are created.
    active.reset();
    active = std::move(next);
}

Scene* SceneManager::CreateScene(const std::string& sceneName) {
    Replace(std::make_unique<Scene>(sceneName));
    active->Activate();
    return active.get();
}

Scene* SceneManager::LoadScene(const std::string& sceneName) {
    auto it = definitions.find(sceneName);
    if (it == definitions.end()) {
        Log::Error("no scene named " + sceneName);
        return nullptr;
    }
    std::shared_ptr<void> assets;
    if (it->second.load)
        Guarded(nullptr, "loading of scene " + sceneName, [&] { assets = it->second.load(); });
    auto next = std::make_unique<Scene>(sceneName);
    Replace(nullptr);
    // A builder that fails leaves the objects it made so far; the scene still opens with them.
    if (it->second.build)
        Guarded(nullptr, "build of scene " + sceneName, [&] { it->second.build(*next, assets); });
    active = std::move(next);
    active->Activate();
    return active.get();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& sceneName) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = sceneName;
    auto it = definitions.find(sceneName);
    if (it == definitions.end()) {
        Log::Error("no scene named " + sceneName);
        op->error = "no scene named " + sceneName;
        op->failed = op->done = true;
        return op;
    }
    auto load = it->second.load;
    AsyncOperation* raw = op.get();
    op->worker = std::thread([raw, load, sceneName] {
        // The failure is logged by Guarded; the splash ends the program on it.
        if (load && !Guarded(nullptr, "loading of scene " + sceneName, [&] { raw->assets = load(); }))
            raw->error = "its assets could not be loaded";
        raw->loaded.store(true, std::memory_order_release);
    });
    pending.push_back(op);
    return op;
}

void SceneManager::Poll() {
    for (size_t i = 0; i < pending.size(); ++i) {
        auto op = pending[i];
        // On a fixed clock the frames must not depend on how fast the machine loads.
        bool wait = waitForLoads && op->allowSceneActivation;
        if (!wait && !op->loaded.load(std::memory_order_acquire)) continue;
        if (op->worker.joinable()) op->worker.join();  // done loading, or waited for
        if (op->error.empty() && !op->allowSceneActivation) continue;
        pending.erase(pending.begin() + long(i));
        --i;
        if (!op->error.empty()) {
            // Reported at once, whether or not activation is allowed yet.
            Log::Error("scene " + op->sceneName + " failed to load: " + op->error);
            op->failed = op->done = true;
            continue;
        }
        auto& def = definitions[op->sceneName];
        auto next = std::make_unique<Scene>(op->sceneName);
        Replace(nullptr);
        if (def.build)
            Guarded(nullptr, "build of scene " + op->sceneName, [&] { def.build(*next, op->assets); });
        op->assets.reset();
        active = std::move(next);
        active->Activate();
        op->done = true;
    }
}

void SceneManager::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Only whole subtrees move: the root of the object's hierarchy goes.
    Transform* root = object->transform();
    while (root->Parent()) root = root->Parent();
    Scene* from = root->gameObject()->GetScene();
    if (from == persistent.get()) return;
    from->MoveSubtreeTo(root->gameObject(), *persistent);
}

void SceneManager::UnloadAll() {
    for (auto& op : pending)
        if (op->worker.joinable()) op->worker.join();
    pending.clear();
    active.reset();
    persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    persistent->activated = true;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> out{persistent.get()};
    if (active) out.push_back(active.get());
    return out;
}

}  // namespace pb
