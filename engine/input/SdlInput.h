#pragma once
// Hands SDL's keyboard, mouse, touch, game-pad and sensor events to the input devices
// (engine/input/Input.h). Called by the platform back end for every event it does not
// handle itself. Keyboard by physical key; mouse positions flipped to a bottom-left origin
// (the mouse stands in for one finger while no touch screen has been seen); touch fingers
// with small reused ids; game controllers with hot-plug; the accelerometer through SDL
// sensors.
#include <SDL.h>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace wf::input {

// Feeds one event. The first call also opens the controllers and sensors (InitSdlInput).
void HandleSdlEvent(const SDL_Event& e);
// The same, telling whether the event was an input event we used (tests, tools).
bool TranslateSdlEvent(const SDL_Event& e);

// Opens the game controllers and accelerometers already present (hot-plugged ones are
// opened from their events), initialising SDL's game-controller and sensor subsystems as
// needed. Called by the first HandleSdlEvent; calling it again does nothing.
void InitSdlInput();
void ShutdownSdlInput();

// Helpers, exposed for tests.
KeyCode KeyFromScancode(SDL_Scancode sc);
// SDL accelerometer reading (m/s², device axes, gravity pointing away from the ground) to
// the engine's convention: in g, screen axes of the current orientation, (0, 0, -1) lying
// flat face up.
Vec3 AccelerationFromSensor(const float data[3], SDL_DisplayOrientation orientation);

}  // namespace wf::input
