#pragma once
// Typed wrapper around the player's input-action asset "InputControls": one map "Player"
// with the actions LeftPad (altitude y, strafe x), RightPad (forward y, turn x), CenterPad
// (camera drag) and Fire (mission tool). The asset is embedded text in the common action-map
// JSON layout and is parsed when the wrapper is created; every map and action lookup fails
// loudly (error log and std::invalid_argument) if a name is missing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputActions.h"

// Receives the started, performed and cancelled notifications of the four actions.
class IPlayerActions {
public:
    virtual ~IPlayerActions() = default;
    virtual void OnLeftPad(const wf::InputActionCallbackContext& context) = 0;
    virtual void OnRightPad(const wf::InputActionCallbackContext& context) = 0;
    virtual void OnCenterPad(const wf::InputActionCallbackContext& context) = 0;
    virtual void OnFire(const wf::InputActionCallbackContext& context) = 0;
};

class InputControls {
public:
    // The embedded asset text.
    static const char* const kAssetJson;

    // Parses the embedded asset.
    InputControls();
    // Parses another asset text with the same layout (tests and tools). Throws
    // std::invalid_argument when the text is not an action asset or lacks a name.
    explicit InputControls(const std::string& assetJson);
    ~InputControls();
    InputControls(const InputControls&) = delete;
    InputControls& operator=(const InputControls&) = delete;

    // A light view of one action.
    class Action {
    public:
        explicit Action(wf::InputAction* a) : a_(a) {}
        wf::InputAction* operator->() const { return a_; }
        wf::InputAction& get() const { return *a_; }
        wf::Vec2 ReadValueVec2() const { return a_->ReadValue<wf::Vec2>(); }
        float ReadValueFloat() const { return a_->ReadValue<float>(); }
        bool IsPressed() const { return a_->IsPressed(); }
        bool WasPressedThisFrame() const { return a_->WasPressedThisFrame(); }

    private:
        wf::InputAction* a_;
    };

    class PlayerActions {
    public:
        explicit PlayerActions(InputControls* w) : w_(w) {}
        Action LeftPad() const { return Action(w_->m_Player_LeftPad); }
        Action RightPad() const { return Action(w_->m_Player_RightPad); }
        Action CenterPad() const { return Action(w_->m_Player_CenterPad); }
        Action Fire() const { return Action(w_->m_Player_Fire); }
        wf::InputActionMap* Get() const { return w_->m_Player; }
        void Enable() const { Get()->Enable(); }
        void Disable() const { Get()->Disable(); }
        bool enabled() const { return Get()->enabled(); }
        void SetCallbacks(IPlayerActions* instance) const { w_->SetPlayerCallbacks(instance); }

    private:
        InputControls* w_;
    };

    PlayerActions Player() { return PlayerActions(this); }

    wf::InputActionAsset* asset() const { return asset_.get(); }

    void Enable();
    void Disable();
    // Destroys the asset; the wrapper is unusable afterwards.
    void Dispose();

    std::optional<wf::InputBinding> bindingMask() const;
    void SetBindingMask(std::optional<wf::InputBinding> mask);
    std::optional<std::vector<std::string>> devices() const;
    void SetDevices(std::optional<std::vector<std::string>> devices);
    const std::vector<std::string>& controlSchemes() const;
    bool Contains(const wf::InputAction* action) const;
    std::vector<wf::InputAction*> actions() const;

private:
    void Init(const std::string& text);
    void SetPlayerCallbacks(IPlayerActions* instance);

    std::unique_ptr<wf::InputActionAsset> asset_;
    wf::InputActionMap* m_Player = nullptr;
    IPlayerActions* m_PlayerActionsCallbackInterface = nullptr;
    wf::InputAction* m_Player_LeftPad = nullptr;
    wf::InputAction* m_Player_RightPad = nullptr;
    wf::InputAction* m_Player_CenterPad = nullptr;
    wf::InputAction* m_Player_Fire = nullptr;
};
