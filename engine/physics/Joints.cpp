/*
 * Every concrete joint here becomes one Bullet six-degree-of-freedom spring constraint, in which
 * axes 0 to 2 are offsets along the frame's X, Y and Z and axes 3 to 5 are rotations about them.
 * ReadJson fills the settings from scene data, Build turns them into limits, springs and motors on
 * a new constraint, and Digest folds them into one number that changes when they do. Enabling a
 * joint hands it to the physics world, and disabling or destroying it takes it out again. The live
 * constraint and the broken flag sit in the shared JointData, which the angle, force and broken
 * queries read.
 */
#include "engine/physics/Joints.h"

#include <cmath>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsWorld.h"

namespace wf {

using namespace physics;

namespace {
// A missing key leaves `out` as it was, so a partial JSON object overrides just the fields it
// names and the rest keep their defaults.
template <class T> void Num(const json& j, const char* key, T& out, LoadContext& ctx) {
    auto it = j.find(key);
    if (it != j.end()) reflect::ReadValue(*it, out, ctx);
}
// FNV-1a step over the raw bytes: xor, then multiply by the prime. It sees representation and not
// value, so 0.0 and -0.0 give different results, and a type with padding bytes must not be passed
// in.
uint64_t Mix(uint64_t h, const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}
// Folds the arguments in from left to right, each starting from the hash so far, so swapping two
// different values changes the result.
template <class... T> uint64_t Hash(uint64_t h, const T&... v) {
    ((h = Mix(h, &v, sizeof(v))), ...);
    return h;
}
constexpr float kDeg = 3.14159265358979f / 180.f;

// With no second body the constraint is tied to Bullet's shared fixed body, which stands for the
// world. The result comes from a plain `new`, so whoever receives it from Build must own it.
// RO_XYZ makes Y the middle rotation, which limits how far that axis may turn.
btGeneric6DofSpring2Constraint* Six(btRigidBody& a, btRigidBody* b, const btTransform& fa, const btTransform& fb) {
    auto* c = new btGeneric6DofSpring2Constraint(a, b ? *b : btTypedConstraint::getFixedBody(), fa, fb, RO_XYZ);
    return c;
}
// Bullet reads equal bounds as a locked axis.
void Lock(btGeneric6DofSpring2Constraint* c, int axis) { c->setLimit(axis, 0, 0); }
// A lower bound above the upper one is Bullet's way of marking an axis as unlimited.
void Free(btGeneric6DofSpring2Constraint* c, int axis) { c->setLimit(axis, 1, -1); }
}  // namespace

void JointLimits::ReadJson(const json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected an object {min, max, bounciness}");
    Num(j, "min", min, ctx);
    Num(j, "max", max, ctx);
    Num(j, "bounciness", bounciness, ctx);
}
void JointMotor::ReadJson(const json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected an object {targetVelocity, force, freeSpin}");
    Num(j, "targetVelocity", targetVelocity, ctx);
    Num(j, "force", force, ctx);
    Num(j, "freeSpin", freeSpin, ctx);
}
// A bare number is shorthand for the limit: 30 sets `limit` to 30 and leaves `bounciness` alone.
// Anything else that is not an object is reported and changes nothing.
void SoftJointLimit::ReadJson(const json& j, LoadContext& ctx) {
    if (j.is_number()) {
        limit = j.get<float>();
        return;
    }
    if (!j.is_object()) return ctx.Error("expected an object {limit, bounciness}");
    Num(j, "limit", limit, ctx);
    Num(j, "bounciness", bounciness, ctx);
}
void SoftJointLimitSpring::ReadJson(const json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected an object {spring, damper}");
    Num(j, "spring", spring, ctx);
    Num(j, "damper", damper, ctx);
}

// ---------------------------------------------------------------- Joint

Joint::Joint() : data_(std::make_unique<JointData>()) {}
// The flag keeps a joint that already left the world from being removed twice, while one destroyed
// still registered is taken out before its memory goes.
Joint::~Joint() {
    if (data_ && data_->registered) PhysicsWorld::Get().RemoveJoint(this);
}

void Joint::Reflect(TypeBuilder<Joint>& t) {
    t.Field("connectedBody", &Joint::connectedBody);
    t.Field("anchor", &Joint::anchor);
    t.Field("axis", &Joint::axis);
    t.Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor);
    t.Field("connectedAnchor", &Joint::connectedAnchor);
    t.Field("breakForce", &Joint::breakForce);
    t.Field("breakTorque", &Joint::breakTorque);
    t.Field("enableCollision", &Joint::enableCollision);
}

// A missing Rigidbody is only warned about; the joint is registered all the same.
void Joint::OnEnable() {
    if (!GetComponent<Rigidbody>())
        Log::Warn("{} on \"{}\" needs a Rigidbody on the same object", TypeName(), gameObject()->name());
    PhysicsWorld::Get().AddJoint(this);
}
void Joint::OnDisable() { PhysicsWorld::Get().RemoveJoint(this); }

