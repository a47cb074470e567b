#pragma once
// On-screen controls of the input-action facility: each writes a value into a device control
// path (e.g. "<Gamepad>/leftStick", "<Mouse>/delta"), which the actions of InputControls read
// like any other device. They follow the fingers themselves: a touch that begins inside the
// control's zone holds it until that finger ends.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/input/Input.h"
#include "game/controls/MutiTouchController.h"

class ControlImage;

// Pointer tracking shared by the on-screen controls.
class OnScreenControl : public wf::Component, public IPointerRelease {
public:
    std::string m_ControlPath;

    // The zone the control answers in (pixels, origin bottom-left): the touch zone of a GuiPad,
    // GuiPadXY or GuiButton on the same object, else the rect of its ControlImage.
    wf::Rect Zone() const;
    // Writes a value into the control path.
    void SendValueToControl(wf::Vec2 v) const;
    void SendValueToControl(float v) const { SendValueToControl(wf::Vec2(v, 0.f)); }

    // Feeds the touches of one frame (what Update does with the real touches).
    void ProcessTouches(const std::vector<wf::Touch>& touches);
    bool held() const { return finger_ >= 0; }

    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(wf::TypeBuilder<OnScreenControl>& t);

protected:
    virtual void OnPointerDown(const wf::Touch& t) {}
    virtual void OnDrag(const wf::Touch& t) {}
    virtual void OnHeld(const wf::Touch& t) {}  // finger down and not moving this frame
    virtual void OnPointerUp(const wf::Touch& t) {}
    // True when a touch beginning at p belongs to another control rather than to this one.
    virtual bool YieldsTouchAt(wf::Vec2 p) const { return false; }
    int finger_ = -1;
};

// Camera drag area: each drag sends the drag delta times the sensitivity; frames without
// motion send zero, like a mouse delta.
class OnScreenTouchPad : public OnScreenControl {
public:
    float sensitivity = 1.f;
    bool invisible = true;

    void Awake() override;
    void OnRelease() override;

    static void Reflect(wf::TypeBuilder<OnScreenTouchPad>& t);

protected:
    void OnPointerDown(const wf::Touch& t) override;
    void OnDrag(const wf::Touch& t) override;
    void OnHeld(const wf::Touch& t) override;
    void OnPointerUp(const wf::Touch& t) override;
    // The look area lies under the sticks and buttons: a finger that lands on one of them is
    // theirs until it lifts, wherever it then moves.
    bool YieldsTouchAt(wf::Vec2 p) const override;
};

// A button: 1 while pressed, 0 when released.
class OnScreenCustomButton : public OnScreenControl {
public:
    void OnRelease() override;

    static void Reflect(wf::TypeBuilder<OnScreenCustomButton>& t);

protected:
    void OnPointerDown(const wf::Touch& t) override;
    void OnPointerUp(const wf::Touch& t) override;
};

// A thumb stick: the finger's offset from the centre, divided by movementRange and limited to
// the unit circle. Moves the knob of a GuiPadXY on the same object.
class OnScreenStick : public OnScreenControl {
public:
    float movementRange = 0.f;  // pixels; 0: half the zone height
    wf::Vec2 value{0.f};

    void OnRelease() override;

    static void Reflect(wf::TypeBuilder<OnScreenStick>& t);

protected:
    void OnPointerDown(const wf::Touch& t) override;
    void OnDrag(const wf::Touch& t) override;
    void OnPointerUp(const wf::Touch& t) override;

private:
    void Follow(wf::Vec2 p);
};
