#pragma once
// Input actions: named, device-independent inputs ("LeftPad", "Fire") bound to device
// controls by path ("<Keyboard>/w", "<Gamepad>/leftStick", "<Mouse>/delta"), loaded from an
// action-map JSON asset in the common layout:
//
//   { "name": "...", "maps": [ { "name": "Player", "id": "...",
//       "actions":  [ { "name": "LeftPad", "type": "Value", "expectedControlType": "Vector2", "id": "..." } ],
//       "bindings": [ { "path": "<Gamepad>/leftStick", "action": "LeftPad" },
//                     { "name": "2D Vector", "path": "2DVector", "action": "LeftPad", "isComposite": true },
//                     { "name": "up", "path": "<Keyboard>/w", "action": "LeftPad", "isPartOfComposite": true }, ... ] } ],
//     "controlSchemes": [] }
//
// Actions are evaluated once per frame (before Update) while enabled. A value action takes
// the most actuated of its bindings; a 2D-vector composite combines its up/down/left/right
// parts (diagonals normalised). Script overrides (Input::ActionOverride) replace an
// action's value; on-screen controls feed values into control paths (ControlPaths::SetVirtualControl).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace wf {

class InputAction;
class InputActionMap;
class InputActionAsset;

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

struct InputBinding {
    std::string name;   // composite part name ("up"...) or the composite's own name
    std::string id;
    std::string path;   // "<Keyboard>/w", "2DVector" for a composite, "" binds nothing
    std::string action;
    std::string groups, interactions, processors;
    bool isComposite = false;
    bool isPartOfComposite = false;
};

struct InputActionCallbackContext {
    InputAction* action = nullptr;
    InputActionPhase phase = InputActionPhase::Waiting;
    double time = 0;
    Vec2 value{0.f};
    template <class T> T ReadValue() const;
    bool ReadValueAsButton() const;
    bool started() const { return phase == InputActionPhase::Started; }
    bool performed() const { return phase == InputActionPhase::Performed; }
    bool canceled() const { return phase == InputActionPhase::Canceled; }
};
template <> inline Vec2 InputActionCallbackContext::ReadValue<Vec2>() const { return value; }
template <> inline float InputActionCallbackContext::ReadValue<float>() const { return value.x; }

// A list of handlers; `owner` lets a subscriber remove all of its handlers at once.
class InputActionEvent {
public:
    using Handler = std::function<void(const InputActionCallbackContext&)>;
    int Add(Handler h, const void* owner = nullptr);
    void Remove(int id);
    void RemoveOwner(const void* owner);
    void Clear() { handlers_.clear(); }
    size_t size() const { return handlers_.size(); }
    void Invoke(const InputActionCallbackContext& ctx) const;

private:
    struct Entry {
        int id;
        const void* owner;
        Handler fn;
    };
    std::vector<Entry> handlers_;
    int next_ = 1;
};

class InputAction {
public:
    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionType type() const { return type_; }
    const std::string& expectedControlType() const { return expectedControlType_; }
    InputActionMap* actionMap() const { return map_; }
    // Bindings of this action, in asset order (composites followed by their parts).
    std::vector<const InputBinding*> bindings() const;

    void Enable();
    void Disable();
    bool enabled() const { return enabled_; }
    InputActionPhase phase() const { return phase_; }

    template <class T> T ReadValue() const;
    // Actuated past the press point (0.5) — for value actions any non-zero value counts.
    bool IsPressed() const;
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;
    // Performed this frame (a button went down, a value changed while actuated).
    bool triggered() const;

    InputActionEvent started, performed, canceled;

    // Engine side: re-reads the bound controls and raises the notifications.
    void Evaluate(int frame, double time);

private:
    friend class InputActionMap;
    friend class InputActionAsset;
    Vec2 ReadControls() const;

    std::string name_, id_, expectedControlType_;
    InputActionType type_ = InputActionType::Value;
    InputActionMap* map_ = nullptr;
    std::vector<int> bindingIndex_;  // into the map's bindings
    bool enabled_ = false;
    InputActionPhase phase_ = InputActionPhase::Disabled;
    Vec2 value_{0.f};
    bool pressed_ = false;
    int pressedFrame_ = -1, releasedFrame_ = -1, performedFrame_ = -1, evaluatedFrame_ = -2;
};
template <> Vec2 InputAction::ReadValue<Vec2>() const;
template <> float InputAction::ReadValue<float>() const;
template <> bool InputAction::ReadValue<bool>() const;

class InputActionMap {
public:
    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionAsset* asset() const { return asset_; }
    const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
    const std::vector<InputBinding>& bindings() const { return bindings_; }
    // By name (case-insensitive) or id. With throwIfNotFound, a missing action is logged as
    // an error and std::invalid_argument is thrown.
    InputAction* FindAction(const std::string& nameOrId, bool throwIfNotFound = false) const;
    void Enable();
    void Disable();
    bool enabled() const;

private:
    friend class InputActionAsset;
    friend class InputAction;
    std::string name_, id_;
    InputActionAsset* asset_ = nullptr;
    std::vector<std::unique_ptr<InputAction>> actions_;
    std::vector<InputBinding> bindings_;
};

class InputActionAsset {
public:
    InputActionAsset();
    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    // Parses the JSON layout above. nullptr with a message in *error (and the log) when the
    // text is not a usable action asset.
    static std::unique_ptr<InputActionAsset> FromJson(const std::string& text, std::string* error = nullptr);
    // Loads assets/<name>.json ("input/InputControls").
    static std::unique_ptr<InputActionAsset> Load(const std::string& name);

    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }
    InputActionMap* FindActionMap(const std::string& nameOrId, bool throwIfNotFound = false) const;
    // "Action" (first map holding it) or "Map/Action".
    InputAction* FindAction(const std::string& nameOrPath, bool throwIfNotFound = false) const;
    bool Contains(const InputAction* a) const;
    std::vector<InputAction*> allActions() const;

    void Enable();
    void Disable();
    bool enabled() const;

    // Kept for the typed wrappers; a binding mask restricts bindings to matching groups and
    // a device list to those devices (empty: all).
    std::optional<InputBinding> bindingMask;
    std::optional<std::vector<std::string>> devices;
    const std::vector<std::string>& controlSchemes() const { return controlSchemes_; }

    // Engine side: evaluates every enabled action of every live asset.
    static void UpdateAll(int frame, double time);

private:
    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<std::string> controlSchemes_;
};

namespace ControlPaths {
// Values of on-screen controls (virtual sticks, buttons) written to a control path, read by
// every binding to that path along with the real device. A zero vector releases it.
// Delta controls ("<Mouse>/delta", ".../scroll") take motion instead: what is sent between
// two frames is summed, read once by the next frame's actions, then back to zero.
void SetVirtualControl(const std::string& path, Vec2 value);
void SetVirtualControl(const std::string& path, float value);
void ClearVirtualControls();
// Current value of one control path as actions see it (devices plus on-screen controls).
// Unknown paths give 0 and set *known to false.
Vec2 ReadControl(const std::string& path, bool* known = nullptr);
}  // namespace ControlPaths

}  // namespace wf
