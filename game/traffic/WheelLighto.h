#pragma once
// One wheel of a CarControllerLighto vehicle: sits on a direct child of the vehicle root
// that carries a WheelCollider. Models grip loss from burnouts, spin-outs and side slides
// by scaling the collider's friction stiffness, and reports rpm, skid and ground contact.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/physics/WheelCollider.h"

namespace wf {
class Rigidbody;
}
class CarControllerLighto;

class WheelLighto : public wf::Component {
public:
    // ---- scene-set ----
    bool disabledFix = false;  // the per-step grip model runs only when set
    wf::Ptr<wf::Transform> wheelModel;
    bool steerable = false;
    bool powered = false;
    float slideThreshold = 10.f;

    // ---- state ----
    float sidewaysStiffness = 1.f;
    float forwardStiffness = 1.f;
    wf::WheelFrictionCurve sidewaysFriction;
    wf::WheelFrictionCurve forwardFriction;
    float sideSlideFactor = 0.f;
    float spinoutFactor = 0.f;
    float burnoutFactor = 0.f;
    float springCompression = 0.f;
    float burnoutGrip = 1.f;
    float spinoutGrip = 1.f;
    float sideSlideGrip = 1.f;
    float minGrip = 1.f;
    float springCompressionGripModifier = 1.f;
    float burnoutRpm = 0.f;
    float sideSlideFactorTarget = 0.f;
    float spinoutFactorTarget = 0.f;
    float skidFactorTarget = 0.f;

    // ---- reports ----
    float Rpm() const { return rpm_; }
    float MaxRpm() const { return maxRpm_; }
    float SkidFactor() const { return skidFactor_; }
    bool OnGround() const { return onGround_; }
    wf::WheelCollider* wheelCollider() const { return wheelCollider_.get(); }
    CarControllerLighto* car() const { return car_.get(); }
    float suspensionSpringPos() const { return suspensionSpringPos_; }

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    static void Reflect(wf::TypeBuilder<WheelLighto>& t);

    // A factor that jumps up to a higher target at once and eases down towards a lower one.
    static float RiseFastFallSlow(float current, float target, float dt) {
        return target > current ? target : wf::Mathf::Lerp(current, target, dt);
    }

private:
    void ProbeGround();

    wf::Ptr<wf::WheelCollider> wheelCollider_;
    wf::Ptr<CarControllerLighto> car_;
    wf::Ptr<wf::Rigidbody> rb_;
    float rpm_ = 0.f;
    float maxRpm_ = 0.f;
    float skidFactor_ = 0.f;
    bool onGround_ = true;
    float suspensionSpringPos_ = 0.f;
    // What the visible wheel was last posed from.
    struct Pose {
        uint64_t version = 0;
        float steer = 0.f, spin = 0.f, extension = 0.f;
        bool operator==(const Pose&) const = default;
    };
    Pose pose_;
    uint64_t modelVersion_ = 0;
    bool posed_ = false;
};