// While the connected anchor is configured automatically, a zero vector stands in for
// `connectedAnchor`, so edits to the unused value do not alter the digest.
uint64_t Joint::Digest() const {
    return Hash(1469598103934665603ull, anchor, axis, autoConfigureConnectedAnchor,
                autoConfigureConnectedAnchor ? Vec3(0.f) : connectedAnchor, breakForce, breakTorque, enableCollision);
}

// Gives the force on this joint's own body, body A. It is zero while there is no constraint or
// when force feedback is not switched on for it.
Vec3 Joint::currentForce() const {
    btTypedConstraint* c = data_->constraint.get();
    if (!c || !c->needsFeedback() || !c->getJointFeedback()) return Vec3(0.f);
    return glmv(c->getJointFeedback()->m_appliedForceBodyA);
}
bool Joint::broken() const { return data_->broken; }

// ---------------------------------------------------------------- Hinge

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
    t.Base<Joint>();
    t.Field("useLimits", &HingeJoint::useLimits);
    t.Field("limits", &HingeJoint::limits);
    t.Field("useSpring", &HingeJoint::useSpring);
    t.Field("spring", &HingeJoint::spring);
    t.Field("useMotor", &HingeJoint::useMotor);
    t.Field("motor", &HingeJoint::motor);
}

// The hinge turns about the frames' X axis (3), so the caller must line X up with the joint's
// axis. The three offsets and the other two rotations are locked.
btTypedConstraint* HingeJoint::Build(btRigidBody& a, btRigidBody* b, const btTransform& fa, const btTransform& fb) {
    auto* c = Six(a, b, fa, fb);
    for (int i = 0; i < 3; ++i) Lock(c, i);
    Lock(c, 4);
    Lock(c, 5);
    if (useLimits) {
        // Limits may come in either order: min 90 and max -45 end up as -0.785 to 1.571 radians.
        // Equal values, such as the default 0 and 0, lock the hinge.
        float lo = std::clamp(limits.min, -180.f, 180.f) * kDeg, hi = std::clamp(limits.max, -180.f, 180.f) * kDeg;
        if (lo > hi) std::swap(lo, hi);
        c->setLimit(3, lo, hi);
        c->setBounce(3, std::clamp(limits.bounciness, 0.f, 1.f));
    } else {
        Free(c, 3);
    }
    // The spring works inside the limits, not instead of them. Its target is converted to radians,
    // while stiffness and damping go to Bullet unscaled.
    if (useSpring) {
        c->enableSpring(3, true);
        c->setStiffness(3, spring.spring);
        c->setDamping(3, spring.damper);
        c->setEquilibriumPoint(3, spring.targetPosition * kDeg);
    }
    // A target of 90 degrees per second becomes 1.571 radians per second. `force` caps the motor's
    // effort, so at its default of 0 the motor has no effect.
    if (useMotor) {
        c->enableMotor(3, true);
        c->setTargetVelocity(3, motor.targetVelocity * kDeg);
        c->setMaxMotorForce(3, motor.force);
    }
    return c;
}

// Starts from the base digest so that the shared settings count too. A new field that Build reads
// must be added here, or changing it leaves the digest the same.
uint64_t HingeJoint::Digest() const {
    return Hash(Joint::Digest(), useLimits, limits.min, limits.max, limits.bounciness, useSpring, spring.spring,
                spring.damper, spring.targetPosition, useMotor, motor.targetVelocity, motor.force);
}

// The cast holds because Build above makes exactly this type. The transforms are recalculated
// first so the angle matches the bodies' current poses. Bullet numbers angles from 0 here, so
// index 0 is the axis called 3 in the limits. Without a constraint the answer is 0.
float HingeJoint::angle() const {
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(data_->constraint.get());
    if (!c) return 0.f;
    c->calculateTransforms();
    return c->getAngle(0) / kDeg;
}

// ---------------------------------------------------------------- Fixed

void FixedJoint::Reflect(TypeBuilder<FixedJoint>& t) { t.Base<Joint>(); }

// All six axes are locked and there are no settings of its own, so the base digest is enough.
btTypedConstraint* FixedJoint::Build(btRigidBody& a, btRigidBody* b, const btTransform& fa, const btTransform& fb) {
    auto* c = Six(a, b, fa, fb);
    for (int i = 0; i < 6; ++i) Lock(c, i);
    return c;
}

// ---------------------------------------------------------------- Spring

void SpringJoint::Reflect(TypeBuilder<SpringJoint>& t) {
    t.Base<Joint>();
    t.Field("spring", &SpringJoint::spring);
    t.Field("damper", &SpringJoint::damper);
    t.Field("minDistance", &SpringJoint::minDistance);
    t.Field("maxDistance", &SpringJoint::maxDistance);
}

