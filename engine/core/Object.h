#pragma once
// Base of everything that lives in a scene (game objects and components), and Ptr<T>,
// the weak reference that turns false once its object is destroyed.
#include <memory>
#include <string>
#include "engine/core/Math.h"

namespace wf {

class GameObject;
class Transform;
class Prefab;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    int GetInstanceID() const { return id_; }
    // True from the moment Destroy() takes effect (end of frame) or the object is freed.
    bool IsDestroyed() const { return destroyed_; }
    bool IsDestroyPending() const { return destroyPending_; }

    // Shared cell that Ptr<T> watches; cleared when the object dies.
    const std::shared_ptr<Object*>& aliveCell() const { return alive_; }

protected:
    friend class Scene;
    friend class SceneRuntime;
    friend void Destroy(Object*, float);
    void MarkDestroyed();
    std::string name_;
    bool destroyPending_ = false;

private:
    int id_;
    bool destroyed_ = false;
    std::shared_ptr<Object*> alive_;
};

template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(T* p) { reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ptr(const Ptr<U>& o) { reset(o.get()); }

    T* get() const {
        if (!cell_) return nullptr;
        Object* o = *cell_;
        if (!o || o->IsDestroyed()) return nullptr;
        return raw_;
    }
    void reset(T* p = nullptr) {
        raw_ = p;
        cell_ = p ? static_cast<const Object*>(p)->aliveCell() : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(const Ptr& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    T* raw_ = nullptr;
    std::shared_ptr<Object*> cell_;
};

// Destroys a game object (with its children) or a component at the end of the frame,
// or after `delay` seconds of scaled time.
void Destroy(Object* obj, float delay = 0.f);
void DestroyImmediate(Object* obj);
void DontDestroyOnLoad(GameObject* go);
// Clones a template or a live object (with its children) into the active scene.
GameObject* Instantiate(const Prefab* prefab);
GameObject* Instantiate(const Prefab* prefab, Vec3 position, Quat rotation, Transform* parent = nullptr);
GameObject* Instantiate(GameObject* original);
GameObject* Instantiate(GameObject* original, Vec3 position, Quat rotation, Transform* parent = nullptr);

}  // namespace wf
