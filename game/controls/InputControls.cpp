/*
 * Wraps a parsed input-action asset and keeps direct pointers to its player map and four actions.
 * Both constructors go through Init, which either resolves every name or throws, so a constructed
 * wrapper starts out complete. The asset owns the map and the actions; the pointers kept here are
 * only borrowed and end with it. SetPlayerCallbacks connects one listener at a time to the
 * actions, and both Dispose and the destructor disconnect it while the actions still exist.
 */
#include "game/controls/InputControls.h"

#include <stdexcept>

#include "engine/core/Log.h"

using namespace wf;

// The map and action names must match the strings looked up in Init, and each binding refers to
// its action by name. A composite entry is followed by its up, down, left and right parts, which
// turn four keys into one 2D value: W, A, S and D for LeftPad, the arrow keys for RightPad. The
// gamepad sticks drive the same two actions, CenterPad reads mouse movement, and Fire takes the
// space bar or the gamepad's north button.
const char* const InputControls::kAssetJson = R"JSON({
    "name": "InputControls",
    "maps": [
        {
            "name": "Player",
            "id": "5d0c7f1e-2a4b-4c61-9e8d-1f3a6b2c9d01",
            "actions": [
                {"name": "LeftPad", "type": "Value", "id": "8a1e4c2d-7b3f-4e90-a5c6-2d9f1b7e3a11",
                 "expectedControlType": "Vector2", "processors": "", "interactions": ""},
                {"name": "RightPad", "type": "Value", "id": "c47b2e9a-1d5f-4a38-b6e2-9f0c3d8a5b22",
                 "expectedControlType": "Vector2", "processors": "", "interactions": ""},
                {"name": "CenterPad", "type": "Value", "id": "e92f5a1c-3b7d-4f06-8c4a-6b1e0d2f7c33",
                 "expectedControlType": "Vector2", "processors": "", "interactions": ""},
                {"name": "Fire", "type": "Button", "id": "1b6d8e3f-5c2a-4d97-a0b8-3e7f9c1d4a44",
                 "expectedControlType": "Button", "processors": "", "interactions": ""}
            ],
            "bindings": [
                {"name": "", "id": "f3a1c5e7-9b2d-4f68-8a0c-4e6b2d8f1a01", "path": "<Gamepad>/leftStick",
                 "interactions": "", "processors": "", "groups": "", "action": "LeftPad",
                 "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "a7c9e1b3-5d4f-4a26-9c8e-0b2d4f6a8c02", "path": "",
                 "interactions": "", "processors": "", "groups": "", "action": "LeftPad",
                 "isComposite": false, "isPartOfComposite": false},
                {"name": "2D Vector", "id": "b2d4f6a8-0c1e-4b35-8d7f-9a1c3e5b7d03", "path": "2DVector",
                 "interactions": "", "processors": "", "groups": "", "action": "LeftPad",
                 "isComposite": true, "isPartOfComposite": false},
                {"name": "up", "id": "c3e5a7b9-1d2f-4c46-9e8a-0b1d3f5a7c04", "path": "<Keyboard>/w",
                 "interactions": "", "processors": "", "groups": "", "action": "LeftPad",
                 "isComposite": false, "isPartOfComposite": true},
                {"name": "down", "id": "d4f6b8c0-2e3a-4d57-8f9b-1c2e4a6b8d05", "path": "<Keyboard>/s",
                 "interactions": "", "processors": "", "groups": "", "action": "LeftPad",
                 "isComposite": false, "isPartOfComposite": true},
                {"name": "left", "id": "e5a7c9d1-3f4b-4e68-9a0c-2d3f5b7c9e06", "path": "<Keyboard>/a",
                 "interactions": "", "processors": "", "groups": "", "action": "LeftPad",
                 "isComposite": false, "isPartOfComposite": true},
                {"name": "right", "id": "f6b8d0e2-4a5c-4f79-8b1d-3e4a6c8d0f07", "path": "<Keyboard>/d",
                 "interactions": "", "processors": "", "groups": "", "action": "LeftPad",
                 "isComposite": false, "isPartOfComposite": true},
                {"name": "", "id": "0a2c4e6f-8b9d-4a1b-9c3e-5f7a9b1c3d08", "path": "<Gamepad>/rightStick",
                 "interactions": "", "processors": "", "groups": "", "action": "RightPad",
                 "isComposite": false, "isPartOfComposite": false},
                {"name": "2D Vector", "id": "1b3d5f7a-9c0e-4b2c-8d4f-6a8b0c2d4e09", "path": "2DVector",
                 "interactions": "", "processors": "", "groups": "", "action": "RightPad",
                 "isComposite": true, "isPartOfComposite": false},
                {"name": "up", "id": "2c4e6a8b-0d1f-4c3d-9e5a-7b9c1d3e5f10", "path": "<Keyboard>/upArrow",
                 "interactions": "", "processors": "", "groups": "", "action": "RightPad",
                 "isComposite": false, "isPartOfComposite": true},
                {"name": "down", "id": "3d5f7b9c-1e2a-4d4e-8f6b-8c0d2e4f6a11", "path": "<Keyboard>/downArrow",
                 "interactions": "", "processors": "", "groups": "", "action": "RightPad",
                 "isComposite": false, "isPartOfComposite": true},
                {"name": "left", "id": "4e6a8c0d-2f3b-4e5f-9a7c-9d1e3f5a7b12", "path": "<Keyboard>/leftArrow",
                 "interactions": "", "processors": "", "groups": "", "action": "RightPad",
                 "isComposite": false, "isPartOfComposite": true},
                {"name": "right", "id": "5f7b9d1e-3a4c-4f6a-8b8d-0e2f4a6b8c13", "path": "<Keyboard>/rightArrow",
                 "interactions": "", "processors": "", "groups": "", "action": "RightPad",
                 "isComposite": false, "isPartOfComposite": true},
                {"name": "", "id": "6a8c0e2f-4b5d-4a7b-9c9e-1f3a5b7c9d14", "path": "<Mouse>/delta",
                 "interactions": "", "processors": "", "groups": "", "action": "CenterPad",
                 "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "7b9d1f3a-5c6e-4b8c-8d0f-2a4b6c8d0e15", "path": "<Keyboard>/space",
                 "interactions": "", "processors": "", "groups": "", "action": "Fire",
                 "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "8c0e2a4b-6d7f-4c9d-9e1a-3b5c7d9e1f16", "path": "<Gamepad>/buttonNorth",
                 "interactions": "", "processors": "", "groups": "", "action": "Fire",
                 "isComposite": false, "isPartOfComposite": false}
            ]
        }
    ],
    "controlSchemes": []
})JSON";

