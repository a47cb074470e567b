#pragma once
// A simulated body. Its colliders are those of its object and of children without a body
// of their own. Field changes (mass, drag, isKinematic, constraints...) take effect at the
// next physics step; velocities and forces act at once.
#include <memory>
#include "engine/core/Component.h"
#include "engine/physics/Physics.h"

class btRigidBody;

namespace wf {

namespace physics { struct BodyData; class PhysicsWorld; }

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1.f;
    // Linear and angular drag: each fixed step the velocity is multiplied by
    // max(0, 1 - drag * dt). 0 means no slowing.
    float drag = 0.f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = RigidbodyConstraints_None;  // RigidbodyConstraints flags
    float maxAngularVelocity = 7.f;               // rad/s
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    // Body-space centre of mass as authored (scene field "centerOfMass"); NaN (the
    // default) means computed from the colliders.
    Vec3 centerOfMassField{NAN, NAN, NAN};

    // ---- state ----
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // rad/s, world axes
    void SetAngularVelocity(Vec3 w);
    Vec3 position() const;  // the body's object position
    Quat rotation() const;
    void SetPosition(Vec3 p);  // teleport
    void SetRotation(Quat q);

    // Body-space centre of mass (computed from the colliders until set).
    Vec3 centerOfMass() const;
    void SetCenterOfMass(Vec3 local);
    void ResetCenterOfMass();
    Vec3 worldCenterOfMass() const;
    Vec3 inertiaTensor() const;  // principal moments, body space

    void SetConstraints(int flags) { constraints = flags; }
    void SetFreezeRotation(bool freeze);  // all three rotation axes

    // ---- forces ----
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
    void AddExplosionForce(float explosionForce, Vec3 explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.f, ForceMode mode = ForceMode::Force);
    Vec3 GetPointVelocity(Vec3 worldPoint) const;
    Vec3 GetRelativePointVelocity(Vec3 localPoint) const;

    // Kinematic bodies move there during the next step (carrying what rests on them);
    // dynamic bodies are placed there.
    void MovePosition(Vec3 p);
    void MoveRotation(Quat q);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<Rigidbody>& t);

    physics::BodyData* data() const { return data_.get(); }
    btRigidBody* bulletBody() const;

private:
    void SyncPendingFields();
    friend class physics::PhysicsWorld;
    std::unique_ptr<physics::BodyData> data_;
};

}  // namespace wf