btTypedConstraint* SpringJoint::Build(btRigidBody& a, btRigidBody* b, const btTransform& fa, const btTransform& fb) {
    auto* c = Six(a, b, fa, fb);
    // Each axis is a spring towards the anchor; maxDistance bounds the stretch.
    float lim = std::max(maxDistance, 0.f);
    // The bound applies to each axis separately, forming a box and not a sphere: with maxDistance
    // 2 the offset can reach about 3.46 along the diagonal. At 0 or below there is no bound and
    // the springs alone hold the bodies together.
    for (int i = 0; i < 3; ++i) {
        if (lim > 0.f) c->setLimit(i, -lim, lim);
        else Free(c, i);
        c->enableSpring(i, true);
        c->setStiffness(i, std::max(spring, 0.f));
        c->setDamping(i, std::max(damper, 0.f));
        c->setEquilibriumPoint(i, 0.f);
    }
    // Only the anchors are tied; both bodies may turn freely.
    for (int i = 3; i < 6; ++i) Free(c, i);
    return c;
}

uint64_t SpringJoint::Digest() const { return Hash(Joint::Digest(), spring, damper, minDistance, maxDistance); }

// ---------------------------------------------------------------- Configurable

void ConfigurableJoint::Reflect(TypeBuilder<ConfigurableJoint>& t) {
    t.Base<Joint>();
    t.Field("secondaryAxis", &ConfigurableJoint::secondaryAxis);
    t.Field("xMotion", &ConfigurableJoint::xMotion);
    t.Field("yMotion", &ConfigurableJoint::yMotion);
    t.Field("zMotion", &ConfigurableJoint::zMotion);
    t.Field("angularXMotion", &ConfigurableJoint::angularXMotion);
    t.Field("angularYMotion", &ConfigurableJoint::angularYMotion);
    t.Field("angularZMotion", &ConfigurableJoint::angularZMotion);
    t.Field("linearLimit", &ConfigurableJoint::linearLimit);
    t.Field("linearLimitSpring", &ConfigurableJoint::linearLimitSpring);
    t.Field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit);
    t.Field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit);
    t.Field("angularYLimit", &ConfigurableJoint::angularYLimit);
    t.Field("angularZLimit", &ConfigurableJoint::angularZLimit);
}

btTypedConstraint* ConfigurableJoint::Build(btRigidBody& a, btRigidBody* b, const btTransform& fa,
                                            const btTransform& fb) {
    auto* c = Six(a, b, fa, fb);
    ConfigurableJointMotion lin[3] = {xMotion, yMotion, zMotion};
    // A negative limit counts as 0, and a Limited axis with limit 0 is in effect locked.
    float l = std::max(linearLimit.limit, 0.f);
    for (int i = 0; i < 3; ++i) {
        switch (lin[i]) {
            case ConfigurableJointMotion::Locked: Lock(c, i); break;
            case ConfigurableJointMotion::Limited:
                c->setLimit(i, -l, l);
                c->setBounce(i, std::clamp(linearLimit.bounciness, 0.f, 1.f));
                // The spring pulls towards zero offset across the whole range while the hard stops
                // at -l and l remain. The `true` arguments let Bullet cap stiffness and damping to
                // what the time step can handle.
                if (linearLimitSpring.spring > 0.f) {
                    c->setLimit(i, -l, l);
                    c->enableSpring(i, true);
                    c->setStiffness(i, linearLimitSpring.spring, true);
                    c->setDamping(i, linearLimitSpring.damper, true);
                }
                break;
            case ConfigurableJointMotion::Free: Free(c, i); break;
        }
    }
    // `lo` and `hi` are in degrees and matter only for Limited. The swap accepts reversed bounds,
    // so an angularYLimit of -30 still gives -30 to 30.
    auto ang = [&](int axis, ConfigurableJointMotion m, float lo, float hi, float maxAbs) {
        switch (m) {
            case ConfigurableJointMotion::Locked: Lock(c, axis); break;
            case ConfigurableJointMotion::Limited:
                lo = std::clamp(lo, -maxAbs, maxAbs) * kDeg;
                hi = std::clamp(hi, -maxAbs, maxAbs) * kDeg;
                if (lo > hi) std::swap(lo, hi);
                c->setLimit(axis, lo, hi);
                break;
            case ConfigurableJointMotion::Free: Free(c, axis); break;
        }
    };
    ang(3, angularXMotion, lowAngularXLimit.limit, highAngularXLimit.limit, 180.f);
    // Y is the middle rotation of the XYZ order, whose angles become ambiguous at 90 degrees, so
    // it stops at 89: a limit of 120 gives -89 to 89. Only X takes separate low and high bounds; Y
    // and Z are symmetric.
    ang(4, angularYMotion, -angularYLimit.limit, angularYLimit.limit, 89.f);
    ang(5, angularZMotion, -angularZLimit.limit, angularZLimit.limit, 180.f);
    return c;
}

uint64_t ConfigurableJoint::Digest() const {
    return Hash(Joint::Digest(), secondaryAxis, xMotion, yMotion, zMotion, angularXMotion, angularYMotion,
                angularZMotion, linearLimit.limit, linearLimitSpring.spring, linearLimitSpring.damper,
                lowAngularXLimit.limit, highAngularXLimit.limit, angularYLimit.limit, angularZLimit.limit);
}

}  // namespace wf

WF_COMPONENT(wf::Joint)
WF_COMPONENT(wf::HingeJoint)
WF_COMPONENT(wf::FixedJoint)
WF_COMPONENT(wf::SpringJoint)
WF_COMPONENT(wf::ConfigurableJoint)
