#pragma once
// Input state for one frame: keys, mouse, touches, game pad, accelerometer, named axes and
// buttons. Device back ends (SDL) and the --script player feed it through the Feed*
// functions; game code reads it. Positions are pixels with the origin at the BOTTOM-left
// (as touch APIs report them); the GUI uses top-left.
#include <optional>
#include <string>
#include <vector>
#include "engine/core/Math.h"

namespace wf {

enum class KeyCode : int {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab, LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow, PageUp, PageDown, Home, End, Insert, Delete,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPlus, KeypadMinus, KeypadEnter, Minus, Equals, Comma, Period, Slash,
    Count
};
// "W", "Space", "UpArrow", "Escape", "F11", "Alpha1" ...
KeyCode KeyFromName(const std::string& name);
const char* KeyName(KeyCode k);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.f};       // pixels, origin bottom-left
    Vec2 deltaPosition{0.f};
    TouchPhase phase = TouchPhase::Began;
    float deltaTime = 0.f;
    int tapCount = 1;
};

enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
enum class PadButton {
    South, East, West, North, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
PadAxis PadAxisFromName(const std::string& n, bool* ok = nullptr);
PadButton PadButtonFromName(const std::string& n, bool* ok = nullptr);

struct GamepadState {
    bool connected = false;
    std::string name;
    float axes[int(PadAxis::Count)] = {};  // sticks -1..1 (up is +1 on Y), triggers 0..1
    bool buttons[int(PadButton::Count)] = {};
    bool prevButtons[int(PadButton::Count)] = {};
};

namespace Input {
// ---- reading ----
bool GetKey(KeyCode k);
bool GetKeyDown(KeyCode k);
bool GetKeyUp(KeyCode k);
bool anyKey();
bool anyKeyDown();
// Named axes from assets/input/axes.json, smoothed like the classic axis manager.
float GetAxis(const std::string& name);
float GetAxisRaw(const std::string& name);
bool GetButton(const std::string& name);
bool GetButtonDown(const std::string& name);
bool GetButtonUp(const std::string& name);
bool HasAxis(const std::string& name);

Vec2 mousePosition();  // origin bottom-left
Vec2 mouseDelta();
Vec2 mouseScrollDelta();
bool GetMouseButton(int b);
bool GetMouseButtonDown(int b);
bool GetMouseButtonUp(int b);
bool mousePresent();

int touchCount();
Touch GetTouch(int i);
const std::vector<Touch>& touches();
bool touchSupported();
bool multiTouchEnabled();

Vec3 acceleration();  // in g; (0, 0, -1) lying flat face up
bool accelerometerPresent();
const GamepadState& gamepad();

// Value a --script forces on a named input action ("LeftPad"...), if any.
std::optional<Vec2> ActionOverride(const std::string& action);
std::optional<bool> ButtonOverride(const std::string& name);

// ---- feeding (device back ends, script player, tests) ----
void FeedKey(KeyCode k, bool down);
void FeedMousePosition(Vec2 bottomLeftPixels);
void FeedMouseButton(int b, bool down);
void FeedMouseWheel(Vec2 delta);
void SetMousePresent(bool p);
// Touches: began/moved/ended per finger; stationary is derived.
void FeedTouchDown(int fingerId, Vec2 bottomLeftPixels);
void FeedTouchMove(int fingerId, Vec2 bottomLeftPixels);
void FeedTouchUp(int fingerId, Vec2 bottomLeftPixels, bool canceled = false);
void FeedGamepadConnected(bool connected, const std::string& name = "");
void FeedGamepadAxis(PadAxis a, float v);
void FeedGamepadButton(PadButton b, bool down);
void FeedAcceleration(Vec3 g, bool present = true);
void SetAxisOverride(const std::string& axis, std::optional<float> v);
void SetActionOverride(const std::string& action, std::optional<Vec2> v);
void SetButtonOverride(const std::string& name, std::optional<bool> v);
// Mouse acts as finger 0 on the desktop.
void SetMouseEmulatesTouch(bool on);

// ---- engine side ----
void LoadAxes();  // assets/input/axes.json
void Reset();
void BeginFrame();  // applies the events fed since the last frame
void EndFrame();
}  // namespace Input

}  // namespace wf
