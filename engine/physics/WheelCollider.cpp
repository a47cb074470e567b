/*
 * Simulates a wheel as a ray cast down the suspension plus a spin speed. Each StepWheel call
 * applies motor and damping to the spin, casts the ray, works out the suspension load, then the
 * tyre impulses that load allows, and applies the sum to the attached body and the reverse to a
 * dynamic body underneath. WheelFrictionCurve turns slip into grip for both tyre directions. The
 * step leaves its results in omega_, extension_, spinAngle_ and hit_, which rpm, GetWorldPose and
 * GetGroundHit read afterwards.
 */
#include "engine/physics/WheelCollider.h"

#include <cmath>
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsWorld.h"

namespace wf {

using namespace physics;

namespace {
// A missing key leaves `out` as it was, so an object may give just the values it wants to change.
template <class T> void Num(const json& j, const char* key, T& out, LoadContext& ctx) {
    auto it = j.find(key);
    if (it == j.end()) return;
    reflect::ReadValue(*it, out, ctx);
}
}  // namespace

void JointSpring::ReadJson(const json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected an object {spring, damper, targetPosition}");
        return;
    }
    Num(j, "spring", spring, ctx);
    Num(j, "damper", damper, ctx);
    Num(j, "targetPosition", targetPosition, ctx);
}

void WheelFrictionCurve::ReadJson(const json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected an object {extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness}");
        return;
    }
    Num(j, "extremumSlip", extremumSlip, ctx);
    Num(j, "extremumValue", extremumValue, ctx);
    Num(j, "asymptoteSlip", asymptoteSlip, ctx);
    Num(j, "asymptoteValue", asymptoteValue, ctx);
    Num(j, "stiffness", stiffness, ctx);
}

float WheelFrictionCurve::Evaluate(float slip) const {
    float x = std::fabs(slip);
    float es = std::max(extremumSlip, 1e-4f);
    float as = std::max(asymptoteSlip, es + 1e-4f);
    float v;
    if (x <= es) {
        float t = x / es;
        v = extremumValue * t * (2.f - t);  // rises steeply, flat at the extremum
    } else if (x < as) {
        float t = (x - es) / (as - es);
        // Smoothstep has zero slope at both ends, so the curve has no kink where the pieces meet.
        t = t * t * (3.f - 2.f * t);
        v = extremumValue + (asymptoteValue - extremumValue) * t;
    } else {
        v = asymptoteValue;
    }
    return std::max(v, 0.f) * std::max(stiffness, 0.f);
}

WheelCollider::WheelCollider() { extension_ = suspensionDistance; }

void WheelCollider::Reflect(TypeBuilder<WheelCollider>& t) {
    t.Base<Collider>();
    t.Field("center", &WheelCollider::center);
    t.Field("radius", &WheelCollider::radius);
    t.Field("mass", &WheelCollider::mass);
    t.Field("wheelDampingRate", &WheelCollider::wheelDampingRate);
    t.Field("suspensionDistance", &WheelCollider::suspensionDistance);
    t.Field("forceAppPointDistance", &WheelCollider::forceAppPointDistance);
    t.Field("suspensionSpring", &WheelCollider::suspensionSpring);
    t.Field("forwardFriction", &WheelCollider::forwardFriction);
    t.Field("sidewaysFriction", &WheelCollider::sidewaysFriction);
    t.Field("motorTorque", &WheelCollider::motorTorque);
    t.Field("brakeTorque", &WheelCollider::brakeTorque);
    t.Field("steerAngle", &WheelCollider::steerAngle);
}

void WheelCollider::OnEnable() {
    Collider::OnEnable();
    extension_ = std::max(suspensionDistance, 0.f);
    lastExtension_ = -1.f;
}
void WheelCollider::OnDisable() {
    Collider::OnDisable();
    // Stops GetGroundHit from handing out the contact of the last step before disabling.
    grounded_ = false;
}

