#pragma once
// The Bullet world behind the physics components (engine-internal; game code uses
// Rigidbody, the colliders, the joints and Physics::).
#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>
#include "engine/physics/Collider.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace wf::physics {

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 glmv(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat glmq(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform bt(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

// What a Bullet collision object stands for. A body's compound object has `body` set and
// no collider (its children are found by child index); every other object has `collider`.
struct ObjectRef {
    Rigidbody* body = nullptr;
    Collider* collider = nullptr;
};

struct ColliderData {
    ObjectRef ref;
    bool registered = false;
    std::unique_ptr<btCollisionShape> shape;   // built at `scale`
    std::unique_ptr<btCollisionObject> object;  // when not a child of a body's compound
    Rigidbody* body = nullptr;                  // attached body
    int childIndex = -1;
    btTransform childLocal;                     // collider frame in the body's object frame
    uint64_t digest = 0;
    Vec3 scale{1.f};
    int layer = 0;
    bool trigger = false;
    uint64_t version = 0;
    Transform* parent = nullptr;  // to notice re-parenting
    float friction = 0.6f, bounciness = 0.f;
    uint64_t order = 0;       // registration order: colliders are brought in step in it
    Collider* nextOnObject = nullptr;  // the registered colliders of one object, from its transform
    bool changed = false;     // reported a change since the last step
    bool everyStep = false;   // looked at before every step (rides on a body, or reads unreported data)
    bool reportsChanges = true;
};

class MotionState : public btMotionState {
public:
    btTransform target;
    void getWorldTransform(btTransform& t) const override { t = target; }
    void setWorldTransform(const btTransform&) override {}
};

struct BodyData {
    ObjectRef ref;
    bool live = false;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<MotionState> motion;
    std::vector<Collider*> solids;     // compound children, in order
    std::vector<Collider*> triggers;   // attached triggers (objects of their own)
    std::vector<WheelCollider*> wheels;
    Vec3 com{0.f};
    bool comSet = false;
    Vec3 inertia{1.f};
    // Values applied to Bullet, to notice field changes.
    float mass = -1.f;
    bool kinematic = false;
    bool gravity = true;
    int constraints = -1;
    int cdm = -1;
    int layer = -1;
    uint64_t version = 0;
    Vec3 scale{1.f};
    bool moveTarget = false;  // MovePosition/MoveRotation pending
    Vec3 movePos{0.f};
    Quat moveRot{1, 0, 0, 0};
    Vec3 preVelocity{0.f};
    int depth = 0;
    Transform* parent = nullptr;
    bool inWorld = false;
};

struct JointData {
    std::unique_ptr<btTypedConstraint> constraint;
    btJointFeedback feedback;
    Rigidbody* a = nullptr;
    Rigidbody* b = nullptr;
    uint64_t digest = 0;
    bool registered = false;
    bool broken = false;
    Vec3 connectedAnchorWorld{0.f};
};

// First hit along a ray (dir normalised); `exclude`'s own colliders are skipped.
bool RayFirst(Vec3 origin, Vec3 dir, float maxDistance, int layerMask, bool triggers, const Rigidbody* exclude,
              RaycastHit& out);
// The objects a query in the box [lo, hi] may look at (any layer; triggers only when asked;
// not `exclude`'s own), in the order the broadphase visits them.
void GatherQueryObjects(Vec3 lo, Vec3 hi, bool triggers, const Rigidbody* exclude,
                        std::vector<const btCollisionObject*>& out);
// RayFirst over objects gathered for a box that holds the whole ray: the same hit, without
// walking the broadphase again (several short rays of one body share one gathering).
bool RayFirstAmong(const std::vector<const btCollisionObject*>& objects, Vec3 origin, Vec3 dir, float maxDistance,
                   int layerMask, bool triggers, const Rigidbody* exclude, RaycastHit& out);

class PhysicsWorld {
public:
    static PhysicsWorld& Get();
    PhysicsWorld();
    ~PhysicsWorld();

    btDiscreteDynamicsWorld* world() { return world_.get(); }

    // Settings of the scene ("settings.physics") over the project's.
    void ApplySettings(const nlohmann::json& physicsSettings);
    // Recreates the Bullet world when nothing is registered (so each scene starts from the
    // same state and runs deterministically).
    void ResetIfEmpty();
    void SetSuppressExits(bool s) { suppressExits_ = s; }

    void Step(float dt);

    // Registration by the components.
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);
    // From destructors: drop the Bullet side without touching other objects or firing events.
    void Forget(Rigidbody* rb);
    void Forget(Collider* c);

    void RebuildBody(BodyData& bd);
    void SyncBodyFields(Rigidbody* rb);  // applies changed fields now

    // A collider's fields, its transform (or a parent's), its parent or its object's layer
    // changed: it is brought in step before the next step. The colliders report this
    // themselves (setters, reflected fields, watched transforms).
    void MarkChanged(Collider* c);
    // The plain way, which the lean one must match bit for bit (for tests): every collider
    // is looked at before every step, and Bullet walks all its objects in its passes.
    void SetCheckEveryCollider(bool on) { checkAll_ = on; }
    void SetLeanBulletPasses(bool on) {
        leanBullet_ = on;
        world_->SetLeanPasses(on);
    }

    Vec3 gravity() const { return gravity_; }
    void SetGravity(Vec3 g);
    uint32_t layerMask(int layer) const { return matrix_[layer & 31]; }
    void SetLayerCollision(int a, int b, bool collide);
    bool queriesHitTriggers = true;
    void IgnoreCollision(Collider* a, Collider* b, bool ignore);
    bool IsIgnored(const Collider* a, const Collider* b) const;

    // Collider hit by a Bullet object and child/part index.
    static Collider* Resolve(const btCollisionObject* o, int childIndex);
    static const ObjectRef* RefOf(const btCollisionObject* o) {
        return static_cast<const ObjectRef*>(o->getUserPointer());
    }
    // Collider world frame: object pose with the scaled local centre applied.
    static btTransform ColliderFrame(const Collider* c);

    // While a body's wheels step: what their ground rays may hit (null for other bodies).
    const std::vector<const btCollisionObject*>* WheelGround(const Rigidbody* rb) const {
        return rb && rb == wheelGroundFor_ ? &wheelGround_ : nullptr;
    }

    int stepCount() const { return stepCount_; }
    float lastDt() const { return lastDt_; }
    const std::vector<Rigidbody*>& bodies() const { return bodies_; }

private:
    struct PairState {
        Ptr<Collider> a, b;  // a has the lower instance id
        bool trigger = false;
        std::vector<ContactPoint> contacts;  // from a's side
        Vec3 relVel{0.f};                    // b's velocity minus a's
        Vec3 impulse{0.f};                   // total contact impulse on a
    };
    using PairKey = std::pair<int, int>;

    void CreateWorld();
    void DestroyWorld();
    void AttachCollider(Collider* c);   // builds and places it (static, trigger or body child)
    void DetachCollider(Collider* c);   // removes its Bullet presence, keeps pairs
    void UnlinkCollider(Collider* c);   // out of the world and of its body's lists
    void AddObject(ColliderData& d, Collider* c);
    void AddBodyToWorld(BodyData& bd);
    void RemoveBodyFromWorld(BodyData& bd);
    Rigidbody* FindBodyFor(Collider* c) const;
    void ReattachSubtree(GameObject* go);
    static void OnTransformChanged(Transform* t);
    void Watch(Collider* c);              // into its transform's list of colliders
    void Unwatch(Collider* c);
    void SyncEveryStep(Collider* c);     // joins or leaves everyStep_ as the collider now needs
    void DropFromLists(Collider* c);     // out of changed_ and everyStep_
    void BuildJoint(Joint* j);
    void DropJoint(Joint* j);
    void RemoveJointsOf(Rigidbody* rb);
    void PreSync(float dt);
    void WriteBack();
    void CheckJoints();
    void CollectAndDispatch();
    void FireExitsFor(Collider* c);
    void Dispatch(int kind, bool trigger, Collider* self, Collider* other, const PairState* st, bool selfIsA);
    static void PreTick(btDynamicsWorld* w, btScalar dt);
    static void PostTick(btDynamicsWorld* w, btScalar dt);
    void ApplyFreeze(BodyData& bd);
    void GatherWheelGround(Rigidbody* rb, const BodyData& bd);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<DynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<Collider*> colliders_;  // registration order
    using Ordered = std::pair<uint64_t, Collider*>;  // registration order, collider
    std::vector<Ordered> changed_;      // since the last step, in the order they reported
    std::vector<Ordered> everyStep_;    // in registration order
    std::vector<Ordered> visit_;        // scratch of PreSync
    uint64_t nextOrder_ = 0;
    bool checkAll_ = false;
    bool leanBullet_ = true;
    std::vector<Rigidbody*> bodies_;
    std::vector<Joint*> joints_;
    std::map<PairKey, PairState> pairs_;
    std::set<PairKey> ignored_;
    Vec3 gravity_{0.f, -9.81f, 0.f};
    uint32_t matrix_[32];
    bool suppressExits_ = false;
    bool dispatching_ = false;
    int stepCount_ = 0;
    float lastDt_ = 0.02f;
    std::vector<const btCollisionObject*> wheelGround_;
    const Rigidbody* wheelGroundFor_ = nullptr;
};

}  // namespace wf::physics
