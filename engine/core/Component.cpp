/*
 * Covers what a component does beyond its own fields: switching itself on and off, finding its
 * registered type, and starting delayed calls and coroutines. Pending calls and routines live in
 * lists owned by SceneRuntime, not in the component. The methods here add entries tied to this
 * component through a Ptr, or look for those entries again by comparing that Ptr with this.
 */
#include "engine/core/Component.h"

#include <algorithm>
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneRuntime.h"
#include "engine/core/Time.h"

namespace wf {

Component::~Component() {
    MarkDestroyed();
    SceneRuntime::Unlist(this);
    // The engine's frame passes hold plain pointers and ask whether one was freed before they use
    // it, so each freed component has to be reported.
    SceneRuntime::NoteFreed(this);
}

Transform* Component::transform() const { return go_ ? go_->transform() : nullptr; }
const std::string& Component::tag() const { return go_->tag(); }
bool Component::CompareTag(const std::string& t) const { return go_ && go_->CompareTag(t); }

void Component::SetEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    SceneRuntime::Relist(this);  // before the callbacks: they may destroy it
    // A component that is not awake yet, or whose object is inactive, changes only its flag and
    // its place in the lists.
    if (!go_ || !go_->scene() || !go_->activeInHierarchy() || !awoken_) return;
    if (e) {
        SceneRuntime::CallAwakeEnable(this);
    } else {
        SceneRuntime::CallDisable(this);
    }
}

bool Component::isActiveAndEnabled() const { return enabled_ && go_ && go_->activeInHierarchy() && !IsDestroyed(); }

const TypeInfo* Component::GetType() const {
    // typeid sees the most derived class only once the object is fully built. A failed lookup is
    // not remembered and is tried again on the next call.
    if (!typeCache_) typeCache_ = TypeRegistry::FindByType(typeid(*this));
    return typeCache_;
}
const std::string& Component::TypeName() const {
    static const std::string unknown = "Component";
    const TypeInfo* t = GetType();
    return t ? t->name : unknown;
}

static uint64_t g_invokeOrder = 0;

void Component::Invoke(const std::string& method, float seconds) { InvokeRepeating(method, seconds, 0.f); }

void Component::InvokeRepeating(const std::string& method, float seconds, float repeatRate) {
    const TypeInfo* t = GetType();
    if (!t || !t->FindMethod(method)) {
        Log::Error("Invoke: {} has no method \"{}\"", TypeName(), method);
        return;
    }
    // Asked for at game time 10 with 2.5 seconds, the call is due at 12.5; a negative delay counts
    // as 0. The counter gives each entry its own rising number.
    SceneRuntime::invokes().push_back(
        {Ptr<Component>(this), method, double(Time::time()) + std::max(0.f, seconds), repeatRate, ++g_invokeOrder});
}

void Component::CancelInvoke() {
    auto& v = SceneRuntime::invokes();
    // Entries lose their owner but stay in the list, so cancelling does not shift the others or
    // invalidate iterators.
    for (auto& e : v)
        if (e.comp.get() == this) e.comp.reset();
}
void Component::CancelInvoke(const std::string& method) {
    for (auto& e : SceneRuntime::invokes())
        if (e.comp.get() == this && e.method == method) e.comp.reset();
}
bool Component::IsInvoking(const std::string& method) const {
    for (auto& e : SceneRuntime::invokes())
        if (e.comp.get() == this && e.method == method) return true;
    return false;
}
bool Component::IsInvoking() const {
    for (auto& e : SceneRuntime::invokes())
        if (e.comp.get() == this) return true;
    return false;
}
bool Component::CallMethod(const std::string& method) {
    const TypeInfo* t = GetType();
    auto* fn = t ? t->FindMethod(method) : nullptr;
    if (!fn) return false;
    (*fn)(this);
    return true;
}

void Component::StartCoroutine(Routine r) {
    if (!r.valid()) return;
    auto rp = std::make_unique<Routine>(std::move(r));
    rp->Resume();  // runs to its first wait right away
    // A routine that finishes without waiting never enters the list.
    if (rp->done()) return;
    SceneRuntime::routines().push_back({Ptr<Component>(this), std::move(rp)});
}
void Component::StopAllCoroutines() { SceneRuntime::StopRoutinesOf(this); }

}  // namespace wf