// omega_ is in radians per second, so about 6.283 gives 60 rpm.
float WheelCollider::rpm() const { return omega_ * 60.f / (2.f * Mathf::PI); }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    // The caller's struct is left untouched when the wheel is off the ground.
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelCollider::WorldFrame(Vec3& origin, Quat& rot) const {
    // Transform versions are never reused: an unchanged version is an unchanged pose.
    Transform* t = transform();
    const uint64_t v = t->version();
    // `center` is compared as well, since writing that field does not touch the transform's
    // version.
    if (v != frameVersion_ || center != frameCenter_) {
        frameRot_ = t->rotation();
        frameOrigin_ = t->TransformPoint(center);
        frameCenter_ = center;
        frameVersion_ = v;
    }
    origin = frameOrigin_;
    rot = frameRot_;
}

void WheelCollider::GetWorldPose(Vec3& pos, Quat& rot) const {
    Vec3 origin;
    Quat r;
    WorldFrame(origin, r);
    Vec3 up = r * Vec3(0, 1, 0);
    // The origin is the wheel centre at full compression; the wheel hangs below it by the current
    // extension.
    pos = origin - up * extension_;
    // Steering about the wheel's up axis, then the spin about its axle (both unit axes).
    const float hs = steerAngle * Mathf::Deg2Rad * 0.5f, hw = spinAngle_ * Mathf::Deg2Rad * 0.5f;
    const Quat steer(std::cos(hs), 0.f, std::sin(hs), 0.f), spin(std::cos(hw), std::sin(hw), 0.f, 0.f);
    // Read right to left: the wheel spins about its axle first, then steering turns the axle, then
    // the body's rotation applies. Swapping the first two would make a steered wheel wobble as it
    // spins.
    rot = r * steer * spin;
}

// The same ray StepWheel casts, from full compression to the bottom of a fully extended wheel:
// suspension 0.3 and radius 0.35 give length 0.65.
void WheelCollider::GroundRay(Vec3& origin, Vec3& down, float& length) const {
    Quat rot;
    WorldFrame(origin, rot);
    down = -(rot * Vec3(0, 1, 0));
    length = std::max(suspensionDistance, 0.f) + std::max(radius, 1e-3f);
}

