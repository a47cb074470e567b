/*
 * Turns the acceleration vector into pitch and roll from -1 to 1, with roll measured from a stored
 * neutral attitude.
 */
#include "game/controls/InputGyro.h"

#include "engine/input/Input.h"
#include "game/core/Config.h"

using namespace wf;

void InputGyro::UpdateMe() { UpdateFrom(Input::acceleration()); }

void InputGyro::UpdateFrom(Vec3 acc) {
    Vec3 a = acc * 90.f;
    pitchReal = a.x;
    rollReal = a.y;
    // Screen facing down: fold the roll beyond +-90 so it stays continuous past vertical.
    if (a.z > 0.f) {
        // For example, a.y = 80 becomes 100 and -80 becomes -100.
        if (a.y > 0.f) rollReal = 180.f - a.y;
        else if (a.y < 0.f) rollReal = -180.f - a.y;
    }
    // In this step neutral follows the device, so roll stays 0; a pending ResetRoll waits until
    // the step is over.
    if (Config::Step == Config::stepInGameButNotReady) {
        defaultRoll = rollReal;
    } else if (haveToSetDefaultRoll) {
        defaultRoll = rollReal;
        haveToSetDefaultRoll = false;
    }
    float r = rollReal - defaultRoll;
    // Takes the short way round: from neutral 170 to -170 gives -340, which becomes 20.
    if (r > 180.f) r -= 360.f;
    else if (r < -180.f) r += 360.f;
    pitch = Mathf::Clamp(pitchReal, -maxPitch, maxPitch) / maxPitch;
    roll = Mathf::Clamp(r, -maxRoll, maxRoll) / maxRoll;
}

void InputGyro::Reflect(TypeBuilder<InputGyro>& t) {
    t.Field("maxPitch", &InputGyro::maxPitch);
    t.Field("maxRoll", &InputGyro::maxRoll);
    t.Method("ResetRoll", &InputGyro::ResetRoll);
}

WF_COMPONENT(InputGyro)
