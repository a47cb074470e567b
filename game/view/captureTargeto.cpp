/*
 * Moves an interface element each frame to where the camera sees a world object, and leaves it in
 * place while a reference is unset.
 */
#include "game/view/captureTargeto.h"

#include "engine/core/Transform.h"
#include "engine/gui/UI.h"
#include "engine/render/Camera.h"

using namespace wf;

void captureTargeto::Update() {
    if (!WorldObject || !Cam || !UI_Element || !CanvasRect) return;
    const Vec3 v = Cam->WorldToViewportPoint(WorldObject->position());
    const Vec2 size = CanvasRect->sizeDelta;
    // The viewport's 0..1 range is shifted so that the canvas centre is 0. On an 800 by 600
    // canvas, (0.75, 0.5) becomes (200, 0).
    UI_Element->anchoredPosition = Vec2(v.x * size.x - size.x * 0.5f, v.y * size.y - size.y * 0.5f);
}

void captureTargeto::Reflect(TypeBuilder<captureTargeto>& t) {
    t.Field("WorldObject", &captureTargeto::WorldObject);
    t.Field("Cam", &captureTargeto::Cam);
    t.Field("UI_Element", &captureTargeto::UI_Element);
    t.Field("CanvasRect", &captureTargeto::CanvasRect);
    t.Field("distanceCapture", &captureTargeto::distanceCapture);
}

WF_COMPONENT(captureTargeto)