void WheelCollider::StepWheel(float dt, float sprung, int wheelCount) {
    sprungMass_ = sprung;
    Rigidbody* rb = attachedRigidbody();
    // A positive dt is required further down, where impulses are divided by it to become forces.
    if (!rb || !rb->bulletBody() || dt <= 0.f) return;
    btRigidBody* b = rb->bulletBody();
    PhysicsWorld& pw = PhysicsWorld::Get();
    Quat rot;
    Vec3 origin;
    WorldFrame(origin, rot);
    Vec3 up = rot * Vec3(0, 1, 0);
    Vec3 fwd0 = rot * Vec3(0, 0, 1);
    float susp = std::max(suspensionDistance, 0.f);
    float r = std::max(radius, 1e-3f);
    float len = susp + r;
    // Solid cylinder about its axle: mass 20 and radius 0.35 give 1.225. The floor keeps later
    // divisions finite for a massless wheel.
    float inertia = std::max(0.5f * mass * r * r, 1e-3f);

    // Drive and bearing losses act on the wheel's spin; the brake is solved with the tyre.
    omega_ += dt * motorTorque / inertia;
    // Capping the factor at 1 lets strong damping stop the wheel within a step but not reverse it.
    omega_ -= omega_ * std::min(1.f, std::max(wheelDampingRate, 0.f) * dt / inertia);
    float brakeSpin = std::max(brakeTorque, 0.f) * dt / inertia;
    // Brakes a wheel that is not rolling with the ground, stopping at zero: with brakeSpin 2, a
    // spin of -5 becomes -3 and 1.5 becomes 0.
    auto brakeFree = [&] { omega_ = std::fabs(omega_) <= brakeSpin ? 0.f : omega_ - Mathf::Sign(omega_) * brakeSpin; };

    RaycastHit rh;
    int mask = int(pw.layerMask(gameObject()->layer()));
    const auto* ground = pw.WheelGround(rb);
    bool hit = ground ? RayFirstAmong(*ground, origin, -up, len, mask, false, rb, rh)
                      : RayFirst(origin, -up, len, mask, false, rb, rh);
    // In the air the suspension drops to full length and no force reaches the body, but motor,
    // damping and brake still act on the spin.
    if (!hit) {
        grounded_ = false;
        extension_ = susp;
        lastExtension_ = -1.f;
        hit_ = WheelHit{};
        brakeFree();
        spinAngle_ = std::fmod(spinAngle_ + omega_ * dt * Mathf::Rad2Deg, 360.f);
        return;
    }
    grounded_ = true;
    // With radius 0.35 and suspension 0.3, a hit at 0.5 gives extension 0.15. A hit nearer than
    // the radius clamps to 0, and the penetration term below deals with the rest.
    float ext = std::clamp(rh.distance - r, 0.f, susp);
    float restExt = std::clamp(suspensionSpring.targetPosition, 0.f, 1.f) * susp;
    Vec3 n = glm::dot(rh.normal, up) < 0.f ? -rh.normal : rh.normal;
    Vec3 steerFwd = Quaternion::AngleAxis(steerAngle, up) * fwd0;
    Vec3 fwd = Vector3::Normalized(Vector3::ProjectOnPlane(steerFwd, n));
    if (glm::length(fwd) < 0.5f) fwd = steerFwd;
    Vec3 side = Vector3::Normalized(glm::cross(n, fwd));
    Vec3 comW = glmv(b->getCenterOfMassPosition());
    Vec3 vel = glmv(b->getVelocityInLocalPoint(bt(rh.point) - bt(comW)));
    Rigidbody* groundBody = rh.collider ? rh.collider->attachedRigidbody() : nullptr;
    // Slip is measured against the ground's own motion, so a car standing on a moving platform
    // does not skid.
    if (groundBody) vel -= groundBody->GetPointVelocity(rh.point);
    float vLong = glm::dot(vel, fwd);
    float vLat = glm::dot(vel, side);
    // Each wheel may cancel its share of the body's motion at the contact point (the body
    // turns as well as slides there), so that all wheels together do not overshoot.
    int nw = std::max(wheelCount, 1);
    auto shareOfMass = [&](Vec3 dir) {
        // The denominator is the speed gained per unit impulse, so its inverse is the mass felt at
        // the contact. At 0.001 that is 1000, or 250 for each of four wheels. When an impulse
        // barely moves the body, the sprung mass stands in.
        float den = b->computeImpulseDenominator(bt(rh.point), bt(dir));
        return den > 1e-9f ? 1.f / (den * float(nw)) : std::max(sprung, 1e-3f);
    };
    // Suspension: the sprung weight plus the spring about its rest point and the damper,
    // solved implicitly over the step for the share of the body this wheel carries (stable
    // for any spring at the fixed step).
    float compVel = -glm::dot(vel, up);
    float g = glm::length(pw.gravity());
    float k = std::max(suspensionSpring.spring, 0.f);
    float c = std::max(suspensionSpring.damper, 0.f);
    float mUp = shareOfMass(up);
    float A = k * dt + c;
    // At restExt with no vertical speed only the weight remains, so that is where the wheel
    // settles. With sprung 300, gravity 9.81, spring 35000, damper 4500, dt 0.02, mUp 300 and 0.05
    // of compression past rest, A is 5200 and the divisor 1.347: 2943 plus 1750 / 1.347 is about
    // 4243.
    float fs = sprung * g + (k * (restExt - ext) + A * compVel) / (1.f + A * dt / mUp);
    float penetration = std::max(r - rh.distance, 0.f);  // bottomed out: a stiff stop
    fs += suspensionSpring.spring * 4.f * penetration;
    // The ground can push the wheel but not pull it down.
    fs = std::max(fs, 0.f);
    // The floor of 1 keeps slip finite as the car comes to a halt.
    float denom = std::max(std::fabs(vLong), 1.f);
    float load = fs;

    // Longitudinal: first the impulse that makes tread and ground roll together, then the
    // brake slowing the rolling pair, all within what the tyre can give at this slip.
    float sv = omega_ * r - vLong;
    float fwdSlip = sv / denom;
    float fxLim = forwardFriction.Evaluate(fwdSlip) * load * dt;
    float mCar = shareOfMass(fwd);
    float mWheel = inertia / (r * r);  // the wheel's inertia seen at the tread
    // Wheel and car act as two masses meeting at the tread: with 10 and 250, a speed gap of 1
    // takes 1 / (0.1 + 0.004), about 9.6. The wheel loses 0.96 and the car gains 0.04, which
    // closes the gap.
    float jx = sv / (1.f / mWheel + 1.f / mCar);
    float vRoll = vLong + jx / mCar;
    // Limited to the momentum of the rolling pair, so braking ends at a standstill and does not
    // push the car backwards.
    float jb = -Mathf::Sign(vRoll) * std::min(std::max(brakeTorque, 0.f) * dt / r, std::fabs(vRoll) * (mCar + mWheel));
    // Only the car's share of the brake impulse passes through the tyre; the rest slows the wheel
    // itself.
    jx += jb * mCar / (mCar + mWheel);
    vRoll += jb / (mCar + mWheel);
    bool rolling = std::fabs(jx) <= fxLim;
    if (!rolling) jx = std::clamp(jx, -fxLim, fxLim);
    // Sideways: cancel the sliding, within the tyre's grip.
    float sideSlip = vLat / denom;
    float fyLim = sidewaysFriction.Evaluate(sideSlip) * load * dt;
    float jy = std::clamp(-vLat * shareOfMass(side), -fyLim, fyLim);
    float px = forwardFriction.extremumValue * std::max(forwardFriction.stiffness, 0.f) * load * dt;
    float py = sidewaysFriction.extremumValue * std::max(sidewaysFriction.stiffness, 0.f) * load * dt;
    if (px > 0.f && py > 0.f) {
        // Both directions draw on one grip budget, an ellipse with half-axes px and py. Using 0.8
        // of each gives q = 1.28, so both are scaled by 0.884 to about 0.71. A zero limit skips
        // this, as it would be a divisor.
        float q = (jx / px) * (jx / px) + (jy / py) * (jy / py);
        if (q > 1.f) {
            float s = 1.f / std::sqrt(q);
            jx *= s;
            jy *= s;
        }
    }
    if (rolling) {
        omega_ = vRoll / r;
    } else {
        // A sliding tyre turns the wheel by the reaction to the impulse it gave, and the brake
        // acts on the spin directly.
        omega_ -= jx * r / inertia;
        brakeFree();
    }

    // Taken at the rest extension, so the lever arm does not change with suspension travel;
    // forceAppPointDistance moves the point up from there.
    Vec3 forcePoint = origin - up * (restExt + r) + up * forceAppPointDistance;
    Vec3 tyre = fwd * (jx / dt) + side * (jy / dt);
    Vec3 total = up * fs + tyre;
    b->applyForce(bt(total), bt(forcePoint - comW));
    if (groundBody && !groundBody->isKinematic && groundBody->bulletBody()) {
        btRigidBody* gb = groundBody->bulletBody();
        gb->applyForce(bt(-total), bt(rh.point) - gb->getCenterOfMassPosition());
    }

    lastExtension_ = ext;
    extension_ = ext;
    hit_.point = rh.point;
    hit_.normal = n;
    hit_.forwardDir = fwd;
    hit_.sidewaysDir = side;
    hit_.force = fs;
    hit_.forwardSlip = fwdSlip;
    hit_.sidewaysSlip = sideSlip;
    hit_.collider = rh.collider;
    // Wrapping keeps the angle small, so a long drive does not wear away its precision.
    spinAngle_ = std::fmod(spinAngle_ + omega_ * dt * Mathf::Rad2Deg, 360.f);
}

}  // namespace wf

WF_COMPONENT(wf::WheelCollider)
