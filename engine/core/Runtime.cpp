// Scene lifecycle: placing objects in scenes, activation, Awake/OnEnable/Start, destroy,
// instantiation of templates and live objects, and loading scene files.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneRuntime.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace wf {

namespace {
// Each scene owns its objects. The active scene is replaced by a load, while the persistent one
// lasts until Reset.
std::unique_ptr<Scene> g_active;
std::unique_ptr<Scene> g_persistent;
std::vector<Ptr<Component>> g_pendingStart;
std::vector<Object*> g_destroyQueue;  // marked this frame
struct Delayed {
    Ptr<Object> obj;
    // The game time at which the object gets marked, not the length of the delay.
    double due;
};
std::vector<Delayed> g_delayed;
std::vector<SceneRuntime::InvokeEntry> g_invokes;
std::vector<SceneRuntime::RoutineEntry> g_routines;

struct PendingLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> async;  // null for a plain load
};
std::vector<PendingLoad> g_pendingLoads;
std::vector<std::shared_ptr<AsyncOperation>> g_asyncOps;

// Creates the persistent scene on first need; SceneRuntime::persistent() returns null until this
// has run.
Scene* EnsurePersistent() {
    if (!g_persistent) {
        g_persistent = std::make_unique<Scene>("DontDestroyOnLoad");
        g_persistent->SetPersistent(true);
    }
    return g_persistent.get();
}

// Walks parents before children, with go itself first. Callback order and component order in the
// functions below follow from this.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform()->children()) CollectSubtree(c->gameObject(), out);
}

}  // namespace

// ---------------------------------------------------------------- scene objects

Scene::~Scene() = default;

// Returns a snapshot, so callers may free objects while walking it. Roots that are only marked for
// destruction are still included.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform()->parent() && !o->IsDestroyed()) out.push_back(o.get());
    return out;
}

// Never returns null: without a loaded scene it creates an empty one.
Scene* SceneRuntime::active() {
    if (!g_active) g_active = std::make_unique<Scene>("Untitled");
    return g_active.get();
}
Scene* SceneRuntime::persistent() { return g_persistent.get(); }

// Frees the roots with callbacks while their scenes still exist, because FreeObjectTree edits the
// scene's lists. The start, destroy, invoke and routine lists are cleared afterwards, so whatever
// the callbacks put there is dropped too.
void SceneRuntime::Reset() {
    g_pendingLoads.clear();
    g_asyncOps.clear();
    for (Scene* s : {g_active.get(), g_persistent.get()}) {
        if (!s) continue;
        auto roots = s->GetRootGameObjects();
        for (GameObject* r : roots)
            if (!r->IsDestroyed()) FreeObjectTree(r, true);
    }
    g_active.reset();
    g_persistent.reset();
    g_pendingStart.clear();
    g_destroyQueue.clear();
    g_delayed.clear();
    g_invokes.clear();
    g_routines.clear();
}

void SceneRuntime::RegisterComponent(Component* c) {
    Scene* s = c->gameObject()->scene();
    // An object still being built has no scene yet; Place or LoadSceneJson registers its
    // components later.
    if (!s) return;
    s->components_.push_back(c);
    s->Touch();
    Appended(c);
}

// ---------------------------------------------------------------- call lists

namespace {
// Shared by both scenes and not restarted by Reset, so a later registration sorts after an earlier
// one.
uint64_t g_componentOrder = 0;
int g_passDepth = 0;
std::vector<const Component*> g_freedInPass;  // freed while a pass runs
}  // namespace

// Unlist finds the component by binary search on order_, so it must run before the new number is
// assigned. The other way round, the old entry would be missed and stay in the list.
void SceneRuntime::Appended(Component* c) {
    Unlist(c);  // its place changes
    c->order_ = ++g_componentOrder;
    Relist(c);
}

// Brings the call lists in line with the component's present state. Call it after changing any of
// the flags tested below. The result is a bit mask with one bit per call: a component with only
// Update and OnGUI gets two bits and is inserted into two lists.
void SceneRuntime::Relist(Component* c) {
    GameObject* go = c->go_;
    Scene* s = go ? go->scene_ : nullptr;
    uint8_t want = 0;
    // Requiring started_ keeps a component from getting Update before its Start.
    if (s && c->started_ && c->enabled_ && go->activeInHierarchy_ && !c->IsDestroyed() && !c->IsDestroyPending()) {
        // 0xFF means the mask has not been worked out yet. A computed mask has at most four bits
        // set, so it cannot be mistaken for this marker. Components without type information get
        // all four calls.
        if (c->calls_ == 0xFF) {
            // Types that keep the empty default of a call are never called for it.
            const TypeInfo* t = c->GetType();
            c->calls_ = uint8_t(((!t || t->hasUpdate) ? 1u << Scene::kUpdate : 0u) |
                                ((!t || t->hasLateUpdate) ? 1u << Scene::kLateUpdate : 0u) |
                                ((!t || t->hasFixedUpdate) ? 1u << Scene::kFixedUpdate : 0u) |
                                ((!t || t->hasOnGUI) ? 1u << Scene::kOnGUI : 0u));
        }
        want = c->calls_;
    }
    // Nothing to change. With an empty mask the scene does not matter, since listedIn_ is null
    // then.
    if (want == c->listed_ && (want == 0 || s == c->listedIn_)) return;
    Unlist(c);
    for (int k = 0; k < Scene::kCallCount; ++k) {
        if (!(want & (1u << k))) continue;
        auto& v = s->listeners_[k];
        // Inserting by order_ puts a re-enabled component back in its former place instead of at
        // the end, so call order does not depend on enabling and disabling.
        auto at = std::upper_bound(v.begin(), v.end(), c->order_,
                                   [](uint64_t o, const Component* x) { return o < x->order_; });
        v.insert(at, c);
    }
    c->listed_ = want;
    c->listedIn_ = want ? s : nullptr;
}

// Uses the scene remembered in listedIn_, not the object's present scene, because the object may
// already have been moved when this runs.
void SceneRuntime::Unlist(Component* c) {
    if (!c->listed_) return;
    Scene* s = c->listedIn_;
    for (int k = 0; k < Scene::kCallCount; ++k) {
        if (!(c->listed_ & (1u << k))) continue;
        auto& v = s->listeners_[k];
        auto at = std::lower_bound(v.begin(), v.end(), c->order_,
                                   [](const Component* x, uint64_t o) { return x->order_ < o; });
        if (at != v.end() && *at == c) v.erase(at);
    }
    c->listed_ = 0;
    c->listedIn_ = nullptr;
}

