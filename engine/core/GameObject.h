#pragma once
// A named object of a scene: transform, tag, layer, active flag and components.
#include <memory>
#include <string>
#include <vector>
#include <nlohmann/json_fwd.hpp>
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace wf {

class Component;
class Scene;

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    // Creates an empty active object in the active scene.
    static GameObject* Create(const std::string& name);

    Transform* transform() const { return transform_.get(); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    Scene* scene() const { return scene_; }

    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : transform_->children())
            if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->transform_->parent() ? g->transform_->parent()->gameObject() : nullptr)
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T> T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    // By registered type name (or a base type's name).
    Component* GetComponentByTypeName(const std::string& typeName) const;
    Component* AddComponentByTypeName(const std::string& typeName);
    Component* AttachComponent(std::unique_ptr<Component> c);
    // Adds a component described like in a scene file: {"type": "BoxCollider", "size": [1, 2, 3]}.
    // Errors are logged with `where`; returns nullptr for an unknown type.
    Component* AddComponentFromJson(const nlohmann::json& spec, const std::string& where = "code");
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the registered method `method` on every component that has it.
    // Returns whether any had it; logs when none had it and `requireReceiver` is set.
    bool SendMessage(const std::string& method, bool requireReceiver = false);
    bool BroadcastMessage(const std::string& method);

    // Lookup in the active scene and the persistent objects; only active objects match.
    // Accepts "Name" or a path "Top/Child".
    static GameObject* Find(const std::string& nameOrPath);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
    // Includes inactive objects.
    static GameObject* FindIncludingInactive(const std::string& nameOrPath);

private:
    friend class Transform;
    friend class Scene;
    friend class SceneRuntime;
    template <class T> void CollectInChildren(std::vector<T*>& out, bool inc) const {
        if (!inc && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* ch : transform_->children()) ch->gameObject()->CollectInChildren<T>(out, inc);
    }
    void OnParentChanged();
    void RefreshActive(bool parentActive);

    std::unique_ptr<Transform> transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true when placed in a scene
    Scene* scene_ = nullptr;
};

}  // namespace wf
