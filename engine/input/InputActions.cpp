/*
 * Builds action maps from JSON and turns raw device state into named actions with values, press
 * flags, phases and callbacks. Once per frame InputActionSystem calls UpdateAll, which evaluates
 * the actions of each live asset; an enabled action reads its bindings through
 * ControlPaths::ReadControl, where hardware competes with values fed by on-screen controls. The
 * list of live assets and the two stores of virtual values are shared by the whole program. An
 * action must be enabled before evaluation has any effect on it, and its read functions return
 * what the latest evaluation stored, not the present device state.
 */
#include "engine/input/InputActions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <stdexcept>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace wf {

namespace {

// Two thresholds give hysteresis, so a trigger resting near one value does not flicker. At 0.45 on
// the way up an action is not pressed yet; falling back from 0.6 to 0.45 it still is, until it
// drops below 0.375.
constexpr float kPressPoint = 0.5f;
constexpr float kReleasePoint = 0.375f;
// Radial dead zone of game-pad sticks.
constexpr float kStickDeadMin = 0.125f, kStickDeadMax = 0.925f;

// The cast to unsigned char matters: tolower is undefined for negative values, which a plain char
// can hold for non-ASCII bytes.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}
bool IEquals(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// Never freed, so that an asset destroyed during static destruction still finds it.
std::vector<InputActionAsset*>& LiveAssets() {
    static auto* v = new std::vector<InputActionAsset*>();
    return *v;
}
// Held values of on-screen controls, keyed by canonical path. A value stays over frames until it
// is set to zero or cleared; a missing entry means the control is at rest.
std::map<std::string, Vec2>& Virtual() {
    static std::map<std::string, Vec2> m;
    return m;
}
// Motion sent to delta controls ("<Mouse>/delta", "scroll"), summed until the next
// evaluation of the actions reads it, then reset: a drag that stops moving reads zero.
std::map<std::string, Vec2>& VirtualDelta() {
    static std::map<std::string, Vec2> m;
    return m;
}

// "<Keyboard>/W" -> device "keyboard", control "w"; "<Gamepad>/leftStick/x" -> "gamepad",
// "leftstick/x". Anything else -> empty device.
struct PathParts {
    std::string device, control;
};
// Both halves come out in lower case, so later comparisons can be exact. "<Gamepad>" without a
// slash yields a device and an empty control, while a composite kind such as "1DAxis" yields no
// device at all.
PathParts SplitPath(const std::string& path) {
    PathParts p;
    if (path.size() < 3 || path[0] != '<') return p;
    size_t close = path.find('>');
    if (close == std::string::npos) return p;
    p.device = Lower(path.substr(1, close - 1));
    size_t slash = path.find('/', close);
    if (slash != std::string::npos) p.control = Lower(path.substr(slash + 1));
    return p;
}
// Key for the virtual stores. The writer and the binding may differ in case: "<Gamepad>/leftStick"
// and "<gamepad>/LeftStick" both become "<gamepad>/leftstick" and so meet in one entry.
std::string CanonicalPath(const std::string& path) {
    PathParts p = SplitPath(path);
    return p.device.empty() ? Lower(path) : "<" + p.device + ">/" + p.control;
}

// Built on first use, with lower-case keys because SplitPath lowers the control. The loops count
// upward from A, Alpha0, Keypad0 and F1, so those runs must stay contiguous and in order in
// KeyCode; inserting an enumerator inside one would shift the keys after it.
const std::map<std::string, KeyCode>& KeyNames() {
    static const std::map<std::string, KeyCode> m = [] {
        std::map<std::string, KeyCode> k;
        for (int i = 0; i < 26; ++i) k[std::string(1, char('a' + i))] = KeyCode(int(KeyCode::A) + i);
        for (int i = 0; i < 10; ++i) {
            k[std::string(1, char('0' + i))] = KeyCode(int(KeyCode::Alpha0) + i);
            k["numpad" + std::to_string(i)] = KeyCode(int(KeyCode::Keypad0) + i);
        }
        // Function keys count from 1, hence the minus one: i = 12 gives F1 + 11, which is F12.
        for (int i = 1; i <= 12; ++i) k["f" + std::to_string(i)] = KeyCode(int(KeyCode::F1) + i - 1);
        const std::pair<const char*, KeyCode> named[] = {
            {"space", KeyCode::Space}, {"enter", KeyCode::Return}, {"escape", KeyCode::Escape},
            {"backspace", KeyCode::Backspace}, {"tab", KeyCode::Tab},
            {"leftshift", KeyCode::LeftShift}, {"rightshift", KeyCode::RightShift},
            {"leftctrl", KeyCode::LeftControl}, {"rightctrl", KeyCode::RightControl},
            {"leftalt", KeyCode::LeftAlt}, {"rightalt", KeyCode::RightAlt},
            {"uparrow", KeyCode::UpArrow}, {"downarrow", KeyCode::DownArrow},
            {"leftarrow", KeyCode::LeftArrow}, {"rightarrow", KeyCode::RightArrow},
            {"pageup", KeyCode::PageUp}, {"pagedown", KeyCode::PageDown}, {"home", KeyCode::Home},
            {"end", KeyCode::End}, {"insert", KeyCode::Insert}, {"delete", KeyCode::Delete},
            {"numpadplus", KeyCode::KeypadPlus}, {"numpadminus", KeyCode::KeypadMinus},
            {"numpadenter", KeyCode::KeypadEnter}, {"minus", KeyCode::Minus}, {"equals", KeyCode::Equals},
            {"comma", KeyCode::Comma}, {"period", KeyCode::Period}, {"slash", KeyCode::Slash},
        };
        for (auto& [n, c] : named) k[n] = c;
        return k;
    }();
    return m;
}

// Rescales the length and keeps the direction, so output grows from 0 at the inner edge instead of
// jumping. A stick at (0.525, 0) gives (0.525 - 0.125) / 0.8 = 0.5, and from 0.925 outward the
// length is 1. The early return also keeps a centred stick from dividing by zero.
Vec2 StickDeadzone(Vec2 v) {
    float m = glm::length(v);
    if (m < kStickDeadMin) return Vec2(0.f);
    float scaled = std::min(1.f, (m - kStickDeadMin) / (kStickDeadMax - kStickDeadMin));
    return v / m * scaled;
}

// Picks a component of a vector control: "x", "y", "up", "down", "left", "right".
bool SubControl(Vec2 v, const std::string& sub, Vec2& out) {
    // A single component lands in x whatever its source, because float reads take x. For (-0.6,
    // 0.2), "left" gives 0.6, "right" gives 0 and "y" gives 0.2 in x. An empty sub passes the
    // whole vector.
    if (sub.empty()) out = v;
    else if (sub == "x") out = {v.x, 0};
    else if (sub == "y") out = {v.y, 0};
    else if (sub == "up") out = {std::max(0.f, v.y), 0};
    else if (sub == "down") out = {std::max(0.f, -v.y), 0};
    else if (sub == "left") out = {std::max(0.f, -v.x), 0};
    else if (sub == "right") out = {std::max(0.f, v.x), 0};
    else return false;
    return true;
}

// The result says whether the path names a known control, not whether it is in use: an unplugged
// pad still returns true with a zero value. FromJson relies on this to check bindings at load
// time, when nothing may be connected.
bool ReadDevice(const PathParts& p, Vec2& out) {
    out = Vec2(0.f);
    const std::string& c = p.control;
    std::string head = c, sub;
    if (size_t s = c.find('/'); s != std::string::npos) {
        head = c.substr(0, s);
        sub = c.substr(s + 1);
    }
    if (p.device == "keyboard") {
        if (c == "anykey") {
            out.x = Input::anyKey() ? 1.f : 0.f;
            return true;
        }
        auto it = KeyNames().find(c);
        if (it == KeyNames().end()) return false;
        out.x = Input::GetKey(it->second) ? 1.f : 0.f;
        return true;
    }
    if (p.device == "gamepad") {
        const GamepadState& g = Input::gamepad();
        // Axes and buttons count as zero while the pad is disconnected, so values left in its
        // state cannot hold an action down.
        auto ax = [&](PadAxis a) { return g.connected ? g.axes[int(a)] : 0.f; };
        auto bt = [&](PadButton b) { return g.connected && g.buttons[int(b)] ? 1.f : 0.f; };
        if (head == "leftstick" || head == "rightstick") {
            Vec2 v = head == "leftstick" ? Vec2(ax(PadAxis::LeftX), ax(PadAxis::LeftY))
                                         : Vec2(ax(PadAxis::RightX), ax(PadAxis::RightY));
            return SubControl(StickDeadzone(v), sub, out);
        }
        if (head == "dpad") {
            // Opposite directions cancel. A diagonal gives (1, 1) with length about 1.41; unlike a
            // 2D composite, a direct binding to the pad is not normalised.
            Vec2 v(bt(PadButton::DpadRight) - bt(PadButton::DpadLeft), bt(PadButton::DpadUp) - bt(PadButton::DpadDown));
            return SubControl(v, sub, out);
        }
        // From here on the controls are single values, so a path such as "leftTrigger/x" is
        // rejected as unknown.
        if (!sub.empty()) return false;
        static const std::map<std::string, PadButton> buttons = {
            {"buttonsouth", PadButton::South}, {"buttoneast", PadButton::East},
            {"buttonwest", PadButton::West}, {"buttonnorth", PadButton::North},
            {"start", PadButton::Start}, {"select", PadButton::Back},
            {"leftshoulder", PadButton::LeftShoulder}, {"rightshoulder", PadButton::RightShoulder},
            {"leftstickpress", PadButton::LeftStick}, {"rightstickpress", PadButton::RightStick},
        };
        if (auto it = buttons.find(c); it != buttons.end()) {
            out.x = bt(it->second);
            return true;
        }
        if (c == "lefttrigger") {
            out.x = ax(PadAxis::LeftTrigger);
            return true;
        }
        if (c == "righttrigger") {
            out.x = ax(PadAxis::RightTrigger);
            return true;
        }
        return false;
    }
    if (p.device == "mouse") {
        // On a touch device the pointer is the system's copy of a finger: its motion belongs
        // to whatever the finger touched (a stick, a button), never to a look drag. Drags of
        // the on-screen look area arrive as virtual deltas instead.
        if (head == "delta") return SubControl(Application::IsTouchDevice() ? Vec2(0.f) : Input::mouseDelta(), sub, out);
        if (head == "position") return SubControl(Input::mousePosition(), sub, out);
        if (head == "scroll") return SubControl(Input::mouseScrollDelta(), sub, out);
        if (!sub.empty()) return false;
        if (c == "leftbutton" || c == "press") out.x = Input::GetMouseButton(0) ? 1.f : 0.f;
        else if (c == "rightbutton") out.x = Input::GetMouseButton(1) ? 1.f : 0.f;
        else if (c == "middlebutton") out.x = Input::GetMouseButton(2) ? 1.f : 0.f;
        else return false;
        return true;
    }
    if (p.device == "touchscreen" || p.device == "pointer") {
        // The prefix is 13 characters long, so "primaryTouch/position" and plain "position" read
        // the same thing.
        std::string t = c.rfind("primarytouch/", 0) == 0 ? c.substr(13) : c;
        const bool any = Input::touchCount() > 0;
        // Only the first touch in the list is read, and no touch reads as zero. A finger that was
        // lifted can still be listed with phase Ended or Canceled, so "press" checks the phase as
        // well as the count.
        Touch first = any ? Input::GetTouch(0) : Touch{};
        if (t == "position") out = any ? first.position : Vec2(0.f);
        else if (t == "delta") out = any ? first.deltaPosition : Vec2(0.f);
        else if (t == "press") out.x = any && first.phase != TouchPhase::Ended && first.phase != TouchPhase::Canceled ? 1.f : 0.f;
        else return false;
        return true;
    }
    return false;
}

float Magnitude(Vec2 v) { return glm::length(v); }

}  // namespace

// ---------------------------------------------------------------- control paths

namespace {
// Decides whether a virtual value is summed or replaced. The slash in the prefix tests admits
// components such as "delta/x" without also matching longer names that merely begin with "delta".
bool IsDeltaControl(const PathParts& p) {
    const std::string& c = p.control;
    return c == "delta" || c == "scroll" || c.rfind("delta/", 0) == 0 || c.rfind("scroll/", 0) == 0 ||
           c == "primarytouch/delta";
}
}  // namespace

namespace ControlPaths {
// Motion adds up while a position or button value replaces the last one. Feeding (3, 0) and then
// (2, 1) to "<Mouse>/delta" before an evaluation reads as (5, 1); the same calls on a stick leave
// (2, 1). Zero erases a held entry, so releasing a control means sending zero.
void SetVirtualControl(const std::string& path, Vec2 value) {
    std::string key = CanonicalPath(path);
    if (IsDeltaControl(SplitPath(path))) {
        VirtualDelta()[key] += value;
        return;
    }
    if (value == Vec2(0.f)) Virtual().erase(key);
    else Virtual()[key] = value;
}
void SetVirtualControl(const std::string& path, float value) { SetVirtualControl(path, Vec2(value, 0.f)); }
void ClearVirtualControls() {
    Virtual().clear();
    VirtualDelta().clear();
}

// Hardware and virtual values are not added: the longest vector wins, and hardware keeps a tie.
// With a pad stick at 0.4 and an on-screen stick at 0.8 on the same path, the result is 0.8. A
// path the device reader does not know still counts as known while a virtual entry exists for it.
Vec2 ReadControl(const std::string& path, bool* known) {
    PathParts p = SplitPath(path);
    Vec2 v(0.f);
    bool ok = !p.device.empty() && ReadDevice(p, v);
    std::string key = CanonicalPath(path);
    for (auto* m : {&Virtual(), &VirtualDelta()}) {
        auto it = m->find(key);
        if (it != m->end()) {
            ok = true;
            if (Magnitude(it->second) > Magnitude(v)) v = it->second;
        }
    }
    if (known) *known = ok;
    return v;
}
}  // namespace ControlPaths

// ---------------------------------------------------------------- callbacks

int InputActionEvent::Add(Handler h, const void* owner) {
    // Each handler gets the next number and removal does not give numbers back, so a stale id does
    // not hit a handler added later.
    int id = next_++;
    handlers_.push_back({id, owner, std::move(h)});
    return id;
}
void InputActionEvent::Remove(int id) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](const Entry& e) { return e.id == id; }),
                    handlers_.end());
}
// The owner is only compared, never dereferenced, so it may point to an object being destroyed.
// Passing null removes the handlers that were added with a null owner.
void InputActionEvent::RemoveOwner(const void* owner) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [owner](const Entry& e) { return e.owner == owner; }),
                    handlers_.end());
}
void InputActionEvent::Invoke(const InputActionCallbackContext& ctx) const {
    // A copy: handlers may subscribe or unsubscribe while being called.
    auto copy = handlers_;
    // Because of the copy, a handler removed during this round is still called in it, and one
    // added during it first runs on the next Invoke.
    for (auto& e : copy)
        if (e.fn) e.fn(ctx);
}

