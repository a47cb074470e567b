#pragma once
// Touch-zone buttons fed with the raw touches of the frame by the touch adapter.
// Status codes are Config::touchNone (0), touchDown (1: pressed this frame), touchMove (2:
// held), touchUp (5: released). The adapter acts once on 1 and resets the button on 5.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/input/Input.h"

class ControlImage;

class GuiButton : public wf::Component {
public:
    wf::Ptr<ControlImage> myGui;
    int lastFingerId = -1;
    wf::Rect touchZone{0, 0, 0, 0};  // pixels, origin bottom-left
    int status = 0;
    bool left = false, up = false;   // where inside the zone the press began
    bool isActive = true;
    // The authored zone is in virtual-screen units (800 x 480 based) and follows the screen.
    bool virtualZone = false;

    // Activates the button, finds its image and moves the zone to the object's place
    // (object x, y as fractions of the screen width and height).
    virtual void StartMe();
    void UpdateMe(const wf::Touch& touch);
    void ResetButton();
    void setActive(bool active);

    static void Reflect(wf::TypeBuilder<GuiButton>& t);
};

// Same button with its zone given directly as a rectangle, and no image.
class GuiButtonRect : public GuiButton {
public:
    wf::Rect myRect{0, 0, 0, 0};

    void StartMe() override;

    static void Reflect(wf::TypeBuilder<GuiButtonRect>& t);
};
