/*
 * Puts a component interface over a Bullet body that is held in BodyData. Enabling adds the body
 * to PhysicsWorld and disabling removes it, so the body pointer can be null: velocity reads then
 * give zero, and velocity and force calls do nothing. Velocities and forces go straight to the
 * Bullet body, while public fields are only stored here, with mass and isKinematic pushed through
 * early when a force or torque arrives first. MovePosition and MoveRotation record a pending
 * target in BodyData that position() and rotation() report while it is set.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsWorld.h"

namespace wf {

using namespace physics;

namespace {
// Non-finite values would poison the whole Bullet world: refuse them with a clear error.
bool Finite(const Rigidbody* rb, Vec3 v, const char* what) {
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return true;
    Log::Error("Rigidbody on \"{}\": ignored a non-finite {}", rb->gameObject()->name(), what);
    return false;
}
}  // namespace

Rigidbody::Rigidbody() : data_(std::make_unique<BodyData>()) {}
Rigidbody::~Rigidbody() {
    // The world holds this component while it is live, so it has to drop it before data_ is freed.
    if (data_ && data_->live) PhysicsWorld::Get().Forget(this);
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass);
    t.Field("drag", &Rigidbody::drag);
    t.Field("angularDrag", &Rigidbody::angularDrag);
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
    t.Field("constraints", &Rigidbody::constraints);
    t.Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
    t.Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
    // The scene name "centerOfMass" belongs to the authored field, which may be NaN; the method of
    // that name returns the value in use.
    t.Field("centerOfMass", &Rigidbody::centerOfMassField);
}

// Borrowed pointer: BodyData keeps ownership, and the result is null while there is no body.
btRigidBody* Rigidbody::bulletBody() const { return data_->body.get(); }

void Rigidbody::Awake() {}
void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(this); }
void Rigidbody::OnDisable() { PhysicsWorld::Get().RemoveBody(this); }
void Rigidbody::OnDestroy() { PhysicsWorld::Get().RemoveBody(this); }

Vec3 Rigidbody::velocity() const { return data_->body ? glmv(data_->body->getLinearVelocity()) : Vec3(0.f); }
void Rigidbody::SetVelocity(Vec3 v) {
    if (!data_->body || data_->kinematic || !Finite(this, v, "velocity")) return;
    // The linear factor works per axis, so an axis whose factor is 0 gets zero velocity whatever v
    // asks for.
    data_->body->setLinearVelocity(bt(v) * data_->body->getLinearFactor());
    // Only a non-zero velocity wakes the body; writing zero to a sleeping one leaves it asleep.
    if (glm::dot(v, v) > 0.f) data_->body->activate(true);
}
Vec3 Rigidbody::angularVelocity() const {
    return data_->body ? glmv(data_->body->getAngularVelocity()) : Vec3(0.f);
}
void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (!data_->body || data_->kinematic || !Finite(this, w, "angular velocity")) return;
    btVector3 v = bt(w) * data_->body->getAngularFactor();
    float maxW = std::max(maxAngularVelocity, 0.f);
    // Scales the whole vector so the axis of spin is kept: with a limit of 7, (0, 14, 0) is halved
    // to (0, 7, 0). A zero vector fails the test even when the limit is 0, so there is no division
    // by zero length.
    if (v.length2() > maxW * maxW) v *= maxW / v.length();
    data_->body->setAngularVelocity(v);
    if (glm::dot(w, w) > 0.f) data_->body->activate(true);
}

Vec3 Rigidbody::position() const {
    // A pending move target wins over the transform, so code that reads the position back after
    // MovePosition sees what it asked for.
    if (data_->moveTarget) return data_->movePos;
    return transform()->position();
}
Quat Rigidbody::rotation() const {
    if (data_->moveTarget) return data_->moveRot;
    return transform()->rotation();
}
void Rigidbody::SetPosition(Vec3 p) { transform()->SetPosition(p); }
void Rigidbody::SetRotation(Quat q) { transform()->SetRotation(q); }

Vec3 Rigidbody::centerOfMass() const { return data_->com; }
void Rigidbody::SetCenterOfMass(Vec3 local) {
    centerOfMassField = local;
    data_->comSet = true;
    data_->com = local;
    // A live body is rebuilt at once; otherwise the stored values wait in BodyData.
    if (data_->live) PhysicsWorld::Get().RebuildBody(*data_);
}
void Rigidbody::ResetCenterOfMass() {
    // NaN is the mark for "computed from the colliders", so the field has to be reset along with
    // comSet.
    centerOfMassField = Vec3(NAN, NAN, NAN);
    data_->comSet = false;
    if (data_->live) PhysicsWorld::Get().RebuildBody(*data_);
}
Vec3 Rigidbody::worldCenterOfMass() const {
    // Rotated and moved but not scaled: com is measured along the body's axes in world lengths.
    return transform()->position() + transform()->rotation() * data_->com;
}
Vec3 Rigidbody::inertiaTensor() const { return data_->inertia; }

void Rigidbody::SetFreezeRotation(bool freeze) {
    // Only the rotation bits change, so position constraints survive; unfreezing also clears a
    // rotation axis that was frozen on its own.
    if (freeze) constraints |= wf::FreezeRotation;
    else constraints &= ~int(wf::FreezeRotation);
}

namespace {
// Torque that gives angular acceleration `alpha` (world) to the body.
btVector3 TorqueForAcceleration(btRigidBody* b, const btVector3& alpha) {
    // Inertia is diagonal only in the body's own axes, so alpha is turned into them, multiplied
    // per axis and turned back. An inverse inertia of 0.5 means inertia 2, so an acceleration of 3
    // about that axis needs torque 6. An inverse of 0 marks an axis that cannot turn and yields no
    // torque.
    btMatrix3x3 R = b->getWorldTransform().getBasis();
    btVector3 inv = b->getInvInertiaDiagLocal();
    btVector3 I(inv.x() > 0 ? 1.f / inv.x() : 0.f, inv.y() > 0 ? 1.f / inv.y() : 0.f,
                inv.z() > 0 ? 1.f / inv.z() : 0.f);
    btVector3 local = R.transpose() * alpha;
    return R * (local * I);
}
}  // namespace

// A mass (or kinematic flag) written since the last physics sync takes effect before a force
// is applied: an impulse given right after setting the mass must move the body it describes.
void Rigidbody::SyncPendingFields() {
    if (data_->live && (mass != data_->mass || isKinematic != data_->kinematic)) PhysicsWorld::Get().SyncBodyFields(this);
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    // Comes before the checks, because the sync can change the kinematic flag they read.
    SyncPendingFields();
    btRigidBody* b = data_->body.get();
    if (!b || data_->kinematic || !data_->live || !Finite(this, f, "force")) return;
    b->activate(true);
    switch (mode) {
        // Forces add up in Bullet and act over the next step, while the impulse and velocity cases
        // below change the velocity immediately.
        case ForceMode::Force: b->applyCentralForce(bt(f)); break;
        // Multiplying by mass cancels the body's own: 3 on a mass of 2 becomes a force of 6, which
        // accelerates it by 3.
        case ForceMode::Acceleration: b->applyCentralForce(bt(f) * mass); break;
        case ForceMode::Impulse: b->applyCentralImpulse(bt(f)); break;
        case ForceMode::VelocityChange:
            b->setLinearVelocity(b->getLinearVelocity() + bt(f) * b->getLinearFactor());
            break;
    }
}
void Rigidbody::AddRelativeForce(Vec3 f, ForceMode mode) { AddForce(transform()->rotation() * f, mode); }

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
    SyncPendingFields();
    btRigidBody* b = data_->body.get();
    if (!b || data_->kinematic || !data_->live || !Finite(this, t, "torque")) return;
    b->activate(true);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(bt(t)); break;
        case ForceMode::Acceleration: b->applyTorque(TorqueForAcceleration(b, bt(t))); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(bt(t)); break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + bt(t) * b->getAngularFactor());
            break;
    }
}
void Rigidbody::AddRelativeTorque(Vec3 t, ForceMode mode) { AddTorque(transform()->rotation() * t, mode); }

void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    btRigidBody* b = data_->body.get();
    if (!b || data_->kinematic || !data_->live) return;
    // The lever arm starts at the centre of mass, not at the object's origin; a force through that
    // centre gives no torque.
    Vec3 r = p - glmv(b->getCenterOfMassPosition());
    AddForce(f, mode);
    AddTorque(glm::cross(r, f), mode);
}

void Rigidbody::AddExplosionForce(float force, Vec3 center, float radius, float upwards, ForceMode mode) {
    btRigidBody* b = data_->body.get();
    if (!b || data_->kinematic || !data_->live) return;
    Vec3 c = glmv(b->getCenterOfMassPosition());
    // Lowering the source by `upwards` tilts the push up, while range and falloff still use the
    // true centre.
    Vec3 from = center - Vec3(0, upwards, 0);
    Vec3 d = c - from;
    float dist = glm::length(c - center);
    if (radius > 0.f && dist > radius) return;
    // Linear falloff: at distance 4 in a radius of 10, a force of 100 becomes 60. A radius of 0 or
    // less means no range limit and full strength.
    float falloff = radius > 0.f ? 1.f - dist / radius : 1.f;
    // With the body almost on the source there is no direction to normalize, so it is pushed
    // straight up.
    Vec3 dir = glm::length(d) > 1e-5f ? glm::normalize(d) : Vec3(0, 1, 0);
    AddForce(dir * force * falloff, mode);
}

Vec3 Rigidbody::GetPointVelocity(Vec3 p) const {
    btRigidBody* b = data_->body.get();
    if (!b) return Vec3(0.f);
    // Adds the part due to spin, angular velocity cross offset from the centre of mass, to the
    // linear velocity.
    return glmv(b->getVelocityInLocalPoint(bt(p) - b->getCenterOfMassPosition()));
}
// Only the point is local; the velocity returned is in world axes.
Vec3 Rigidbody::GetRelativePointVelocity(Vec3 lp) const { return GetPointVelocity(transform()->TransformPoint(lp)); }

void Rigidbody::MovePosition(Vec3 p) {
    if (!Finite(this, p, "position")) return;
    // The target is a whole pose, so the first call fills in the half it was not given. A
    // MoveRotation already pending keeps its rotation.
    if (!data_->moveTarget) data_->moveRot = transform()->rotation();
    data_->movePos = p;
    data_->moveTarget = true;
}
void Rigidbody::MoveRotation(Quat q) {
    if (!Finite(this, Vec3(q.x, q.y, q.z), "rotation") || !std::isfinite(q.w)) return;
    if (!data_->moveTarget) data_->movePos = transform()->position();
    data_->moveRot = q;
    data_->moveTarget = true;
}

void Rigidbody::Sleep() {
    btRigidBody* b = data_->body.get();
    if (!b || data_->kinematic) return;
    // Velocities are cleared first, so a later wake does not resume the old motion.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}
void Rigidbody::WakeUp() {
    if (data_->body) data_->body->activate(true);
}
bool Rigidbody::IsSleeping() const {
    if (!data_->body || data_->kinematic) return false;
    return !data_->body->isActive();
}

}  // namespace wf

WF_COMPONENT(wf::Rigidbody)
