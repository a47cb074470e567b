/*
 * Turns device events into input state that stays steady for a frame: keys, mouse, touches,
 * gamepad, and named axes and buttons read from JSON. The Feed functions record what arrives
 * between frames, BeginFrame turns the queued part into held states, press and release edges,
 * touches and smoothed axes, and the getters read the result. Everything lives in one file-level
 * state object. Each frame needs BeginFrame before the getters are read and EndFrame after the
 * last read. Overrides set by name win over the devices.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

namespace wf {

namespace {
// Indexed by KeyCode, so the order must follow the enum; a new key needs its name at the same
// position.
const char* kKeyNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8",
    "Alpha9", "Space", "Return", "Escape", "Backspace", "Tab", "LeftShift", "RightShift", "LeftControl",
    "RightControl", "LeftAlt", "RightAlt", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "PageUp", "PageDown",
    "Home", "End", "Insert", "Delete", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadPlus", "KeypadMinus", "KeypadEnter", "Minus", "Equals", "Comma", "Period", "Slash"};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == size_t(KeyCode::Count));

// Both pad tables follow the order of their enums, because the position found by name is cast
// straight to PadAxis or PadButton.
const char* kPadAxes[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
const char* kPadButtons[] = {"South", "East", "West", "North", "Back", "Guide", "Start", "LeftStick", "RightStick",
                             "LeftShoulder", "RightShoulder", "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};

constexpr int kKeys = int(KeyCode::Count);

// One named axis: its bindings and tuning come from axes.json, while value is running state that
// BeginFrame moves.
struct AxisDef {
    std::string name;
    std::vector<KeyCode> positive, negative;
    // Index into the pad's axes, or -1 when the axis has no pad binding.
    int padAxis = -1;
    bool invertPad = false;
    // Gravity and sensitivity are rates per second: at 3, a held key takes a third of a second to
    // go from 0 to 1. Sensitivity also multiplies mouse movement.
    float gravity = 3.f, sensitivity = 3.f, dead = 0.19f;
    bool snap = true;
    // Mouse movement ("mouseX"/"mouseY") scaled by sensitivity, for camera axes.
    int mouseAxis = -1;
    float value = 0.f;  // smoothed keyboard part
};
struct ButtonDef {
    std::string name;
    std::vector<KeyCode> keys;
    std::vector<int> padButtons;
    std::vector<int> mouseButtons;
};

// A finger between its down event and the frame that reports its end. The flags hold events until
// BeginFrame has turned them into a phase.
struct Finger {
    Vec2 pos{0.f}, prevPos{0.f};
    bool began = false;     // down since last frame
    bool ended = false;     // up since last frame
    bool canceled = false;
    bool reportedBegin = false;
};

struct State {
    std::array<bool, kKeys> held{}, down{}, up{};
    // Key events waiting for BeginFrame. A key is never in pendingDown and pendingUp at once; a
    // release that follows a press within the same frame waits in deferredUp instead.
    std::set<int> pendingDown, pendingUp, deferredUp;
    Vec2 mouse{0.f}, prevMouse{0.f}, mouseDelta{0.f}, wheel{0.f}, pendingWheel{0.f};
    std::array<bool, 5> mouseHeld{}, mouseDown{}, mouseUp{};
    std::set<int> pendingMouseDown, pendingMouseUp, deferredMouseUp;
    bool mousePresent = true;
    // While set, the left mouse button also drives a finger stored under id -1.
    bool mouseTouch = false;
    std::map<int, Finger> fingers;
    std::vector<Touch> touches;
    GamepadState pad;
    Vec3 accel{0, 0, -1};
    bool accelPresent = false;
    std::vector<AxisDef> axes;
    std::vector<ButtonDef> buttons;
    std::map<std::string, float> axisOverride;
    std::map<std::string, Vec2> actionOverride;
    std::map<std::string, bool> buttonOverride;
    // Named button states of the previous and the current frame; their difference gives the press
    // and release edges.
    std::map<std::string, bool> buttonPrev, buttonNow;
};
State g;

// The pointer goes into g.axes and is valid until LoadAxes refills the list. With duplicate names
// the first one wins.
AxisDef* FindAxis(const std::string& n) {
    for (auto& a : g.axes)
        if (a.name == n) return &a;
    return nullptr;
}
const ButtonDef* FindButton(const std::string& n) {
    for (auto& b : g.buttons)
        if (b.name == n) return &b;
    return nullptr;
}
// Rescales what lies outside the dead zone so the output starts at 0 instead of jumping. With dead
// 0.19, an input of -0.595 gives (0.595 - 0.19) / 0.81 = 0.5, returned as -0.5. The lower bound on
// the divisor avoids a division by zero when dead is 1.
float DeadZone(float v, float dead) {
    float a = std::fabs(v);
    if (a < dead) return 0.f;
    return Mathf::Sign(v) * std::min(1.f, (a - dead) / std::max(1e-4f, 1.f - dead));
}
bool AnyHeld(const std::vector<KeyCode>& ks) {
    for (KeyCode k : ks)
        if (g.held[int(k)]) return true;
    return false;
}
// A named button is held while at least one of its keys, pad buttons or mouse buttons is held.
bool RawButton(const ButtonDef& b) {
    for (KeyCode k : b.keys)
        if (g.held[int(k)]) return true;
    for (int p : b.padButtons)
        if (g.pad.connected && g.pad.buttons[p]) return true;
    // The range check is needed here because LoadAxes accepts any integer as a mouse button.
    for (int m : b.mouseButtons)
        if (m >= 0 && m < 5 && g.mouseHeld[m]) return true;
    return false;
}
}  // namespace

// Exact names are tried first, then single characters, so "a" gives A and "5" gives Alpha5. Longer
// names are case-sensitive: "space" gives None.
KeyCode KeyFromName(const std::string& name) {
    for (int i = 0; i < kKeys; ++i)
        if (name == kKeyNames[i]) return KeyCode(i);
    // Single letters and digits in any case.
    if (name.size() == 1) {
        // The cast matters: toupper is undefined for negative char values, which non-ASCII bytes
        // can have.
        char c = char(std::toupper((unsigned char)name[0]));
        // Relies on A to Z, and below on Alpha0 to Alpha9, being consecutive in KeyCode.
        if (c >= 'A' && c <= 'Z') return KeyCode(int(KeyCode::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return KeyCode(int(KeyCode::Alpha0) + (c - '0'));
    }
    return KeyCode::None;
}
const char* KeyName(KeyCode k) { return int(k) >= 0 && int(k) < kKeys ? kKeyNames[int(k)] : "None"; }

// A failed lookup returns LeftX, which is also a valid answer, so only ok tells the two apart; it
// may be null.
PadAxis PadAxisFromName(const std::string& n, bool* ok) {
    for (int i = 0; i < int(PadAxis::Count); ++i)
        if (n == kPadAxes[i]) {
            if (ok) *ok = true;
            return PadAxis(i);
        }
    if (ok) *ok = false;
    return PadAxis::LeftX;
}
PadButton PadButtonFromName(const std::string& n, bool* ok) {
    for (int i = 0; i < int(PadButton::Count); ++i)
        if (n == kPadButtons[i]) {
            if (ok) *ok = true;
            return PadButton(i);
        }
    if (ok) *ok = false;
    return PadButton::South;
}

namespace Input {

// The key indexes the array directly, so it must be below KeyCode::Count. None reads as not held,
// since FeedKey refuses it.
bool GetKey(KeyCode k) { return g.held[int(k)]; }
bool GetKeyDown(KeyCode k) { return g.down[int(k)]; }
bool GetKeyUp(KeyCode k) { return g.up[int(k)]; }
// Counts mouse buttons as keys, but not gamepad buttons or touches.
bool anyKey() {
    return std::any_of(g.held.begin(), g.held.end(), [](bool b) { return b; }) ||
           std::any_of(g.mouseHeld.begin(), g.mouseHeld.end(), [](bool b) { return b; });
}
bool anyKeyDown() {
    return std::any_of(g.down.begin(), g.down.end(), [](bool b) { return b; }) ||
           std::any_of(g.mouseDown.begin(), g.mouseDown.end(), [](bool b) { return b; });
}

// The keyboard part is exactly -1, 0 or 1, without smoothing; opposite keys held together cancel
// to 0.
float GetAxisRaw(const std::string& name) {
    if (auto it = g.axisOverride.find(name); it != g.axisOverride.end()) return it->second;
    AxisDef* a = FindAxis(name);
    if (!a) {
        Log::Error("Input axis \"{}\" is not set up (assets/input/axes.json)", name);
        return 0.f;
    }
    float k = (AnyHeld(a->positive) ? 1.f : 0.f) - (AnyHeld(a->negative) ? 1.f : 0.f);
    float p = 0.f;
    if (a->padAxis >= 0 && g.pad.connected) p = DeadZone(g.pad.axes[a->padAxis], a->dead) * (a->invertPad ? -1 : 1);
    // Mouse movement is not clamped, so a mouse axis can go beyond 1.
    if (a->mouseAxis >= 0) p += g.mouseDelta[a->mouseAxis] * a->sensitivity;
    // The stronger source wins rather than the sum, so keys and stick together do not exceed what
    // either gives alone; a tie goes to the keyboard.
    return std::fabs(p) > std::fabs(k) ? p : k;
}

// Like GetAxisRaw, but the keyboard part is the value BeginFrame has smoothed; pad and mouse are
// used as they are.
float GetAxis(const std::string& name) {
    if (auto it = g.axisOverride.find(name); it != g.axisOverride.end()) return it->second;
    AxisDef* a = FindAxis(name);
    if (!a) {
        Log::Error("Input axis \"{}\" is not set up (assets/input/axes.json)", name);
        return 0.f;
    }
    float p = 0.f;
    if (a->padAxis >= 0 && g.pad.connected) p = DeadZone(g.pad.axes[a->padAxis], a->dead) * (a->invertPad ? -1 : 1);
    if (a->mouseAxis >= 0) p += g.mouseDelta[a->mouseAxis] * a->sensitivity;
    return std::fabs(p) > std::fabs(a->value) ? p : a->value;
}

bool HasAxis(const std::string& name) { return FindAxis(name) != nullptr; }

bool GetButton(const std::string& name) {
    if (auto it = g.buttonOverride.find(name); it != g.buttonOverride.end()) return it->second;
    // Reads the state taken at BeginFrame, so the answer does not change within a frame when a
    // device does.
    auto it = g.buttonNow.find(name);
    if (it != g.buttonNow.end()) return it->second;
    if (!FindButton(name)) Log::Error("Input button \"{}\" is not set up (assets/input/axes.json)", name);
    return false;
}
// The edge belongs to the whole button: pressing a second bound key while the first is held is not
// a new press.
bool GetButtonDown(const std::string& name) {
    bool now = GetButton(name);
    return now && !g.buttonPrev[name];
}
bool GetButtonUp(const std::string& name) {
    bool now = GetButton(name);
    return !now && g.buttonPrev[name];
}

// Follows FeedMousePosition at once, while mouseDelta changes only at BeginFrame.
Vec2 mousePosition() { return g.mouse; }
Vec2 mouseDelta() { return g.mouseDelta; }
Vec2 mouseScrollDelta() { return g.wheel; }
bool GetMouseButton(int b) { return b >= 0 && b < 5 && g.mouseHeld[b]; }
bool GetMouseButtonDown(int b) { return b >= 0 && b < 5 && g.mouseDown[b]; }
bool GetMouseButtonUp(int b) { return b >= 0 && b < 5 && g.mouseUp[b]; }
bool mousePresent() { return g.mousePresent; }

int touchCount() { return int(g.touches.size()); }
Touch GetTouch(int i) {
    if (i < 0 || i >= int(g.touches.size())) return Touch{};
    return g.touches[size_t(i)];
}
// Refers to the live list, which BeginFrame rebuilds; copy it to keep touches longer than a frame.
const std::vector<Touch>& touches() { return g.touches; }
bool touchSupported() { return true; }
bool multiTouchEnabled() { return true; }

Vec3 acceleration() { return g.accel; }
bool accelerometerPresent() { return g.accelPresent; }
const GamepadState& gamepad() { return g.pad; }

// An empty result means no override is set, which differs from an override of zero.
std::optional<Vec2> ActionOverride(const std::string& action) {
    auto it = g.actionOverride.find(action);
    if (it == g.actionOverride.end()) return std::nullopt;
    return it->second;
}
std::optional<bool> ButtonOverride(const std::string& name) {
    auto it = g.buttonOverride.find(name);
    if (it == g.buttonOverride.end()) return std::nullopt;
    return it->second;
}

void FeedKey(KeyCode k, bool down) {
    int i = int(k);
    if (i <= 0 || i >= kKeys) return;
    if (down) {
        // A repeated down for a key already held is harmless: BeginFrame sets the down edge only
        // when the key was not held.
        g.pendingDown.insert(i);
        g.pendingUp.erase(i);
    } else {
        if (g.pendingDown.count(i))
            g.deferredUp.insert(i);  // pressed and released within one frame: release next frame
        else
            g.pendingUp.insert(i);
    }
}
void FeedMousePosition(Vec2 p) {
    g.mouse = p;
    // The pending press is checked too, because mouseHeld changes only at BeginFrame and a move
    // right after the press would otherwise be lost.
    if (g.mouseTouch && (g.mouseHeld[0] || g.pendingMouseDown.count(0))) FeedTouchMove(-1, p);
}
void FeedMouseButton(int b, bool down) {
    if (b < 0 || b >= 5) return;
    if (down) {
        g.pendingMouseDown.insert(b);
        g.pendingMouseUp.erase(b);
    } else if (g.pendingMouseDown.count(b)) {
        g.deferredMouseUp.insert(b);
    } else {
        g.pendingMouseUp.insert(b);
    }
    if (g.mouseTouch && b == 0) {
        if (down)
            FeedTouchDown(-1, g.mouse);
        else
            FeedTouchUp(-1, g.mouse);
    }
}
// Several wheel events between two frames add up; BeginFrame hands over the sum and starts again
// from zero.
void FeedMouseWheel(Vec2 d) { g.pendingWheel += d; }
void SetMousePresent(bool p) { g.mousePresent = p; }
void SetMouseEmulatesTouch(bool on) { g.mouseTouch = on; }

// Starts a fresh record even if the id was in use. Equal positions keep the first delta at zero.
void FeedTouchDown(int id, Vec2 p) {
    Finger& f = g.fingers[id];
    f = Finger{};
    f.pos = f.prevPos = p;
    f.began = true;
}
void FeedTouchMove(int id, Vec2 p) {
    auto it = g.fingers.find(id);
    if (it == g.fingers.end()) return;
    it->second.pos = p;
}
// Only marks the finger; BeginFrame still has to report its last phase before erasing it.
void FeedTouchUp(int id, Vec2 p, bool canceled) {
    auto it = g.fingers.find(id);
    if (it == g.fingers.end()) return;
    it->second.pos = p;
    it->second.ended = true;
    it->second.canceled = canceled;
}
void FeedGamepadConnected(bool connected, const std::string& name) {
    // Resets on connecting and disconnecting alike, so no button or stick value outlives the
    // device.
    g.pad = GamepadState{};
    g.pad.connected = connected;
    g.pad.name = name;
}
void FeedGamepadAxis(PadAxis a, float v) {
    if (int(a) >= 0 && int(a) < int(PadAxis::Count)) g.pad.axes[int(a)] = v;
}
void FeedGamepadButton(PadButton b, bool down) {
    if (int(b) >= 0 && int(b) < int(PadButton::Count)) g.pad.buttons[int(b)] = down;
}
void FeedAcceleration(Vec3 a, bool present) {
    g.accel = a;
    g.accelPresent = present;
}
// An override is looked up before the axis itself, so it also works for names missing from
// axes.json. An empty value removes it.
void SetAxisOverride(const std::string& axis, std::optional<float> v) {
    if (v)
        g.axisOverride[axis] = *v;
    else
        g.axisOverride.erase(axis);
}
void SetActionOverride(const std::string& action, std::optional<Vec2> v) {
    if (v)
        g.actionOverride[action] = *v;
    else
        g.actionOverride.erase(action);
}
void SetButtonOverride(const std::string& name, std::optional<bool> v) {
    if (v)
        g.buttonOverride[name] = *v;
    else
        g.buttonOverride.erase(name);
}

// Replaces all bindings. The lists are cleared first, so a missing or invalid file leaves no named
// axes or buttons.
void LoadAxes() try {
    g.axes.clear();
    g.buttons.clear();
    auto text = Resources::LoadText("input/axes.json", false);
    if (!text) {
        Log::Warn("assets/input/axes.json not found: no named axes");
        return;
    }
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("assets/input/axes.json is not valid JSON: no named axes");
        return;
    }
    // An unknown key is logged and skipped; the rest of the entry still loads.
    auto keys = [](const nlohmann::json& arr, const std::string& where) {
        std::vector<KeyCode> out;
        if (!arr.is_array()) return out;
        for (auto& k : arr) {
            KeyCode c = k.is_string() ? KeyFromName(k.get<std::string>()) : KeyCode::None;
            if (c == KeyCode::None)
                Log::Error("assets/input/axes.json: {}: unknown key {}", where, k.dump());
            else
                out.push_back(c);
        }
        return out;
    };
    for (auto& a : j.value("axes", nlohmann::json::array())) {
        AxisDef d;
        d.name = a.value("name", "");
        if (d.name.empty()) continue;
        d.positive = keys(a.value("positive", nlohmann::json::array()), d.name);
        d.negative = keys(a.value("negative", nlohmann::json::array()), d.name);
        if (a.contains("padAxis") && a["padAxis"].is_string()) {
            bool ok;
            PadAxis pa = PadAxisFromName(a["padAxis"].get<std::string>(), &ok);
            if (ok) d.padAxis = int(pa);
            else Log::Error("assets/input/axes.json: {}: unknown pad axis", d.name);
        }
        std::string mouse = a.value("mouse", "");
        if (mouse == "x") d.mouseAxis = 0;
        if (mouse == "y") d.mouseAxis = 1;
        d.invertPad = a.value("invert", false);
        d.gravity = a.value("gravity", 3.f);
        d.sensitivity = a.value("sensitivity", 3.f);
        d.dead = a.value("dead", 0.19f);
        d.snap = a.value("snap", true);
        g.axes.push_back(d);
    }
    for (auto& b : j.value("buttons", nlohmann::json::array())) {
        ButtonDef d;
        d.name = b.value("name", "");
        if (d.name.empty()) continue;
        d.keys = keys(b.value("keys", nlohmann::json::array()), d.name);
        for (auto& p : b.value("padButtons", nlohmann::json::array())) {
            bool ok;
            PadButton pb = PadButtonFromName(p.is_string() ? p.get<std::string>() : "", &ok);
            if (ok) d.padButtons.push_back(int(pb));
        }
        for (auto& m : b.value("mouse", nlohmann::json::array()))
            if (m.is_number_integer()) d.mouseButtons.push_back(m.get<int>());
        g.buttons.push_back(d);
    }
} catch (const nlohmann::json::exception& e) {
    // A field of the wrong type: the message names the file and the field.
    Log::Error("assets/input/axes.json: {}; no named axes", e.what());
    // Drops the entries read before the exception, so a bad file never leaves half a set of
    // bindings.
    g.axes.clear();
    g.buttons.clear();
}

// Clears device state, pending events and overrides but keeps the loaded bindings, so LoadAxes
// need not run again. Mouse settings such as touch emulation return to their defaults too.
void Reset() {
    auto axes = std::move(g.axes);
    auto buttons = std::move(g.buttons);
    g = State{};
    g.axes = std::move(axes);
    g.buttons = std::move(buttons);
    for (auto& a : g.axes) a.value = 0;
}

void BeginFrame() {
    g.down.fill(false);
    g.up.fill(false);
    for (int k : g.pendingDown) {
        if (!g.held[k]) g.down[k] = true;
        g.held[k] = true;
    }
    for (int k : g.pendingUp) {
        if (g.held[k]) g.up[k] = true;
        g.held[k] = false;
    }
    g.pendingDown.clear();
    // Lets a quick tap be seen: a press and release between two frames give down and held in this
    // frame, then up in the next. The move must come after the loop above, or the release would
    // take effect at once.
    g.pendingUp = std::move(g.deferredUp);
    g.deferredUp.clear();

    g.mouseDown.fill(false);
    g.mouseUp.fill(false);
    for (int b : g.pendingMouseDown) {
        if (!g.mouseHeld[b]) g.mouseDown[b] = true;
        g.mouseHeld[b] = true;
    }
    for (int b : g.pendingMouseUp) {
        if (g.mouseHeld[b]) g.mouseUp[b] = true;
        g.mouseHeld[b] = false;
    }
    g.pendingMouseDown.clear();
    g.pendingMouseUp = std::move(g.deferredMouseUp);
    g.deferredMouseUp.clear();
    // Must be taken before prevMouse is overwritten on the next line.
    g.mouseDelta = g.mouse - g.prevMouse;
    g.prevMouse = g.mouse;
    g.wheel = g.pendingWheel;
    g.pendingWheel = Vec2(0.f);

    // Touches: report each finger once per frame with its phase.
    g.touches.clear();
    float dt = Time::unscaledDeltaTime();
    // Finished fingers are erased after the loop, since erasing the current map entry would break
    // the iteration.
    std::vector<int> gone;
    int emulatedId = 0;
    for (auto& [id, f] : g.fingers) {
        Touch t;
        // Game code sees the emulated mouse finger, stored as -1, as finger 0.
        t.fingerId = id < 0 ? emulatedId : id;
        t.position = f.pos;
        t.deltaPosition = f.pos - f.prevPos;
        t.deltaTime = dt;
        // Began is checked before ended, so a tap shorter than a frame is reported as Began now
        // and Ended in the next frame.
        if (f.began && !f.reportedBegin) {
            t.phase = TouchPhase::Began;
            t.deltaPosition = Vec2(0.f);
            f.reportedBegin = true;
            f.began = false;
        } else if (f.ended) {
            t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            gone.push_back(id);
        } else {
            t.phase = glm::length(t.deltaPosition) > 0.f ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        f.prevPos = f.pos;
        g.touches.push_back(t);
    }
    for (int id : gone) g.fingers.erase(id);

    // Keyboard part of the axes, smoothed by sensitivity and gravity.
    float udt = Time::unscaledDeltaTime();
    for (auto& a : g.axes) {
        float target = (AnyHeld(a.positive) ? 1.f : 0.f) - (AnyHeld(a.negative) ? 1.f : 0.f);
        if (target != 0.f) {
            // With snap, reversing direction starts from 0 instead of first running back through
            // the old side: from 0.8 with the opposite key held, the value drops to 0 and then
            // heads for -1.
            if (a.snap && a.value != 0.f && Mathf::Sign(a.value) != Mathf::Sign(target)) a.value = 0.f;
            a.value = Mathf::MoveTowards(a.value, target, a.sensitivity * udt);
        } else {
            // Without a key, or with both directions held, the value falls back to 0 at the
            // gravity rate.
            a.value = Mathf::MoveTowards(a.value, 0.f, a.gravity * udt);
        }
    }
    // The copy must come before the new states are computed, or no edge would ever show.
    g.buttonPrev = g.buttonNow;
    for (auto& b : g.buttons) g.buttonNow[b.name] = RawButton(b);
    // Applied last so that overrides replace the device state and count as previous state in the
    // next frame.
    for (auto& [n, v] : g.buttonOverride) g.buttonNow[n] = v;
}

// Keeps this frame's pad buttons for comparison in the next, so it must run after the frame's pad
// edges have been read.
void EndFrame() {
    for (int i = 0; i < int(PadButton::Count); ++i) g.pad.prevButtons[i] = g.pad.buttons[i];
}

}  // namespace Input
}  // namespace wf
