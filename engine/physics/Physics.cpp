/*
 * Ray, sweep and overlap queries over the Bullet world, plus the hook that drives that world from
 * the engine loop. A query normalises its direction and clamps its length, runs a Bullet test with
 * one of the callback structs below, and copies the outcome into RaycastHit values or a collider
 * list. Filtering happens twice: QueryAccepts rejects whole Bullet objects early, then the
 * collider found at a hit is checked against the layer mask, because a compound body can hold
 * children on different layers. World state lives in the PhysicsWorld singleton, while the
 * callbacks live only for one query.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>

namespace wf {

using namespace physics;

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
// For a collider on a child of a Rigidbody this gives the body's transform, while gameObject()
// gives the collider's own object, so the two can refer to different objects.
Transform* RaycastHit::transform() const {
    if (Rigidbody* rb = rigidbody()) return rb->transform();
    return collider ? collider->transform() : nullptr;
}
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

namespace physics {
namespace {

// An ObjectRef names either a body or a single collider; in the second case the owner comes from
// the collider's data and is null when it is static.
Rigidbody* OwnerBody(const ObjectRef* r) {
    if (r->body) return r->body;
    return r->collider ? r->collider->data()->body : nullptr;
}

// Whether a query with this mask and trigger rule may look at a Bullet object at all
// (per-child layers of compound bodies are checked on each hit).
bool QueryAccepts(const btBroadphaseProxy* p, int mask, bool triggers, const Rigidbody* exclude) {
    // An object without an ObjectRef is not one a query can report, so it is rejected first. A
    // static collider has a null owner and therefore never matches a non-null exclude.
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    const ObjectRef* r = PhysicsWorld::RefOf(o);
    if (!r) return false;
    if (exclude && OwnerBody(r) == exclude) return false;
    if (r->collider) {
        const ColliderData& d = *r->collider->data();
        if (d.trigger && !triggers) return false;
        return (uint32_t(mask) & (1u << d.layer)) != 0;
    }
    // For a body the filter group is tested as a set of layer bits, so one matching bit lets the
    // whole body through. AcceptHit then drops hits on children whose own layer is outside the
    // mask.
    return (uint32_t(mask) & uint32_t(p->m_collisionFilterGroup)) != 0;
}

// Turns a raw Bullet hit into the collider it belongs to, or null when the hit must be ignored.
// Ray and sweep callbacks both use it, so they share one layer rule.
Collider* AcceptHit(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info, int mask,
                    int* triangle) {
    const ObjectRef* r = PhysicsWorld::RefOf(o);
    if (!r) return nullptr;
    int idx = info ? info->m_triangleIndex : -1;
    Collider* c = PhysicsWorld::Resolve(o, idx);
    if (!c) return nullptr;
    if (!(uint32_t(mask) & (1u << c->data()->layer))) return nullptr;
    // Bullet's index means a triangle only when the object is a single collider. For a body it
    // serves to pick the child shape, so no triangle is reported.
    if (triangle) *triangle = r->collider ? idx : -1;
    return c;
}

// Collects ray hits in one of two modes: the nearest hit in best, or with all set one entry per
// collider in hits. Fractions run from 0 at from to 1 at to, and length converts them to
// distances.
struct RayCB : btCollisionWorld::RayResultCallback {
    int mask;
    bool triggers;
    const Rigidbody* exclude;
    bool all = false;
    btVector3 from, to;
    float length;
    RaycastHit best;
    std::vector<RaycastHit> hits;

    RayCB(btVector3 f, btVector3 t, float len, int m, bool trig, const Rigidbody* ex)
        : mask(m), triggers(trig), exclude(ex), from(f), to(t), length(len) {
        // The default convex ray test loses centimetres on large boxes; GJK is exact.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* p) const override {
        if (!QueryAccepts(p, mask, triggers, exclude)) return false;
        // Boxes are tested exactly here: Bullet's convex cast misses rays on very large boxes
        // (a third of the rays cast down onto a 9000 m sea box).
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        const btCollisionShape* s = o ? o->getCollisionShape() : nullptr;
        // BoxHit returns true when it has settled the box, hit or miss, and has already recorded a
        // hit; returning false here then keeps Bullet from testing it again. Only objects whose
        // own shape is a box come this way, so boxes inside a compound still go to Bullet. The
        // const_cast is needed because this override is const but records results.
        if (s && s->getShapeType() == BOX_SHAPE_PROXYTYPE)
            return !const_cast<RayCB*>(this)->BoxHit(o, static_cast<const btBoxShape*>(s));
        return true;
    }

    // The ray against one box, in the box's frame (slabs). False when the ray starts inside
    // the box, a case left to Bullet as before.
    bool BoxHit(const btCollisionObject* o, const btBoxShape* box) {
        const btTransform inv = o->getWorldTransform().inverse();
        const btVector3 a = inv * from, b = inv * to, d = b - a;
        const btVector3 h = box->getHalfExtentsWithMargin();
        bool inside = true;
        // The comparisons include the faces, so a ray starting exactly on the surface counts as
        // inside.
        for (int i = 0; i < 3; ++i) inside &= a[i] >= -h[i] && a[i] <= h[i];
        if (inside) return false;
        // t0 is the latest entry and t1 the earliest exit over the axes, both as fractions of the
        // segment. With half extent 1 and a ray from x = -5 to 5, e = (-1 + 5) / 10 = 0.4 and f =
        // 0.6; the ray enters at 0.4, a distance of 4.
        btScalar t0 = 0, t1 = 1;
        int axis = -1;
        for (int i = 0; i < 3; ++i) {
            // Dividing by a near-zero component would give useless bounds, so a parallel axis only
            // decides whether the ray can hit at all.
            if (std::fabs(d[i]) < btScalar(1e-12)) {
                if (a[i] < -h[i] || a[i] > h[i]) return true;  // parallel and outside: no hit
                continue;
            }
            btScalar e = (-h[i] - a[i]) / d[i], f = (h[i] - a[i]) / d[i];
            if (e > f) std::swap(e, f);
            // The axis that last raised t0 is the face the ray enters through, which gives the
            // normal below.
            if (e > t0) t0 = e, axis = i;
            t1 = std::min(t1, f);
            if (t0 > t1) return true;
        }
        // Without an entry face there is no normal to report, and n[axis] would be indexed with
        // -1.
        if (axis < 0) return true;
        btVector3 n(0, 0, 0);
        n[axis] = d[axis] > 0 ? -1 : 1;
        btCollisionWorld::LocalRayResult r(o, nullptr, o->getWorldTransform().getBasis() * n, t0);
        // Going through addSingleResult applies the same layer, nearest-hit and all-hits rules as
        // for hits found by Bullet. The normal was already rotated to world space, hence true.
        addSingleResult(r, true);
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int tri = -1;
        Collider* c = AcceptHit(r.m_collisionObject, r.m_localShapeInfo, mask, &tri);
        // Returning the unchanged closest fraction means the hit is ignored and the search goes on
        // at its current reach.
        if (!c) return m_closestHitFraction;
        if (!all && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit h;
        h.point = glmv(from.lerp(to, r.m_hitFraction));
        Vec3 dir = glmv(to - from);
        h.normal = Vector3::Normalized(glmv(n));
        // The normal is made to face back along the ray, so hitting the back of a triangle still
        // gives a normal towards the origin. Only the sign matters, so dir needs no normalising.
        if (glm::dot(h.normal, dir) > 0.f) h.normal = -h.normal;
        h.distance = r.m_hitFraction * length;
        h.collider = c;
        h.triangleIndex = tri;
        if (all) {
            // A mesh or compound can report one collider several times; only its nearest hit is
            // kept.
            auto it = std::find_if(hits.begin(), hits.end(), [c](const RaycastHit& x) { return x.collider == c; });
            if (it == hits.end()) hits.push_back(h);
            else if (h.distance < it->distance) *it = h;
            // m_closestHitFraction is left alone in this mode, as lowering it would shorten the
            // ray and lose the colliders further along.
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = h;
        return r.m_hitFraction;
    }
};

// Keeps the nearest hit of a swept shape. The normal is left as Bullet gives it; SphereCast turns
// it against the direction of travel.
struct SweepCB : btCollisionWorld::ConvexResultCallback {
    int mask;
    bool triggers;
    float length;
    RaycastHit best;
    bool found = false;
    SweepCB(float len, int m, bool trig) : mask(m), triggers(trig), length(len) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return QueryAccepts(p, mask, triggers, nullptr); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction <= 1e-6f) return m_closestHitFraction;  // overlapping at the start
        int tri = -1;
        Collider* c = AcceptHit(r.m_hitCollisionObject, r.m_localShapeInfo, mask, &tri);
        if (!c || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_closestHitFraction = r.m_hitFraction;
        best.point = glmv(r.m_hitPointLocal);
        best.normal = Vector3::Normalized(glmv(n));
        best.distance = r.m_hitFraction * length;
        best.collider = c;
        best.triangleIndex = tri;
        found = true;
        return r.m_hitFraction;
    }
};

// Gathers the colliders touching a probe object, without duplicates.
struct OverlapCB : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    int mask;
    bool triggers;
    std::vector<Collider*> out;
    OverlapCB(const btCollisionObject* s, int m, bool t) : self(s), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return QueryAccepts(p, mask, triggers, nullptr); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet also reports pairs that are close but apart; a positive distance is a gap, while
        // zero or less is touching or penetrating.
        if (cp.getDistance() > 0.f) return 0;
        // The probe may be on either side of the pair, so the other object and its child index are
        // chosen together.
        bool first = w0->getCollisionObject() == self;
        const btCollisionObject* o = first ? w1->getCollisionObject() : w0->getCollisionObject();
        int idx = first ? i1 : i0;
        const ObjectRef* r = PhysicsWorld::RefOf(o);
        if (!r) return 0;
        // As in AcceptHit, the index selects a child only for a body; a single collider is
        // resolved with -1.
        Collider* c = PhysicsWorld::Resolve(o, r->collider ? -1 : idx);
        if (!c || !(uint32_t(mask) & (1u << c->data()->layer))) return 0;
        // One pair can yield several contact points, so the collider may already be listed.
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        return 0;
    }
};

// An explicit choice wins; any other value follows the world's setting at the time of the call.
bool Triggers(QueryTriggerInteraction q) {
    if (q == QueryTriggerInteraction::Ignore) return false;
    if (q == QueryTriggerInteraction::Collide) return true;
    return PhysicsWorld::Get().queriesHitTriggers;
}

// Makes dir a unit vector and clamps maxDistance in place, so callers must use the changed values
// afterwards. A direction (0, 0, 2) becomes (0, 0, 1), and an infinite distance becomes
// kMaxRayDistance. False means there is nothing to cast.
bool PrepareRay(Vec3 origin, Vec3& dir, float& maxDistance) {
    float len = glm::length(dir);
    // Comparisons written as !(x > y) also reject NaN, which would pass a plain x <= y test.
    if (!(len > 1e-8f) || !std::isfinite(len)) return false;
    dir /= len;
    if (!(maxDistance > 0.f)) return false;
    maxDistance = std::min(maxDistance, Physics::kMaxRayDistance);
    return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z);
}

struct GatherCB : btBroadphaseAabbCallback {
    bool triggers;
    const Rigidbody* exclude;
    std::vector<const btCollisionObject*>& out;
    GatherCB(bool t, const Rigidbody* ex, std::vector<const btCollisionObject*>& o)
        : triggers(t), exclude(ex), out(o) {}
    bool process(const btBroadphaseProxy* p) override {
        // The mask -1 has every bit set, so layers are not filtered while gathering and one list
        // can serve casts with different masks.
        if (QueryAccepts(p, -1, triggers, exclude)) out.push_back(static_cast<const btCollisionObject*>(p->m_clientObject));
        return true;
    }
};

}  // namespace

// Appends to out the objects whose broadphase bounds meet the box; out is not cleared here. The
// list holds plain pointers, so it must not outlive the objects in it.
void GatherQueryObjects(Vec3 lo, Vec3 hi, bool triggers, const Rigidbody* exclude,
                        std::vector<const btCollisionObject*>& out) {
    GatherCB cb(triggers, exclude, out);
    PhysicsWorld::Get().world()->getBroadphase()->aabbTest(bt(lo), bt(hi), cb);
}

// Casts against a gathered list instead of walking the whole broadphase, which pays off for many
// rays in one region. It can only find what is in the list, so the ray should stay within the
// gathered box. Triggers and exclude are tested again here, so the list may be wider than this
// cast wants, but not narrower. On a miss out is left untouched.
bool RayFirstAmong(const std::vector<const btCollisionObject*>& objects, Vec3 origin, Vec3 dir, float maxDistance,
                   int layerMask, bool triggers, const Rigidbody* exclude, RaycastHit& out) {
    if (!PrepareRay(origin, dir, maxDistance)) return false;
    btVector3 from = bt(origin), to = bt(origin + dir * maxDistance);
    RayCB cb(from, to, maxDistance, layerMask, triggers, exclude);
    const btTransform fromTf(btQuaternion::getIdentity(), from), toTf(btQuaternion::getIdentity(), to);
    // The broadphase's ray walk, leaf by leaf: the same slab test on each object's tree
    // volume (rays exactly along a face count as Bullet counts them), in the gathered order,
    // until a hit at the very start ends the search.
    btVector3 rayDir = to - from;
    rayDir.normalize();
    btVector3 inv;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
        // A zero component gets a huge inverse instead of a division by zero; signs tells the slab
        // test which bound comes first on each axis.
        inv[i] = rayDir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / rayDir[i];
        signs[i] = inv[i] < btScalar(0);
    }
    // As rayDir is a unit vector, this is the length of the segment and the upper limit of the
    // slab test.
    const btScalar lambdaMax = rayDir.dot(to - from);
    for (const btCollisionObject* o : objects) {
        if (cb.m_closestHitFraction == btScalar(0)) break;
        // The cast holds only while the world's broadphase is a btDbvtBroadphase, whose proxies
        // carry the tree leaf. An object without a handle is skipped.
        auto* p = static_cast<btDbvtProxy*>(const_cast<btCollisionObject*>(o)->getBroadphaseHandle());
        if (!p || !p->leaf) continue;
        btVector3 bounds[2] = {p->leaf->volume.Mins(), p->leaf->volume.Maxs()};
        btScalar tmin = 1;
        if (!btRayAabb2(from, inv, signs, bounds, tmin, 0, lambdaMax)) continue;
        // For a plain box this call already records the hit and returns false; other shapes go on
        // to Bullet's test, which reports back to cb.
        if (cb.needsCollision(p))
            btCollisionWorld::rayTestSingle(fromTf, toTf, const_cast<btCollisionObject*>(o), o->getCollisionShape(),
                                            o->getWorldTransform(), cb);
    }
    if (!cb.best.collider) return false;
    out = cb.best;
    return true;
}

bool RayFirst(Vec3 origin, Vec3 dir, float maxDistance, int layerMask, bool triggers, const Rigidbody* exclude,
              RaycastHit& out) {
    if (!PrepareRay(origin, dir, maxDistance)) return false;
    btVector3 from = bt(origin), to = bt(origin + dir * maxDistance);
    RayCB cb(from, to, maxDistance, layerMask, triggers, exclude);
    PhysicsWorld::Get().world()->rayTest(from, to, cb);
    // best.collider is set only when a hit was accepted, so it doubles as the found flag.
    if (!cb.best.collider) return false;
    out = cb.best;
    return true;
}

}  // namespace physics

namespace Physics {

Vec3 gravity() { return PhysicsWorld::Get().gravity(); }
// Like the project setting it overrides, it lasts across scene loads.
void SetGravity(Vec3 g) {
    ProjectSettings::SetGravity(g);
    PhysicsWorld::Get().SetGravity(g);
}
bool queriesHitTriggers() { return PhysicsWorld::Get().queriesHitTriggers; }
void SetQueriesHitTriggers(bool v) { PhysicsWorld::Get().queriesHitTriggers = v; }

void IgnoreLayerCollision(int a, int b, bool ignore) {
    // The settings store whether layers collide, the opposite of ignore, and are written only for
    // layers 0 to 31.
    if (a >= 0 && a < 32 && b >= 0 && b < 32) ProjectSettings::SetLayersCollide(a, b, !ignore);
    PhysicsWorld::Get().SetLayerCollision(a, b, !ignore);
}
bool GetIgnoreLayerCollision(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    // A set bit b in the mask of layer a means the two collide, so a clear bit is reported as
    // ignored.
    return !(PhysicsWorld::Get().layerMask(a) & (1u << b));
}
uint32_t GetLayerCollisionMask(int layer) { return PhysicsWorld::Get().layerMask(layer); }
void IgnoreCollision(Collider* a, Collider* b, bool ignore) { PhysicsWorld::Get().IgnoreCollision(a, b, ignore); }

bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    RaycastHit h;
    return Raycast(origin, direction, h, maxDistance, layerMask, q);
}

bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
             QueryTriggerInteraction q) {
    return RayFirst(origin, direction, maxDistance, layerMask, Triggers(q), nullptr, hit);
}

std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                   QueryTriggerInteraction q) {
    if (!PrepareRay(origin, direction, maxDistance)) return {};
    btVector3 from = bt(origin), to = bt(origin + direction * maxDistance);
    RayCB cb(from, to, maxDistance, layerMask, Triggers(q), nullptr);
    cb.all = true;
    PhysicsWorld::Get().world()->rayTest(from, to, cb);
    // Hits arrive in the order the broadphase visits objects, not by distance.
    std::stable_sort(cb.hits.begin(), cb.hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return cb.hits;
}

bool Linecast(Vec3 start, Vec3 end, RaycastHit& hit, int layerMask, QueryTriggerInteraction q) {
    // The direction need not be a unit vector here, since the ray is normalised later. When start
    // equals end the length is 0 and the result is false.
    return Raycast(start, end - start, hit, glm::length(end - start), layerMask, q);
}

bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                QueryTriggerInteraction q) {
    // A zero, negative or NaN radius falls back to a plain ray.
    if (!(radius > 0.f)) return Raycast(origin, direction, hit, maxDistance, layerMask, q);
    if (!PrepareRay(origin, direction, maxDistance)) return false;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), bt(origin));
    btTransform to(btQuaternion::getIdentity(), bt(origin + direction * maxDistance));
    // The reported distance is how far the sphere's centre travels, not the distance to the
    // contact point. With radius 1, a wall 10 ahead and maxDistance 20, the fraction is about 0.45
    // and the distance about 9. Colliders overlapping the sphere at the start are not reported.
    SweepCB cb(maxDistance, layerMask, Triggers(q));
    PhysicsWorld::Get().world()->convexSweepTest(&sphere, from, to, cb);
    if (!cb.found) return false;
    hit = cb.best;
    if (glm::dot(hit.normal, direction) > 0.f) hit.normal = -hit.normal;
    return true;
}

std::vector<Collider*> OverlapSphere(Vec3 position, float radius, int layerMask, QueryTriggerInteraction q) {
    if (!(radius > 0.f)) return {};
    btSphereShape sphere(radius);
    // The probe is never added to the world; it lives on the stack for the length of the contact
    // test.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(position)));
    OverlapCB cb(&probe, layerMask, Triggers(q));
    PhysicsWorld::Get().world()->contactTest(&probe, cb);
    // Sorting by instance ID makes the result independent of the order in which Bullet visits the
    // pairs.
    std::sort(cb.out.begin(), cb.out.end(),
              [](Collider* a, Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return cb.out;
}

bool CheckSphere(Vec3 position, float radius, int layerMask, QueryTriggerInteraction q) {
    return !OverlapSphere(position, radius, layerMask, q).empty();
}

// Steps at once, without the timeScale check that FixedStep makes.
void Simulate(float dt) { PhysicsWorld::Get().Step(dt); }

}  // namespace Physics

// ---------------------------------------------------------------- engine hook

namespace {
// Ties the physics world to the scene lifecycle and the fixed step. The suppress-exits flag goes
// on when a scene unloads and stays on until the next one has loaded.
class PhysicsSystem : public EngineSystem {
public:
    int Order() const override { return -100; }
    void OnSceneLoaded(Scene&, const nlohmann::json& settings) override {
        PhysicsWorld& w = PhysicsWorld::Get();
        w.SetSuppressExits(false);
        w.ResetIfEmpty();
        // A scene without a "physics" entry still gets ApplySettings, with an empty object. It is
        // static so that p can point to it as it does into the scene's settings.
        static const nlohmann::json empty = nlohmann::json::object();
        const nlohmann::json* p = &empty;
        if (settings.is_object())
            if (auto it = settings.find("physics"); it != settings.end()) p = &*it;
        w.ApplySettings(*p);
    }
    void OnSceneUnloading(Scene&) override { PhysicsWorld::Get().SetSuppressExits(true); }
    void FixedStep(float dt) override {
        // With time stopped the world is not stepped at all.
        if (Time::timeScale() <= 0.f) return;
        PhysicsWorld::Get().Step(dt);
    }
    void Shutdown() override { PhysicsWorld::Get().SetSuppressExits(true); }
};
}  // namespace

}  // namespace wf

WF_SYSTEM(wf::PhysicsSystem)
