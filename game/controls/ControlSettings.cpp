#include "game/controls/ControlSettings.h"

using wf::AnimationCurve;
using wf::Keyframe;

// Keys are {time, value, inTangent, outTangent}. All curves start at 0 (a released stick
// writes 0) and end at 1 (full deflection keeps full authority).

// Forward: soft around the centre so small stick moves trim the speed, full push is full speed.
AnimationCurve ControlSettings::DefaultForward() {
    return AnimationCurve({{0.f, 0.f, 0.f, 0.4f}, {0.5f, 0.32f, 1.1f, 1.1f}, {1.f, 1.f, 1.6f, 0.f}});
}
// Turn: the strongest expo, the yaw is the most sensitive axis on a thumb stick or a key.
AnimationCurve ControlSettings::DefaultTurn() {
    return AnimationCurve({{0.f, 0.f, 0.f, 0.3f}, {0.5f, 0.28f, 1.1f, 1.1f}, {1.f, 1.f, 1.8f, 0.f}});
}
// Strafe: close to linear with a gentle start.
AnimationCurve ControlSettings::DefaultStrafe() {
    return AnimationCurve({{0.f, 0.f, 0.f, 0.6f}, {0.5f, 0.4f, 1.f, 1.f}, {1.f, 1.f, 1.4f, 0.f}});
}
// Thrust: linear, so that the engine start threshold (0.2) sits where the stick says.
AnimationCurve ControlSettings::DefaultThrust() { return AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f); }
// Tilt: a small dead band around the held attitude, then a steady rise.
AnimationCurve ControlSettings::DefaultGyro() {
    return AnimationCurve({{0.f, 0.f, 0.f, 0.f}, {0.08f, 0.f, 0.f, 0.9f}, {1.f, 1.f, 1.2f, 0.f}});
}

ControlSettings::ControlSettings()
    : FORWARD_CURVE(DefaultForward()),
      TURN_CURVE(DefaultTurn()),
      STRAFE_CURVE(DefaultStrafe()),
      THRUST_CURVE(DefaultThrust()),
      GYRO_CURVE(DefaultGyro()),
      TURN_CURVE_STICK(DefaultTurn()),
      TURN_CURVE_WHEEL(DefaultTurn()),
      TURN_CURVE_TILT(DefaultGyro()) {}

void ControlSettings::Reflect(wf::TypeBuilder<ControlSettings>& t) {
    t.Field("FORWARD_CURVE", &ControlSettings::FORWARD_CURVE);
    t.Field("TURN_CURVE", &ControlSettings::TURN_CURVE);
    t.Field("STRAFE_CURVE", &ControlSettings::STRAFE_CURVE);
    t.Field("THRUST_CURVE", &ControlSettings::THRUST_CURVE);
    t.Field("GYRO_CURVE", &ControlSettings::GYRO_CURVE);
    t.Field("TURN_CURVE_STICK", &ControlSettings::TURN_CURVE_STICK);
    t.Field("TURN_CURVE_WHEEL", &ControlSettings::TURN_CURVE_WHEEL);
    t.Field("TURN_CURVE_TILT", &ControlSettings::TURN_CURVE_TILT);
}

WF_COMPONENT(ControlSettings)
