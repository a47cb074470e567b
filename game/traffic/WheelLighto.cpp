#include "game/traffic/WheelLighto.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/CarControllerLighto.h"

using namespace wf;

namespace {
constexpr float kTwoPi = 2.f * Mathf::PI;
}

void WheelLighto::Start() {
    onGround_ = true;
    Transform* parent = transform()->parent();
    car_ = parent ? parent->gameObject()->GetComponent<CarControllerLighto>() : nullptr;
    wheelCollider_ = GetComponent<WheelCollider>();
    if (wheelModel) transform()->SetPosition(wheelModel->position());
    rb_ = GetComponentInParent<Rigidbody>();
    if (!wheelCollider_) {
        Log::Error("WheelLighto on '{}' has no WheelCollider; the wheel is not simulated", gameObject()->name());
        return;
    }
    sidewaysFriction = wheelCollider_->sidewaysFriction;
    forwardFriction = wheelCollider_->forwardFriction;
    // The authored stiffness is kept apart because FixedUpdate overwrites the one inside the
    // curves; scaling that would compound from step to step.
    sidewaysStiffness = sidewaysFriction.stiffness;
    forwardStiffness = forwardFriction.stiffness;
    // Top speed over circumference, per minute: maxSpeed 60 and radius 0.5 give about 1146 rpm.
    if (car_ && wheelCollider_->radius > 0.f)
        maxRpm_ = car_->maxSpeed / (wheelCollider_->radius * kTwoPi) * 60.f;
}

void WheelLighto::FixedUpdate() {
    if (!disabledFix) return;
    WheelCollider* wc = wheelCollider_.get();
    CarControllerLighto* car = car_.get();
    Rigidbody* rb = rb_.get();
    if (!wc || !car || !rb) return;
    const float dt = Time::deltaTime();
    const float sf = car->SpeedFactor();
    const float maxSpeed = car->maxSpeed > 0.f ? car->maxSpeed : 1.f;
    const Vec3 vel = rb->velocity();

    // Side slide: how fast the ground slides sideways under this wheel.
    Vec3 localVel = transform()->InverseTransformDirection(vel);
    // Sliding sideways at 3 with threshold 10, maxSpeed 60 and speed factor 0.5 gives 0.5 * 0.75 =
    // 0.375.
    sideSlideFactorTarget = Mathf::Clamp01(std::fabs(localVel.x * slideThreshold / maxSpeed) * (sf * 0.5f + 0.5f));
    sideSlideFactor = RiseFastFallSlow(sideSlideFactor, sideSlideFactorTarget, dt);

    // Spin-out: the body yawing or rolling quickly.
    float spinDeg = Vector3::Magnitude(rb->angularVelocity()) * Mathf::Rad2Deg;
    spinoutFactorTarget = Mathf::Clamp01(spinDeg * 0.01f * ((1.f - sf) * 0.5f + 0.5f));
    // Scaled by speed plus throttle, so at speed factor 0 an unpowered wheel has no spin-out,
    // however fast the body turns.
    spinoutFactorTarget = Mathf::Lerp(0.f, spinoutFactorTarget, sf + (powered ? car->AccelInput() : 0.f));
    spinoutFactor = RiseFastFallSlow(spinoutFactor, spinoutFactorTarget, dt);

    // Burnout: powered wheels in the top share of the torque range.
    const float tendency = car->BurnoutTendency();
    const float accel = car->MaxTorque() != 0.f ? wc->motorTorque / car->MaxTorque() : 0.f;
    burnoutFactor = 0.f;
    // A tendency of 1 is excluded because the divisor would be zero. With 0.2, full torque gives
    // 0.2 / 0.8 = 0.25.
    if (powered && tendency < 1.f) burnoutFactor = (accel - (1.f - tendency)) / (1.f - tendency);

    burnoutGrip = Mathf::Lerp(1.f, 1.f - car->BurnoutSlipEffect(), burnoutFactor);
    spinoutGrip = Mathf::Lerp(1.f, 1.f - car->SpinoutSlipEffect(), spinoutFactor);
    sideSlideGrip = Mathf::Lerp(1.f, 1.f - car->SideSlideEffect(), sideSlideFactor);
    // The worst slip alone sets sideways grip; the three losses do not multiply. Forward grip
    // below depends on burnout only.
    minGrip = std::min({burnoutGrip, spinoutGrip, sideSlideGrip});
    // Load on the spring raises grip: compression 0 gives 0.36, 0.4 gives 1 and 1 gives 2.56.
    springCompressionGripModifier = (springCompression + 0.6f) * (springCompression + 0.6f);

    sidewaysFriction.stiffness = springCompressionGripModifier * minGrip * sidewaysStiffness;
    forwardFriction.stiffness = springCompressionGripModifier * burnoutGrip * forwardStiffness;
    wc->sidewaysFriction = sidewaysFriction;
    wc->forwardFriction = forwardFriction;

    const float colliderRpm = wc->rpm();
    burnoutRpm = wc->radius > 0.f ? maxSpeed * tendency / (wc->radius * kTwoPi) * 60.f : 0.f;
    // Blends only the reported rpm, not the collider's own spin; a wheel already faster than
    // burnoutRpm reports its true value.
    rpm_ = burnoutRpm > colliderRpm ? Mathf::Lerp(colliderRpm, burnoutRpm, burnoutFactor) : colliderRpm;

    if (onGround_) {
        const float speed = Vector3::Magnitude(vel);
        float t = std::max(burnoutFactor * 2.f, sideSlideFactor * speed * 0.05f);
        t = std::max(t, spinoutFactor * speed * 0.05f);
        // Leaves a dead zone: t below about 0.09 counts as no skid, while t of 1 still gives 1.
        // The step below moves at 2 per second, so a full skid takes half a second to build.
        skidFactorTarget = Mathf::Clamp01(t * 1.1f - 0.1f);
        skidFactor_ = Mathf::MoveTowards(skidFactor_, skidFactorTarget, dt * 2.f);
    }

    ProbeGround();
}

