#pragma once
// The engine side of every computer-driven road vehicle: turns a steering input and a
// combined accelerate/brake input into steer angles, motor torque and brake torque for
// the wheels, with an automatic gearbox, speed-dependent steering, down-force and an
// optional heading correction while airborne.
//
// Lives on the vehicle root next to its Rigidbody; the wheels are WheelLighto
// components on direct children that carry WheelCollider components.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace wf {
class Rigidbody;
}
class WheelLighto;

class CarControllerLighto : public wf::Component {
public:
    // Further tuning, rarely changed per vehicle.
    struct Advanced {
        float burnoutSlipEffect = 0.4f;     // grip lost at a full burnout
        float burnoutTendency = 0.2f;       // top share of the torque range where wheels burn out
        float spinoutSlipEffect = 0.5f;     // grip lost at a full spin-out
        float sideSlideEffect = 0.5f;       // sideways grip lost at a full side slide
        float downForce = 30.f;             // at top speed
        int numGears = 5;
        float gearDistributionBias = 0.2f;  // <0.5 bunches gears at low speed, >0.5 at high speed
        float steeringCorrection = 2.f;     // self-centring speed-up when the input is zero
        float oppositeLockSteeringCorrection = 4.f;
        float reversingSpeedFactor = 0.3f;
        float skidGearLockFactor = 0.1f;    // no up-shift while skidding this much
        float accelChangeSmoothing = 2.f;   // units per second
        float gearFactorSmoothing = 5.f;
        float revRangeBoundary = 0.8f;

        // Scene data: {"numGears": 4, "downForce": 100, ...}; unknown keys are reported.
        void ReadJson(const nlohmann::json& j, wf::LoadContext& ctx);
    };

    // ---- tuning ----
    float maxSteerAngle = 28.f;
    float steeringResponseSpeed = 200.f;
    float maxSpeedSteerAngle = 0.23f;
    float maxSpeedSteerResponse = 0.5f;
    float maxSpeed = 60.f;  // traffic rewrites this at run time
    float maxTorque = 35.f;
    float minTorque = 10.f;
    float brakePower = 40.f;
    float adjustCentreOfMass = 0.25f;
    Advanced advanced;
    bool preserveDirectionWhileInAir = false;

    // ---- run-time state ----
    std::vector<float> gearDistribution;
    std::vector<wf::Ptr<WheelLighto>> wheels;
    float smallSpeed = 0.f;
    float maxReversingSpeed = 0.f;
    bool immobilized = false;
    bool anyOnGround = false;
    float curvedSpeedFactor = 0.f;
    bool reversing = false;
    float targetAccelInput = 0.f;

    // ---- read-only reports ----
    int GearNum() const { return gearNum_; }
    float CurrentSpeed() const { return currentSpeed_; }
    float CurrentSteerAngle() const { return currentSteerAngle_; }
    float AccelInput() const { return accelInput_; }
    float BrakeInput() const { return brakeInput_; }
    float GearFactor() const { return gearFactor_; }
    float AvgPowerWheelRpmFactor() const { return avgPowerWheelRpmFactor_; }
    float AvgSkid() const { return avgSkid_; }
    float RevsFactor() const { return revsFactor_; }
    float SpeedFactor() const { return speedFactor_; }

    int NumGears() const { return advanced.numGears; }
    float MaxSpeed() const { return maxSpeed; }
    float MaxTorque() const { return maxTorque; }
    float BurnoutSlipEffect() const { return advanced.burnoutSlipEffect; }
    float BurnoutTendency() const { return advanced.burnoutTendency; }
    float SpinoutSlipEffect() const { return advanced.spinoutSlipEffect; }
    float SideSlideEffect() const { return advanced.sideSlideEffect; }
    float MaxSteerAngle() const { return maxSteerAngle; }

    // steer -1..1; accelBrake -1..1 (positive drives forwards or brakes a reversing car,
    // negative brakes a car moving forwards or reverses). Once per physics step.
    void Move(float steerInput, float accelBrakeInput);
    // A stopped car told to stay put: full brakes on every wheel, no drive. Without this a
    // car stopped on a slope creeps down it, since the stopping rule only brakes while moving.
    void HoldStill();
    void Immobilize() { immobilized = true; }
    void Reset() { immobilized = false; }

    wf::Rigidbody* rigidbody() const { return rb_; }

    void Awake() override;
    void OnEnable() override;

    static void Reflect(wf::TypeBuilder<CarControllerLighto>& t);

    // ---- the pure pieces of the model, shared with tests ----
    static float CurveFactor(float f) { return 1.f - (1.f - f) * (1.f - f); }
    static float ULerp(float from, float to, float v) { return (1.f - v) * from + v * to; }
    // Normalised speeds at which each gear's range starts and ends (numGears + 1 entries).
    static std::vector<float> BuildGearTable(int numGears, float bias);
    // One steering update: the new shared steer angle.
    static float SteerStep(float current, float input, float curvedSpeed, float maxSteerAngle,
                           float steeringResponseSpeed, float maxSpeedSteerAngle,
                           float maxSpeedSteerResponse, const Advanced& adv, float dt);
    // Motor torque per powered wheel at full throttle.
    static float TorqueAt(float maxTorque, float minTorque, float speedFactor, float curvedSpeed,
                          bool reversing);
    static float RevsFor(int gearNum, int numGears, float gearFactor, float revRangeBoundary);

    // One gear decision for the current speed factor (skipped by Move while reversing).
    void StepGearbox();
    // Gearbox state for tests that drive the gearbox without a body.
    void SetGearboxState(int gear, float speedFactor, float avgSkid) {
        gearNum_ = gear;
        speedFactor_ = speedFactor;
        avgSkid_ = avgSkid;
    }

private:
    void SetUpGears();
    void ConvertInputToAccelerationAndBraking(float accelBrake);
    void CalculateSpeedValues();
    void CalculateGearFactor(float dt);
    void ProcessWheels(float steerInput, float dt);
    void AddDownForce();
    void CalculateRevs();
    void PreserveDirectionInAir(float dt);

    wf::Rigidbody* rb_ = nullptr;
    int gearNum_ = 0;
    float currentSpeed_ = 0.f;
    float currentSteerAngle_ = 0.f;
    float accelInput_ = 0.f;
    float brakeInput_ = 0.f;
    float gearFactor_ = 0.f;
    float avgPowerWheelRpmFactor_ = 0.f;
    float avgSkid_ = 0.f;
    float revsFactor_ = 0.f;
    float speedFactor_ = 0.f;
};
