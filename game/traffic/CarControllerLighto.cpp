/*
 * Moves a wheeled vehicle from a steering input and a combined throttle and brake input, each
 * clamped to -1 to 1. Move settles drive, brake or reverse, measures speed as a share of top
 * speed, picks a gear, sets the wheels' steering and torques, and derives the revs. The order
 * matters: the gear steps read the skid and wheel speed averages left by the previous
 * ProcessWheels, while down force and the in-air correction use its fresh ground contact.
 * HoldStill overwrites the wheel torques to keep a stopped car in place.
 */
#include "game/traffic/CarControllerLighto.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/traffic/WheelLighto.h"

using namespace wf;

// Returns numGears + 1 speed shares from 0 to 1; gear g spans entries g to g + 1. The bias bends
// an even split along a cubic curve. With 4 gears, entry 2 is 0.125 at bias 0, 0.5 at bias 0.5 and
// 0.875 at bias 1, so a low bias makes the low gears short.
std::vector<float> CarControllerLighto::BuildGearTable(int numGears, float bias) {
    std::vector<float> table;
    if (numGears < 1) numGears = 1;
    table.reserve(size_t(numGears) + 1);
    for (int g = 0; g <= numGears; ++g) {
        float p = float(g) / float(numGears);
        float p3 = p * p * p;
        float entry;
        if (bias < 0.5f)
            entry = Mathf::Lerp(p, p3, 1.f - 2.f * bias);
        else
            entry = Mathf::Lerp(p, 1.f - (1.f - p) * (1.f - p) * (1.f - p), (bias - 0.5f) * 2.f);
        table.push_back(entry);
    }
    return table;
}

float CarControllerLighto::SteerStep(float current, float input, float curvedSpeed, float maxSteer,
                                     float responseSpeed, float maxSpeedSteer,
                                     float maxSpeedResponse, const Advanced& adv, float dt) {
    // Both the turning rate and the reachable angle blend towards their top-speed values. With
    // maxSteer 30, maxSpeedSteer 0.5 and curvedSpeed 1, full input aims for 15 degrees.
    float response = Mathf::Lerp(responseSpeed, responseSpeed * maxSpeedResponse, curvedSpeed);
    float limit = Mathf::Lerp(maxSteer, maxSteer * maxSpeedSteer, curvedSpeed);
    if (input == 0.f) response *= adv.steeringCorrection;
    if (Mathf::Sign(input) != Mathf::Sign(current)) response *= adv.oppositeLockSteeringCorrection;
    return Mathf::MoveTowards(current, limit * input, response * dt);
}

float CarControllerLighto::TorqueAt(float maxT, float minT, float speedFactor, float curvedSpeed,
                                    bool rev) {
    // At top speed the lower end becomes 0 instead of minT, so the engine stops pushing past it.
    // Reverse blends by the plain speed share because CalculateSpeedValues sets the curved one to
    // 0 there. With 200 and 50, a share of 0.5 gives 125.
    return Mathf::Lerp(maxT, speedFactor < 1.f ? minT : 0.f, rev ? speedFactor : curvedSpeed);
}

// Each gear has its own band of revs, and gearFactor slides between its ends. Higher gears reach
// higher: with a boundary of 0.8, gear 0 tops out at 0.8 and gear 2 of 4 at 0.9.
float CarControllerLighto::RevsFor(int gearNum, int numGears, float gearFactor, float boundary) {
    float n = numGears > 0 ? float(gearNum) / float(numGears) : 0.f;
    float low = ULerp(0.f, boundary, CurveFactor(n));
    float high = ULerp(boundary, 1.f, n);
    return ULerp(low, high, gearFactor);
}