// Works out from the components and their flags what each list should hold and describes the first
// difference per list. An empty string means that everything matches.
std::string SceneRuntime::CheckLists() {
    static const char* names[] = {"Update", "LateUpdate", "FixedUpdate", "OnGUI"};
    std::string out;
    for (Scene* s : {g_active.get(), g_persistent.get()}) {
        if (!s) continue;
        for (int k = 0; k < Scene::kCallCount; ++k) {
            std::vector<Component*> want;
            for (Component* c : s->components_) {
                const TypeInfo* t = c->GetType();
                bool has = !t || (k == Scene::kUpdate ? t->hasUpdate
                                  : k == Scene::kLateUpdate ? t->hasLateUpdate
                                  : k == Scene::kFixedUpdate ? t->hasFixedUpdate
                                                             : t->hasOnGUI);
                if (has && c->started_ && c->isActiveAndEnabled() && !c->IsDestroyPending()) want.push_back(c);
            }
            const auto& got = s->listeners_[k];
            // Compares order as well as content, since components_ is kept in registration order.
            if (got == want) continue;
            out += fmt::format("scene \"{}\" {}: {} listed, {} expected", s->name(), names[k], got.size(), want.size());
            for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
                Component* g = i < got.size() ? got[i] : nullptr;
                Component* w = i < want.size() ? want[i] : nullptr;
                if (g == w) continue;
                out += fmt::format("; first difference at {}: {} on \"{}\" instead of {} on \"{}\"", i,
                                   g ? g->TypeName() : "none", g ? g->gameObject()->name() : "",
                                   w ? w->TypeName() : "none", w ? w->gameObject()->name() : "");
                break;
            }
            out += "\n";
        }
    }
    return out;
}

// Opens a pass over the call lists and returns a mark to hand to FreedInPass. If three components
// were already noted, the mark is 3 and the new pass looks only at entries from index 3 on. Each
// call needs a matching LeavePass.
size_t SceneRuntime::EnterPass() {
    ++g_passDepth;
    return g_freedInPass.size();
}
void SceneRuntime::LeavePass() {
    // Only the outermost pass may clear the list, because the marks of enclosing passes are
    // positions in it.
    if (--g_passDepth == 0) g_freedInPass.clear();
}
// Compares addresses without reading through c, so it can be asked about a component whose memory
// is already gone.
bool SceneRuntime::FreedInPass(const Component* c, size_t since) {
    return g_freedInPass.size() > since &&
           std::find(g_freedInPass.begin() + long(since), g_freedInPass.end(), c) != g_freedInPass.end();
}
void SceneRuntime::NoteFreed(const Component* c) {
    // Outside a pass nobody asks, and recording would only make the list grow.
    if (g_passDepth > 0) g_freedInPass.push_back(c);
}

void SceneRuntime::Place(std::unique_ptr<GameObject> root, Scene* scene,
                         std::vector<std::unique_ptr<GameObject>>& subtree) {
    // Takes over a finished tree: root and the descendants in subtree go to the scene, and subtree
    // is left empty. The raw pointer is taken first because root is null after the move.
    GameObject* r = root.get();
    scene->objects_.push_back(std::move(root));
    for (auto& o : subtree) scene->objects_.push_back(std::move(o));
    subtree.clear();
    std::vector<GameObject*> all;
    CollectSubtree(r, all);
    for (GameObject* g : all) {
        // Must be set before Appended, as Relist reads the scene from the object.
        g->scene_ = scene;
        for (auto& c : g->components_) {
            scene->components_.push_back(c.get());
            Appended(c.get());
        }
    }
    scene->Touch();
    Transform* p = r->transform()->parent();
    // Comes last, because Awake and OnEnable run in here and should find the whole tree
    // registered. An object without a parent counts as having an active one.
    Activate(r, p ? p->gameObject()->activeInHierarchy() : true);
}

// Runs Awake once in the component's life, even if the component is disabled, and OnEnable only if
// it is enabled. Both flags are set before their callback, so a callback that leads back here does
// not run it a second time.
void SceneRuntime::CallAwakeEnable(Component* c) {
    if (c->IsDestroyed() || c->IsDestroyPending()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        // Awake may have destroyed the component or switched its object off. In the second case
        // OnEnable waits for the next activation.
        if (c->IsDestroyPending() || !c->gameObject()->activeInHierarchy()) return;
    }
    if (c->enabled_ && !c->onEnableCalled_) {
        c->onEnableCalled_ = true;
        c->OnEnable();
        // A component switched off and on before its Start can be queued twice; RunPendingStarts
        // skips the second entry through started_.
        if (!c->started_) QueueStart(c);
    }
}

// Calls OnDisable only after a matching OnEnable. Clearing the flag first makes a nested call do
// nothing.
void SceneRuntime::CallDisable(Component* c) {
    if (c->onEnableCalled_) {
        c->onEnableCalled_ = false;
        c->OnDisable();
    }
}

// Recomputes the active state from go downwards. An object is active only if it and its parent
// are: with activeSelf_ true under an inactive parent, now is false. Callbacks run only where the
// state really changes, but children are visited either way.
void SceneRuntime::Activate(GameObject* go, bool parentActive) {
    bool now = go->activeSelf_ && parentActive;
    if (now != go->activeInHierarchy_) {
        go->activeInHierarchy_ = now;
        // All call lists are updated before the first callback runs. Relist runs no component
        // code, so the range loop cannot be disturbed.
        for (auto& c : go->components_) Relist(c.get());
        // Index loop: Awake may add components.
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (now) {
                // Checked again for each component, since an earlier Awake or OnEnable may have
                // switched the object off.
                if (go->activeInHierarchy_) CallAwakeEnable(c);
            } else {
                CallDisable(c);
                StopRoutinesOf(c);
            }
        }
    }
    // A copy of the child list, because callbacks may add, remove or reparent children. The
    // children get the current flag rather than now, which a callback may have made outdated.
    auto kids = go->transform()->children();
    for (Transform* t : kids) Activate(t->gameObject(), go->activeInHierarchy_);
}

void SceneRuntime::QueueStart(Component* c) { g_pendingStart.emplace_back(c); }

