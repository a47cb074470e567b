#pragma once
// Translates SDL events into the engine's input state (engine/input/Input.h): keyboard by
// physical key, mouse (positions flipped to a bottom-left origin; the mouse stands in for
// one finger while no touch screen has been seen), touch fingers, game controllers with
// hot-plug, and the accelerometer through SDL sensors.
#include <SDL.h>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace wf::input {

// Feed one event. Returns true when it was an input event we used.
bool HandleSdlEvent(const SDL_Event& e);

// Opens the game controllers and accelerometers already present (hot-plugged ones are
// opened from their events). Safe to call without SDL's subsystems: it initialises the
// game-controller and sensor subsystems it needs.
void InitSdlInput();
void ShutdownSdlInput();

// Helpers, exposed for tests.
KeyCode KeyFromScancode(SDL_Scancode sc);
// SDL accelerometer reading (m/s², device axes, gravity pointing away from the ground) to
// the engine's convention: in g, screen axes of the current orientation, (0, 0, -1) lying
// flat face up.
Vec3 AccelerationFromSensor(const float data[3], SDL_DisplayOrientation orientation);

}  // namespace wf::input
