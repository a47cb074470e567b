#pragma once
// Components: the behaviour attached to game objects, with the engine lifecycle.
#include <string>
#include <vector>
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace wf {

struct Collision;
class Collider;
class Scene;
struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return go_; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;

    // Enabled flag of this component (Behaviour-like components honour it).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // ---- lifecycle, called by the engine ----
    // Created: once, when the object is first active (load, instantiation, AddComponent,
    // or later when an inactive object is first activated).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Before the first Update, after every component of the scene was created.
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    // Immediate-mode GUI pass.
    virtual void OnGUI() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerStay(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

    // ---- delayed calls by method name (scaled time) ----
    // The method must be registered with TypeBuilder::Method. Unknown names are logged.
    void Invoke(const std::string& method, float seconds);
    void InvokeRepeating(const std::string& method, float seconds, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking(const std::string& method) const;
    bool IsInvoking() const;
    // Calls a registered method now; false when it does not exist.
    bool CallMethod(const std::string& method);

    // ---- waiting routines ----
    // Runs until its first wait immediately; stops with the component.
    void StartCoroutine(Routine r);
    void StopAllCoroutines();

    const TypeInfo* GetType() const;
    const std::string& TypeName() const;

    // Engine bookkeeping.
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class GameObject;
    friend class SceneRuntime;
    GameObject* go_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false;  // OnEnable called without a matching OnDisable
    mutable const TypeInfo* typeCache_ = nullptr;
    // The frame loop's call lists (SceneRuntime::Relist): its place in its scene's component
    // list (rises with every append), the scene whose lists hold it and which lists those are.
    uint64_t order_ = 0;
    Scene* listedIn_ = nullptr;
    uint8_t listed_ = 0;
    uint8_t calls_ = 0xFF;  // frame calls its type has; 0xFF until looked up
};

}  // namespace wf

#include "engine/core/GameObject.h"

namespace wf {
template <class T> T* Component::GetComponent() const { return go_->GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return go_->GetComponents<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return go_->GetComponentInChildren<T>(inc); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return go_->GetComponentsInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent() const { return go_->GetComponentInParent<T>(); }
}  // namespace wf