void SceneRuntime::RunPendingStarts() {
    // Start may create objects whose components need a Start too, so up to 16 rounds run in one
    // call. What is left stays queued for the next call, which keeps an endless chain from hanging
    // the frame.
    for (int guard = 0; guard < 16 && !g_pendingStart.empty(); ++guard) {
        // Taken out of the global list because Start may add to it, which could invalidate the
        // iteration.
        auto batch = std::move(g_pendingStart);
        g_pendingStart.clear();
        for (auto& p : batch) {
            Component* c = p.get();
            if (!c || c->started_ || c->IsDestroyPending()) continue;
            if (!c->isActiveAndEnabled()) continue;  // re-queued by its next OnEnable
            // Relist looks at started_, so the flag comes first; from then on the component is
            // listed for its calls.
            c->started_ = true;
            Relist(c);
            c->Start();
        }
    }
}

// ---------------------------------------------------------------- destroy

void SceneRuntime::MarkDestroy(Object* o) {
    // Marking only sets flags and queues; memory is released later by ProcessDestroys. The pending
    // check keeps an object from being queued twice.
    if (!o || o->IsDestroyed() || o->IsDestroyPending()) return;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        std::vector<GameObject*> all;
        CollectSubtree(go, all);
        // The whole subtree is marked and unlisted at once, so no further listed calls reach it.
        // Only the top object is queued, as FreeObjectTree takes the rest along.
        for (GameObject* g : all) {
            g->destroyPending_ = true;
            for (auto& c : g->components_) {
                c->destroyPending_ = true;
                Unlist(c.get());
            }
        }
    } else {
        o->destroyPending_ = true;
        if (auto* c = dynamic_cast<Component*>(o)) Unlist(c);
    }
    g_destroyQueue.push_back(o);
}

// Zero or negative delays mark at once. Otherwise a delay of 2 at game time 10 gives a due time of
// 12, and ProcessDestroys marks the object on its first run from then on. The weak reference lets
// the object go earlier by other means.
void SceneRuntime::ScheduleDestroy(Object* o, float delay) {
    if (!o) return;
    if (delay <= 0.f) {
        MarkDestroy(o);
        return;
    }
    g_delayed.push_back({Ptr<Object>(o), double(Time::time()) + delay});
}

// Takes a whole tree out of its parent and scene and frees it. The order is fixed: callbacks while
// everything is intact, then detaching, then marking, and last the release of memory. With
// callbacks false, OnDisable and OnDestroy are skipped.
void SceneRuntime::FreeObjectTree(GameObject* go, bool callbacks) {
    std::vector<GameObject*> all;
    CollectSubtree(go, all);
    if (callbacks) {
        // Every component in the tree gets its OnDisable before the first OnDestroy runs. The
        // index loops allow callbacks to add components.
        for (GameObject* g : all)
            for (size_t i = 0; i < g->components_.size(); ++i) CallDisable(g->components_[i].get());
        for (GameObject* g : all)
            for (size_t i = 0; i < g->components_.size(); ++i) {
                Component* c = g->components_[i].get();
                StopRoutinesOf(c);
                // A component that never had Awake, for instance on an object that was never
                // active, gets no OnDestroy either.
                if (c->awoken_) c->OnDestroy();
            }
    }
    // A parent outside the tree lives on and would otherwise keep a pointer to a freed child.
    if (Transform* p = go->transform()->parent()) {
        auto& v = p->children_;
        v.erase(std::remove(v.begin(), v.end(), go->transform()), v.end());
        go->transform()->parent_ = nullptr;
        go->transform()->ForgetWorldPose();
    }
    std::unordered_set<const GameObject*> dead(all.begin(), all.end());
    Scene* s = go->scene();
    // Everything is marked and unlisted while its memory is still valid. Nothing is released until
    // objects_ is erased below.
    for (GameObject* g : all) {
        for (auto& c : g->components_) {
            c->MarkDestroyed();
            Unlist(c.get());
        }
        g->MarkDestroyed();
        g->transform()->MarkDestroyed();
    }
    if (s) {
        // The component pointers must go before the objects: the test calls c->gameObject(), and c
        // is freed together with its object.
        auto& comps = s->components_;
        comps.erase(std::remove_if(comps.begin(), comps.end(),
                                   [&](Component* c) { return dead.count(c->gameObject()) != 0; }),
                    comps.end());
        s->Touch();
        auto& objs = s->objects_;
        // Erasing the owning pointers frees the objects and their components. Without a scene this
        // step is skipped and the tree is only marked.
        objs.erase(std::remove_if(objs.begin(), objs.end(), [&](auto& o) { return dead.count(o.get()) != 0; }),
                   objs.end());
    }
}

void SceneRuntime::ProcessDestroys() {
    // First marks the delayed objects that are now due, then empties the queue, so both kinds are
    // freed in the same call.
    double now = Time::time();
    for (auto it = g_delayed.begin(); it != g_delayed.end();) {
        if (!it->obj) {
            it = g_delayed.erase(it);
        } else if (it->due <= now) {
            MarkDestroy(it->obj.get());
            it = g_delayed.erase(it);
        } else {
            ++it;
        }
    }
    // OnDisable and OnDestroy may mark more objects. Up to 8 rounds handle these now; the rest
    // stay queued for the next call.
    for (int guard = 0; guard < 8 && !g_destroyQueue.empty(); ++guard) {
        auto queue = std::move(g_destroyQueue);
        g_destroyQueue.clear();
        // Components first, then objects (an object's own destruction covers its components).
        // Sort the queue before freeing anything: a freed component must not be looked at again.
        // Weak references: freeing a parent frees children that may be queued after it.
        std::vector<Ptr<GameObject>> objects;
        for (Object* o : queue)
            if (auto* go = dynamic_cast<GameObject*>(o)) objects.emplace_back(go);
        for (Object* o : queue) {
            auto* c = dynamic_cast<Component*>(o);
            if (!c || c->IsDestroyed()) continue;
            GameObject* go = c->gameObject();
            if (go->IsDestroyPending()) continue;  // goes with its object
            // Same order as for a whole tree: callbacks first, then the marks, then the scene's
            // list, and the owning pointer last.
            CallDisable(c);
            StopRoutinesOf(c);
            if (c->awoken_) c->OnDestroy();
            c->MarkDestroyed();
            Unlist(c);
            if (Scene* s = go->scene()) {
                auto& comps = s->components_;
                comps.erase(std::remove(comps.begin(), comps.end(), c), comps.end());
                s->Touch();
            }
            auto& v = go->components_;
            // This frees c, so nothing after it may use the pointer.
            v.erase(std::remove_if(v.begin(), v.end(), [&](auto& u) { return u.get() == c; }), v.end());
        }
        for (auto& ref : objects) {
            GameObject* go = ref.get();
            if (!go) continue;
            // Skip children whose ancestor is also being destroyed: it frees them.
            bool ancestor = false;
            for (Transform* t = go->transform()->parent(); t; t = t->parent())
                if (t->gameObject()->IsDestroyPending()) ancestor = true;
            if (ancestor) continue;
            FreeObjectTree(go, true);
        }
    }
}