// A failure in Init leaves the constructor as an exception, so no half-built wrapper is left
// behind.
InputControls::InputControls() { Init(kAssetJson); }

InputControls::InputControls(const std::string& assetJson) { Init(assetJson); }

InputControls::~InputControls() {
    // The handlers hold a plain pointer to the listener, so they are removed before the asset_
    // member is destroyed. After Dispose there is nothing left to disconnect.
    if (asset_) SetPlayerCallbacks(nullptr);
}

void InputControls::Init(const std::string& text) {
    std::string error;
    asset_ = InputActionAsset::FromJson(text, &error);
    // A null result means the text could not be parsed. The reason goes both to the log and into
    // the exception, so it is still recorded if a caller swallows the exception.
    if (!asset_) {
        Log::Error("InputControls: the input-action asset cannot be parsed: {}", error);
        throw std::invalid_argument("InputControls: " + error);
    }
    // Lookups throw (after logging) when a name is missing.
    m_Player = asset_->FindActionMap("Player", true);
    // These pointers stay valid only as long as asset_ does, which is why Dispose clears them.
    m_Player_LeftPad = m_Player->FindAction("LeftPad", true);
    m_Player_RightPad = m_Player->FindAction("RightPad", true);
    m_Player_CenterPad = m_Player->FindAction("CenterPad", true);
    m_Player_Fire = m_Player->FindAction("Fire", true);
}