void CarControllerLighto::Advanced::ReadJson(const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected an object of advanced car settings");
        return;
    }
    // Keys that are absent leave their settings as they were. An unknown key is reported and the
    // loop carries on with the rest.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const auto& v = it.value();
        if (k == "numGears") {
            reflect::ReadValue(v, numGears, ctx);
            continue;
        }
        float* f = k == "burnoutSlipEffect"                ? &burnoutSlipEffect
                   : k == "burnoutTendency"                ? &burnoutTendency
                   : k == "spinoutSlipEffect"              ? &spinoutSlipEffect
                   : k == "sideSlideEffect"                ? &sideSlideEffect
                   : k == "downForce"                      ? &downForce
                   : k == "gearDistributionBias"           ? &gearDistributionBias
                   : k == "steeringCorrection"             ? &steeringCorrection
                   : k == "oppositeLockSteeringCorrection" ? &oppositeLockSteeringCorrection
                   : k == "reversingSpeedFactor"           ? &reversingSpeedFactor
                   : k == "skidGearLockFactor"             ? &skidGearLockFactor
                   : k == "accelChangeSmoothing"           ? &accelChangeSmoothing
                   : k == "gearFactorSmoothing"            ? &gearFactorSmoothing
                   : k == "revRangeBoundary"               ? &revRangeBoundary
                                                           : nullptr;
        if (f)
            reflect::ReadValue(v, *f, ctx);
        else
            ctx.Error("unknown advanced car setting \"" + k + "\"");
    }
}

void CarControllerLighto::Awake() {
    rb_ = GetComponent<Rigidbody>();
    wheels.clear();
    for (WheelLighto* w : GetComponentsInChildren<WheelLighto>(true)) wheels.emplace_back(w);
    SetUpGears();
    // Cycle the object once so that the physics side takes up the wheel set-up.
    if (gameObject()->activeSelf()) {
        gameObject()->SetActive(false);
        gameObject()->SetActive(true);
    }
    // Both are derived once here, so a later change to maxSpeed does not reach them by itself. A
    // maxSpeed of 60 gives a smallSpeed of 3, the line between rolling and nearly stopped.
    smallSpeed = maxSpeed * 0.05f;
    maxReversingSpeed = maxSpeed * advanced.reversingSpeedFactor;
}

void CarControllerLighto::OnEnable() {
    if (!rb_) rb_ = GetComponent<Rigidbody>();
    if (rb_) rb_->SetCenterOfMass(Vec3(0.f, adjustCentreOfMass, 0.f));
}

void CarControllerLighto::SetUpGears() {
    if (advanced.numGears < 1) {
        Log::Warn("CarControllerLighto on '{}': numGears {} is below 1, using 1",
                  gameObject() ? gameObject()->name() : std::string(), advanced.numGears);
        // Writing the value back keeps the table size equal to numGears + 1; otherwise the size
        // test in Move would rebuild the table on every call.
        advanced.numGears = 1;
    }
    gearDistribution = BuildGearTable(advanced.numGears, advanced.gearDistributionBias);
}

void CarControllerLighto::Move(float steerInput, float accelBrakeInput) {
    const float dt = Time::deltaTime();
    // Catches a numGears changed at run time. A new gearDistributionBias alone leaves the size
    // equal and is not picked up here.
    if (gearDistribution.size() != size_t(advanced.numGears) + 1) SetUpGears();
    steerInput = Mathf::Clamp(steerInput, -1.f, 1.f);
    accelBrakeInput = Mathf::Clamp(accelBrakeInput, -1.f, 1.f);

    // An immobilized car gets zero input, which means no drive but no brake either: it coasts, and
    // still steers.
    ConvertInputToAccelerationAndBraking(immobilized ? 0.f : accelBrakeInput);
    // Throttle eases towards its target at accelChangeSmoothing per second, while braking acts at
    // once.
    accelInput_ = Mathf::MoveTowards(accelInput_, targetAccelInput, dt * advanced.accelChangeSmoothing);
    CalculateSpeedValues();
    if (!reversing) StepGearbox();
    CalculateGearFactor(dt);
    ProcessWheels(steerInput, dt);
    AddDownForce();
    CalculateRevs();
    PreserveDirectionInAir(dt);
}

