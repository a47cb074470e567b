#pragma once
// Scenes: the live set of game objects, loaded by name from assets/scenes/<Name>.json.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace wf {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) { Touch(); }
    ~Scene();
    const std::string& name() const { return name_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // Free-form "settings" block of the scene file, handed to the engine systems.
    const nlohmann::json& settings() const { return settings_; }
    const std::vector<Component*>& components() const { return components_; }
    bool isPersistent() const { return persistent_; }
    void SetPersistent(bool p) { persistent_ = p; }
    // Changes whenever a component joins or leaves the scene (unique across scenes), so
    // that lists derived from components() can be kept until it changes.
    uint64_t componentsVersion() const { return componentsVersion_; }

    // The frame calls that components may have, each with its list of listeners.
    enum Call : int { kUpdate, kLateUpdate, kFixedUpdate, kOnGUI, kCallCount };
    // The components that get `call` this frame: started, active and enabled, not being
    // destroyed, whose type has the call; in the order of components(). Kept up to date as
    // components change state, so a pass costs what its listeners do, not what exists.
    const std::vector<Component*>& listeners(Call call) const { return listeners_[call]; }

private:
    friend class SceneRuntime;
    friend class GameObject;
    std::string name_;
    nlohmann::json settings_ = nlohmann::json::object();
    // Before objects_: still there while the objects die with the scene.
    std::array<std::vector<Component*>, kCallCount> listeners_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // every component of the scene, in creation order
    bool persistent_ = false;
    uint64_t componentsVersion_ = 0;
    void Touch() {
        static uint64_t counter = 0;
        componentsVersion_ = ++counter;
    }
};

class AsyncOperation {
public:
    explicit AsyncOperation(std::string scene) : scene_(std::move(scene)) {}
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // While false the loaded scene waits at progress 0.9 without replacing the current one.
    bool allowSceneActivation = true;
    const std::string& sceneName() const { return scene_; }

private:
    friend class SceneRuntime;
    std::string scene_;
    float progress_ = 0.f;
    bool done_ = false;
    bool failed_ = false;
    std::shared_ptr<nlohmann::json> data_;
};

// Every component of type T in the active and persistent scenes (inactive ones too when
// asked), in creation order.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

namespace SceneManager {
// Replaces the active scene at the end of the frame. The name is matched without regard
// to case. Unknown names are logged and ignored.
void LoadScene(const std::string& name);
// Loads in the background; activation waits for allowSceneActivation.
AsyncOperation* LoadSceneAsync(const std::string& name);
// Loads right away (start-up and tests).
bool LoadSceneNow(const std::string& name);
// Builds a scene from JSON right away (tests, generated scenes).
bool LoadSceneFromJson(const nlohmann::json& scene, const std::string& nameForErrors = "<memory>");
Scene* GetActiveScene();
Scene* PersistentScene();
std::vector<std::string> SceneNames();
// The exact file name of a scene, found case-insensitively.
std::optional<std::string> ResolveSceneName(const std::string& name);
}  // namespace SceneManager

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (Scene* s : {SceneManager::GetActiveScene(), SceneManager::PersistentScene()}) {
        if (!s) continue;
        for (Component* c : s->components())
            if (auto* t = dynamic_cast<T*>(c))
                if (!c->IsDestroyPending() && (includeInactive || c->isActiveAndEnabled())) out.push_back(t);
    }
    return out;
}

}  // namespace wf
