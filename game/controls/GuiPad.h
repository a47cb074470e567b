#pragma once
// Touch-zone pads of the same family as GuiButton. GuiPad's zone is the camera-drag area of
// the desktop adapter; GuiPadXY is a stick with a knob that follows the finger.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/input/Input.h"

class ControlImage;

class GuiPad : public wf::Component {
public:
    wf::Ptr<ControlImage> myGui;
    int lastFingerId = -1;
    wf::Vec2 guiCenter{0.f};
    wf::Vec2 position{0.f};
    wf::Rect touchZone{0, 0, 0, 0};  // pixels, origin bottom-left
    int status = 0;
    bool Normalize = true;
    bool isActive = true;
    // The authored zone is in virtual-screen units (800 x 480 based) and follows the screen.
    bool virtualZone = false;
    float touchZoneHDiv2 = 0.f, touchZoneWDiv2 = 0.f;

    // Activates the pad and places its zone like GuiButton (object x, y as screen fractions).
    void StartMe();
    void UpdateMe(const wf::Touch& touch);
    void ResetPad();
    void setActive(bool active);

    static void Reflect(wf::TypeBuilder<GuiPad>& t);
};

class GuiPadXY : public wf::Component {
public:
    wf::Ptr<ControlImage> myGui;
    int lastFingerId = -1;
    wf::Vec2 guiCenter{0.f};
    wf::Vec2 position{0.f};
    wf::Vec2 targetPosition{0.f};
    wf::Rect touchZone{0, 0, 0, 0};  // pixels, origin bottom-left
    int status = 0;
    bool isActive = true;
    float touchZoneHDiv2 = 0.f, touchZoneWDiv2 = 0.f;

    wf::Ptr<ControlImage> guiMobilePad;   // the knob
    wf::Ptr<ControlImage> guiMobileTige;  // the knob's shaft (optional)
    float mobilePadWidth = 0.f, mobilePadWidthDIV2 = 0.f;
    float mobilePadYcenter = 0.f, mobilePadXcenter = 0.f;
    wf::Rect MobilePadRect{0, 0, 0, 0};
    wf::Vec2 cercleMobilePad{0.f};   // knob offset from the zone centre
    float cercleMobilePadRayon = 0.f;
    bool isCircle = true;

    // Sizes the zone to sizePad pixels square at the object's place and centres the knob.
    void StartMe(float sizePad);
    void UpdateMe(const wf::Touch& touch);
    void ResetPad();
    void setActive(bool active);
    // Shows the knob at an offset given as -1..1 per axis (used by the on-screen stick).
    void ShowKnob(wf::Vec2 normalised);

    void OnApplicationPause(bool paused) override;

    static void Reflect(wf::TypeBuilder<GuiPadXY>& t);

private:
    void PlaceKnob(wf::Vec2 offset);
};
