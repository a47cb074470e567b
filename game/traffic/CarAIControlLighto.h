#pragma once
// The computer driver of a CarControllerLighto vehicle: every physics step it steers
// towards its target transform, picks a desired speed from its braking rule and feeds
// the car. Traffic and missions talk to it through target, driving,
// stopWhenTargetReached and brakeSensitivity.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

class CarControllerLighto;

class CarAIControlLighto : public wf::Component {
public:
    enum class BrakeCondition { NeverBrake = 0, TargetDirectionDifference = 1, TargetDistance = 2 };

    float cautiousSpeedFactor = 0.05f;
    float cautiousMaxAngle = 50.f;
    float cautiousMaxDistance = 100.f;
    float cautiousAngularVelocityFactor = 30.f;
    // Caution never brings the aim below this speed (m/s, capped by the top speed); 0 keeps
    // the plain braking rule. The route follower raises it through junctions, where a car
    // that slows to walking pace for the angle of its turn holds everyone else up.
    float cautiousMinSpeed = 0.f;
    // Nor above this (m/s; 0 sets no limit): the route follower's speed for the bend ahead,
    // the fastest at which the car's own steering still takes it.
    float cautiousMaxSpeed = 0.f;
    float steerSensitivity = 0.05f;
    float accelSensitivity = 0.04f;
    float brakeSensitivity = 1.f;
    float lateralWanderDistance = 3.f;
    float lateralWanderSpeed = 0.1f;
    float accelWanderAmount = 0.1f;
    float accelWanderSpeed = 0.1f;
    BrakeCondition brakeCondition = BrakeCondition::TargetDistance;
    bool driving = false;
    wf::Ptr<wf::Transform> target;
    bool stopWhenTargetReached = false;
    float reachTargetThreshold = 2.f;
    float randomPerlin = 0.f;
    wf::Ptr<CarControllerLighto> carController;

    void SetTarget(wf::Transform* t) {
        target = t;
        driving = true;
    }

    void Awake() override;
    void FixedUpdate() override;

    static void Reflect(wf::TypeBuilder<CarAIControlLighto>& t);

    // The speed the driver aims for, from the braking rule. `cornerDeg` is the angle
    // between the target's forward axis and the heading, `spinDeg` the body's angular
    // speed (rad/s) times cautiousAngularVelocityFactor, `distance` the distance to the target.
    float DesiredSpeed(float maxSpeed, float cornerDeg, float spinDeg, float distance) const;
    // Throttle/brake for a speed error, before the wander.
    float ThrottleFor(float desired, float current) const;
};