void Destroy(Object* obj, float delay) { SceneRuntime::ScheduleDestroy(obj, delay); }

// Not limited to obj: it works through the whole queue, so objects marked earlier and delayed ones
// now due are freed here as well.
void DestroyImmediate(Object* obj) {
    SceneRuntime::MarkDestroy(obj);
    SceneRuntime::ProcessDestroys();
}

// Moves the complete tree that go belongs to, starting at its root, so parents and children stay
// in one scene. No component callbacks run; the objects only change owner.
void SceneRuntime::MoveToPersistent(GameObject* go) {
    Transform* rootT = go->transform()->root();
    GameObject* root = rootT->gameObject();
    Scene* from = root->scene();
    Scene* to = EnsurePersistent();
    // Objects outside a scene and those already persistent stay where they are.
    if (!from || from == to) return;
    std::vector<GameObject*> all;
    CollectSubtree(root, all);
    std::unordered_set<const GameObject*> set(all.begin(), all.end());
    std::vector<std::unique_ptr<GameObject>> moved;
    for (auto& o : from->objects_)
        if (set.count(o.get())) moved.push_back(std::move(o));
    // Moving the owners out left null entries behind, which are removed here.
    from->objects_.erase(std::remove(from->objects_.begin(), from->objects_.end(), nullptr), from->objects_.end());
    // Collected in the old scene's order, so the components keep their order among themselves when
    // they get new numbers below.
    std::vector<Component*> comps;
    for (Component* c : from->components_)
        if (set.count(c->gameObject())) comps.push_back(c);
    from->components_.erase(std::remove_if(from->components_.begin(), from->components_.end(),
                                           [&](Component* c) { return set.count(c->gameObject()) != 0; }),
                            from->components_.end());
    // scene_ has to change before Appended runs, which removes the component from the old scene's
    // call lists and enters it in those of the new one.
    for (auto& o : moved) {
        o->scene_ = to;
        to->objects_.push_back(std::move(o));
    }
    for (Component* c : comps) {
        to->components_.push_back(c);
        Appended(c);
    }
    from->Touch();
    to->Touch();
}

void DontDestroyOnLoad(GameObject* go) {
    if (go) SceneRuntime::MoveToPersistent(go);
}

// ---------------------------------------------------------------- building from JSON

void LoadContext::Error(const std::string& message) {
    // Counts for the summary logged after a scene load. The message is put together from what is
    // known, for example: a.json: object "Heli/Rotor" field "Light.range": unknown field.
    ++errors;
    std::string where = file;
    if (!object.empty()) where += ": object \"" + object + "\"";
    if (!field.empty()) where += " field \"" + field + "\"";
    Log::Error("{}: {}", where, message);
}

namespace {
// Missing keys leave the transform alone, so an object made from a template keeps the template's
// values for them.
void ReadTransform(const json& j, GameObject* go, LoadContext& ctx) {
    Transform* t = go->transform();
    if (auto it = j.find("position"); it != j.end()) {
        ctx.field = "position";
        Vec3 v(0.f);
        reflect::ReadValue(*it, v, ctx);
        t->SetLocalPosition(v);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        ctx.field = "rotation";
        Quat q(1, 0, 0, 0);
        reflect::ReadValue(*it, q, ctx);
        t->SetLocalRotation(q);
    }
    if (auto it = j.find("scale"); it != j.end()) {
        ctx.field = "scale";
        Vec3 v(1.f);
        // A single number scales all axes alike: 2 gives (2, 2, 2).
        if (it->is_number())
            v = Vec3(it->get<float>());
        else
            reflect::ReadValue(*it, v, ctx);
        t->SetLocalScale(v);
    }
    // Cleared so that later errors on this object do not name a transform field.
    ctx.field.clear();
}

// A bad entry is reported and skipped, and the others still load.
void ReadComponents(const json& list, GameObject* go, LoadContext& ctx) {
    if (!list.is_array()) {
        ctx.Error("\"components\" must be a list");
        return;
    }
    for (auto& cj : list) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            ctx.Error("a component needs a \"type\"");
            continue;
        }
        std::string type = cj["type"].get<std::string>();
        TypeInfo* info = TypeRegistry::FindByName(type);
        if (!info || !info->create) {
            ctx.field.clear();
            ctx.Error("unknown component type \"" + type + "\"");
            continue;
        }
        std::unique_ptr<Component> c = info->create();
        // Fields are read before AttachComponent, so the component has its values before its
        // object can wake it. An unknown key is an error but does not discard the component.
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type") continue;
            if (key == "enabled") {
                if (it->is_boolean()) c->SetEnabled(it->get<bool>());
                continue;
            }
            ctx.field = type + "." + key;
            const FieldInfo* f = info->FindField(key);
            if (!f) {
                ctx.Error("unknown field");
                continue;
            }
            f->read(c.get(), *it, ctx);
        }
        ctx.field.clear();
        go->AttachComponent(std::move(c));
    }
}