// Uses the press point alone, without hysteresis. At 0.45 on the way to release this returns false
// while the action's IsPressed is still true.
bool InputActionCallbackContext::ReadValueAsButton() const { return Magnitude(value) >= kPressPoint; }

// ---------------------------------------------------------------- actions

std::vector<const InputBinding*> InputAction::bindings() const {
    // The pointers lead into the map's binding vector and become invalid if it grows. A composite
    // appears as one entry, since its parts are not indexed by the action.
    std::vector<const InputBinding*> out;
    for (int i : bindingIndex_) out.push_back(&map_->bindings_[size_t(i)]);
    return out;
}

template <> Vec2 InputAction::ReadValue<Vec2>() const { return enabled_ ? value_ : Vec2(0.f); }
// Buttons, triggers, 1D composites and single components put their value in x, so a float read
// suits them. On a full stick it returns the horizontal part only.
template <> float InputAction::ReadValue<float>() const { return enabled_ ? value_.x : 0.f; }
template <> bool InputAction::ReadValue<bool>() const { return IsPressed(); }

bool InputAction::IsPressed() const { return enabled_ && pressed_; }
// "This frame" is the frame of the latest evaluation (which runs before the frame's fixed
// steps and Update), so the flags hold until the next frame evaluates again.
bool InputAction::WasPressedThisFrame() const { return enabled_ && pressedFrame_ == evaluatedFrame_; }
bool InputAction::WasReleasedThisFrame() const { return enabled_ && releasedFrame_ == evaluatedFrame_; }
// How often this is true depends on the action type: a Button triggers when it crosses the press
// point, a Value on each frame its value changes to something non-zero, and a PassThrough on any
// change, including the return to zero.
bool InputAction::triggered() const { return enabled_ && performedFrame_ == evaluatedFrame_; }

