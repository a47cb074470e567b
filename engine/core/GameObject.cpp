/*
 * Holds the non-template half of a game object: active state, components, messages and lookups by
 * name or tag. Changes of activity or parent reach SceneRuntime only while the object has a scene;
 * without one, only the object's own fields change. Named messages are resolved through each
 * component's TypeInfo and called in component order. Lookups walk the active scene before the
 * persistent one, so a match in the active scene wins.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/SceneRuntime.h"

namespace wf {

GameObject::GameObject(std::string name) : transform_(std::make_unique<Transform>(this)) {
    name_ = std::move(name);
}

GameObject::~GameObject() {
    // Components go first, so their destructors run while the transform still exists and before
    // this destructor marks the object destroyed.
    components_.clear();
    MarkDestroyed();
}

GameObject* GameObject::Create(const std::string& name) {
    auto go = std::make_unique<GameObject>(name);
    // Taken before ownership moves into Place; the caller gets a pointer it must not delete.
    GameObject* raw = go.get();
    std::vector<std::unique_ptr<GameObject>> none;
    SceneRuntime::Place(std::move(go), SceneRuntime::active(), none);
    return raw;
}

void GameObject::SetLayer(int l) {
    // Keeps the layer within 0..31: -3 becomes 0 and 40 becomes 31.
    layer_ = l < 0 ? 0 : (l > 31 ? 31 : l);
    transform_->ReportChange();
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    activeSelf_ = active;
    if (!scene_) return;
    // A root counts as having an active parent. Below an inactive parent, SetActive(true) sets
    // activeSelf_ but passes false on to Activate.
    Transform* p = transform_->parent();
    SceneRuntime::Activate(this, p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::RefreshActive(bool parentActive) {
    if (!scene_) return;
    SceneRuntime::Activate(this, parentActive);
}

void GameObject::OnParentChanged() {
    if (!scene_) return;
    Transform* p = transform_->parent();
    if (p && p->gameObject()->scene_ != scene_) {
        // A child follows its parent's scene (persistent objects carry their children).
        if (p->gameObject()->scene_ && p->gameObject()->scene_->isPersistent()) SceneRuntime::MoveToPersistent(this);
    }
    // Runs after the possible move, so activation works with the scene the object ends up in.
    SceneRuntime::Activate(this, p ? p->gameObject()->activeInHierarchy() : true);
}

Component* GameObject::GetComponentByTypeName(const std::string& typeName) const {
    return FindComponentOnObject(const_cast<GameObject*>(this), typeName);
}

Component* GameObject::AddComponentByTypeName(const std::string& typeName) {
    TypeInfo* t = TypeRegistry::FindByName(typeName);
    // A type that is registered but has no create function is refused like an unknown one.
    if (!t || !t->create) {
        Log::Error("AddComponent: unknown component type \"{}\" on \"{}\"", typeName, name());
        return nullptr;
    }
    return AttachComponent(t->create());
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner is set before registration and Awake, so both can already reach the game object.
    raw->go_ = this;
    components_.push_back(std::move(c));
    // Without a scene the component is only stored. In a scene but inactive, it is registered and
    // Awake is not called here.
    if (scene_) {
        SceneRuntime::RegisterComponent(raw);
        if (activeInHierarchy_) SceneRuntime::CallAwakeEnable(raw);
    }
    return raw;
}

bool GameObject::SendMessage(const std::string& method, bool requireReceiver) {
    bool any = false;
    // Copy: a receiver may add components.
    std::vector<Component*> cs;
    for (auto& c : components_) cs.push_back(c.get());
    for (Component* c : cs) {
        // Skips components already marked destroyed; those merely pending destruction still get
        // the message.
        if (c->IsDestroyed()) continue;
        if (const TypeInfo* t = c->GetType())
            if (auto* fn = t->FindMethod(method)) {
                (*fn)(c);
                any = true;
            }
    }
    if (!any && requireReceiver) Log::Error("SendMessage \"{}\" on \"{}\" has no receiver", method, name());
    return any;
}

bool GameObject::BroadcastMessage(const std::string& method) {
    // This object gets the message whether active or not; the activity test applies to children,
    // and an inactive child cuts off its whole subtree.
    bool any = SendMessage(method);
    auto kids = transform_->children();
    // The |= does not short-circuit, so every active child is called even after one has answered.
    for (Transform* c : kids)
        if (c->gameObject()->activeInHierarchy()) any |= c->gameObject()->BroadcastMessage(method);
    return any;
}

namespace {
// Matches the first path part against root objects and leaves the rest to Transform::Find. For
// "Top/Child/Leaf" the root must be "Top" and "Child/Leaf" is searched below it. When one root
// fails, later roots of the same name are still tried.
GameObject* FindPath(Scene* s, const std::string& path, bool includeInactive) {
    if (!s) return nullptr;
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto& o : s->objects()) {
        GameObject* g = o.get();
        if (g->IsDestroyed() || g->transform()->parent()) continue;
        if (g->name() != first) continue;
        GameObject* hit = g;
        if (slash != std::string::npos) {
            Transform* t = g->transform()->Find(path.substr(slash + 1));
            hit = t ? t->gameObject() : nullptr;
        }
        if (hit && (includeInactive || hit->activeInHierarchy())) return hit;
    }
    return nullptr;
}
GameObject* FindName(Scene* s, const std::string& name, bool includeInactive) {
    if (!s) return nullptr;
    for (auto& o : s->objects()) {
        GameObject* g = o.get();
        if (g->IsDestroyed() || g->IsDestroyPending()) continue;
        if (g->name() == name && (includeInactive || g->activeInHierarchy())) return g;
    }
    return nullptr;
}
GameObject* FindAny(const std::string& nameOrPath, bool includeInactive) {
    // Decided before the leading slash is cut, so "/Top" still matches roots only, while "Top"
    // matches an object at any depth.
    bool path = nameOrPath.find('/') != std::string::npos;
    std::string p = nameOrPath;
    if (path && p.front() == '/') p = p.substr(1);
    for (Scene* s : {SceneRuntime::active(), SceneRuntime::persistent()}) {
        GameObject* g = path ? FindPath(s, p, includeInactive) : FindName(s, p, includeInactive);
        if (g) return g;
    }
    return nullptr;
}
}  // namespace

GameObject* GameObject::Find(const std::string& nameOrPath) { return FindAny(nameOrPath, false); }
GameObject* GameObject::FindIncludingInactive(const std::string& nameOrPath) { return FindAny(nameOrPath, true); }

GameObject* GameObject::FindWithTag(const std::string& tag) {
    for (Scene* s : {SceneRuntime::active(), SceneRuntime::persistent()}) {
        if (!s) continue;
        for (auto& o : s->objects())
            if (!o->IsDestroyPending() && o->activeInHierarchy() && o->tag() == tag) return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (Scene* s : {SceneRuntime::active(), SceneRuntime::persistent()}) {
        if (!s) continue;
        for (auto& o : s->objects())
            if (!o->IsDestroyPending() && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
    }
    return out;
}

}  // namespace wf