// Needs the children and components to exist already, so BuildObject calls it last. For example,
// {"Rotor/Blade": {"Light": {"range": 5}}} finds the child by path, then its Light, and reads 5
// into range. Targets that are not found are reported and skipped.
void ApplyOverrides(const json& ov, GameObject* root, LoadContext& ctx) {
    // "overrides": { "Child/Path" or ".": { "TypeName": { "field": value } } }
    if (!ov.is_object()) {
        ctx.Error("\"overrides\" must be an object");
        return;
    }
    for (auto it = ov.begin(); it != ov.end(); ++it) {
        GameObject* target = root;
        if (it.key() != ".") {
            Transform* t = root->transform()->Find(it.key());
            if (!t) {
                ctx.Error("override target \"" + it.key() + "\" not found");
                continue;
            }
            target = t->gameObject();
        }
        for (auto ct = it->begin(); ct != it->end(); ++ct) {
            Component* c = FindComponentOnObject(target, ct.key());
            if (!c) {
                ctx.Error("override: \"" + it.key() + "\" has no component \"" + ct.key() + "\"");
                continue;
            }
            const TypeInfo* info = c->GetType();
            for (auto ft = ct->begin(); ft != ct->end(); ++ft) {
                ctx.field = ct.key() + "." + ft.key();
                // Goes through SetEnabled rather than the field table, as in ReadComponents.
                if (ft.key() == "enabled" && ft->is_boolean()) {
                    c->SetEnabled(ft->get<bool>());
                    continue;
                }
                const FieldInfo* f = info ? info->FindField(ft.key()) : nullptr;
                if (!f) {
                    ctx.Error("unknown field");
                    continue;
                }
                f->read(c, *ft, ctx);
            }
            ctx.field.clear();
        }
    }
}
}  // namespace

Component* GameObject::AddComponentFromJson(const json& spec, const std::string& where) {
    LoadContext ctx;
    ctx.file = where;
    ctx.object = name();
    size_t before = components_.size();
    // Read into a detached holder first so fields are set before the component wakes.
    GameObject holder(name());
    // Wrapped in a list of one so that ReadComponents can be reused. If the entry is rejected, the
    // holder stays empty and the result is null.
    ReadComponents(json::array({spec}), &holder, ctx);
    if (holder.components_.size() != 1) return nullptr;
    std::unique_ptr<Component> c = std::move(holder.components_.front());
    // The move left a null entry, which must not remain in the holder when it is destroyed.
    holder.components_.clear();
    Component* raw = AttachComponent(std::move(c));
    (void)before;
    // Reads that refer to other objects were put off until now. Their paths are resolved through
    // GameObject::Find, as this component has no file tree of its own.
    auto deferred = std::move(ctx.deferred);
    ctx.resolve = [](const std::string& path) { return GameObject::Find(path); };
    for (auto& d : deferred) d();
    return raw;
}

// Builds one object and, by recursion, its children, without waking anything. The object itself is
// returned, while its descendants go into all, which owns them until the caller hands them to a
// scene. Null means the object was left out and the error logged.
std::unique_ptr<GameObject> SceneRuntime::BuildObject(const json& j, LoadContext& ctx,
                                                      std::vector<std::unique_ptr<GameObject>>& all,
                                                      const std::string& pathPrefix, int depth) {
    // Counts nesting of "children" within one description. BuildPrefab starts again at 0, and
    // nesting of templates is limited separately below.
    if (depth > 64) {
        ctx.Error("object tree nested too deeply");
        return nullptr;
    }
    if (!j.is_object()) {
        ctx.Error("an object must be a JSON object");
        return nullptr;
    }
    std::unique_ptr<GameObject> go;
    if (auto it = j.find("template"); it != j.end()) {
        if (!it->is_string()) {
            ctx.Error("\"template\" must be a name");
            return nullptr;
        }
        const std::string tname = it->get<std::string>();
        // Templates may use templates, but never themselves, directly or through others.
        static std::vector<std::string> building;
        // If A uses B and B uses A, building A directly pushes B, then A, and then meets B again.
        // The message reads "template cycle: B -> A -> B".
        if (std::find(building.begin(), building.end(), tname) != building.end() || building.size() >= 32) {
            std::string chain;
            for (const std::string& b : building) chain += b + " -> ";
            ctx.Error((building.size() >= 32 ? "templates nested too deeply: " : "template cycle: ") + chain + tname);
            return nullptr;
        }
        const Prefab* p = Resources::LoadPrefab(tname);
        if (!p) {
            ctx.Error("template \"" + tname + "\" not found");
            return nullptr;
        }
        building.push_back(tname);
        // The template's descendants join the same list as ours. BuildPrefab turns JSON type
        // errors into null, so the pop below is still reached after one.
        go = BuildPrefab(*p, all);
        building.pop_back();
        if (!go) return nullptr;
    } else {
        go = std::make_unique<GameObject>("GameObject");
    }
    // From here on, the keys of this object are applied over what the template set.
    if (auto it = j.find("name"); it != j.end() && it->is_string()) go->name_ = it->get<std::string>();
    std::string path = pathPrefix.empty() ? go->name() : pathPrefix + "/" + go->name();
    std::string savedObj = ctx.object;
    // Lets errors name the full path, such as "Heli/Rotor". The caller's value is put back before
    // returning.
    ctx.object = path;
    if (auto it = j.find("tag"); it != j.end() && it->is_string()) go->tag_ = it->get<std::string>();
    if (auto it = j.find("layer"); it != j.end()) {
        if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() < 32)
            go->layer_ = it->get<int>();
        else
            ctx.Error("\"layer\" must be 0..31");
    }
    // Only the object's own flag is set. It is not in a scene yet, so the callbacks wait for
    // Activate.
    if (auto it = j.find("active"); it != j.end() && it->is_boolean()) go->activeSelf_ = it->get<bool>();
    ReadTransform(j, go.get(), ctx);
    if (auto it = j.find("components"); it != j.end()) ReadComponents(*it, go.get(), ctx);
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) {
            ctx.Error("\"children\" must be a list");
        } else {
            for (auto& cj : *it) {
                auto child = BuildObject(cj, ctx, all, path, depth + 1);
                if (!child) continue;
                // Both halves of the link are written directly and must stay in step: the child's
                // parent and the parent's child list.
                child->transform()->parent_ = go->transform();
                go->transform()->children_.push_back(child->transform());
                child->transform()->ForgetWorldPose();
                // A child is added after its own descendants, so the order in all is not the tree
                // order. Component order is therefore taken from a walk of the tree later.
                all.push_back(std::move(child));
            }
        }
    }
    if (auto it = j.find("overrides"); it != j.end()) ApplyOverrides(*it, go.get(), ctx);
    ctx.object = savedObj;
    return go;
}