void InputControls::Enable() {
    // Does nothing after Dispose, and so does Disable. The Enable of the PlayerActions view has no
    // such check and needs a live asset.
    if (asset_) asset_->Enable();
}

void InputControls::Disable() {
    if (asset_) asset_->Disable();
}

void InputControls::Dispose() {
    // The order matters: SetPlayerCallbacks needs the action pointers to find the handlers, so it
    // runs before they are cleared, and the asset that owns the actions goes last. A second call
    // finds asset_ empty and changes nothing.
    if (asset_) SetPlayerCallbacks(nullptr);
    m_Player = nullptr;
    m_Player_LeftPad = m_Player_RightPad = m_Player_CenterPad = m_Player_Fire = nullptr;
    asset_.reset();
}

// This accessor and the next four use asset_ without a check, so they must not be called after
// Dispose.
std::optional<InputBinding> InputControls::bindingMask() const { return asset_->bindingMask; }
void InputControls::SetBindingMask(std::optional<InputBinding> mask) { asset_->bindingMask = std::move(mask); }
std::optional<std::vector<std::string>> InputControls::devices() const { return asset_->devices; }
void InputControls::SetDevices(std::optional<std::vector<std::string>> d) { asset_->devices = std::move(d); }
const std::vector<std::string>& InputControls::controlSchemes() const { return asset_->controlSchemes(); }
// Unlike the accessors above, Contains and actions accept a disposed wrapper and answer false and
// an empty list.
bool InputControls::Contains(const InputAction* action) const { return asset_ && asset_->Contains(action); }
std::vector<InputAction*> InputControls::actions() const {
    return asset_ ? asset_->allActions() : std::vector<InputAction*>{};
}

// Replaces the current listener; null only disconnects it. The listener is not owned here, so it
// must stay alive until it is replaced, removed with null, or the wrapper is disposed or
// destroyed.
void InputControls::SetPlayerCallbacks(IPlayerActions* instance) {
    InputAction* acts[4] = {m_Player_LeftPad, m_Player_RightPad, m_Player_CenterPad, m_Player_Fire};
    // The old listener goes first, so setting the same one twice does not make it receive each
    // notification twice. Removal is by owner, which leaves handlers added by others in place,
    // such as the one InputTactil puts on Fire.
    if (m_PlayerActionsCallbackInterface) {
        for (InputAction* a : acts) {
            if (!a) continue;
            a->started.RemoveOwner(m_PlayerActionsCallbackInterface);
            a->performed.RemoveOwner(m_PlayerActionsCallbackInterface);
            a->canceled.RemoveOwner(m_PlayerActionsCallbackInterface);
        }
    }
    m_PlayerActionsCallbackInterface = instance;
    if (!instance) return;
    using Ctx = InputActionCallbackContext;
    using Fn = void (IPlayerActions::*)(const Ctx&);
    // Must keep the same order as acts, because the loop pairs the two arrays by index.
    Fn fns[4] = {&IPlayerActions::OnLeftPad, &IPlayerActions::OnRightPad, &IPlayerActions::OnCenterPad,
                 &IPlayerActions::OnFire};
    for (int i = 0; i < 4; ++i) {
        if (!acts[i]) continue;
        Fn fn = fns[i];
        // Captures by value, since the handler outlives this call and the loop variables. One
        // listener method serves all three phases, so it has to tell them apart by the context it
        // is given.
        auto h = [instance, fn](const Ctx& c) { (instance->*fn)(c); };
        acts[i]->started.Add(h, instance);
        acts[i]->performed.Add(h, instance);
        acts[i]->canceled.Add(h, instance);
    }
}
