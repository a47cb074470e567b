#pragma once
// Physics vocabulary shared by the game: force modes, casts, contacts and the static
// query functions. The simulation itself is Bullet, owned by PhysicsWorld.
#include <cstdint>
#include <vector>
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace wf {

class Collider;
class Rigidbody;
class GameObject;
class Transform;
template <class T> class TypeBuilder;

enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };

// Whether a query sees trigger colliders. UseGlobal follows Physics::queriesHitTriggers().
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

// Freeze flags of a rigid body (world axes), combinable with |.
enum RigidbodyConstraints : int {
    RigidbodyConstraints_None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

enum class CollisionDetectionMode { Discrete = 0, Continuous = 1 };

// Friction and bounce of a collider's surface. Two touching surfaces combine by average.
struct PhysicMaterial {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.f;
};

struct RaycastHit {
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0.f;
    Collider* collider = nullptr;
    int triangleIndex = -1;
    Rigidbody* rigidbody() const;
    Transform* transform() const;  // the body's transform when there is one, else the collider's
    GameObject* gameObject() const;
};

struct ContactPoint {
    Vec3 point{0.f};
    Vec3 normal{0.f};  // points from the other collider towards this one
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    float separation = 0.f;  // negative when penetrating
};

// What a component receives in OnCollisionEnter/Stay/Exit: everything describes the
// *other* side, except contacts[i].thisCollider.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // its body, or null for a static collider
    GameObject* gameObject = nullptr;  // the other body's object, else the other collider's
    Transform* transform = nullptr;
    Vec3 relativeVelocity{0.f};  // other's velocity minus ours, before the step
    Vec3 impulse{0.f};  // total impulse the contact gave this side during the step (N·s)
    std::vector<ContactPoint> contacts;
    int contactCount() const { return int(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts.at(size_t(i)); }
};

namespace Physics {
inline constexpr int kLayers = 32;
inline constexpr int IgnoreRaycastLayer = 1 << 2;
inline constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
inline constexpr int AllLayers = -1;
inline constexpr float kMaxRayDistance = 1.0e5f;  // "infinite" casts stop here

Vec3 gravity();
void SetGravity(Vec3 g);
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool v);

// Layer collision matrix (symmetric). By default every layer collides with every layer.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
// Bit mask of the layers that collide with `layer`.
uint32_t GetLayerCollisionMask(int layer);
// Two particular colliders never touch each other.
void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);

bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
             int layerMask = DefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
// Every collider along the ray, nearest first (one hit per collider).
std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = Mathf::Infinity,
                                   int layerMask = DefaultRaycastLayers,
                                   QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
bool Linecast(Vec3 start, Vec3 end, RaycastHit& hit, int layerMask = DefaultRaycastLayers,
              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
// A sphere swept along the ray; colliders already overlapping the start sphere are skipped.
bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                int layerMask = DefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
std::vector<Collider*> OverlapSphere(Vec3 position, float radius, int layerMask = AllLayers,
                                     QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
bool CheckSphere(Vec3 position, float radius, int layerMask = DefaultRaycastLayers,
                 QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

// Steps the world by `dt` now (the engine does this every fixed step; tools and tests may
// call it directly) and dispatches the contact and trigger events.
void Simulate(float dt);
}  // namespace Physics

}  // namespace wf