// Builds a template's tree with its own context, so its references resolve inside the template and
// not in the scene that uses it. Wrong JSON types end in a logged error and null.
std::unique_ptr<GameObject> SceneRuntime::BuildPrefab(const Prefab& p, std::vector<std::unique_ptr<GameObject>>& all) try {
    LoadContext ctx;
    ctx.file = p.file();
    GameObject* rootRaw = nullptr;
    // For a root called "Heli", the paths ".", "" and "Heli" all mean the root, while "Rotor",
    // "./Rotor" and "Heli/Rotor" all mean its child. The root is captured by reference because it
    // is known only after BuildObject returns.
    ctx.resolve = [&rootRaw](const std::string& path) -> GameObject* {
        if (!rootRaw) return nullptr;
        if (path == "." || path.empty() || path == rootRaw->name()) return rootRaw;
        std::string rel = path;
        if (rel.rfind("./", 0) == 0) rel = rel.substr(2);
        else if (rel.rfind(rootRaw->name() + "/", 0) == 0) rel = rel.substr(rootRaw->name().size() + 1);
        Transform* t = rootRaw->transform()->Find(rel);
        return t ? t->gameObject() : nullptr;
    };
    // The object may stand under "root" or be the whole document.
    const json& j = p.json().contains("root") ? p.json()["root"] : p.json();
    auto root = BuildObject(j, ctx, all, "", 0);
    if (!root) return nullptr;
    rootRaw = root.get();
    auto deferred = std::move(ctx.deferred);
    // Run only when the full tree exists, so a field can refer to an object that comes later in
    // the file.
    for (auto& d : deferred) d();
    return root;
} catch (const nlohmann::json::exception& e) {
    // A field of the wrong type: the message names the file and the field.
    Log::Error("<{}>: {}; the template is not created", p.file(), e.what());
    return nullptr;
}

// Copies in two steps. First all objects and components are created and each original is mapped to
// its copy. Then the fields are copied with the complete map at hand, so references within the
// tree can be turned to the copies even if they point forward.
std::unique_ptr<GameObject> SceneRuntime::CloneTree(GameObject* src, std::vector<std::unique_ptr<GameObject>>& all) {
    CloneMap map;
    std::vector<std::pair<Component*, const Component*>> pairs;
    std::function<std::unique_ptr<GameObject>(GameObject*)> clone = [&](GameObject* s) {
        auto d = std::make_unique<GameObject>(s->name());
        d->tag_ = s->tag_;
        d->layer_ = s->layer_;
        d->activeSelf_ = s->activeSelf_;
        d->transform()->lpos_ = s->transform()->lpos_;
        d->transform()->lrot_ = s->transform()->lrot_;
        d->transform()->lscale_ = s->transform()->lscale_;
        map.map[s] = d.get();
        map.map[s->transform()] = d->transform();
        for (auto& c : s->components_) {
            const TypeInfo* t = c->GetType();
            if (!t || !t->create) {
                Log::Error("Instantiate: component of \"{}\" is not registered and cannot be copied", s->name());
                continue;
            }
            auto nc = t->create();
            // Of the state flags only enabled_ is taken over. The copy starts without awoken_ or
            // started_ and so gets its own Awake and Start.
            nc->enabled_ = c->enabled_;
            map.map[c.get()] = nc.get();
            pairs.emplace_back(nc.get(), c.get());
            nc->go_ = d.get();
            d->components_.push_back(std::move(nc));
        }
        for (Transform* ct : s->transform()->children()) {
            auto child = clone(ct->gameObject());
            child->transform()->parent_ = d->transform();
            d->transform()->children_.push_back(child->transform());
            child->transform()->ForgetWorldPose();
            all.push_back(std::move(child));
        }
        return d;
    };
    auto root = clone(src);
    for (auto& [dst, s] : pairs) {
        // Follows the base types too, so inherited fields are copied.
        for (const TypeInfo* t = dst->GetType(); t; t = t->base)
            for (auto& f : t->fields) f.copy(dst, s, map);
    }
    return root;
}

namespace {
GameObject* PlaceNew(std::unique_ptr<GameObject> root, std::vector<std::unique_ptr<GameObject>>& all, Vec3* pos,
                     Quat* rot, Transform* parent) {
    if (!root) return nullptr;
    GameObject* r = root.get();
    // Parent and pose are set before Place, so the first Awake already sees the object where it
    // belongs. A null pos or rot leaves that part as built.
    if (parent) r->transform()->SetParent(parent, false);
    if (pos) r->transform()->SetPosition(*pos);
    if (rot) r->transform()->SetRotation(*rot);
    // A new child goes to its parent's scene, so anything created under a persistent object is
    // persistent as well.
    Scene* s = parent && parent->gameObject()->scene() ? parent->gameObject()->scene() : SceneRuntime::active();
    SceneRuntime::Place(std::move(root), s, all);
    return r;
}
}  // namespace

GameObject* Instantiate(const Prefab* prefab) {
    if (!prefab) return nullptr;
    std::vector<std::unique_ptr<GameObject>> all;
    return PlaceNew(SceneRuntime::BuildPrefab(*prefab, all), all, nullptr, nullptr, nullptr);
}
GameObject* Instantiate(const Prefab* prefab, Vec3 position, Quat rotation, Transform* parent) {
    if (!prefab) return nullptr;
    std::vector<std::unique_ptr<GameObject>> all;
    return PlaceNew(SceneRuntime::BuildPrefab(*prefab, all), all, &position, &rotation, parent);
}
GameObject* Instantiate(GameObject* original) {
    if (!original || original->IsDestroyed()) return nullptr;
    std::vector<std::unique_ptr<GameObject>> all;
    // The copy gets no parent, so its local values alone would misplace it. With an unrotated,
    // unscaled parent at x = 10 and a local x of 2, the original stands at 12, and the copy is put
    // at 12 too.
    Vec3 p = original->transform()->position();
    Quat r = original->transform()->rotation();
    auto root = SceneRuntime::CloneTree(original, all);
    root->SetName(original->name() + "(Clone)");
    return PlaceNew(std::move(root), all, &p, &r, nullptr);
}
GameObject* Instantiate(GameObject* original, Vec3 position, Quat rotation, Transform* parent) {
    if (!original || original->IsDestroyed()) return nullptr;
    std::vector<std::unique_ptr<GameObject>> all;
    auto root = SceneRuntime::CloneTree(original, all);
    root->SetName(original->name() + "(Clone)");
    return PlaceNew(std::move(root), all, &position, &rotation, parent);
}

