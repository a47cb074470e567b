/*
 * Turns raw touches into pad values: one pad that reports where its finger is, and a stick that
 * also moves a knob image. StartMe has to run first, because it sets the centre and half sizes
 * that UpdateMe measures against. Each touch then passes through Track, which claims a finger that
 * pressed inside the zone, and the offset from the centre, clamped per axis, becomes the pad's
 * position. Knob drawing goes through PlaceKnob, whether the offset comes from a touch, ShowKnob
 * or a reset.
 */
#include "game/controls/GuiPad.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "game/controls/ControlImage.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"

using namespace wf;

namespace {
// Press / hold / release tracking shared by both pads. Returns true when the touch concerns
// the pad (it pressed it or it is the pressing finger).
bool Track(const Touch& t, const Rect& zone, int& finger, int& status) {
    // Only a press has to lie inside the zone. A new press there takes the pad over from an
    // earlier finger.
    if (t.phase == TouchPhase::Began && zone.Contains(t.position)) {
        status = Config::touchDown;
        finger = t.fingerId;
        return true;
    }
    // From here on the finger is matched by id alone, so a drag that leaves the zone still counts.
    if (t.fingerId != finger) return false;
    status = (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) ? Config::touchMove : Config::touchUp;
    return true;
}
}  // namespace

// ---------------------------------------------------------------- GuiPad

void GuiPad::StartMe() {
    isActive = true;
    myGui = GetComponent<ControlImage>();
    // Must come before the lines below, which derive the half sizes and the centre from touchZone.
    PlaceTouchZone(touchZone, virtualZone, transform());
    touchZoneWDiv2 = touchZone.width * 0.5f;
    touchZoneHDiv2 = touchZone.height * 0.5f;
    guiCenter = touchZone.center();
    if (myGui) myGui->rect = touchZone;
}

void GuiPad::UpdateMe(const Touch& t) {
    if (!isActive) return;
    if (!Track(t, touchZone, lastFingerId, status)) return;
    // Without Normalize the position is the raw touch point in pixels, not a -1..1 value.
    if (!Normalize) {
        position = t.position;
        return;
    }
    // A zone without size would divide by zero, so 1 stands in. With a 200 pixel wide zone centred
    // on x = 300, a touch at 350 gives 50 / 100 = 0.5.
    float wd2 = touchZoneWDiv2 > 0.f ? touchZoneWDiv2 : 1.f;
    float hd2 = touchZoneHDiv2 > 0.f ? touchZoneHDiv2 : 1.f;
    position.x = Mathf::Clamp((t.position.x - guiCenter.x) / wd2, -1.f, 1.f);
    position.y = Mathf::Clamp((t.position.y - guiCenter.y) / hd2, -1.f, 1.f);
}

void GuiPad::ResetPad() {
    lastFingerId = -1;
    status = Config::touchNone;
    position = Vec2(0.f);
}

void GuiPad::setActive(bool active) {
    isActive = active;
    if (!active) ResetPad();
}

void GuiPad::Reflect(TypeBuilder<GuiPad>& t) {
    t.Field("touchZone", &GuiPad::touchZone);
    t.Field("Normalize", &GuiPad::Normalize);
    t.Field("isActive", &GuiPad::isActive);
    t.Field("virtualZone", &GuiPad::virtualZone);
}

// ---------------------------------------------------------------- GuiPadXY

void GuiPadXY::StartMe(float sizePad) {
    isActive = true;
    myGui = GetComponent<ControlImage>();
    Vec3 p = transform()->position();
    // The object's place is the centre of the pad.
    float cx = p.x * float(Screen::width());
    float cy = p.y * float(Screen::height());
    // Rect takes its lower left corner, hence the shift by half the size from the centre.
    touchZone = Rect(cx - sizePad * 0.5f, cy - sizePad * 0.5f, sizePad, sizePad);
    touchZoneWDiv2 = touchZone.width * 0.5f;
    touchZoneHDiv2 = touchZone.height * 0.5f;
    guiCenter = touchZone.center();
    mobilePadWidth = 0.25f * sizePad;
    mobilePadWidthDIV2 = mobilePadWidth * 0.5f;
    mobilePadXcenter = guiCenter.x;
    mobilePadYcenter = guiCenter.y;
    // The zone is square, so half its height is also half its width and serves as the knob's
    // radius.
    cercleMobilePadRayon = touchZoneHDiv2;
    if (myGui) myGui->rect = touchZone;
    PlaceKnob(Vec2(0.f));
}