// The strongest binding wins; bindings are not summed, so keyboard and stick together cannot
// exceed what one of them gives. On equal strength the earlier binding keeps its place.
Vec2 InputAction::ReadControls() const {
    const auto& all = map_->bindings_;
    const InputActionAsset* asset = map_->asset_;
    // Returns true when the asset's current restrictions exclude the binding. For composites it is
    // asked about each part, so the groups on the composite entry itself have no influence.
    auto masked = [&](const InputBinding& b) {
        if (asset && asset->bindingMask && !asset->bindingMask->groups.empty()) {
            // The added semicolons make the search match whole names: a mask of "Touch" is found
            // in "Gamepad;Touch" but not in "Touch2". The match is case-sensitive, and a binding
            // without groups is left out whenever a mask is set.
            std::string groups = ";" + b.groups + ";";
            if (groups.find(";" + asset->bindingMask->groups + ";") == std::string::npos) return true;
        }
        // An unset or empty device list restricts nothing. Otherwise the binding's device must
        // equal one of the names, ignoring case.
        if (asset && asset->devices && !asset->devices->empty() && !b.isComposite) {
            std::string dev = SplitPath(b.path).device;
            bool found = false;
            for (auto& d : *asset->devices) found = found || IEquals(d, dev);
            if (!found) return true;
        }
        return false;
    };
    Vec2 best(0.f);
    auto consider = [&](Vec2 v) {
        if (Magnitude(v) > Magnitude(best)) best = v;
    };
    for (size_t k = 0; k < bindingIndex_.size(); ++k) {
        const InputBinding& b = all[size_t(bindingIndex_[k])];
        if (b.isPartOfComposite) continue;  // read through its composite
        if (b.isComposite) {
            // Parts follow the composite in the map's binding list.
            float up = 0, down = 0, left = 0, right = 0, neg = 0, pos = 0;
            // Walks forward until the first entry that is not a part, so the order of the binding
            // list defines which parts belong together. Parts with the same name take the larger
            // value: W and the up arrow held together still give up = 1, not 2.
            for (size_t j = size_t(bindingIndex_[k]) + 1; j < all.size() && all[j].isPartOfComposite; ++j) {
                const InputBinding& part = all[j];
                if (masked(part) || part.path.empty()) continue;
                // The length drops the sign, so the direction comes from the part's name alone. To
                // bind half of a stick, a part needs a one-sided control such as "leftStick/left"
                // rather than "leftStick/x".
                float v = Magnitude(ControlPaths::ReadControl(part.path));
                std::string n = Lower(part.name);
                if (n == "up") up = std::max(up, v);
                else if (n == "down") down = std::max(down, v);
                else if (n == "left") left = std::max(left, v);
                else if (n == "right") right = std::max(right, v);
                else if (n == "negative") neg = std::max(neg, v);
                else if (n == "positive") pos = std::max(pos, v);
            }
            std::string kind = Lower(b.path);
            // Holding both ends gives 1 - 1 = 0. A composite of any other kind is treated as a 2D
            // vector.
            if (kind == "1daxis" || kind == "axis") {
                consider({pos - neg, 0});
            } else {
                Vec2 v(right - left, up - down);
                // Up and right held give (1, 1), which becomes about (0.71, 0.71). An analogue
                // part is stretched as well: up at 0.3 comes out at length 1. The threshold avoids
                // dividing by zero when opposite keys cancel.
                float m = Magnitude(v);
                if (m > 1e-6f) v /= m;  // digital, normalised: diagonals have length 1
                consider(v);
            }
            continue;
        }
        if (b.path.empty() || masked(b)) continue;
        consider(ControlPaths::ReadControl(b.path));
    }
    return best;
}