// ---------------------------------------------------------------- scenes

void SceneRuntime::UnloadActive() {
    if (!g_active) return;
    // Systems are told first, while all objects of the scene still exist. The persistent scene is
    // not touched.
    for (auto& s : Engine::Systems()) s->OnSceneUnloading(*g_active);
    auto roots = g_active->GetRootGameObjects();
    for (GameObject* r : roots)
        if (!r->IsDestroyed()) FreeObjectTree(r, true);
    // Delayed calls and routines of the old scene's components die with them (Ptr turns null).
    g_active.reset();
    Trace::ClearValues();
}

bool SceneRuntime::LoadSceneJson(const json& j, const std::string& name, const std::string& file) try {
    // Checked before the unload, so a file without an object list leaves the current scene
    // running.
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        Log::Error("{}: a scene needs an \"objects\" list", file);
        return false;
    }
    UnloadActive();
    // A "name" in the file wins over the one passed in.
    g_active = std::make_unique<Scene>(j.value("name", name));
    if (auto it = j.find("settings"); it != j.end() && it->is_object()) g_active->settings_ = *it;
    Time::detail::LevelLoaded();

    LoadContext ctx;
    ctx.file = file;
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::unique_ptr<GameObject>> all;
    for (auto& oj : j["objects"]) {
        auto go = BuildObject(oj, ctx, all, "", 0);
        if (go) roots.push_back(std::move(go));
    }
    // The part before the first slash selects a root and the rest is looked up below it:
    // "Base/Door" takes root "Base" and finds "Door". If several roots share the name, the search
    // goes on until one has the rest of the path.
    ctx.resolve = [&roots](const std::string& path) -> GameObject* {
        size_t slash = path.find('/');
        std::string first = path.substr(0, slash);
        for (auto& r : roots)
            if (r && r->name() == first) {
                if (slash == std::string::npos) return r.get();
                Transform* t = r->transform()->Find(path.substr(slash + 1));
                if (t) return t->gameObject();
            }
        return nullptr;
    };
    auto deferred = std::move(ctx.deferred);
    // Has to run while roots still owns the objects, because the resolver searches that list and
    // it is emptied below.
    for (auto& d : deferred) d();

    // Systems see the scene before any component wakes (physics world, render settings).
    Scene* s = g_active.get();
    for (auto& sys : Engine::Systems()) sys->OnSceneLoaded(*s, s->settings_);
    // Hand everything to the scene first, then wake the roots in file order, so every
    // object exists before the first Awake runs.
    std::vector<GameObject*> rootRaw;
    // Raw pointers are kept because the owners move into the scene next.
    for (auto& r : roots) rootRaw.push_back(r.get());
    for (auto& r : roots) s->objects_.push_back(std::move(r));
    for (auto& o : all) s->objects_.push_back(std::move(o));
    for (auto& o : s->objects_) {
        // Set for every object before Appended runs, since Relist needs the scene.
        o->scene_ = s;
        for (auto& c : o->components_) {
            c->go_ = o.get();
            s->components_.push_back(c.get());
        }
    }
    // Components must be in creation (file) order: rebuild from the tree walk.
    s->components_.clear();
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        for (auto& c : g->components_) {
            s->components_.push_back(c.get());
            Appended(c.get());
        }
        for (Transform* t : g->transform()->children()) walk(t->gameObject());
    };
    for (GameObject* r : rootRaw) walk(r);
    // Uses the saved list instead of s->objects_, which may grow when an Awake creates objects.
    for (GameObject* r : rootRaw) Activate(r, true);
    Log::Info("scene \"{}\" loaded ({} objects{})", s->name(), s->objects_.size(),
              ctx.errors ? fmt::format(", {} errors", ctx.errors) : "");
    return true;
} catch (const nlohmann::json::exception& e) {
    // A field of the wrong type: the message names the file and the field.
    Log::Error("{}: {}; the scene is not loaded", file, e.what());
    return false;
}

namespace {
std::filesystem::path SceneDir() { return Resources::AssetRoot() / "scenes"; }

// Returns null after logging if the file cannot be read or parsed. The path is stored in fileOut
// even then.
std::shared_ptr<json> ReadSceneFile(const std::string& exact, std::string* fileOut) {
    auto path = SceneDir() / (exact + ".json");
    *fileOut = path.string();
    std::ifstream in(path);
    if (!in) {
        Log::Error("scene file {} cannot be read", path.string());
        return nullptr;
    }
    auto j = std::make_shared<json>(json::parse(in, nullptr, false));
    if (j->is_discarded()) {
        Log::Error("scene file {} is not valid JSON", path.string());
        return nullptr;
    }
    return j;
}
}  // namespace

void SceneRuntime::ProcessSceneRequests() {
    if (g_pendingLoads.empty()) return;
    // Taken out first because OnDestroy or Awake may ask for another scene during the load. That
    // request waits for the next call.
    auto loads = std::move(g_pendingLoads);
    g_pendingLoads.clear();
    // The last plain request wins; async ones are handled by TickAsync.
    for (auto it = loads.rbegin(); it != loads.rend(); ++it) {
        if (it->async) continue;
        SceneManager::LoadSceneNow(it->name);
        break;
    }
}

// Takes each operation through two steps: read the file, then switch scenes. Both can happen in
// one call. If allowSceneActivation is off, the operation stays at 0.9 with its data in memory
// until a later call finds it on.
void SceneRuntime::TickAsync() {
    // Finished operations stay alive (callers keep their pointer) until the engine resets.
    // Index loop: a scene's Awake may start another load.
    for (size_t i = 0; i < g_asyncOps.size(); ++i) {
        // Keeps the operation alive even if the list is cleared while its scene loads.
        std::shared_ptr<AsyncOperation> hold = g_asyncOps[i];
        AsyncOperation& op = *hold;
        if (op.done_) continue;
        if (!op.data_ && !op.failed_) {
            auto exact = SceneManager::ResolveSceneName(op.scene_);
            std::string file;
            if (exact) op.data_ = ReadSceneFile(*exact, &file);
            else Log::Error("LoadSceneAsync: no scene named \"{}\"", op.scene_);
            if (!op.data_) {
                op.failed_ = true;
                op.done_ = true;
                op.progress_ = 1.f;
                continue;
            }
            // Replaces the requested spelling with the one on disk, from which the file path is
            // built below.
            op.scene_ = *exact;
            op.progress_ = 0.9f;
        }
        if (op.data_ && op.allowSceneActivation) {
            LoadSceneJson(*op.data_, op.scene_, (SceneDir() / (op.scene_ + ".json")).string());
            op.progress_ = 1.f;
            op.done_ = true;
        }
    }
}

