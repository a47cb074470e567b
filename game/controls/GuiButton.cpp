/*
 * Turns touches into a button status. StartMe places the zone and hands it to the picture, then
 * UpdateMe takes one touch at a time and follows the finger that pressed inside the zone until
 * ResetButton forgets it.
 */
#include "game/controls/GuiButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "game/controls/ControlImage.h"
#include "game/core/Config.h"

using namespace wf;

void GuiButton::StartMe() {
    isActive = true;
    myGui = GetComponent<ControlImage>();
    PlaceTouchZone(touchZone, virtualZone, transform());
    // The picture gets a copy, so this must follow the placement.
    if (myGui) myGui->rect = touchZone;
}

void GuiButton::UpdateMe(const Touch& touch) {
    if (!isActive) return;
    if (touch.phase == TouchPhase::Began && touchZone.Contains(touch.position)) {
        status = Config::touchDown;
        lastFingerId = touch.fingerId;
        // Both halves are decided at the press and kept while the finger drags. With zone y 100
        // and height 80, a touch at y 130 sets up, since 30 < 40.
        left = (touch.position.x - touchZone.x) < touchZone.width * 0.5f;
        up = (touch.position.y - touchZone.y) < touchZone.height * 0.5f;
    } else if (touch.fingerId == lastFingerId) {
        if (touch.phase == TouchPhase::Moved || touch.phase == TouchPhase::Stationary)
            status = Config::touchMove;
        else
            status = Config::touchUp;
    }
}

void GuiButton::ResetButton() {
    lastFingerId = -1;
    status = Config::touchNone;
}

void GuiButton::setActive(bool active) {
    isActive = active;
    // Switching off drops a held press, as UpdateMe ignores touches from then on.
    if (!active) ResetButton();
}

void GuiButton::Reflect(TypeBuilder<GuiButton>& t) {
    t.Field("touchZone", &GuiButton::touchZone);
    t.Field("isActive", &GuiButton::isActive);
    t.Field("virtualZone", &GuiButton::virtualZone);
}

void GuiButtonRect::StartMe() {
    isActive = true;
    // Takes myRect as it is, without the scaling or offset of PlaceTouchZone.
    touchZone = myRect;
}

void GuiButtonRect::Reflect(TypeBuilder<GuiButtonRect>& t) {
    t.Base<GuiButton>();
    t.Field("myRect", &GuiButtonRect::myRect);
}

WF_COMPONENT(GuiButton)
WF_COMPONENT(GuiButtonRect)