void WheelLighto::ProbeGround() {
    // The wheel collider casts this very ray (from the wheel along its down axis, suspension
    // travel plus radius long, past its own body) every physics step; read its result rather
    // than casting it a second time.
    WheelCollider* wc = wheelCollider_.get();
    const float susp = wc->suspensionDistance;
    WheelHit hit;
    if (wc->enabled() && wc->GetGroundHit(hit)) {
        // The collider sits on this object: its frame is this object's.
        Vec3 origin;
        Quat rot;
        wc->WorldFrame(origin, rot);
        const float distance = Vector3::Dot(origin - hit.point, rot * Vec3(0, 1, 0));
        suspensionSpringPos_ = wc->radius - distance;
        springCompression = Mathf::InverseLerp(-susp, susp, suspensionSpringPos_);
        onGround_ = true;
    } else {
        onGround_ = false;
        springCompression = 0.f;
        suspensionSpringPos_ = -susp;
        skidFactor_ = 0.f;
    }
}

void WheelLighto::LateUpdate() {
    // The visible wheel follows the simulated wheel: suspension travel, steering and spin.
    WheelCollider* wc = wheelCollider_.get();
    Transform* model = wheelModel.get();
    if (!wc || !model) return;
    // Nothing to do in a frame without a physics step, or for a car at rest: the pose it
    // would get is the one it has (unless something else moved the model).
    const Pose now{transform()->version(), wc->steerAngle, wc->spinAngle(), wc->suspensionExtension()};
    if (posed_ && now == pose_ && model->version() == modelVersion_) return;
    Vec3 pos;
    Quat rot;
    wc->GetWorldPose(pos, rot);
    model->SetPositionAndRotation(pos, rot);
    pose_ = now;
    modelVersion_ = model->version();
    posed_ = true;
}

void WheelLighto::Reflect(TypeBuilder<WheelLighto>& t) {
    t.Field("disabledFix", &WheelLighto::disabledFix);
    t.Field("wheelModel", &WheelLighto::wheelModel);
    t.Field("steerable", &WheelLighto::steerable);
    t.Field("powered", &WheelLighto::powered);
    t.Field("slideThreshold", &WheelLighto::slideThreshold);
}

WF_COMPONENT(WheelLighto)