std::vector<SceneRuntime::InvokeEntry>& SceneRuntime::invokes() { return g_invokes; }
std::vector<SceneRuntime::RoutineEntry>& SceneRuntime::routines() { return g_routines; }

void SceneRuntime::RunInvokes() {
    if (g_invokes.empty()) return;
    double now = Time::time();
    // Due calls in due-time order; a call may add or cancel others.
    for (int guard = 0; guard < 1000; ++guard) {
        int best = -1;
        for (size_t i = 0; i < g_invokes.size(); ++i) {
            auto& e = g_invokes[i];
            // Entries without a component are cancelled or belong to a freed one. The small
            // tolerance still accepts a due time that rounding has put just above now.
            if (!e.comp || e.due > now + 1e-9) continue;
            // The earliest due time goes first, and equal times run by their order number.
            if (best < 0 || e.due < g_invokes[best].due ||
                (e.due == g_invokes[best].due && e.order < g_invokes[best].order))
                best = int(i);
        }
        if (best < 0) break;
        // A copy, since the call below may add entries and move the vector's storage.
        InvokeEntry e = g_invokes[best];
        if (e.repeat > 0.f) {
            // Counted from the due time, not from now, so repeats do not drift. With due 1.0,
            // repeat 0.5 and now 2.2, the method runs for 1.0, 1.5 and 2.0, and the entry then
            // waits at 2.5.
            g_invokes[best].due += e.repeat;
        } else {
            // A single call is used up before it runs. The entry is only emptied here and removed
            // after the loop, so indices stay valid.
            g_invokes[best].comp.reset();
        }
        Component* c = e.comp.get();
        if (c && !c->IsDestroyPending()) {
            if (auto* t = c->GetType())
                if (auto* fn = t->FindMethod(e.method)) (*fn)(c);
        }
    }
    g_invokes.erase(std::remove_if(g_invokes.begin(), g_invokes.end(), [](auto& e) { return !e.comp; }),
                    g_invokes.end());
}

void SceneRuntime::RunRoutines() {
    // Fixed at the start, so routines begun during this pass are first resumed in the next one.
    // The second test in the loop covers a list that got shorter.
    size_t n = g_routines.size();
    for (size_t i = 0; i < n && i < g_routines.size(); ++i) {
        auto& r = g_routines[i];
        if (!r.comp || !r.routine || r.routine->done()) continue;
        if (!r.comp->gameObject()->activeInHierarchy()) continue;
        if (r.routine->Ready()) {
            // Points to the routine itself, not into the vector, so it survives a move of the
            // storage. The reference r may not, and must not be used after Resume.
            Routine* ro = r.routine.get();
            ro->Resume();  // may push new routines (vector may move)
        }
    }
    g_routines.erase(std::remove_if(g_routines.begin(), g_routines.end(),
                                    [](auto& r) { return !r.comp || !r.routine || r.routine->done(); }),
                     g_routines.end());
}

// Only clears the owner; RunRoutines removes the entry afterwards. This matters when a routine
// stops its own component, as erasing the entry here would destroy the coroutine while it is
// running.
void SceneRuntime::StopRoutinesOf(Component* c) {
    for (auto& r : g_routines)
        if (r.comp.get() == c) r.comp.reset();
}

namespace SceneManager {
void LoadScene(const std::string& name) {
    // Checked right away so that a wrong name is reported at the call. The load itself waits for
    // ProcessSceneRequests, and the current scene stays intact until then.
    if (!ResolveSceneName(name)) {
        Log::Error("LoadScene: no scene named \"{}\"", name);
        return;
    }
    g_pendingLoads.push_back({name, nullptr});
}
// Does not check the name here; a wrong one shows up in TickAsync, which marks the operation
// failed and done.
AsyncOperation* LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>(name);
    g_asyncOps.push_back(op);
    return op.get();
}
// Switches at once, so after a successful load the objects of the former active scene are gone. If
// the name or file is bad, the current scene stays.
bool LoadSceneNow(const std::string& name) {
    auto exact = ResolveSceneName(name);
    if (!exact) {
        Log::Error("LoadScene: no scene named \"{}\"", name);
        return false;
    }
    std::string file;
    auto j = ReadSceneFile(*exact, &file);
    if (!j) return false;
    return SceneRuntime::LoadSceneJson(*j, *exact, file);
}
bool LoadSceneFromJson(const json& scene, const std::string& nameForErrors) {
    const auto name = scene.find("name");
    const bool named = scene.is_object() && name != scene.end() && name->is_string();
    // Without a usable name in the JSON, nameForErrors serves as the scene's name as well as the
    // file name in messages.
    return SceneRuntime::LoadSceneJson(scene, named ? name->get<std::string>() : nameForErrors, nameForErrors);
}
Scene* GetActiveScene() { return SceneRuntime::active(); }
Scene* PersistentScene() { return EnsurePersistent(); }
std::vector<std::string> SceneNames() {
    std::vector<std::string> out;
    std::error_code ec;
    // Looks only at the folder itself, not below it. If it cannot be opened, the error code keeps
    // this from throwing and the list is empty.
    for (auto& e : std::filesystem::directory_iterator(SceneDir(), ec))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    // Directory order is not specified. Sorting also settles which file ResolveSceneName picks
    // when two names differ only in case.
    std::sort(out.begin(), out.end());
    return out;
}
// Ignores case and returns the spelling on disk, so "menu" finds Menu.json and gives "Menu". That
// spelling is needed to open the file where file names are case-sensitive.
std::optional<std::string> ResolveSceneName(const std::string& name) {
    auto lower = [](std::string s) {
        // The cast is needed because tolower is undefined for negative values, which a plain char
        // can hold.
        for (char& c : s) c = char(std::tolower((unsigned char)c));
        return s;
    };
    std::string want = lower(name);
    for (auto& n : SceneNames())
        if (lower(n) == want) return n;
    return std::nullopt;
}
}  // namespace SceneManager

}  // namespace wf
