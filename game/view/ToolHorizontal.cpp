/*
 * Draws an artificial horizon by moving and rotating a tall strip behind a small clipping window,
 * then laying the bezel over it. Layout derives the sizes from the dial size T, and OnGUI reads
 * the aircraft's Euler angles on its passes. The groups nest, so inner rectangles are relative to
 * the group around them.
 */
#include "game/view/ToolHorizontal.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture.h"
#include "game/controls/ManageGUI.h"
#include "game/core/Config.h"

using namespace wf;

void ToolHorizontal::Awake() {
    if (GameObject* g = GameObject::FindIncludingInactive("GuiControl")) myGui = g->GetComponent<ManageGUI>();
    if (GameObject* p = GameObject::Find("Player")) myAircraft = p->transform();
}

void ToolHorizontal::Layout() {
    if (!myGui) return;
    const float T = myGui->size_ToolX, X = myGui->posXTool, Y = myGui->posYTool;
    const float S = float(Screen::height());
    // At T = 128 these are exactly 512, 210 and 84, and the window below has a margin of 22 on all
    // sides.
    nb512 = 4 * T;
    nb210 = 1.640625f * T;
    nb84 = 0.65625f * T;
    rectInit = Rect{X - T / 2, S - Y - T, T, T};
    rectIn = Rect{0.171875f * T, 0.171875f * T, nb84, nb84};
    rectImg = Rect{0, 0, T, T};
    // The pivot is half of nb84 because it is measured inside the rectIn group, not on the screen.
    vecCenter = Vec2{0.328125f * T, 0.328125f * T};
}

void ToolHorizontal::Start() {
    if (!myGui || !myAircraft) Awake();
    Layout();
}

void ToolHorizontal::OnGUI() {
    if (Config::guiskin) GUI::skin = Config::guiskin;
    if (!myGui || !myAircraft) return;
    const Vec3 e = myAircraft->eulerAngles();
    // Angles from 180 up count as negative, so the strip does not jump at level flight: 359 gives
    // -nb210 - 1, 0 gives -nb210 - 2 and 1 gives -nb210 - 3.
    pitch = PitchOffset(e.x);
    tilt = e.z;
    GUI::BeginGroup(rectInit);
    GUI::BeginGroup(rectIn);
    const Mat4 saved = GUI::matrix;
    GUIUtility::RotateAroundPivot(tilt, vecCenter);
    GUI::DrawTexture(Rect{0, pitch, nb84, nb512}, fgImage, ScaleMode::ScaleToFit);
    // The matrix is restored before the groups close so that the bezel stays upright.
    GUI::matrix = saved;
    GUI::EndGroup();
    GUI::DrawTexture(rectImg, bgImage);
    GUI::EndGroup();
}

void ToolHorizontal::Reflect(TypeBuilder<ToolHorizontal>& t) {
    t.Field("bgImage", &ToolHorizontal::bgImage);
    t.Field("fgImage", &ToolHorizontal::fgImage);
    t.Field("Position", &ToolHorizontal::Position);
}

WF_COMPONENT(ToolHorizontal)