// The offset is in pixels from the centre and is not limited here; callers clamp it first.
void GuiPadXY::PlaceKnob(Vec2 offset) {
    cercleMobilePad = offset;
    MobilePadRect = Rect(guiCenter.x + offset.x - mobilePadWidthDIV2, guiCenter.y + offset.y - mobilePadWidthDIV2,
                         mobilePadWidth, mobilePadWidth);
    if (guiMobilePad) guiMobilePad->rect = MobilePadRect;
    if (guiMobileTige) {
        // The shaft spans from the centre to the knob.
        Vec2 a = guiCenter, b = guiCenter + offset;
        // The extra w keeps the shaft visible when the knob is centred or on an axis. With a 50
        // pixel knob w is 17.5, so an offset of (60, 0) gives a shaft of 77.5 by 17.5.
        float w = mobilePadWidth * 0.35f;
        guiMobileTige->rect = Rect(std::min(a.x, b.x) - w * 0.5f, std::min(a.y, b.y) - w * 0.5f,
                                   std::fabs(b.x - a.x) + w, std::fabs(b.y - a.y) + w);
    }
}

void GuiPadXY::ShowKnob(Vec2 n) {
    Vec2 offset(Mathf::Clamp(n.x, -1.f, 1.f) * touchZoneWDiv2, Mathf::Clamp(n.y, -1.f, 1.f) * touchZoneHDiv2);
    if (isCircle) {
        float len = glm::length(offset);
        if (len > cercleMobilePadRayon && len > 0.f) offset *= cercleMobilePadRayon / len;
    }
    PlaceKnob(offset);
}

void GuiPadXY::UpdateMe(const Touch& t) {
    if (!isActive || !HelicopterController::canControl) return;
    if (!Track(t, touchZone, lastFingerId, status)) return;
    // Letting go centres the stick at once, but status stays touchUp and the finger id is kept
    // until ResetPad.
    if (status == Config::touchUp) {
        targetPosition = position = Vec2(0.f);
        PlaceKnob(Vec2(0.f));
        return;
    }
    float wd2 = touchZoneWDiv2 > 0.f ? touchZoneWDiv2 : 1.f;
    float hd2 = touchZoneHDiv2 > 0.f ? touchZoneHDiv2 : 1.f;
    Vec2 d = t.position - guiCenter;
    targetPosition = Vec2(Mathf::Clamp(d.x / wd2, -1.f, 1.f), Mathf::Clamp(d.y / hd2, -1.f, 1.f));
    position = targetPosition;
    Vec2 offset = d;
    // The circle limits only the drawn knob, not position. With a 200 pixel pad and a touch at
    // (100, 100) from the centre, position is (1, 1) while the knob is pulled in to about (70.7,
    // 70.7).
    if (isCircle) {
        float len = glm::length(offset);
        if (len > cercleMobilePadRayon && len > 0.f) offset *= cercleMobilePadRayon / len;
    } else {
        offset.x = Mathf::Clamp(offset.x, -touchZoneWDiv2, touchZoneWDiv2);
        offset.y = Mathf::Clamp(offset.y, -touchZoneHDiv2, touchZoneHDiv2);
    }
    PlaceKnob(offset);
}

void GuiPadXY::ResetPad() {
    lastFingerId = -1;
    status = Config::touchNone;
    position = targetPosition = Vec2(0.f);
    PlaceKnob(Vec2(0.f));
}

void GuiPadXY::setActive(bool active) {
    isActive = active;
    if (!active) ResetPad();
}

void GuiPadXY::OnApplicationPause(bool paused) {
    // Acts on resume, so that a press from before the pause does not keep steering.
    if (!paused) ResetPad();
}

void GuiPadXY::Reflect(TypeBuilder<GuiPadXY>& t) {
    t.Field("touchZone", &GuiPadXY::touchZone);
    t.Field("isActive", &GuiPadXY::isActive);
    t.Field("isCircle", &GuiPadXY::isCircle);
    t.Field("guiMobilePad", &GuiPadXY::guiMobilePad);
    t.Field("guiMobileTige", &GuiPadXY::guiMobileTige);
}

WF_COMPONENT(GuiPad)
WF_COMPONENT(GuiPadXY)