// Starts from rest without firing callbacks, so a control already held counts as a new press at
// the next evaluation. The early return protects a press in progress when Enable is called twice.
void InputAction::Enable() {
    if (enabled_) return;
    enabled_ = true;
    phase_ = InputActionPhase::Waiting;
    value_ = Vec2(0.f);
    pressed_ = false;
}

// The old phase is saved and the state cleared before canceled fires, so a handler that reads the
// action already finds it disabled and at zero. An action that was at rest ends silently.
void InputAction::Disable() {
    if (!enabled_) return;
    InputActionPhase was = phase_;
    enabled_ = false;
    value_ = Vec2(0.f);
    pressed_ = false;
    // evaluatedFrame_ keeps its value, so without this reset an action disabled and enabled again
    // within one frame would still report the earlier press.
    pressedFrame_ = releasedFrame_ = performedFrame_ = -1;
    phase_ = InputActionPhase::Disabled;
    if (was == InputActionPhase::Started || was == InputActionPhase::Performed) {
        InputActionCallbackContext ctx{this, InputActionPhase::Canceled, Time::unscaledTime(), Vec2(0.f)};
        canceled.Invoke(ctx);
    }
}

// Value, press state and frame stamps are updated before any callback, so a handler that polls the
// action sees the same state as its context.
void InputAction::Evaluate(int frame, double time) {
    if (!enabled_) return;
    evaluatedFrame_ = frame;
    Vec2 v;
    // An override replaces the bindings entirely, masks and device list included, but then passes
    // through the same thresholds and phases as real input.
    if (auto o = Input::ActionOverride(name_)) v = *o;
    else v = ReadControls();
    Vec2 old = value_;
    value_ = v;
    float m = Magnitude(v);

    bool wasPressed = pressed_;
    pressed_ = wasPressed ? m >= kReleasePoint : m >= kPressPoint;
    if (pressed_ && !wasPressed) pressedFrame_ = frame;
    if (!pressed_ && wasPressed) releasedFrame_ = frame;

    // Phase and performed stamp are set before the handlers run, so phase and triggered() already
    // agree with the context inside a handler.
    auto fire = [&](InputActionEvent& ev, InputActionPhase ph) {
        phase_ = ph;
        if (ph == InputActionPhase::Performed) performedFrame_ = frame;
        InputActionCallbackContext ctx{this, ph, time, v};
        ev.Invoke(ctx);
    };
    switch (type_) {
    // Leaving zero fires started and performed together; after that only changes are reported. The
    // values 0, 0.2, 0.2, 0.6, 0 give started and performed, then nothing, then performed, then
    // canceled.
    case InputActionType::Value:
        if (phase_ == InputActionPhase::Waiting || phase_ == InputActionPhase::Canceled) {
            phase_ = InputActionPhase::Waiting;
            if (m > 0) {
                fire(started, InputActionPhase::Started);
                fire(performed, InputActionPhase::Performed);
            }
        } else if (m <= 0) {
            fire(canceled, InputActionPhase::Canceled);
            // Canceled is visible only while the handlers run; afterwards the action is back at
            // rest and ready to start again.
            phase_ = InputActionPhase::Waiting;
        } else if (v != old) {
            fire(performed, InputActionPhase::Performed);
        }
        break;
    // Started needs any non-zero value, performed needs the press point. The values 0.3, 0.55,
    // 0.4, 0.3 give started, performed, nothing, canceled; if the value stays at 0.3, the next
    // evaluation fires started again. A key going from 0 to 1 fires started and performed in one
    // evaluation.
    case InputActionType::Button:
        if (phase_ == InputActionPhase::Waiting || phase_ == InputActionPhase::Canceled) {
            phase_ = InputActionPhase::Waiting;
            if (m > 0) fire(started, InputActionPhase::Started);
            if (pressed_ && !wasPressed) fire(performed, InputActionPhase::Performed);
        } else if (phase_ == InputActionPhase::Started) {
            if (pressed_ && !wasPressed) fire(performed, InputActionPhase::Performed);
            else if (m <= 0) {
                fire(canceled, InputActionPhase::Canceled);
                phase_ = InputActionPhase::Waiting;
            }
        } else if (phase_ == InputActionPhase::Performed) {
            if (!pressed_) {
                fire(canceled, InputActionPhase::Canceled);
                phase_ = InputActionPhase::Waiting;
            }
        }
        break;
    // Evaluation reports each change as performed, the return to zero included, with no started or
    // canceled. The phase then stays Performed, so a later Disable does fire canceled.
    case InputActionType::PassThrough:
        if (v != old) fire(performed, InputActionPhase::Performed);
        break;
    }
}

