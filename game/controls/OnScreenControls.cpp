/*
 * Turns screen touches into values on virtual input controls, which the input actions then read.
 * Each frame the base class claims or follows one finger and calls pointer hooks, through which
 * the pad sends motion, the button 1 or 0 and the stick a deflection. A negative finger_ means the
 * control is free. A release without a touch event goes through OnRelease, which must also bring
 * the value back to rest.
 */
#include "game/controls/OnScreenControls.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/controls/ControlImage.h"
#include "game/controls/GuiButton.h"
#include "game/controls/GuiPad.h"
#include "engine/input/InputActions.h"

using namespace wf;

// ---------------------------------------------------------------- OnScreenControl

Rect OnScreenControl::Zone() const {
    // The first component found decides the zone, so an object with both a stick pad and an image
    // reacts where the pad lies.
    if (auto* p = GetComponent<GuiPadXY>()) return p->touchZone;
    if (auto* p = GetComponent<GuiPad>()) return p->touchZone;
    if (auto* b = GetComponent<GuiButton>()) return b->touchZone;
    if (auto* i = GetComponent<ControlImage>()) return i->rect;
    return Rect();
}

void OnScreenControl::SendValueToControl(Vec2 v) const {
    // With no path set, the control still tracks its finger but drives nothing.
    if (m_ControlPath.empty()) return;
    ControlPaths::SetVirtualControl(m_ControlPath, v);
}

void OnScreenControl::ProcessTouches(const std::vector<Touch>& touches) {
    for (const Touch& t : touches) {
        if (finger_ < 0) {
            if (t.phase == TouchPhase::Began && Zone().Contains(t.position) && !YieldsTouchAt(t.position)) {
                finger_ = t.fingerId;
                MutiTouchController::Push(this);
                OnPointerDown(t);
            }
            // Skips the switch even after a claim, so the claiming touch is not handled twice.
            // Later touches in the list must match the new finger id.
            continue;
        }
        if (t.fingerId != finger_) continue;
        switch (t.phase) {
            case TouchPhase::Moved: OnDrag(t); break;
            case TouchPhase::Stationary: OnHeld(t); break;
            case TouchPhase::Began: OnHeld(t); break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                // Freed before the hook runs, so a later touch in the same list can claim the
                // control.
                finger_ = -1;
                OnPointerUp(t);
                break;
        }
    }
}

void OnScreenControl::Update() { ProcessTouches(Input::touches()); }

void OnScreenControl::OnDisable() {
    // A hidden control lets go of its finger and of its value.
    if (finger_ >= 0) {
        finger_ = -1;
        OnRelease();
    }
}

// The controller's stack holds raw pointers, so a destroyed control must leave it.
void OnScreenControl::OnDestroy() { MutiTouchController::Remove(this); }

void OnScreenControl::Reflect(TypeBuilder<OnScreenControl>& t) { t.Field("m_ControlPath", &OnScreenControl::m_ControlPath); }

// ---------------------------------------------------------------- OnScreenTouchPad

void OnScreenTouchPad::Awake() {
    if (auto* img = GetComponent<ControlImage>(); img && invisible) img->color = Color(1.f, 1.f, 1.f, 0.f);
}

bool OnScreenTouchPad::YieldsTouchAt(Vec2 p) const {
    // Other touch pads are left out, so pads never yield to each other, only to sticks, buttons
    // and the like.
    for (OnScreenControl* c : FindObjectsOfType<OnScreenControl>())
        if (c != this && !dynamic_cast<OnScreenTouchPad*>(c) && c->isActiveAndEnabled() && c->Zone().Contains(p)) return true;
    for (GuiButton* b : FindObjectsOfType<GuiButton>())
        if (b->isActiveAndEnabled() && b->touchZone.Contains(p)) return true;
    for (GuiPadXY* pad : FindObjectsOfType<GuiPadXY>())
        if (pad->isActiveAndEnabled() && pad->isActive && pad->touchZone.Contains(p)) return true;
    return false;
}

void OnScreenTouchPad::OnPointerDown(const Touch&) { SendValueToControl(Vec2(0.f)); }
void OnScreenTouchPad::OnDrag(const Touch& t) { SendValueToControl(t.deltaPosition * sensitivity); }
// A resting finger has to send zero, or the last drag step would stand as continued motion.
void OnScreenTouchPad::OnHeld(const Touch&) { SendValueToControl(Vec2(0.f)); }
void OnScreenTouchPad::OnPointerUp(const Touch&) { SendValueToControl(Vec2(0.f)); }
void OnScreenTouchPad::OnRelease() {
    finger_ = -1;
    SendValueToControl(Vec2(0.f));
}

void OnScreenTouchPad::Reflect(TypeBuilder<OnScreenTouchPad>& t) {
    t.Base<OnScreenControl>();
    t.Field("sensitivity", &OnScreenTouchPad::sensitivity);
    t.Field("invisible", &OnScreenTouchPad::invisible);
}

// ---------------------------------------------------------------- OnScreenCustomButton

void OnScreenCustomButton::OnPointerDown(const Touch&) { SendValueToControl(1.f); }
void OnScreenCustomButton::OnPointerUp(const Touch&) { SendValueToControl(0.f); }
void OnScreenCustomButton::OnRelease() {
    finger_ = -1;
    SendValueToControl(0.f);
}

void OnScreenCustomButton::Reflect(TypeBuilder<OnScreenCustomButton>& t) { t.Base<OnScreenControl>(); }

// ---------------------------------------------------------------- OnScreenStick

void OnScreenStick::Follow(Vec2 p) {
    Rect z = Zone();
    // Without a positive movementRange, half the zone height is full deflection: 100 pixels for a
    // zone 200 high.
    float range = movementRange > 0.f ? movementRange : z.height * 0.5f;
    // Avoids dividing by zero when the zone has no height.
    if (range <= 0.f) range = 1.f;
    Vec2 v = (p - z.center()) / range;
    float len = glm::length(v);
    // Limits the length, not each axis, so the direction is kept: (1.5, 2) has length 2.5 and
    // becomes (0.6, 0.8).
    if (len > 1.f) v /= len;
    value = v;
    SendValueToControl(v);
    if (auto* pad = GetComponent<GuiPadXY>()) pad->ShowKnob(v);
}

// Deflection is measured from the zone centre, not the press point, so an off-centre press acts at
// once.
void OnScreenStick::OnPointerDown(const Touch& t) { Follow(t.position); }
void OnScreenStick::OnDrag(const Touch& t) { Follow(t.position); }
void OnScreenStick::OnPointerUp(const Touch&) { OnRelease(); }
void OnScreenStick::OnRelease() {
    finger_ = -1;
    value = Vec2(0.f);
    SendValueToControl(value);
    if (auto* pad = GetComponent<GuiPadXY>()) pad->ShowKnob(value);
}

void OnScreenStick::Reflect(TypeBuilder<OnScreenStick>& t) {
    t.Base<OnScreenControl>();
    t.Field("movementRange", &OnScreenStick::movementRange);
}

WF_COMPONENT(OnScreenControl)
WF_COMPONENT(OnScreenTouchPad)
WF_COMPONENT(OnScreenCustomButton)
WF_COMPONENT(OnScreenStick)
