/*
 * Keeps a Bullet world in step with the scene's colliders, bodies and joints, and turns Bullet's
 * contacts into enter, stay and exit calls. Step fixes the order: PreSync pushes scene changes
 * into Bullet, one simulation step runs with PreTick and PostTick inside it, WriteBack copies
 * poses to the transforms, CheckJoints clears broken joints, and CollectAndDispatch compares
 * touching pairs with those of the step before. A solid collider on a body becomes a child of that
 * body's compound shape; static colliders and triggers get a collision object of their own.
 * Transform versions recorded after each sync tell outside moves from the simulation's own.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace wf::physics {

namespace {

// Points further apart than this are kept by Bullet for warm starting but are not contacts.
constexpr float kContactDistance = 0.01f;

// One NaN component is enough. RebuildBody reads a NaN centre of mass as "not given" and derives
// one from the colliders.
bool IsNaN(Vec3 v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

// Bodies, and triggers riding on one, carry the body in the ref itself; otherwise the collider's
// data is asked. Null means the object is static.
Rigidbody* BodyOfRef(const ObjectRef* r) {
    if (!r) return nullptr;
    if (r->body) return r->body;
    return r->collider && r->collider->data() ? r->collider->data()->body : nullptr;
}

// Counts ancestors, so a root has depth 0. bodies_ is sorted by this number, which puts parents
// ahead of their children.
int DepthOf(Transform* t) {
    int d = 0;
    for (Transform* p = t->parent(); p; p = p->parent()) ++d;
    return d;
}

// Surfaces combine friction and bounce by average.
btScalar CombineAverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    // Bullet's default multiplies the two values: 0.6 against 0.2 would give 0.12, where the mean
    // gives 0.4.
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
// With the mean, a surface of bounce 1 still rebounds at 0.5 from one of bounce 0; a product would
// cancel it.
btScalar CombineAverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// Bullet asks this when two bounding boxes start to overlap and then keeps the pair in its cache.
// A change to anything tested here therefore takes effect on existing pairs only after the object
// is removed from the world and added again.
class LayerFilter : public btOverlapFilterCallback {
public:
    explicit LayerFilter(PhysicsWorld* w) : w_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both directions have to agree. Layers 3 and 5 pass only if the first mask holds bit 5
        // and the second holds bit 3. A compound body carries the union of its colliders' layers,
        // so for it this is a coarse test, and CollectAndDispatch checks the exact layers.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const ObjectRef* r0 = PhysicsWorld::RefOf(o0);
        const ObjectRef* r1 = PhysicsWorld::RefOf(o1);
        // An object without a ref is unknown to this class, so the layer test alone decides.
        if (!r0 || !r1) return true;
        Rigidbody* b0 = BodyOfRef(r0);
        Rigidbody* b1 = BodyOfRef(r1);
        if (b0 && b0 == b1) return false;  // parts of one body never touch each other
        if (!b0 && !b1) return false;      // static against static
        // Triggers are kept out of compounds, so only an object with a collider of its own can be
        // one.
        bool t0 = r0->collider && r0->collider->data()->trigger;
        bool t1 = r1->collider && r1->collider->data()->trigger;
        // Two solid sides need at least one dynamic body, since neither a static nor a kinematic
        // side can be pushed. Pairs with a trigger skip this test, so a kinematic body still sets
        // off a static trigger.
        if (!t0 && !t1) {
            bool d0 = b0 && !b0->data()->kinematic;
            bool d1 = b1 && !b1->data()->kinematic;
            if (!d0 && !d1) return false;
        }
        if (r0->collider && r1->collider && w_->IsIgnored(r0->collider, r1->collider)) return false;
        return true;
    }

private:
    PhysicsWorld* w_;
};

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
    static PhysicsWorld* w = new PhysicsWorld();  // never destroyed: components may outlive statics
    return *w;
}

// The two combine callbacks are Bullet globals and apply to the whole process. All bits set in
// each row means every layer starts out colliding with every layer.
PhysicsWorld::PhysicsWorld() {
    for (int i = 0; i < 32; ++i) matrix_[i] = 0xffffffffu;
    gCalculateCombinedFrictionCallback = &CombineAverageFriction;
    gCalculateCombinedRestitutionCallback = &CombineAverageRestitution;
    Transform::SetChangeHook(&PhysicsWorld::OnTransformChanged);
    CreateWorld();
}

PhysicsWorld::~PhysicsWorld() { DestroyWorld(); }

// Built in order of dependence: the dispatcher takes the configuration, and the world takes raw
// pointers to all the parts before it.
void PhysicsWorld::CreateWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    filter_ = std::make_unique<LayerFilter>(this);
    // The pair cache keeps only a raw pointer, so filter_ has to live as long as the world does.
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(bt(gravity_));
    // The last argument selects the callback before the tick (true) or after it (false). Both
    // receive this object back through getWorldUserInfo.
    world_->setInternalTickCallback(&PhysicsWorld::PreTick, this, true);
    world_->setInternalTickCallback(&PhysicsWorld::PostTick, this, false);
    btContactSolverInfo& si = world_->getSolverInfo();
    // More iterations give stiffer stacks and joints at a higher cost per step. ApplySettings can
    // replace the number.
    si.m_numIterations = 12;
    // Bullet then refreshes the bounding boxes of active objects only. Whatever is moved by hand
    // while inactive needs an explicit updateSingleAabb, as PreSync does.
    world_->setForceUpdateAllAabbs(false);
    world_->SetLeanPasses(leanBullet_);
}

// The world goes first because its destructor still uses the broadphase and the dispatcher; the
// rest follows in reverse order of creation.
void PhysicsWorld::DestroyWorld() {
    world_.reset();
    filter_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
}

// Replaces the Bullet world so that no broadphase or solver state carries over. This needs all
// three lists empty, because registered objects would still be linked to the old world. Remaining
// pairs are dropped without exit events.
void PhysicsWorld::ResetIfEmpty() {
    if (!colliders_.empty() || !bodies_.empty() || !joints_.empty()) return;
    pairs_.clear();
    DestroyWorld();
    CreateWorld();
    stepCount_ = 0;
}

// Project settings come first and the JSON overrides them. A value that is not an object leaves
// the project settings as they are, and a malformed entry is skipped without affecting the others.
void PhysicsWorld::ApplySettings(const nlohmann::json& s) {
    for (int i = 0; i < 32; ++i) matrix_[i] = ProjectSettings::CollisionMask(i);
    gravity_ = ProjectSettings::Gravity();
    if (s.is_object()) {
        if (auto it = s.find("gravity"); it != s.end()) {
            if (it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() &&
                (*it)[2].is_number())
                gravity_ = Vec3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
            else
                Log::Error("physics settings: \"gravity\" must be [x, y, z]; keeping {} {} {}", gravity_.x,
                           gravity_.y, gravity_.z);
        }
        if (auto it = s.find("ignoreLayerCollisions"); it != s.end() && it->is_array()) {
            for (auto& p : *it) {
                // Only the types are checked here; an index outside 0 to 31 is caught and logged
                // by SetLayerCollision.
                if (p.is_array() && p.size() == 2 && p[0].is_number_integer() && p[1].is_number_integer())
                    SetLayerCollision(p[0].get<int>(), p[1].get<int>(), false);
                else
                    Log::Error("physics settings: bad entry in \"ignoreLayerCollisions\" (want [a, b])");
            }
        }
        if (auto it = s.find("queriesHitTriggers"); it != s.end() && it->is_boolean())
            queriesHitTriggers = it->get<bool>();
        // Clamped to 1 to 100, so 0 becomes 1 and 500 becomes 100.
        if (auto it = s.find("solverIterations"); it != s.end() && it->is_number_integer())
            world_->getSolverInfo().m_numIterations = std::clamp(it->get<int>(), 1, 100);
    }
    // Hands the final value to the world and to the bodies already registered.
    SetGravity(gravity_);
}

// Bodies carry BT_DISABLE_WORLD_GRAVITY, so the world's value does not reach them and each one is
// set here. A body with gravity switched off gets zero.
void PhysicsWorld::SetGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(bt(g));
    for (Rigidbody* rb : bodies_) {
        BodyData& bd = *rb->data();
        if (bd.body) bd.body->setGravity(bd.gravity ? bt(g) : btVector3(0, 0, 0));
    }
}

// Writes both rows to keep the matrix symmetric: switching off 3 and 5 clears bit 5 in row 3 and
// bit 3 in row 5. Everything registered is then added again, because the broadphase holds copies
// of the masks and pairs it has already accepted.
void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("physics: layer out of range ({}, {})", a, b);
        return;
    }
    if (collide) {
        matrix_[a] |= 1u << b;
        matrix_[b] |= 1u << a;
    } else {
        matrix_[a] &= ~(1u << b);
        matrix_[b] &= ~(1u << a);
    }
    // Refresh the filters of everything registered.
    for (Collider* c : colliders_) {
        ColliderData& d = *c->data();
        if (d.object) {
            // Removal discards the cached pairs of this object; adding it again runs LayerFilter
            // with the new mask.
            world_->removeCollisionObject(d.object.get());
            world_->addCollisionObject(d.object.get(), int(1u << d.layer), int(matrix_[d.layer]));
        }
    }
    for (Rigidbody* rb : bodies_) {
        BodyData& bd = *rb->data();
        if (bd.inWorld) {
            // AddBodyToWorld recomputes the body's mask from the matrix, so the body must really
            // leave and re-enter.
            RemoveBodyFromWorld(bd);
            AddBodyToWorld(bd);
        }
    }
}

// Excludes or readmits one pair of colliders. The key is ordered by instance ID, so (a, b) and (b,
// a) are the same entry. A null on either side does nothing.
void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b) return;
    PairKey k{std::min(a->GetInstanceID(), b->GetInstanceID()), std::max(a->GetInstanceID(), b->GetInstanceID())};
    if (ignore) ignored_.insert(k);
    else ignored_.erase(k);
    // Pairs already found by the broadphase are filtered again when re-added.
    for (Collider* c : {a, b}) {
        ColliderData& d = *c->data();
        if (d.object) {
            world_->removeCollisionObject(d.object.get());
            world_->addCollisionObject(d.object.get(), int(1u << d.layer), int(matrix_[d.layer]));
        } else if (d.body && d.body->data()->inWorld) {
            // A collider inside a compound has no broadphase entry of its own, so its whole body
            // is added again.
            RemoveBodyFromWorld(*d.body->data());
            AddBodyToWorld(*d.body->data());
        }
    }
}

bool PhysicsWorld::IsIgnored(const Collider* a, const Collider* b) const {
    // This runs for broadphase pairs and for contact points, so the usual case of no exceptions
    // returns before a key is built.
    if (ignored_.empty()) return false;
    PairKey k{std::min(a->GetInstanceID(), b->GetInstanceID()), std::max(a->GetInstanceID(), b->GetInstanceID())};
    return ignored_.count(k) != 0;
}

// Finds the collider behind a Bullet object. For a compound the child index is also the index into
// bd.solids, because RebuildBody adds the children in that order. Null means the contact cannot be
// assigned to a collider.
Collider* PhysicsWorld::Resolve(const btCollisionObject* o, int childIndex) {
    const ObjectRef* r = RefOf(o);
    if (!r) return nullptr;
    if (r->collider) return r->collider;
    if (!r->body) return nullptr;
    BodyData& bd = *r->body->data();
    if (childIndex >= 0 && childIndex < int(bd.solids.size())) return bd.solids[size_t(childIndex)];
    // With a single solid there is no doubt, even when the index is out of range.
    if (bd.solids.size() == 1) return bd.solids[0];
    return nullptr;
}

// World pose of the collider's centre. With centre (0, 1, 0), scale 2 and no rotation at (5, 0,
// 0), the result is (5, 2, 0). The scale is not in the returned transform, because it is built
// into the shape.
btTransform PhysicsWorld::ColliderFrame(const Collider* c) {
    Transform* t = c->transform();
    Vec3 s = t->lossyScale();
    Quat r = t->rotation();
    Vec3 p = t->position() + r * (c->LocalCenter() * s);
    return bt(p, r);
}

// ---------------------------------------------------------------- colliders

Rigidbody* PhysicsWorld::FindBodyFor(Collider* c) const {
    // Walks from the collider's own object upwards and takes the nearest live body. One that is
    // not live is passed over, so the collider goes to a body higher up or becomes static.
    for (Transform* t = c->transform(); t; t = t->parent()) {
        if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>())
            if (rb->data() && rb->data()->live) return rb;
    }
    return nullptr;
}

// Registers a collider once; a second call does nothing. The order number has to be set before the
// sync calls, since the lists of colliders to visit are sorted by it.
void PhysicsWorld::AddCollider(Collider* c) {
    ColliderData& d = *c->data();
    if (d.registered) return;
    d.registered = true;
    d.ref.collider = c;
    d.order = ++nextOrder_;
    d.reportsChanges = c->ReportsChanges();
    colliders_.push_back(c);
    Watch(c);
    SyncEveryStep(c);
    AttachCollider(c);
}

// Exit events go out first, while the collider is still linked to its body, so handlers can still
// see that body.
void PhysicsWorld::RemoveCollider(Collider* c) {
    ColliderData& d = *c->data();
    if (!d.registered) return;
    FireExitsFor(c);
    DetachCollider(c);
    // Cleared before DropFromLists, because SyncEveryStep keeps a registered collider in its list
    // if it still qualifies.
    d.registered = false;
    DropFromLists(c);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}

// The flag keeps a collider to one entry however often it changes between two steps. PreSync
// clears it.
void PhysicsWorld::MarkChanged(Collider* c) {
    ColliderData& d = *c->data();
    if (!d.registered || d.changed) return;
    d.changed = true;
    changed_.emplace_back(d.order, c);
}

// A transform with registered colliders (or one above it) changed, or its object's layer:
// those colliders are brought in step before the next step.
void PhysicsWorld::OnTransformChanged(Transform* t) {
    PhysicsWorld& w = Get();
    // The transform stores only the first collider of its object; the others hang on it through
    // nextOnObject.
    for (auto* c = static_cast<Collider*>(t->watcher()); c; c = c->data()->nextOnObject) w.MarkChanged(c);
}

// Puts the collider at the front of its transform's list. It must not be in the list already, or
// the chain would lose entries or loop.
void PhysicsWorld::Watch(Collider* c) {
    Transform* t = c->transform();
    c->data()->nextOnObject = static_cast<Collider*>(t->watcher());
    t->SetWatcher(c);
}

// Takes the collider out of the list, whether it is first or further down. One that is not found
// leaves the list unchanged.
void PhysicsWorld::Unwatch(Collider* c) {
    Transform* t = c->transform();
    ColliderData& d = *c->data();
    auto* first = static_cast<Collider*>(t->watcher());
    if (first == c) {
        t->SetWatcher(d.nextOnObject);
    } else {
        for (Collider* p = first; p; p = p->data()->nextOnObject)
            if (p->data()->nextOnObject == c) {
                p->data()->nextOnObject = d.nextOnObject;
                break;
            }
    }
    d.nextOnObject = nullptr;
}

// Makes membership in everyStep_ match the condition below. It has to be called again after a
// change to registered, object or body, since the condition reads all three.
void PhysicsWorld::SyncEveryStep(Collider* c) {
    ColliderData& d = *c->data();
    // A collider of its own that rides on a body (a trigger on a car) is placed anew before
    // every step, moved or not: Bullet's broadphase keeps the order of such updates, and
    // the contacts follow from it.
    bool want = d.registered && (!d.reportsChanges || (d.object && d.body));
    if (want == d.everyStep) return;
    d.everyStep = want;
    // Inserted at its sorted place, because PreSync merges this list with set_union, which needs
    // sorted input.
    Ordered e{d.order, c};
    if (want) everyStep_.insert(std::upper_bound(everyStep_.begin(), everyStep_.end(), e), e);
    else everyStep_.erase(std::remove(everyStep_.begin(), everyStep_.end(), e), everyStep_.end());
}

// The caller clears registered first. An entry left in changed_ or everyStep_ would make PreSync
// visit a collider that is gone.
void PhysicsWorld::DropFromLists(Collider* c) {
    ColliderData& d = *c->data();
    if (d.changed) {
        changed_.erase(std::remove(changed_.begin(), changed_.end(), Ordered{d.order, c}), changed_.end());
        d.changed = false;
    }
    Unwatch(c);
    SyncEveryStep(c);
}

// Like RemoveCollider but silent: pairs are erased without exit events. Pairs whose weak
// references have already expired are erased too, because a dead side can no longer be compared
// with c.
void PhysicsWorld::Forget(Collider* c) {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.a.get() == c || it->second.b.get() == c || !it->second.a || !it->second.b)
            it = pairs_.erase(it);
        else
            ++it;
    }
    UnlinkCollider(c);
    c->data()->registered = false;
    DropFromLists(c);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}

// Lets go of the body without finding a new place for its colliders, which is what RemoveBody
// does. Joints are dropped before the body leaves the world, since their constraints point at it.
void PhysicsWorld::Forget(Rigidbody* rb) {
    BodyData& bd = *rb->data();
    RemoveJointsOf(rb);
    RemoveBodyFromWorld(bd);
    bd.live = false;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), rb), bodies_.end());
    // Solids need no ref.body reset: AttachCollider leaves it null for them, because the compound
    // uses the body's own ref.
    for (Collider* c : bd.solids) c->data()->body = nullptr;
    for (Collider* c : bd.triggers) c->data()->body = nullptr, c->data()->ref.body = nullptr;
    for (Collider* c : bd.wheels) c->data()->body = nullptr, c->data()->ref.body = nullptr;
    bd.solids.clear();
    bd.triggers.clear();
    bd.wheels.clear();
}

// Gives a collider one of three forms: a wheel is only listed with its body, a solid on a body
// joins the compound, and anything else gets its own object. It expects the collider to be
// detached, or it would be listed twice.
void PhysicsWorld::AttachCollider(Collider* c) {
    ColliderData& d = *c->data();
    struct Sync {  // whichever way it leaves: into everyStep_ when it rides on a body now
        PhysicsWorld* w;
        Collider* c;
        ~Sync() { w->SyncEveryStep(c); }
    } sync{this, c};
    Transform* t = c->transform();
    // The fields from here to bounciness are a snapshot. PreSync compares them with the live
    // values to decide between rebuilding and merely moving.
    d.trigger = c->isTrigger();
    d.layer = c->gameObject()->layer() & 31;
    Vec3 s = t->lossyScale();
    // Shapes take the absolute scale, so a mirrored object does not produce negative extents.
    // ColliderFrame keeps the sign, so the centre is still mirrored.
    d.scale = Vec3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
    d.digest = c->ShapeDigest();
    d.version = t->version();
    d.parent = t->parent();
    d.friction = c->friction();
    d.bounciness = c->bounciness();
    Rigidbody* body = FindBodyFor(c);

    // A wheel has no shape and no Bullet object; it probes the ground with a ray in PreSync.
    // Without a body it stays unlisted.
    if (auto* wheel = dynamic_cast<WheelCollider*>(c)) {
        d.body = body;
        d.ref.body = body;
        if (body) body->data()->wheels.push_back(wheel);
        return;
    }
    d.shape.reset(c->BuildShape(d.scale));
    d.digest = c->ShapeDigest();  // after building: a terrain may generate its heights then
    if (!d.shape) return;  // nothing solid to add (the reason was logged)
    if (body && !d.trigger) {
        BodyData& bd = *body->data();
        bool concave = d.shape->isConcave();
        // Bullet does not simulate moving concave shapes, so on a dynamic body this collider falls
        // through to the static case below.
        if (concave && !body->isKinematic) {
            Log::Warn("physics: \"{}\": a non-convex mesh or terrain cannot move with the body of \"{}\"; "
                      "it stays static (set convex or make the body kinematic)",
                      c->gameObject()->name(), body->gameObject()->name());
            body = nullptr;
        } else {
            d.body = body;
            d.ref.body = nullptr;
            bd.solids.push_back(c);
            // A new child changes the mass distribution, so the compound, centre of mass and
            // inertia are computed afresh.
            RebuildBody(bd);
            return;
        }
    }
    // Only a trigger keeps its body while having its own object; this pairing makes SyncEveryStep
    // place it anew each step.
    d.body = (body && d.trigger) ? body : nullptr;
    d.ref.body = d.body;
    if (d.body) d.body->data()->triggers.push_back(c);
    AddObject(d, c);
}

// Creates the collider's own Bullet object. It expects layer, trigger, body and shape to be filled
// in already.
void PhysicsWorld::AddObject(ColliderData& d, Collider* c) {
    d.object = std::make_unique<btCollisionObject>();
    btCollisionObject* o = d.object.get();
    o->setCollisionShape(d.shape.get());
    o->setWorldTransform(ColliderFrame(c));
    int flags = 0;
    // Bullet still reports contacts for such an object, but the solver applies no forces.
    if (d.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (d.body) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // Kept awake because Bullet skips pairs in which both sides are inactive; a trigger on a
        // body can thus still find a sleeping one.
        o->setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        // Marked asleep, so static objects cost no bounding box update per step and two resting
        // sides are not tested.
        o->setActivationState(ISLAND_SLEEPING);
    }
    o->setCollisionFlags(flags);
    o->setFriction(d.friction);
    o->setRestitution(d.bounciness);
    // The pointer leads into the collider's data, which must stay at its address while the object
    // exists.
    o->setUserPointer(&d.ref);
    world_->addCollisionObject(o, int(1u << d.layer), int(matrix_[d.layer]));
}

// The shape is freed last, because until the unlinking is done the object or the body's compound
// still points to it.
void PhysicsWorld::DetachCollider(Collider* c) {
    UnlinkCollider(c);
    c->data()->shape.reset();
}

// Takes a collider out of the world and out of its body's lists. Also runs while the
// collider is being destroyed, so wheels are matched by address, not by their type.
void PhysicsWorld::UnlinkCollider(Collider* c) {
    ColliderData& d = *c->data();
    if (d.object) {
        // The world keeps a raw pointer, so the object has to leave it before being freed.
        world_->removeCollisionObject(d.object.get());
        d.object.reset();
    }
    if (d.body) {
        BodyData& bd = *d.body->data();
        auto drop = [c](auto& v) { v.erase(std::remove(v.begin(), v.end(), c), v.end()); };
        // A smaller count afterwards shows that a solid was removed. Only then does the compound
        // need rebuilding; triggers and wheels are not part of it.
        size_t before = bd.solids.size();
        drop(bd.solids);
        drop(bd.triggers);
        bd.wheels.erase(std::remove_if(bd.wheels.begin(), bd.wheels.end(),
                                       [c](WheelCollider* w) { return !w || static_cast<Collider*>(w) == c; }),
                        bd.wheels.end());
        if (bd.solids.size() != before) RebuildBody(bd);
    }
    d.body = nullptr;
    d.ref.body = nullptr;
    d.childIndex = -1;
    SyncEveryStep(c);
}

// Attaches again only those colliders whose nearest live body differs from the recorded one. When
// a parent gains a body, a static child has null recorded, finds the new body and moves into it.
void PhysicsWorld::ReattachSubtree(GameObject* go) {
    for (Collider* c : go->GetComponentsInChildren<Collider>()) {
        ColliderData& d = *c->data();
        if (!d.registered) continue;
        if (FindBodyFor(c) != d.body) {
            DetachCollider(c);
            AttachCollider(c);
        }
    }
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::AddBody(Rigidbody* rb) {
    BodyData& bd = *rb->data();
    if (bd.live) return;
    bd.live = true;
    bd.ref.body = rb;
    // Created once and reused when the body is added again, since RemoveBody keeps these parts.
    if (!bd.body) {
        bd.compound = std::make_unique<btCompoundShape>(true, 4);
        bd.motion = std::make_unique<MotionState>();
        bd.motion->target = bt(rb->transform()->position(), rb->transform()->rotation());
        // Mass 1 and inertia 1 only satisfy the constructor; RebuildBody below sets the real
        // values.
        btRigidBody::btRigidBodyConstructionInfo ci(1.f, bd.motion.get(), bd.compound.get(), btVector3(1, 1, 1));
        bd.body = std::make_unique<btRigidBody>(ci);
        bd.body->setUserPointer(&bd.ref);
        bd.body->setFlags(BT_DISABLE_WORLD_GRAVITY);
        // Bullet's own damping is off because PreTick applies drag itself; with both, bodies would
        // be slowed twice.
        bd.body->setDamping(0.f, 0.f);
        // Lower than Bullet's defaults of 0.8 and 1.0, so a body has to be almost still before it
        // may sleep.
        bd.body->setSleepingThresholds(0.05f, 0.05f);
        // Holds as long as the body has no solids; with solids, RebuildBody sets their average.
        bd.body->setFriction(0.6f);
    }
    bd.depth = DepthOf(rb->transform());
    bd.parent = rb->transform()->parent();
    bodies_.push_back(rb);
    // The stable sort keeps bodies of equal depth in the order they were added, so the processing
    // order is repeatable.
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [](Rigidbody* a, Rigidbody* b) { return a->data()->depth < b->data()->depth; });
    bd.mass = rb->mass;
    bd.kinematic = rb->isKinematic;
    bd.gravity = rb->useGravity;
    // Minus 1 matches neither a freeze combination nor a detection mode, so SyncBodyFields applies
    // both the first time.
    bd.constraints = -1;
    bd.cdm = -1;
    // Colliders below that were static (or on a parent body) now belong to this body.
    ReattachSubtree(rb->gameObject());
    // Needed even when no collider was attached, because the rebuild is what puts the body into
    // the world.
    RebuildBody(bd);
    SyncBodyFields(rb);
}

// Takes the body out and rehomes its colliders. Clearing live first makes FindBodyFor pass this
// body over and RebuildBody return at once while the colliders are detached one by one.
void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    BodyData& bd = *rb->data();
    if (!bd.live) return;
    RemoveJointsOf(rb);
    RemoveBodyFromWorld(bd);
    bd.live = false;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), rb), bodies_.end());
    // A copy, because DetachCollider erases from these very lists during the loop.
    std::vector<Collider*> mine = bd.solids;
    mine.insert(mine.end(), bd.triggers.begin(), bd.triggers.end());
    mine.insert(mine.end(), bd.wheels.begin(), bd.wheels.end());
    for (Collider* c : mine) {
        DetachCollider(c);
        // Colliders still in use become static or join a live body higher up.
        if (c->data()->registered && c->gameObject()->activeInHierarchy()) AttachCollider(c);
    }
    bd.solids.clear();
    bd.triggers.clear();
    bd.wheels.clear();
}

// The group is the union of the solids' layers and the mask the union of their matrix rows: solids
// on layers 0 and 3 give group 1 | 8 = 9.
void PhysicsWorld::AddBodyToWorld(BodyData& bd) {
    if (!bd.live || bd.inWorld) return;
    uint32_t group = 0, mask = 0;
    for (Collider* c : bd.solids) {
        group |= 1u << c->data()->layer;
        mask |= matrix_[c->data()->layer];
    }
    // Without solids the layer of the body's own object stands in, since a group of 0 would match
    // nothing.
    if (!group) {
        int l = bd.ref.body->gameObject()->layer() & 31;
        group = 1u << l;
        mask = matrix_[l];
    }
    world_->addRigidBody(bd.body.get(), int(group), int(mask));
    // Set on each entry because the value depends on the kinematic flag: a body that turns dynamic
    // had zero gravity until now.
    bd.body->setGravity(bd.gravity && !bd.kinematic ? bt(gravity_) : btVector3(0, 0, 0));
    bd.inWorld = true;
}

void PhysicsWorld::RemoveBodyFromWorld(BodyData& bd) {
    if (!bd.inWorld) return;
    world_->removeRigidBody(bd.body.get());
    bd.inWorld = false;
}

// Recomputes all that depends on the body's solids: the compound, centre of mass, inertia, surface
// values and the kinematic or dynamic mode. The body is out of the world meanwhile, so that it
// re-enters with fresh layers and no stale pairs.
void PhysicsWorld::RebuildBody(BodyData& bd) {
    if (!bd.live || !bd.body) return;
    Rigidbody* rb = bd.ref.body;
    Transform* t = rb->transform();
    btTransform bodyTf = bt(t->position(), t->rotation());
    btTransform inv = bodyTf.inverse();
    bool wasIn = bd.inWorld;
    RemoveBodyFromWorld(bd);

    while (bd.compound->getNumChildShapes() > 0) bd.compound->removeChildShapeByIndex(0);
    std::vector<float> vols;
    float totalVol = 0.f;
    Vec3 centroid(0.f);
    for (Collider* c : bd.solids) {
        ColliderData& d = *c->data();
        d.childLocal = inv * ColliderFrame(c);
        // The floor keeps the total above zero for flat or empty shapes, so dividing the mass by
        // it further down is defined.
        float v = std::max(c->Volume(d.scale), 1e-6f);
        vols.push_back(v);
        totalVol += v;
        // Weighted by volume: volumes 1 and 3 at x = 0 and x = 4 give a centre at 12 / 4 = 3.
        centroid += glmv(d.childLocal.getOrigin()) * v;
    }
    // A centre given by the user wins, then one already fixed by comSet, and only then the
    // computed centroid.
    if (!IsNaN(rb->centerOfMassField)) bd.com = rb->centerOfMassField;
    else if (!bd.comSet) bd.com = totalVol > 0.f ? centroid / totalVol : Vec3(0.f);
    // Bullet takes a body's origin as its centre of mass. The children are shifted by minus com
    // and the body's pose by plus com, which leaves the colliders where they were.
    btTransform shift(btQuaternion::getIdentity(), -bt(bd.com));

    btMatrix3x3 I;
    I.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
    float mass = std::max(rb->mass, 1e-7f);
    for (size_t i = 0; i < bd.solids.size(); ++i) {
        ColliderData& d = *bd.solids[i]->data();
        d.childIndex = int(i);
        bd.compound->addChildShape(shift * d.childLocal, d.shape.get());
        // Each part gets mass in proportion to its volume: a mass of 8 over volumes 1 and 3 gives
        // 2 and 6.
        float mi = mass * vols[i] / totalVol;
        btVector3 li(0, 0, 0);
        d.shape->calculateLocalInertia(mi, li);
        btMatrix3x3 R = d.childLocal.getBasis();
        btMatrix3x3 D;
        D.setValue(li.x(), 0, 0, 0, li.y(), 0, 0, 0, li.z());
        // Turns the part's diagonal inertia from its own axes into those of the body.
        btMatrix3x3 Ic = R * D * R.transpose();
        btVector3 r = d.childLocal.getOrigin() - bt(bd.com);
        float r2 = r.length2();
        btMatrix3x3 P;
        // Parallel axis term, which accounts for the part's distance from the common centre. A
        // part of mass 2 at (3, 0, 0) adds 0 about x and 2 * 9 = 18 about y and z.
        P.setValue(r2 - r.x() * r.x(), -r.x() * r.y(), -r.x() * r.z(), -r.y() * r.x(), r2 - r.y() * r.y(),
                   -r.y() * r.z(), -r.z() * r.x(), -r.z() * r.y(), r2 - r.z() * r.z());
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) I[a][b] += Ic[a][b] + P[a][b] * mi;
    }
    // A body without solids gets the inertia of a solid unit cube, m / 6 per axis. Otherwise the
    // diagonal is used, as Bullet takes one value per body axis; the floor keeps its inverse
    // finite.
    if (bd.solids.empty()) bd.inertia = Vec3(mass / 6.f);
    else bd.inertia = Vec3(std::max(I[0][0], 1e-6f), std::max(I[1][1], 1e-6f), std::max(I[2][2], 1e-6f));
    bd.compound->recalculateLocalAabb();

    btRigidBody* b = bd.body.get();
    bd.kinematic = rb->isKinematic;
    bd.mass = rb->mass;
    btTransform comTf = bodyTf * btTransform(btQuaternion::getIdentity(), bt(bd.com));
    if (bd.kinematic) {
        // Mass 0 makes Bullet set the static flag as well, so the flags are corrected after this
        // call and not before.
        b->setMassProps(0.f, btVector3(0, 0, 0));
        b->setCollisionFlags((b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                             ~btCollisionObject::CF_STATIC_OBJECT);
        b->setActivationState(DISABLE_DEACTIVATION);
    } else {
        b->setMassProps(mass, bt(bd.inertia));
        b->setCollisionFlags(b->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                        btCollisionObject::CF_STATIC_OBJECT));
        // Forced, because plain setActivationState does not leave DISABLE_DEACTIVATION, the state
        // of a body that was kinematic until now.
        b->forceActivationState(ACTIVE_TAG);
        b->setDeactivationTime(0.f);
    }
    b->setCollisionShape(bd.compound.get());
    b->setCenterOfMassTransform(comTf);
    // For a kinematic body the call above stores the old pose here. Bullet derives kinematic
    // velocity from the difference, so without this line a rebuild would look like a sudden
    // movement.
    b->setInterpolationWorldTransform(comTf);
    // Bullet reads a kinematic body's pose from its motion state at each step, so an old target
    // would pull it back.
    bd.motion->target = comTf;
    b->updateInertiaTensor();
    float fr = 0.f, bo = 0.f;
    for (Collider* c : bd.solids) {
        fr += c->friction();
        bo += c->bounciness();
    }
    if (!bd.solids.empty()) {
        // A Bullet body has one friction for the whole compound, hence the mean: solids of 0.2 and
        // 0.6 give 0.4.
        b->setFriction(fr / float(bd.solids.size()));
        b->setRestitution(bo / float(bd.solids.size()));
    }
    // Bullet now holds this pose, so PreSync must not take it for an outside move.
    bd.version = t->version();
    Vec3 s = t->lossyScale();
    bd.scale = s;
    bd.cdm = -1;  // re-apply swept-sphere settings for the new shape
    if (wasIn || bd.live) AddBodyToWorld(bd);
    // Joints hold frames relative to the centre of mass: rebuild them.
    for (Joint* j : joints_) {
        JointData& jd = *j->data();
        // 0 is reserved for "rebuild": BuildJoint does not store it, so the next PreSync makes the
        // constraint anew.
        if (jd.a == rb || jd.b == rb) jd.digest = 0;
    }
}

// Turns the freeze flags into factors of 0 or 1 per world axis. Flags 80 (16 + 64) freeze rotation
// about x and z and give the angular factor (0, 1, 0).
void PhysicsWorld::ApplyFreeze(BodyData& bd) {
    int c = bd.constraints;
    btRigidBody* b = bd.body.get();
    b->setLinearFactor(btVector3((c & FreezePositionX) ? 0.f : 1.f, (c & FreezePositionY) ? 0.f : 1.f,
                                 (c & FreezePositionZ) ? 0.f : 1.f));
    b->setAngularFactor(btVector3((c & FreezeRotationX) ? 0.f : 1.f, (c & FreezeRotationY) ? 0.f : 1.f,
                                  (c & FreezeRotationZ) ? 0.f : 1.f));
    // The factors scale only what the solver adds, so speed already present along a frozen axis is
    // removed here.
    btVector3 w = b->getAngularVelocity() * b->getAngularFactor();
    b->setAngularVelocity(w);
    b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
}

// Game code writes the public fields directly. This compares them with the values last applied and
// passes on the differences, so an unchanged body costs only the comparisons.
void PhysicsWorld::SyncBodyFields(Rigidbody* rb) {
    BodyData& bd = *rb->data();
    if (!bd.live) return;
    if (rb->isKinematic != bd.kinematic || rb->mass != bd.mass) {
        if (rb->mass <= 0.f) {
            Log::Warn("physics: \"{}\": mass must be positive (got {}); using 1e-7", rb->gameObject()->name(),
                      rb->mass);
            // Written back to the field, so the warning is not repeated on the next step.
            rb->mass = 1e-7f;
        }
        // This also resets bd.cdm, so the detection settings below are applied again for the new
        // shape.
        RebuildBody(bd);
    }
    if (rb->useGravity != bd.gravity) {
        bd.gravity = rb->useGravity;
        bd.body->setGravity(bd.gravity && !bd.kinematic ? bt(gravity_) : btVector3(0, 0, 0));
    }
    if (rb->constraints != bd.constraints) {
        bd.constraints = rb->constraints;
        ApplyFreeze(bd);
    }
    int cdm = int(rb->collisionDetectionMode);
    if (cdm != bd.cdm) {
        bd.cdm = cdm;
        if (cdm == int(CollisionDetectionMode::Continuous)) {
            btVector3 mn, mx;
            bd.compound->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 e = mx - mn;
            // The sweep is sized by the thinnest side. Bounds of 1 x 0.2 x 2 give a threshold of
            // 0.1 and a radius of 0.08, so the sphere fits inside the shape and only faster
            // movement per step is swept.
            float minExt = std::max(0.01f, std::min({e.x(), e.y(), e.z()}));
            bd.body->setCcdMotionThreshold(minExt * 0.5f);
            bd.body->setCcdSweptSphereRadius(minExt * 0.4f);
        } else {
            // A threshold of 0 turns Bullet's swept test off.
            bd.body->setCcdMotionThreshold(0.f);
        }
    }
    int layer = rb->gameObject()->layer() & 31;
    if (layer != bd.layer) {
        bd.layer = layer;
        // With solids the filter comes from the colliders' layers, so the body's own layer matters
        // only when it has none.
        if (bd.solids.empty() && bd.inWorld) {
            RemoveBodyFromWorld(bd);
            AddBodyToWorld(bd);
        }
    }
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::AddJoint(Joint* j) {
    JointData& jd = *j->data();
    if (jd.registered) return;
    jd.registered = true;
    jd.broken = false;
    joints_.push_back(j);
    // May build nothing yet if a body is not in the world; PreSync tries again before each step.
    BuildJoint(j);
}

void PhysicsWorld::RemoveJoint(Joint* j) {
    JointData& jd = *j->data();
    if (!jd.registered) return;
    DropJoint(j);
    jd.registered = false;
    joints_.erase(std::remove(joints_.begin(), joints_.end(), j), joints_.end());
}

// Removes the constraint but leaves the joint registered, so BuildJoint can make it again later.
void PhysicsWorld::DropJoint(Joint* j) {
    JointData& jd = *j->data();
    if (jd.constraint) {
        world_->removeConstraint(jd.constraint.get());
        jd.constraint.reset();
    }
    jd.a = jd.b = nullptr;
    jd.digest = 0;
}

// The joints stay in joints_ and get a new constraint once both bodies are back in the world.
void PhysicsWorld::RemoveJointsOf(Rigidbody* rb) {
    for (Joint* j : joints_) {
        JointData& jd = *j->data();
        if (jd.a == rb || jd.b == rb) DropJoint(j);
    }
}

// Creates the Bullet constraint, or replaces it when the joint's fields or bodies have changed. It
// runs for every joint before each step, so an up-to-date joint returns early. A null connected
// body ties the joint to the world.
void PhysicsWorld::BuildJoint(Joint* j) {
    JointData& jd = *j->data();
    if (jd.broken) return;
    Rigidbody* a = j->GetComponent<Rigidbody>();
    Rigidbody* b = j->connectedBody.get();
    bool aLive = a && a->data()->live && a->data()->inWorld;
    bool bOk = !b || (b->data()->live && b->data()->inWorld);
    // A constraint needs its bodies in the world and two different ends; if that no longer holds,
    // the old one is dropped and the joint waits.
    if (!aLive || !bOk || a == b) {
        if (jd.constraint) DropJoint(j);
        return;
    }
    // Mixes the connected body's address into the digest of the fields, so a change of either
    // shows. The multiplication spreads the address over all 64 bits.
    uint64_t dig = j->Digest() ^ (uint64_t(reinterpret_cast<uintptr_t>(b)) * 0x9E3779B97F4A7C15ull);
    if (jd.constraint && jd.a == a && jd.b == b && jd.digest == dig && dig != 0) return;
    if (jd.constraint) DropJoint(j);

    Transform* ta = j->transform();
    Vec3 anchorW = ta->TransformPoint(j->anchor);
    Vec3 ax = Vector3::Normalized(j->axis);
    // An axis too short to give a direction falls back to x.
    if (glm::length(ax) < 0.5f) ax = Vec3(1, 0, 0);
    Vec3 sec(0, 1, 0);
    if (auto* cj = dynamic_cast<ConfigurableJoint*>(j)) sec = cj->secondaryAxis;
    // Removes the part along the main axis to make the two perpendicular: axis (1, 0, 0) with
    // secondary (1, 1, 0) leaves (0, 1, 0).
    sec = sec - ax * glm::dot(sec, ax);
    if (glm::length(sec) < 1e-3f) {
        // The secondary axis was parallel to the main one. World y replaces it, or z when the main
        // axis itself is close to y.
        sec = std::fabs(ax.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
        sec = sec - ax * glm::dot(sec, ax);
    }
    sec = glm::normalize(sec);
    Vec3 third = glm::cross(ax, sec);
    // The constructor takes rows, so the three axes become columns and the joint axis is the x
    // axis of the constraint frame.
    btMatrix3x3 basisLocal(ax.x, sec.x, third.x, ax.y, sec.y, third.y, ax.z, sec.z, third.z);
    btMatrix3x3 basisW = btMatrix3x3(bt(ta->rotation())) * basisLocal;
    btTransform W(basisW, bt(anchorW));

    btRigidBody* ba = a->bulletBody();
    // Bullet measures constraint frames from the centre of mass and not from the transform's
    // origin, which is why RebuildBody invalidates joints.
    btTransform frameA = ba->getCenterOfMassTransform().inverse() * W;
    btTransform frameB;
    btRigidBody* bb = b ? b->bulletBody() : nullptr;
    if (b) {
        Vec3 pB = j->autoConfigureConnectedAnchor ? anchorW : b->transform()->TransformPoint(j->connectedAnchor);
        // With automatic anchors both ends meet at the same world point now, and the result is
        // stored in the joint for reading.
        if (j->autoConfigureConnectedAnchor) j->connectedAnchor = b->transform()->InverseTransformPoint(anchorW);
        frameB = bb->getCenterOfMassTransform().inverse() * btTransform(basisW, bt(pB));
    } else {
        // With no connected body the connected anchor is a point in world space.
        Vec3 pB = j->autoConfigureConnectedAnchor ? anchorW : j->connectedAnchor;
        if (j->autoConfigureConnectedAnchor) j->connectedAnchor = anchorW;
        frameB = btTransform(basisW, bt(pB));
    }
    btTypedConstraint* c = j->Build(*ba, bb, frameA, frameB);
    if (!c) return;
    float brk = std::min(j->breakForce, j->breakTorque);
    // Bullet compares impulses, so the force is multiplied by the step: 1000 at 0.02 s breaks at
    // 20. The smaller of the two limits counts for both, and an infinite one leaves Bullet's
    // unbreakable default.
    if (std::isfinite(brk)) c->setBreakingImpulseThreshold(std::max(brk, 0.f) * lastDt_);
    c->enableFeedback(true);
    c->setJointFeedback(&jd.feedback);
    jd.constraint.reset(c);
    jd.a = a;
    jd.b = b;
    // A digest that comes out as 0 is stored as 1, because 0 means "rebuild".
    jd.digest = dig ? dig : 1;
    // The second argument switches off contacts between the two linked bodies, hence the negation.
    world_->addConstraint(c, !j->enableCollision);
    ba->activate(true);
    if (bb) bb->activate(true);
}

// Bullet disables a constraint whose impulse passes the threshold. Such joints are collected
// first, because the handlers below may alter joints_.
void PhysicsWorld::CheckJoints() {
    std::vector<Joint*> broken;
    for (Joint* j : joints_) {
        JointData& jd = *j->data();
        if (jd.constraint && !jd.constraint->isEnabled()) broken.push_back(j);
    }
    for (Joint* j : broken) {
        Ptr<Joint> p(j);
        // Set before the message goes out, so that BuildJoint does not bring the joint back in
        // case its object survives.
        j->data()->broken = true;
        DropJoint(j);
        GameObject* go = j->gameObject();
        go->SendMessage("OnJointBreak");
        // The handler may have destroyed the joint already; the weak reference tells.
        if (p) Destroy(j);
    }
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::PreSync(float dt) {
    // The colliders to look at: those that reported a change since the last step, those
    // that ride on a body and those whose shapes read data that reports nothing, in the
    // order they registered. Nothing else can differ from what Bullet holds, so a map's
    // thousands of still colliders cost the step nothing.
    visit_.clear();
    if (checkAll_) {
        for (Collider* c : colliders_) visit_.emplace_back(c->data()->order, c);
    } else {
        // set_union needs both inputs sorted and yields an entry found in both only once: orders
        // {2, 5} and {3, 5} give 2, 3, 5.
        std::sort(changed_.begin(), changed_.end());
        std::set_union(changed_.begin(), changed_.end(), everyStep_.begin(), everyStep_.end(),
                       std::back_inserter(visit_));
    }
    // Without this reset MarkChanged would ignore later changes of these colliders.
    for (auto& e : changed_) e.second->data()->changed = false;
    changed_.clear();
    // Colliders: shape, trigger, layer or scale changes rebuild; moved statics follow.
    for (const Ordered& e : visit_) {
        Collider* c = e.second;
        ColliderData& d = *c->data();
        Transform* t = c->transform();
        uint64_t v = t->version();
        bool rebuild = c->isTrigger() != d.trigger || (c->gameObject()->layer() & 31) != d.layer ||
                       c->ShapeDigest() != d.digest;
        // Moved to another place in the hierarchy: it may belong to another body now.
        if (!rebuild && t->parent() != d.parent) rebuild = true;
        // The version is compared first because working out the world scale costs more than one
        // comparison.
        if (!rebuild && v != d.version) {
            Vec3 s = t->lossyScale();
            s = Vec3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
            if (glm::length(s - d.scale) > 1e-5f) rebuild = true;
        }
        if (rebuild) {
            // Detaching has to come first; AttachCollider then takes a new snapshot, so nothing
            // below is needed for this collider.
            DetachCollider(c);
            AttachCollider(c);
            continue;
        }
        if (c->friction() != d.friction || c->bounciness() != d.bounciness) {
            d.friction = c->friction();
            d.bounciness = c->bounciness();
            if (d.object) {
                d.object->setFriction(d.friction);
                d.object->setRestitution(d.bounciness);
            } else if (d.body) {
                d.body->data()->body->setFriction(d.friction);
                d.body->data()->body->setRestitution(d.bounciness);
            }
        }
        if (d.object) {
            // An object riding on a body is placed each time; a static one only when its transform
            // has changed.
            if (d.body || v != d.version) {
                btTransform f = ColliderFrame(c);
                const btVector3& o = f.getOrigin();
                // One NaN or infinity makes the whole sum non-finite, so a single test covers
                // three coordinates.
                if (std::isfinite(o.x() + o.y() + o.z())) {
                    d.object->setWorldTransform(f);
                    // Static objects count as inactive and get no automatic box update, so the
                    // broadphase would go on finding them at the old place.
                    world_->updateSingleAabb(d.object.get());
                } else if (v != d.version) {
                    Log::Error("physics: collider \"{}\" is at a non-finite position; left where it was",
                               c->gameObject()->name());
                }
            }
        } else if (d.body && d.childIndex >= 0 && v != d.version) {
            // A child collider that moves relative to its body (a turning rotor, say).
            BodyData& bd = *d.body->data();
            Transform* bt_ = d.body->transform();
            // Pose relative to the body. It stays the same when the body carries the collider
            // along, so only movement of its own passes the test below.
            btTransform rel = bt(bt_->position(), bt_->rotation()).inverse() * ColliderFrame(c);
            btVector3 dp = rel.getOrigin() - d.childLocal.getOrigin();
            btQuaternion dq = rel.getRotation() - d.childLocal.getRotation();
            // Squared lengths: 1e-10 stands for a shift of 1e-5, which filters out rounding noise
            // from the matrix products.
            if (dp.length2() > 1e-10f || dq.length2() > 1e-10f) {
                d.childLocal = rel;
                btTransform shift(btQuaternion::getIdentity(), -bt(bd.com));
                // Updates the child's pose and the compound's bounds. Centre of mass and inertia
                // remain those of the last RebuildBody.
                bd.compound->updateChildTransform(d.childIndex, shift * rel, true);
            }
        }
        d.version = v;
    }
    // Bodies re-parented since the last step: keep parents written back before children.
    bool resort = false;
    for (Rigidbody* rb : bodies_) {
        BodyData& bd = *rb->data();
        if (rb->transform()->parent() != bd.parent) {
            bd.parent = rb->transform()->parent();
            bd.depth = DepthOf(rb->transform());
            resort = true;
        }
    }
    if (resort)
        std::stable_sort(bodies_.begin(), bodies_.end(),
                         [](Rigidbody* a, Rigidbody* b) { return a->data()->depth < b->data()->depth; });
    // Bodies: field changes, outside moves (teleports), kinematic targets.
    for (Rigidbody* rb : bodies_) {
        BodyData& bd = *rb->data();
        // Comes before com and version are read, since a rebuild in here can change both.
        SyncBodyFields(rb);
        Transform* t = rb->transform();
        btRigidBody* b = bd.body.get();
        btTransform comLocal(btQuaternion::getIdentity(), bt(bd.com));
        bool targetSet = false;
        // WriteBack records the version after its own writes, so a difference means that something
        // else moved the body or a parent of it.
        if (t->version() != bd.version) {
            Vec3 tp = t->position();
            Quat tq = t->rotation();
            if (!std::isfinite(tp.x + tp.y + tp.z + tq.x + tq.y + tq.z + tq.w)) {
                // Bad placement from outside: keep the body where it was.
                Log::Error("physics: \"{}\" was placed at a non-finite position; restored", rb->gameObject()->name());
                // Bullet's pose sits at the centre of mass; shifting by minus com gives the pose
                // of the transform.
                btTransform keep = b->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -bt(bd.com));
                t->SetPositionAndRotation(glmv(keep.getOrigin()), glmq(keep.getRotation()));
                bd.version = t->version();
                continue;
            }
            btTransform target = bt(t->position(), t->rotation()) * comLocal;
            if (bd.kinematic) {
                // Small moves are followed smoothly (what rests on it is carried along);
                // jumps are teleports.
                if ((target.getOrigin() - b->getWorldTransform().getOrigin()).length() > 5.f) {
                    // Moving the interpolation pose as well hides the jump from Bullet's velocity
                    // estimate. A jump of 6 within 0.02 s would otherwise act like a speed of 300
                    // on whatever it touches.
                    b->setWorldTransform(target);
                    b->setInterpolationWorldTransform(target);
                }
                bd.motion->target = target;
                targetSet = true;
            } else {
                // A dynamic body is placed at once and keeps its velocity.
                b->setWorldTransform(target);
                b->setInterpolationWorldTransform(target);
                b->activate(true);
            }
            world_->updateSingleAabb(b);
            bd.version = t->version();
        }
        if (bd.moveTarget) {
            btTransform target = bt(bd.movePos, bd.moveRot) * comLocal;
            if (bd.kinematic) {
                // The flag stays set for a kinematic body, because WriteBack needs it to know that
                // the transform must follow. A dynamic body is written back anyway while active,
                // so its flag is cleared here.
                bd.motion->target = target;
            } else {
                b->setWorldTransform(target);
                b->setInterpolationWorldTransform(target);
                b->activate(true);
                bd.moveTarget = false;
            }
        } else if (bd.kinematic && !targetSet) {
            // Without a new target the body is told to stay where it is, which gives it zero
            // velocity in this step.
            bd.motion->target = b->getWorldTransform();
        }
    }
    // After the bodies, so that anchors are computed from poses that Bullet already has.
    for (Joint* j : joints_) BuildJoint(j);
    // A kinematic body that moves (or a body placed from outside) wakes what hangs on it:
    // Bullet does not wake sleeping bodies through joints to kinematic ones.
    for (Joint* j : joints_) {
        JointData& jd = *j->data();
        if (!jd.constraint) continue;
        bool moved = false;
        for (Rigidbody* rb : {jd.a, jd.b}) {
            if (!rb) continue;
            BodyData& bd = *rb->data();
            if (bd.kinematic) {
                btTransform cur = bd.body->getWorldTransform();
                // The squared limit 1e-12 is a distance of 1e-6. Any difference in rotation
                // counts.
                moved |= (bd.motion->target.getOrigin() - cur.getOrigin()).length2() > 1e-12f ||
                         !(bd.motion->target.getBasis() == cur.getBasis());
            } else if (bd.body->isActive() && bd.body->getLinearVelocity().length2() > 1e-6f) {
                moved = true;
            }
        }
        if (moved) {
            if (jd.a && !jd.a->data()->kinematic) jd.a->data()->body->activate(true);
            if (jd.b && !jd.b->data()->kinematic) jd.b->data()->body->activate(true);
        }
    }
    // Wheels push their bodies before the solver runs.
    for (Rigidbody* rb : bodies_) {
        BodyData& bd = *rb->data();
        if (bd.wheels.empty() || bd.kinematic) continue;
        // Each wheel carries an equal share: a mass of 1200 on four wheels gives 300 each.
        float sprung = rb->mass / float(bd.wheels.size());
        bool driven = false;
        for (WheelCollider* w : bd.wheels) driven |= w->motorTorque != 0.f;
        // A sleeping vehicle is left alone unless a motor turns one of its wheels; stepping them
        // would only push on a body at rest.
        if (!bd.body->isActive() && !driven) continue;
        if (driven) bd.body->activate(true);
        GatherWheelGround(rb, bd);
        for (WheelCollider* w : bd.wheels)
            if (w->enabled()) w->StepWheel(dt, sprung, int(bd.wheels.size()));
        // The gathered list is valid only while nothing moves, so it is given up as soon as this
        // body's wheels are done.
        wheelGroundFor_ = nullptr;
    }
    for (Rigidbody* rb : bodies_) {
        BodyData& bd = *rb->data();
        // Kept for Collision::relativeVelocity: after the step the solver has already changed the
        // speed at which the two met.
        bd.preVelocity = glmv(bd.body->getLinearVelocity());
    }
}

void PhysicsWorld::GatherWheelGround(Rigidbody* rb, const BodyData& bd) {
    // One broadphase walk for the box around all of the body's wheel rays; nothing moves
    // while the wheels step (they only add forces), so each ray then tests the few objects
    // found here instead of walking the broadphase again.
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    bool any = false;
    for (WheelCollider* w : bd.wheels) {
        if (!w->enabled()) continue;
        Vec3 origin, down;
        float length;
        w->GroundRay(origin, down, length);
        // Limited so that a ray of infinite length still gives a finite box.
        Vec3 end = origin + down * std::min(length, Physics::kMaxRayDistance);
        lo = glm::min(lo, glm::min(origin, end));
        hi = glm::max(hi, glm::max(origin, end));
        any = true;
    }
    wheelGround_.clear();
    // Marks the list as belonging to no body. It stays so when no wheel is enabled or a ray is not
    // finite.
    wheelGroundFor_ = nullptr;
    if (!any || !std::isfinite(lo.x + lo.y + lo.z + hi.x + hi.y + hi.z)) return;
    // A vertical ray spans a box with no width; the padding gives it some thickness.
    const Vec3 pad(0.01f);
    GatherQueryObjects(lo - pad, hi + pad, false, rb, wheelGround_);
    wheelGroundFor_ = rb;
}

// Integrates forces into velocities before Bullet's solver runs, replacing Bullet's own
// integration so that drag, freeze flags and the spin limit follow the engine's rules. Kinematic
// and sleeping bodies are skipped.
void PhysicsWorld::PreTick(btDynamicsWorld* w, btScalar dt) {
    auto* self = static_cast<PhysicsWorld*>(w->getWorldUserInfo());
    for (Rigidbody* rb : self->bodies_) {
        BodyData& bd = *rb->data();
        btRigidBody* b = bd.body.get();
        if (bd.kinematic || !b->isActive()) continue;
        // Forces (gravity included) first, then drag the way the engine defines it:
        // v *= max(0, 1 - drag * dt).
        btVector3 v = b->getLinearVelocity() + b->getTotalForce() * (b->getInvMass() * dt);
        btVector3 av = b->getAngularVelocity() + b->getInvInertiaTensorWorld() * b->getTotalTorque() * dt;
        // Drag 2 at 0.02 s keeps 0.96 of the speed. Drag 60 would give -0.2, and the clamp makes
        // that a stop instead of a reversal.
        v *= std::clamp(1.f - rb->drag * dt, 0.f, 1.f);
        av *= std::clamp(1.f - rb->angularDrag * dt, 0.f, 1.f);
        v *= b->getLinearFactor();
        av *= b->getAngularFactor();
        float maxW = std::max(rb->maxAngularVelocity, 0.f);
        // Shortens the spin to the limit and keeps its axis: 14 with a limit of 7 is halved. The
        // comparison also rules out a division by zero, since a larger length cannot be 0.
        if (av.length2() > maxW * maxW) av *= maxW / av.length();
        b->setLinearVelocity(v);
        b->setAngularVelocity(av);
        // The forces are in the velocities now; left in place, the solver would apply them a
        // second time.
        b->clearForces();
    }
}

// Contacts and joints can push the spin past the limit again. Positions are already integrated
// here, so this bounds what is carried into the next step.
void PhysicsWorld::PostTick(btDynamicsWorld* w, btScalar) {
    auto* self = static_cast<PhysicsWorld*>(w->getWorldUserInfo());
    for (Rigidbody* rb : self->bodies_) {
        BodyData& bd = *rb->data();
        btRigidBody* b = bd.body.get();
        if (bd.kinematic || !b->isActive()) continue;
        btVector3 av = b->getAngularVelocity() * b->getAngularFactor();
        float maxW = std::max(rb->maxAngularVelocity, 0.f);
        if (av.length2() > maxW * maxW) av *= maxW / av.length();
        b->setAngularVelocity(av);
    }
}

// Copies simulated poses to the transforms. Recording the version after each write is what keeps
// PreSync from reading it as a move by the game.
void PhysicsWorld::WriteBack() {
    for (Rigidbody* rb : bodies_) {  // parents before children
        BodyData& bd = *rb->data();
        btRigidBody* b = bd.body.get();
        Transform* t = rb->transform();
        btTransform comInv(btQuaternion::getIdentity(), -bt(bd.com));
        if (bd.kinematic) {
            // A kinematic body follows its transform, so it is written only when a move was
            // requested through moveTarget.
            if (!bd.moveTarget) continue;
            bd.moveTarget = false;
        } else if (!b->isActive()) {
            continue;
        }
        btTransform tf = b->getWorldTransform() * comInv;
        // Normalized because the conversion from a rotation matrix leaves small errors in length.
        t->SetPositionAndRotation(glmv(tf.getOrigin()), glm::normalize(glmq(tf.getRotation())));
        bd.version = t->version();
    }
    // A resting body below a body that just moved was carried by the hierarchy: the
    // simulation, not the parent, decides where it is.
    for (Rigidbody* rb : bodies_) {
        BodyData& bd = *rb->data();
        Transform* t = rb->transform();
        // A version that differs here, after the first loop, means a parent's write moved this
        // body. One without a parent cannot be carried, so it is left for PreSync.
        if (bd.kinematic || t->version() == bd.version || !t->parent()) continue;
        btTransform tf = bd.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -bt(bd.com));
        t->SetPositionAndRotation(glmv(tf.getOrigin()), glm::normalize(glmq(tf.getRotation())));
        bd.version = t->version();
    }
}

// Runs one complete step; the order matters. Event handlers come last so that they see the final
// transforms and may change the scene without disturbing the simulation.
void PhysicsWorld::Step(float dt) {
    // Written as a negation so that NaN is rejected along with zero and negative values.
    if (!(dt > 0.f)) return;
    // Set before PreSync, because BuildJoint uses it to turn break forces into impulses.
    lastDt_ = dt;
    PreSync(dt);
    // Zero substeps makes Bullet take exactly one step of length dt, without splitting or
    // interpolating.
    world_->stepSimulation(dt, 0, dt);
    ++stepCount_;
    WriteBack();
    CheckJoints();
    CollectAndDispatch();
}

// ---------------------------------------------------------------- events

namespace {
// The values also serve as bit positions in Dispatch, so they have to stay 0 to 2.
enum EventKind { kEnter = 0, kStay = 1, kExit = 2 };
}

// Collects the touching pairs from Bullet's manifolds, compares them with pairs_ and sends the
// events. The map sorts by instance IDs, so the order of events does not depend on Bullet's order
// of manifolds.
void PhysicsWorld::CollectAndDispatch() {
    std::map<PairKey, PairState> cur;
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        // Bullet keeps a manifold while bounding boxes overlap, even when the shapes do not touch.
        if (!np) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!RefOf(o0) || !RefOf(o1)) continue;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            // New touches need real contact; a touch in progress lasts while Bullet keeps the
            // point (no enter/exit flicker for bodies resting on the ground).
            if (p.getDistance() > m->getContactBreakingThreshold()) continue;
            Collider* c0 = Resolve(o0, p.m_index0);
            Collider* c1 = Resolve(o1, p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            ColliderData& d0 = *c0->data();
            ColliderData& d1 = *c1->data();
            // A body's group covers the layers of all its solids, so the pair in contact has to be
            // checked by its own two layers.
            if (!(matrix_[d0.layer] & (1u << d1.layer))) continue;
            if (IsIgnored(c0, c1)) continue;
            // The collider with the lower ID becomes a, so a pair has one key whichever way round
            // Bullet reports it.
            bool swap = c1->GetInstanceID() < c0->GetInstanceID();
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            PairKey key{a->GetInstanceID(), b->GetInstanceID()};
            // A gap of 0.015 does not start a touch, but it prolongs one from the last step and
            // adds to one already found in this pass.
            if (p.getDistance() > kContactDistance && !pairs_.count(key) && !cur.count(key)) continue;
            PairState& st = cur[key];
            if (!st.a) {
                st.a = a;
                st.b = b;
                st.trigger = d0.trigger || d1.trigger;
                Rigidbody* ra = a->attachedRigidbody();
                Rigidbody* rb = b->attachedRigidbody();
                Vec3 va = ra ? ra->data()->preVelocity : Vec3(0.f);
                Vec3 vb = rb ? rb->data()->preVelocity : Vec3(0.f);
                // Velocity of b as seen from a; Dispatch negates it for b. A side without a body
                // counts as still.
                st.relVel = vb - va;
            }
            if (st.trigger) continue;
            ContactPoint cp;
            cp.point = glmv((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            Vec3 nrm = glmv(p.m_normalWorldOnB);  // points towards body0
            // The stored normal points towards a, which is body1 after a swap, hence the sign.
            cp.normal = swap ? -nrm : nrm;
            cp.thisCollider = a;
            cp.otherCollider = b;
            cp.separation = p.getDistance();
            st.contacts.push_back(cp);
            // Sums the normal impulses over all points of the pair; friction is not included.
            st.impulse += cp.normal * p.getAppliedImpulse();
        }
    }

    struct Event {
        PairKey key;
        int kind;
        PairState st;
    };
    std::vector<Event> events;
    events.reserve(cur.size() + 4);
    // The kept pairs need no contact points (exits carry none): the events take them.
    auto forEvent = [](PairState& st) {
        PairState e;
        e.a = st.a;
        e.b = st.b;
        e.trigger = st.trigger;
        e.contacts = std::move(st.contacts);
        st.contacts.clear();
        e.relVel = st.relVel;
        e.impulse = st.impulse;
        return e;
    };
    // Walks two sorted maps side by side. With old pairs A, B and current pairs B, C it yields
    // exit A, stay B, enter C.
    auto itOld = pairs_.begin();
    for (auto& [key, st] : cur) {
        while (itOld != pairs_.end() && itOld->first < key) {
            events.push_back({itOld->first, kExit, forEvent(itOld->second)});
            ++itOld;
        }
        bool existed = itOld != pairs_.end() && itOld->first == key;
        if (existed) ++itOld;
        events.push_back({key, existed ? kStay : kEnter, forEvent(st)});
    }
    for (; itOld != pairs_.end(); ++itOld) events.push_back({itOld->first, kExit, forEvent(itOld->second)});
    // Swapped before any handler runs, so a collider removed by a handler is looked up and erased
    // in the current pairs.
    pairs_.swap(cur);

    dispatching_ = true;
    for (Event& e : events) {
        Collider* a = e.st.a.get();
        Collider* b = e.st.b.get();
        if (!a || !b) continue;
        if (e.kind != kExit) {
            // A handler earlier in this pass may have disabled one of the two.
            auto it = pairs_.find(e.key);
            if (it == pairs_.end() || !a->data()->registered || !b->data()->registered) continue;
        }
        Dispatch(e.kind, e.st.trigger, a, b, &e.st, true);
        // The first call may have destroyed either collider, in which case the other side is not
        // told.
        if (!e.st.a || !e.st.b) continue;
        Dispatch(e.kind, e.st.trigger, b, a, &e.st, false);
    }
    dispatching_ = false;
}

// Ends every touch of one collider at once. The pairs leave pairs_ before a handler runs, so
// handlers may change the map and no pair gets a second exit.
void PhysicsWorld::FireExitsFor(Collider* c) {
    std::vector<PairState> gone;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.a.get() == c || it->second.b.get() == c) {
            gone.push_back(std::move(it->second));
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    // The pairs are already removed; only the calls are left out.
    if (suppressExits_) return;
    for (PairState& st : gone) {
        Collider* a = st.a.get();
        Collider* b = st.b.get();
        if (!a || !b) continue;
        Dispatch(kExit, st.trigger, a, b, &st, true);
        if (!st.a || !st.b) continue;
        Dispatch(kExit, st.trigger, b, a, &st, false);
    }
}

// Calls the components on the collider's object, and those on its body's object if that is a
// different one. The stored state describes side a, so for side b the vectors are negated and the
// colliders exchanged.
void PhysicsWorld::Dispatch(int kind, bool trigger, Collider* self, Collider* other, const PairState* st,
                            bool selfIsA) {
    // Nothing to build when no component of the receiving objects has this call.
    const unsigned call = 1u << (kind + (trigger ? 3 : 0));
    GameObject* bodyObject = nullptr;
    if (Rigidbody* rb = self->attachedRigidbody())
        if (rb->gameObject() != self->gameObject()) bodyObject = rb->gameObject();
    auto listens = [call](const GameObject* go) {
        if (!go) return false;
        for (auto& c : go->components()) {
            const TypeInfo* t = c->GetType();
            // A component without type information cannot be ruled out, so it counts as listening.
            if (!t || (t->contactCalls & call)) return true;
        }
        return false;
    };
    if (!listens(self->gameObject()) && !listens(bodyObject)) return;
    // Weak references: a handler may destroy either object, even immediately.
    Ptr<GameObject> receivers[2] = {self->gameObject(), bodyObject};

    Collision col;
    if (!trigger) {
        col.collider = other;
        col.rigidbody = other->attachedRigidbody();
        col.gameObject = col.rigidbody ? col.rigidbody->gameObject() : other->gameObject();
        col.transform = col.gameObject->transform();
        col.relativeVelocity = selfIsA ? st->relVel : -st->relVel;
        col.impulse = selfIsA ? st->impulse : -st->impulse;
        // An exit carries no contact points, as the touch is already over.
        if (kind != kExit) {
            col.contacts = st->contacts;
            if (!selfIsA)
                for (ContactPoint& cp : col.contacts) {
                    cp.normal = -cp.normal;
                    std::swap(cp.thisCollider, cp.otherCollider);
                }
        }
    }
    Ptr<Collider> otherPtr(other);
    for (const Ptr<GameObject>& gp : receivers) {
        GameObject* go = gp.get();
        if (!go || !go->activeInHierarchy()) continue;
        std::vector<Ptr<Component>> comps;
        comps.reserve(go->components().size());
        // A copy of weak references, because handlers may add, remove or destroy components while
        // the loop runs.
        for (auto& c : go->components()) comps.emplace_back(c.get());
        for (auto& cp : comps) {
            Component* c = cp.get();
            // The weak reference is tested before go is used again, since the previous handler may
            // have destroyed the object or switched it off.
            if (!c || !gp || !go->activeInHierarchy()) continue;
            // The other side is gone, and both the argument and col hold plain pointers to it, so
            // the remaining calls are dropped.
            if (!otherPtr) return;
            if (trigger) {
                if (kind == kEnter) c->OnTriggerEnter(other);
                else if (kind == kStay) c->OnTriggerStay(other);
                else c->OnTriggerExit(other);
            } else {
                if (kind == kEnter) c->OnCollisionEnter(col);
                else if (kind == kStay) c->OnCollisionStay(col);
                else c->OnCollisionExit(col);
            }
        }
    }
}

}  // namespace wf::physics