void CarControllerLighto::HoldStill() {
    brakeInput_ = 1.f;
    targetAccelInput = 0.f;
    // Clearing the smoothed throttle as well as its target keeps leftover drive from returning
    // with the next Move.
    accelInput_ = 0.f;
    for (auto& wp : wheels) {
        WheelLighto* w = wp.get();
        WheelCollider* wc = w ? w->wheelCollider() : nullptr;
        if (!wc) continue;
        wc->motorTorque = 0.f;
        wc->brakeTorque = brakePower;
    }
    // Locked wheels only resist in proportion to how fast the ground slides under them, so
    // a braked car would still creep down a slope. Hold it along its length with the force
    // that stops it and cancels the slope, up to what the tyres could grip.
    const float dt = Time::deltaTime();
    // Ground contact comes from the last ProcessWheels, so Move has to run first. The dt test
    // protects the division by dt below.
    if (!rb_ || !anyOnGround || dt <= 0.f || rb_->isKinematic) return;
    const Vec3 fwd = transform()->forward();
    const Vec3 g = Physics::gravity();
    const float vf = Vector3::Dot(rb_->velocity(), fwd);
    const float limit = rb_->mass * Vector3::Magnitude(g);
    // For a mass of 1000 at rest, facing uphill with gravity pulling back at 1.7 along its length,
    // this gives 1700 forward. Rolling at 0.5 with dt 0.02 would ask for 25000, so the limit of
    // about 9810 spreads the stop over several steps.
    const float f = Mathf::Clamp(-rb_->mass * (vf / dt + Vector3::Dot(g, fwd)), -limit, limit);
    rb_->AddForce(fwd * f);
}

// The same input can mean drive or brake, depending on the speed. With smallSpeed 3, an input of
// -0.5 brakes at speed 10 but drives backwards at speed 2. Zero falls into the second branch too,
// so an idle car near standstill counts as reversing, with a throttle target of 0.
void CarControllerLighto::ConvertInputToAccelerationAndBraking(float a) {
    reversing = false;
    if (a > 0.f) {
        if (currentSpeed_ > -smallSpeed) {
            targetAccelInput = a;
            brakeInput_ = 0.f;
        } else {
            brakeInput_ = a;
            targetAccelInput = 0.f;
        }
    } else {
        if (currentSpeed_ > smallSpeed) {
            brakeInput_ = -a;
            targetAccelInput = 0.f;
        } else {
            brakeInput_ = 0.f;
            targetAccelInput = a;
            reversing = true;
        }
    }
}

void CarControllerLighto::CalculateSpeedValues() {
    if (rb_) currentSpeed_ = Vector3::Dot(rb_->velocity(), transform()->forward());
    speedFactor_ = Mathf::InverseLerp(0.f, reversing ? maxReversingSpeed : maxSpeed, std::fabs(currentSpeed_));
    // Zero in reverse keeps the full steering range and leaves the car without down force.
    curvedSpeedFactor = reversing ? 0.f : CurveFactor(speedFactor_);
}

void CarControllerLighto::StepGearbox() {
    const int n = advanced.numGears;
    if (gearDistribution.size() != size_t(n) + 1) SetUpGears();
    // Keeps gearNum_ + 1 inside the table even after numGears has shrunk.
    gearNum_ = Mathf::Clamp(gearNum_, 0, n - 1);
    if (gearNum_ > 0 && speedFactor_ < gearDistribution[size_t(gearNum_)]) --gearNum_;
    // Heavy skid blocks the upward shift. A gear just dropped cannot be regained in the same call,
    // since its upper boundary is the one the speed fell below. With even boundaries 0.25, 0.5 and
    // 0.75, a share of 0.55 lifts gear 1 to gear 2.
    if (speedFactor_ > gearDistribution[size_t(gearNum_) + 1] && avgSkid_ < advanced.skidGearLockFactor &&
        gearNum_ < n - 1)
        ++gearNum_;
}

void CarControllerLighto::CalculateGearFactor(float dt) {
    // Uses wheel speed, not body speed, so spinning wheels raise the revs. Between boundaries 0.25
    // and 0.5, a wheel share of 0.3 gives 0.2.
    float target = Mathf::InverseLerp(gearDistribution[size_t(gearNum_)], gearDistribution[size_t(gearNum_) + 1],
                                      std::fabs(avgPowerWheelRpmFactor_));
    gearFactor_ = Mathf::Lerp(gearFactor_, target, dt * advanced.gearFactorSmoothing);
}