// ---------------------------------------------------------------- maps

InputAction* InputActionMap::FindAction(const std::string& nameOrId, bool throwIfNotFound) const {
    // Names match without regard to case, ids exactly, and the first match in list order wins. The
    // check for an empty id keeps an empty search string from matching an action that has no id.
    for (auto& a : actions_)
        if (IEquals(a->name_, nameOrId) || (!a->id_.empty() && a->id_ == nameOrId)) return a.get();
    if (throwIfNotFound) {
        std::string msg = "No action named '" + nameOrId + "' in action map '" + name_ + "'";
        Log::Error("{}", msg);
        throw std::invalid_argument(msg);
    }
    return nullptr;
}

void InputActionMap::Enable() {
    for (auto& a : actions_) a->Enable();
}
void InputActionMap::Disable() {
    for (auto& a : actions_) a->Disable();
}
// One enabled action is enough, so a map can report true while some of its actions are off. A map
// without actions reports false even after Enable.
bool InputActionMap::enabled() const {
    for (auto& a : actions_)
        if (a->enabled()) return true;
    return false;
}

// ---------------------------------------------------------------- assets

InputActionAsset::InputActionAsset() { LiveAssets().push_back(this); }
// Leaving the list here is what lets UpdateAll notice that an asset died while handlers were
// running.
InputActionAsset::~InputActionAsset() {
    auto& v = LiveAssets();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Loading is all or nothing: a structural error logs, fills error if given, and returns null,
// which frees the half-built asset. Unknown controls and unknown action names only produce
// warnings. On success error is left untouched.
std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(const std::string& text, std::string* error) try {
    auto fail = [&](const std::string& m) -> std::unique_ptr<InputActionAsset> {
        Log::Error("Input actions: {}", m);
        if (error) *error = m;
        return nullptr;
    };
    // The last argument turns off parse exceptions, so malformed text comes back as a discarded
    // value and is reported through fail.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("not valid JSON");
    if (!j.is_object()) return fail("the asset must be a JSON object");
    if (!j.contains("maps") || !j["maps"].is_array()) return fail("missing \"maps\" array");

    // A missing field and one of the wrong type both read as empty. Optional fields therefore
    // tolerate mistakes, and required ones are tested for emptiness by the caller.
    auto str = [](const nlohmann::json& o, const char* k) -> std::string {
        auto it = o.find(k);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    auto flag = [](const nlohmann::json& o, const char* k) {
        auto it = o.find(k);
        return it != o.end() && it->is_boolean() && it->get<bool>();
    };

    auto asset = std::make_unique<InputActionAsset>();
    asset->name_ = str(j, "name");
    if (auto cs = j.find("controlSchemes"); cs != j.end() && cs->is_array())
        for (auto& s : *cs)
            if (s.is_object()) asset->controlSchemes_.push_back(str(s, "name"));

    for (size_t mi = 0; mi < j["maps"].size(); ++mi) {
        const auto& jm = j["maps"][mi];
        std::string where = "map " + std::to_string(mi);
        if (!jm.is_object()) return fail(where + " is not an object");
        auto map = std::make_unique<InputActionMap>();
        // The plain back pointer stays valid when the map moves into maps_, because the unique_ptr
        // moves and the map itself does not. The same holds for an action's pointer to its map.
        map->asset_ = asset.get();
        map->name_ = str(jm, "name");
        map->id_ = str(jm, "id");
        if (map->name_.empty()) return fail(where + " has no name");
        // Checked before this map joins the list, so it cannot find itself. The lookup ignores
        // case, so "Player" and "player" collide.
        if (asset->FindActionMap(map->name_)) return fail("two action maps named \"" + map->name_ + "\"");
        where = "map \"" + map->name_ + "\"";

        if (auto ja = jm.find("actions"); ja != jm.end()) {
            if (!ja->is_array()) return fail(where + ": \"actions\" must be an array");
            for (auto& a : *ja) {
                if (!a.is_object() || str(a, "name").empty()) return fail(where + ": an action without a name");
                auto act = std::make_unique<InputAction>();
                act->name_ = str(a, "name");
                act->id_ = str(a, "id");
                act->expectedControlType_ = str(a, "expectedControlType");
                act->map_ = map.get();
                // The type is compared without case, and an action with no type becomes a Value.
                std::string type = Lower(str(a, "type"));
                if (type == "button") act->type_ = InputActionType::Button;
                else if (type == "passthrough") act->type_ = InputActionType::PassThrough;
                else if (type == "value" || type.empty()) act->type_ = InputActionType::Value;
                else return fail(where + ": action \"" + act->name_ + "\" has an unknown type \"" + str(a, "type") + "\"");
                if (map->FindAction(act->name_)) return fail(where + ": two actions named \"" + act->name_ + "\"");
                map->actions_.push_back(std::move(act));
            }
        }
        // Bindings are read after the actions because each one looks up its target by name; the
        // order of the two arrays in the JSON does not matter.
        if (auto jb = jm.find("bindings"); jb != jm.end()) {
            if (!jb->is_array()) return fail(where + ": \"bindings\" must be an array");
            for (auto& b : *jb) {
                if (!b.is_object()) return fail(where + ": a binding is not an object");
                InputBinding bind;
                bind.name = str(b, "name");
                bind.id = str(b, "id");
                bind.path = str(b, "path");
                bind.action = str(b, "action");
                bind.groups = str(b, "groups");
                bind.interactions = str(b, "interactions");
                bind.processors = str(b, "processors");
                bind.isComposite = flag(b, "isComposite");
                bind.isPartOfComposite = flag(b, "isPartOfComposite");
                // ReadControls finds parts by walking on from their composite, so a stray part
                // would never be read. It may follow the composite itself or another part.
                if (bind.isPartOfComposite && (map->bindings_.empty() ||
                                               !(map->bindings_.back().isComposite || map->bindings_.back().isPartOfComposite)))
                    return fail(where + ": composite part \"" + bind.name + "\" does not follow a composite");
                // The path of a composite holds its kind, not a control, so it is not checked. For
                // the others a trial read serves as the check and its value is thrown away. An
                // unknown path is still stored.
                if (!bind.isComposite && !bind.path.empty()) {
                    bool known = false;
                    PathParts pp = SplitPath(bind.path);
                    if (!pp.device.empty()) {
                        Vec2 dummy;
                        known = ReadDevice(pp, dummy);
                    }
                    if (!known) Log::Warn("Input actions: {}: binding path \"{}\" is not a control we know; it binds nothing", where, bind.path);
                }
                InputAction* target = map->FindAction(bind.action);
                if (!target && !bind.action.empty())
                    Log::Warn("Input actions: {}: binding \"{}\" names no action \"{}\"", where, bind.path, bind.action);
                map->bindings_.push_back(bind);
                // An index is kept instead of a pointer because later push_backs may move the
                // vector. Parts are left out: a composite at index 0 with parts at 1 to 4 gives
                // the action the single index 0.
                if (target && !bind.isPartOfComposite) target->bindingIndex_.push_back(int(map->bindings_.size() - 1));
            }
        }
        asset->maps_.push_back(std::move(map));
    }
    return asset;
} catch (const nlohmann::json::exception& e) {
    // A field of the wrong type: the message names the file and the field.
    Log::Error("Input actions: {}", e.what());
    if (error) *error = e.what();
    return nullptr;
}

// The extension is optional: "controls" and "controls.json" load the same resource. The length
// test comes first because size() - 5 would wrap around on a shorter name. The result is null if
// the text cannot be read or parsed.
std::unique_ptr<InputActionAsset> InputActionAsset::Load(const std::string& name) {
    std::string rel = name;
    if (rel.size() < 5 || rel.compare(rel.size() - 5, 5, ".json") != 0) rel += ".json";
    auto text = Resources::LoadText(rel);
    if (!text) return nullptr;
    std::string err;
    auto a = FromJson(*text, &err);
    if (!a) Log::Error("Input actions: {} could not be loaded: {}", rel, err);
    return a;
}

// Matches by the same rules as InputActionMap::FindAction. A miss gives null unless the caller
// asks for an exception.
InputActionMap* InputActionAsset::FindActionMap(const std::string& nameOrId, bool throwIfNotFound) const {
    for (auto& m : maps_)
        if (IEquals(m->name_, nameOrId) || (!m->id_.empty() && m->id_ == nameOrId)) return m.get();
    if (throwIfNotFound) {
        std::string msg = "Cannot find action map '" + nameOrId + "' in '" + name_ + "'";
        Log::Error("{}", msg);
        throw std::invalid_argument(msg);
    }
    return nullptr;
}

// "Player/Jump" searches only that map, while "Jump" alone takes the first match over the maps in
// order. The inner lookups do not throw, so the one error raised here names the full path.
InputAction* InputActionAsset::FindAction(const std::string& path, bool throwIfNotFound) const {
    InputAction* found = nullptr;
    if (size_t slash = path.find('/'); slash != std::string::npos) {
        if (InputActionMap* m = FindActionMap(path.substr(0, slash))) found = m->FindAction(path.substr(slash + 1));
    } else {
        for (auto& m : maps_)
            if ((found = m->FindAction(path))) break;
    }
    if (!found && throwIfNotFound) {
        std::string msg = "Cannot find action '" + path + "' in '" + name_ + "'";
        Log::Error("{}", msg);
        throw std::invalid_argument(msg);
    }
    return found;
}

bool InputActionAsset::Contains(const InputAction* a) const {
    return a && a->actionMap() && a->actionMap()->asset() == this;
}

// Returns a new list of borrowed pointers; the maps keep ownership, so the pointers are valid only
// as long as the asset.
std::vector<InputAction*> InputActionAsset::allActions() const {
    std::vector<InputAction*> v;
    for (auto& m : maps_)
        for (auto& a : m->actions()) v.push_back(a.get());
    return v;
}

void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}
void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}
bool InputActionAsset::enabled() const {
    for (auto& m : maps_)
        if (m->enabled()) return true;
    return false;
}

