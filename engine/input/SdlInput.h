#pragma once
// Hands SDL's keyboard, mouse, touch, game-pad and sensor events to the input devices.
// Called by the platform back end for every event it does not handle itself.
union SDL_Event;

namespace wf::input {
void HandleSdlEvent(const SDL_Event& e);
}  // namespace wf::input
