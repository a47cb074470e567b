#pragma once
// Response curves of the flight input, on "Main Camera". Each curve maps an input magnitude
// 0..1 to an output magnitude 0..1; PlayerMoveCopter2 keeps the sign itself. The shapes are
// authored in the scene; the constructor values below are the tuned defaults so that a scene
// that leaves them out still flies well.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class ControlSettings : public wf::Component {
public:
    wf::AnimationCurve FORWARD_CURVE;
    wf::AnimationCurve TURN_CURVE;
    wf::AnimationCurve STRAFE_CURVE;
    wf::AnimationCurve THRUST_CURVE;
    wf::AnimationCurve GYRO_CURVE;
    // Kept for other control schemes; nothing reads them today.
    wf::AnimationCurve TURN_CURVE_STICK;
    wf::AnimationCurve TURN_CURVE_WHEEL;
    wf::AnimationCurve TURN_CURVE_TILT;

    ControlSettings();

    // The tuned default shapes (also used by tests and tools).
    static wf::AnimationCurve DefaultForward();
    static wf::AnimationCurve DefaultTurn();
    static wf::AnimationCurve DefaultStrafe();
    static wf::AnimationCurve DefaultThrust();
    static wf::AnimationCurve DefaultGyro();

    static void Reflect(wf::TypeBuilder<ControlSettings>& t);
};
