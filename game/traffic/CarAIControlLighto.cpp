/*
 * Drives a car towards a target transform, with one decision per physics step. The target's
 * direction, the car's spin or the distance left set a desired speed, ThrottleFor turns the speed
 * gap into throttle or brake, and the bearing of a slightly wandering aim point gives the
 * steering. Both go to the car controller in one Move call. Clearing driving or the target
 * switches to braking and holding.
 */
#include "game/traffic/CarAIControlLighto.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/CarControllerLighto.h"

using namespace wf;

void CarAIControlLighto::Awake() {
    carController = GetComponent<CarControllerLighto>();
    // A random row of the noise for each car, so that cars sharing the same settings don't wander
    // in step.
    randomPerlin = Random::Range(0.f, 100.f);
}

float CarAIControlLighto::DesiredSpeed(float maxSpeed, float cornerDeg, float spinDeg, float distance) const {
    float caution = 0.f;
    switch (brakeCondition) {
    case BrakeCondition::NeverBrake:
        return maxSpeed;
    case BrakeCondition::TargetDirectionDifference:
        caution = Mathf::InverseLerp(0.f, cautiousMaxAngle, std::max(spinDeg, cornerDeg));
        break;
    case BrakeCondition::TargetDistance: {
        // The bounds are reversed on purpose: caution is 0 at cautiousMaxDistance and rises to 1
        // at the target.
        float near = Mathf::InverseLerp(cautiousMaxDistance, 0.f, distance);
        caution = std::max(Mathf::InverseLerp(0.f, cautiousMaxAngle, spinDeg), near);
        break;
    }
    }
    // With maxSpeed 20, cautiousSpeedFactor 0.5 and caution 0.5 the interpolation gives 15.
    // cautiousMinSpeed is a floor, itself limited to maxSpeed. A positive cautiousMaxSpeed is
    // applied last and so wins over the floor; zero or less means no cap.
    float desired = std::max(Mathf::Lerp(maxSpeed, maxSpeed * cautiousSpeedFactor, caution), std::min(maxSpeed, cautiousMinSpeed));
    return cautiousMaxSpeed > 0.f ? std::min(desired, cautiousMaxSpeed) : desired;
}

float CarAIControlLighto::ThrottleFor(float desired, float current) const {
    float sensitivity = desired < current ? brakeSensitivity : accelSensitivity;
    return Mathf::Clamp((desired - current) * sensitivity, -1.f, 1.f);
}

void CarAIControlLighto::FixedUpdate() {
    CarControllerLighto* car = carController.get();
    if (!car) return;
    Transform* tgt = target.get();
    if (!tgt || !driving) {
        // Brake to a stop, then keep the brakes on so that it stays stopped on a slope.
        car->Move(0.f, Mathf::Clamp(-car->CurrentSpeed(), -1.f, 1.f));
        if (std::fabs(car->CurrentSpeed()) <= car->smallSpeed) car->HoldStill();
        return;
    }
    Rigidbody* rb = car->rigidbody();
    const Vec3 vel = rb ? rb->velocity() : Vec3(0.f);
    const Vec3 angVel = rb ? rb->angularVelocity() : Vec3(0.f);
    const float maxSpeed = car->maxSpeed;
    Transform* tr = transform();

    // Below a tenth of top speed the velocity gives no dependable direction, so the car's nose
    // stands in for it.
    Vec3 heading = Vector3::Magnitude(vel) > maxSpeed * 0.1f ? vel : tr->forward();
    const float corner = Vector3::Angle(tgt->forward(), heading);
    const float spin = Vector3::Magnitude(angVel) * cautiousAngularVelocityFactor;
    const float distance = Vector3::Distance(tgt->position(), tr->position());
    const float desired = DesiredSpeed(maxSpeed, corner, spin, distance);

    const float time = Time::time();
    // The noise is mapped from 0..1 to -1..1, shifting the aim sideways by up to
    // lateralWanderDistance on either side of the target.
    Vec3 aim = tgt->position() +
               tgt->right() * (Mathf::PerlinNoise(time * lateralWanderSpeed, randomPerlin) * 2.f - 1.f) *
                   lateralWanderDistance;

    float accel = ThrottleFor(desired, car->CurrentSpeed());
    // Scales the command to between 1 - accelWanderAmount and 1, so 0.1 gives 90 to 100%. Braking
    // is scaled too.
    accel *= (1.f - accelWanderAmount) + Mathf::PerlinNoise(time * accelWanderSpeed, randomPerlin) * accelWanderAmount;

    Vec3 local = tr->InverseTransformPoint(aim);
    float error = std::atan2(local.x, local.z) * Mathf::Rad2Deg;
    // An aim point 5 m right and 5 m ahead is an error of 45 degrees. The sign of the speed flips
    // the steering when rolling backwards, where the same wheel angle turns the car the other way.
    float steer = Mathf::Clamp(error * steerSensitivity, -1.f, 1.f) * Mathf::Sign(car->CurrentSpeed());

    car->Move(steer, accel);

    // Measured to the wandering aim point, not the target itself. Braking begins with the next
    // step, and nothing here sets driving again.
    if (stopWhenTargetReached && Vector3::Magnitude(local) < reachTargetThreshold) driving = false;
}

void CarAIControlLighto::Reflect(TypeBuilder<CarAIControlLighto>& t) {
    t.Field("cautiousSpeedFactor", &CarAIControlLighto::cautiousSpeedFactor);
    t.Field("cautiousMaxAngle", &CarAIControlLighto::cautiousMaxAngle);
    t.Field("cautiousMaxDistance", &CarAIControlLighto::cautiousMaxDistance);
    t.Field("cautiousAngularVelocityFactor", &CarAIControlLighto::cautiousAngularVelocityFactor);
    t.Field("cautiousMinSpeed", &CarAIControlLighto::cautiousMinSpeed);
    t.Field("cautiousMaxSpeed", &CarAIControlLighto::cautiousMaxSpeed);
    t.Field("steerSensitivity", &CarAIControlLighto::steerSensitivity);
    t.Field("accelSensitivity", &CarAIControlLighto::accelSensitivity);
    t.Field("brakeSensitivity", &CarAIControlLighto::brakeSensitivity);
    t.Field("lateralWanderDistance", &CarAIControlLighto::lateralWanderDistance);
    t.Field("lateralWanderSpeed", &CarAIControlLighto::lateralWanderSpeed);
    t.Field("accelWanderAmount", &CarAIControlLighto::accelWanderAmount);
    t.Field("accelWanderSpeed", &CarAIControlLighto::accelWanderSpeed);
    t.Field("brakeCondition", &CarAIControlLighto::brakeCondition);
    t.Field("driving", &CarAIControlLighto::driving);
    t.Field("target", &CarAIControlLighto::target);
    t.Field("stopWhenTargetReached", &CarAIControlLighto::stopWhenTargetReached);
    t.Field("reachTargetThreshold", &CarAIControlLighto::reachTargetThreshold);
}

WF_COMPONENT(CarAIControlLighto)
