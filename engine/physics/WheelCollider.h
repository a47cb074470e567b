#pragma once
// A car wheel: a suspension ray cast along the wheel object's down axis, a spring and
// damper, and a slip-based tyre that pushes the attached body. It has no solid shape.
#include <nlohmann/json_fwd.hpp>
#include "engine/physics/Collider.h"

namespace wf {

struct LoadContext;

struct JointSpring {
    float spring = 0.f;
    float damper = 0.f;
    float targetPosition = 0.f;
    void ReadJson(const nlohmann::json& j, LoadContext& ctx);
};

// Tyre force (as a fraction of the wheel's load) against slip: rises to the extremum,
// falls to the asymptote, then stays; everything is scaled by `stiffness`.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.f;
    float Evaluate(float slip) const;
    void ReadJson(const nlohmann::json& j, LoadContext& ctx);
};

struct WheelHit {
    Vec3 point{0.f};
    Vec3 normal{0.f};
    Vec3 forwardDir{0.f};
    Vec3 sidewaysDir{0.f};
    float force = 0.f;         // suspension force, N
    float forwardSlip = 0.f;   // (wheel surface speed - ground speed) / max(|ground speed|, 1)
    float sidewaysSlip = 0.f;  // sideways speed / max(|speed|, 1)
    Collider* collider = nullptr;
};

class WheelCollider : public Collider {
public:
    WheelCollider();

    Vec3 center{0.f};
    float radius = 0.5f;
    float mass = 20.f;
    float wheelDampingRate = 0.25f;
    float suspensionDistance = 0.3f;
    // Where tyre forces act, measured up from the wheel's base at rest.
    float forceAppPointDistance = 0.f;
    JointSpring suspensionSpring{35000.f, 4500.f, 0.5f};
    WheelFrictionCurve forwardFriction{0.4f, 1.f, 0.8f, 0.5f, 1.f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.f, 0.5f, 0.75f, 1.f};

    float motorTorque = 0.f;  // N·m, positive drives forwards
    float brakeTorque = 0.f;  // N·m, >= 0
    float steerAngle = 0.f;   // degrees about the wheel's up axis, positive turns right

    bool isGrounded() const { return grounded_; }
    float rpm() const;
    float sprungMass() const { return sprungMass_; }
    bool GetGroundHit(WheelHit& hit) const;
    // Pose of the visible wheel: suspension travel, steering and spin applied.
    void GetWorldPose(Vec3& pos, Quat& rot) const;
    // Current extension of the suspension: 0 fully compressed .. suspensionDistance.
    float suspensionExtension() const { return extension_; }

    btCollisionShape* BuildShape(Vec3) override { return nullptr; }
    Vec3 LocalCenter() const override { return center; }
    uint64_t ShapeDigest() const override { return 0; }

    void OnEnable() override;
    void OnDisable() override;

    // The suspension ray: from the wheel centre along the wheel's down axis, travel plus radius.
    void GroundRay(Vec3& origin, Vec3& down, float& length) const;
    // The wheel centre in the world and the wheel object's rotation, worked out once per pose
    // of its transform (the ground gathering, the step and the car's own grip model all ask).
    void WorldFrame(Vec3& origin, Quat& rot) const;
    // Spin of the visible wheel about its axle, degrees.
    float spinAngle() const { return spinAngle_; }

    // One physics step of this wheel on its body (called by the world before it steps).
    void StepWheel(float dt, float sprungMass, int wheelCount);

    static void Reflect(TypeBuilder<WheelCollider>& t);

private:
    bool grounded_ = false;
    WheelHit hit_;
    float extension_ = 0.3f;
    float lastExtension_ = -1.f;
    float omega_ = 0.f;     // rad/s
    float spinAngle_ = 0.f; // degrees
    float sprungMass_ = 0.f;
    mutable uint64_t frameVersion_ = 0;
    mutable Vec3 frameCenter_{0.f};
    mutable Vec3 frameOrigin_{0.f};
    mutable Quat frameRot_{1, 0, 0, 0};
};

}  // namespace wf
