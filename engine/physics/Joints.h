#pragma once
// Joints between a body (the joint's object must carry a Rigidbody) and a connected body,
// or a fixed point of the world when there is none. A joint whose force or torque exceeds
// its break limit breaks: the object gets the message "OnJointBreak" and the joint is
// destroyed.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include "engine/core/Component.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WheelCollider.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace wf {

struct LoadContext;
namespace physics { struct JointData; class PhysicsWorld; }

struct JointLimits {
    float min = 0.f;  // degrees
    float max = 0.f;
    float bounciness = 0.f;
    void ReadJson(const nlohmann::json& j, LoadContext& ctx);
};

struct JointMotor {
    float targetVelocity = 0.f;  // degrees per second
    float force = 0.f;
    bool freeSpin = false;
    void ReadJson(const nlohmann::json& j, LoadContext& ctx);
};

struct SoftJointLimit {
    float limit = 0.f;  // metres for linear limits, degrees for angular ones
    float bounciness = 0.f;
    void ReadJson(const nlohmann::json& j, LoadContext& ctx);
};

struct SoftJointLimitSpring {
    float spring = 0.f;
    float damper = 0.f;
    void ReadJson(const nlohmann::json& j, LoadContext& ctx);
};

enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };

class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    Ptr<Rigidbody> connectedBody;  // null: attached to the world
    Vec3 anchor{0.f};              // in this object's local space
    Vec3 axis{1.f, 0.f, 0.f};      // local
    bool autoConfigureConnectedAnchor = true;
    Vec3 connectedAnchor{0.f};     // connected body's local space (world when none)
    float breakForce = Mathf::Infinity;
    float breakTorque = Mathf::Infinity;
    bool enableCollision = false;

    // Changing the connected body rebuilds the joint at the next step.
    void SetConnectedBody(Rigidbody* rb) { connectedBody = rb; }
    Vec3 currentForce() const;
    bool broken() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Joint>& t);

    // ---- used by the physics world ----
    // A new Bullet constraint between the two bodies (b may be null = world). Frames are
    // given in each body's centre-of-mass space.
    virtual btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                     const btTransform& frameB) = 0;
    virtual uint64_t Digest() const;
    physics::JointData* data() const { return data_.get(); }

protected:
    friend class physics::PhysicsWorld;
    std::unique_ptr<physics::JointData> data_;
};

class HingeJoint : public Joint {
public:
    bool useLimits = false;
    JointLimits limits;
    bool useSpring = false;
    JointSpring spring;
    bool useMotor = false;
    JointMotor motor;
    float angle() const;  // degrees, from the pose at creation
    btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const btTransform& fa, const btTransform& fb) override;
    uint64_t Digest() const override;
    static void Reflect(TypeBuilder<HingeJoint>& t);
};

class FixedJoint : public Joint {
public:
    btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const btTransform& fa, const btTransform& fb) override;
    static void Reflect(TypeBuilder<FixedJoint>& t);
};

// Pulls the anchors together when further apart than maxDistance (a rope or spring).
class SpringJoint : public Joint {
public:
    float spring = 10.f;
    float damper = 0.2f;
    float minDistance = 0.f;
    float maxDistance = 0.f;
    btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const btTransform& fa, const btTransform& fb) override;
    uint64_t Digest() const override;
    static void Reflect(TypeBuilder<SpringJoint>& t);
};

class ConfigurableJoint : public Joint {
public:
    Vec3 secondaryAxis{0.f, 1.f, 0.f};
    ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
    SoftJointLimit linearLimit;
    SoftJointLimitSpring linearLimitSpring;
    SoftJointLimit lowAngularXLimit, highAngularXLimit, angularYLimit, angularZLimit;
    btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const btTransform& fa, const btTransform& fb) override;
    uint64_t Digest() const override;
    static void Reflect(TypeBuilder<ConfigurableJoint>& t);
};

}  // namespace wf