void CarControllerLighto::ProcessWheels(float steerInput, float dt) {
    avgPowerWheelRpmFactor_ = 0.f;
    avgSkid_ = 0.f;
    anyOnGround = false;
    int powered = 0, count = 0;
    for (auto& wp : wheels) {
        WheelLighto* w = wp.get();
        if (!w) continue;
        WheelCollider* wc = w->wheelCollider();
        ++count;
        // Two steerable wheels can therefore move the angle two steps per call, so their number
        // affects how quickly the car steers.
        if (w->steerable) {
            // Every steerable wheel advances the one shared angle in turn.
            currentSteerAngle_ = SteerStep(currentSteerAngle_, steerInput, curvedSpeedFactor, maxSteerAngle,
                                           steeringResponseSpeed, maxSpeedSteerAngle, maxSpeedSteerResponse,
                                           advanced, dt);
            if (wc) wc->steerAngle = currentSteerAngle_;
        }
        avgSkid_ += w->SkidFactor();
        if (w->powered) {
            float torque = TorqueAt(maxTorque, minTorque, speedFactor_, curvedSpeedFactor, reversing);
            // In reverse accelInput_ eases to a negative value, which turns the torque backwards.
            if (wc) wc->motorTorque = torque * accelInput_;
            // A wheel without a maximum rpm adds nothing to the sum but still counts as powered,
            // which lowers the average.
            if (w->MaxRpm() > 0.f) avgPowerWheelRpmFactor_ += w->Rpm() / w->MaxRpm();
            ++powered;
        }
        if (wc) wc->brakeTorque = brakePower * brakeInput_;
        if (w->OnGround()) anyOnGround = true;
    }
    if (powered > 0) avgPowerWheelRpmFactor_ /= float(powered);
    if (count > 0) avgSkid_ /= float(count);
}

void CarControllerLighto::AddDownForce() {
    // Pushes along the car's own down axis, growing with forward speed, and only while a wheel
    // touches the ground.
    if (anyOnGround && rb_) rb_->AddForce(-transform()->up() * curvedSpeedFactor * advanced.downForce);
}

void CarControllerLighto::CalculateRevs() {
    revsFactor_ = RevsFor(gearNum_, advanced.numGears, gearFactor_, advanced.revRangeBoundary);
}

void CarControllerLighto::PreserveDirectionInAir(float dt) {
    if (anyOnGround || !preserveDirectionWhileInAir || !rb_) return;
    Vec3 v = rb_->velocity();
    // A slow body gives no dependable direction to turn the nose towards.
    if (Vector3::Magnitude(v) <= smallSpeed) return;
    Quat look = Quaternion::LookRotation(v, Vector3::up);
    // Using dt as the blend closes about 2% of the remaining angle in a 0.02 second step; the spin
    // below fades at the same rate.
    rb_->MoveRotation(Quaternion::Slerp(transform()->rotation(), look, dt));
    rb_->SetAngularVelocity(Vector3::Lerp(rb_->angularVelocity(), Vector3::zero, dt));
}

// smallSpeed and maxReversingSpeed have no entry, as Awake overwrites them.
void CarControllerLighto::Reflect(TypeBuilder<CarControllerLighto>& t) {
    t.Field("maxSteerAngle", &CarControllerLighto::maxSteerAngle);
    t.Field("steeringResponseSpeed", &CarControllerLighto::steeringResponseSpeed);
    t.Field("maxSpeedSteerAngle", &CarControllerLighto::maxSpeedSteerAngle);
    t.Field("maxSpeedSteerResponse", &CarControllerLighto::maxSpeedSteerResponse);
    t.Field("maxSpeed", &CarControllerLighto::maxSpeed);
    t.Field("maxTorque", &CarControllerLighto::maxTorque);
    t.Field("minTorque", &CarControllerLighto::minTorque);
    t.Field("brakePower", &CarControllerLighto::brakePower);
    t.Field("adjustCentreOfMass", &CarControllerLighto::adjustCentreOfMass);
    t.Field("preserveDirectionWhileInAir", &CarControllerLighto::preserveDirectionWhileInAir);
    t.Field("advanced", &CarControllerLighto::advanced);
    t.Method("Immobilize", &CarControllerLighto::Immobilize);
    t.Method("Reset", &CarControllerLighto::Reset);
}

WF_COMPONENT(CarControllerLighto)
