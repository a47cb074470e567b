#pragma once
// The device's Back key as the menus read it: Escape on keyboards, Back on game pads.
#include "engine/input/Input.h"

namespace MenuInput {
inline bool BackPressed() {
    if (wf::Input::GetKeyDown(wf::KeyCode::Escape)) return true;
    const wf::GamepadState& pad = wf::Input::gamepad();
    const int b = int(wf::PadButton::Back);
    return pad.connected && pad.buttons[b] && !pad.prevButtons[b];
}
}  // namespace MenuInput
