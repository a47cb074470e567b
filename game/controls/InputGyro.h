#pragma once
// Device tilt as two normalised values: pitch (side-to-side tilt, turns) and roll
// (forward/backward tilt measured from a neutral attitude, flies forward or back).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

class InputGyro : public wf::Component {
public:
    float defaultRoll = 0.f;   // neutral roll, degrees
    float pitch = 0.f, roll = 0.f;          // -1..1
    float pitchReal = 0.f, rollReal = 0.f;  // degrees
    float maxPitch = 35.f;
    float maxRoll = 26.f;
    bool haveToSetDefaultRoll = false;

    void StartMe() {}
    void UpdateMe();
    // One update from an acceleration vector in g (what UpdateMe reads from the device).
    void UpdateFrom(wf::Vec3 acceleration);
    // The current attitude becomes neutral on the next update.
    void ResetRoll() { haveToSetDefaultRoll = true; }

    static void Reflect(wf::TypeBuilder<InputGyro>& t);
};