void InputActionAsset::UpdateAll(int frame, double time) {
    // Handlers may create or destroy assets: walk a snapshot and skip the ones that died.
    auto alive = [](const InputActionAsset* a) {
        // Compares addresses only, so it can be asked about an asset that has already been
        // destroyed.
        auto& live = LiveAssets();
        return std::find(live.begin(), live.end(), a) != live.end();
    };
    // An asset created by a handler is not in this copy and gets its first evaluation on the next
    // frame.
    auto snapshot = LiveAssets();
    for (InputActionAsset* a : snapshot) {
        if (!alive(a)) continue;
        for (InputAction* act : a->allActions()) {
            if (!alive(a)) break;  // a handler destroyed it
            act->Evaluate(frame, time);
        }
    }
    // Cleared only after the whole walk, so several actions bound to the same delta read the same
    // motion.
    VirtualDelta().clear();
}

// ---------------------------------------------------------------- engine hook

namespace {
class InputActionSystem : public EngineSystem {
public:
    int Order() const override { return -100; }
    // Evaluated once per frame, before the first fixed step or Update that may read them.
    void BeforeFixedUpdate(float) override { Run(); }
    // A frame may pass without a fixed step, and then this hook does the evaluation. When a fixed
    // step came first, Run returns at once.
    void BeforeUpdate() override { Run(); }
    // On-screen controls die with their scene: none of them may keep a stick held.
    void OnSceneUnloading(Scene&) override { ControlPaths::ClearVirtualControls(); }

private:
    // The frame check keeps several fixed steps from evaluating again. A second pass in one frame
    // would find the virtual deltas already cleared and turn a drag's value to zero.
    void Run() {
        int f = Time::frameCount();
        if (f == last_) return;
        last_ = f;
        InputActionAsset::UpdateAll(f, Time::unscaledTime());
    }
    // Starting at -1 lets a frame count of 0 be evaluated too.
    int last_ = -1;
};
}  // namespace
WF_SYSTEM(InputActionSystem)

}  // namespace wf
