/*
 * Draws the speedometer from the helicopter's ground speed. Layout places the dial once at start,
 * mirrored to the altimeter, and each GUI pass reads the speed anew. Label and needle take the
 * same raw value, but only the label applies Config::SpeedAdjust.
 */
#include "game/view/ToolSpeed.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture.h"
#include "game/controls/ManageGUI.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"
#include "game/view/ToolBoard.h"

using namespace wf;

std::string ToolSpeed::SpeedLabel(float speedTotal) {
    const long long v = (long long)RoundHalfEven(double(speedTotal) * double(Config::SpeedAdjust));
    std::string s = std::to_string(v);
    // The padding looks at the rounded value: an adjusted 9.4 gives "09", while 9.5 rounds to 10
    // and stays unpadded.
    if (v <= 9) s = "0" + s;
    return FPLocalization::Digits(s);
}

void ToolSpeed::Awake() {
    if (GameObject* g = GameObject::FindIncludingInactive("GuiControl")) myGui = g->GetComponent<ManageGUI>();
    if (GameObject* p = GameObject::Find("Player")) myAircraft = p->GetComponent<HelicopterController>();
}

void ToolSpeed::Layout() {
    if (!myGui) return;
    const float T = myGui->size_ToolX, X = myGui->posXTool, Y = myGui->posYTool, p = myGui->pad_8;
    const float S = float(Screen::height());
    // Leaves a slot one dial wide, centred on X, with a gap of p on both sides. With T = 100, X =
    // 500 and p = 8 this dial spans 342 to 442 and the altimeter starts at 558.
    rectInit = Rect{X - 1.5f * T - p, S - Y - T, T, T};
    vecCenter = Vec2{rectInit.x + T / 2, rectInit.y + T / 2};
    tailleTexte = int(RoundHalfEven(double(T) / 7.0));
    const float t = float(tailleTexte);
    // Here tailleTexte sizes only the label's rectangle; the font size of "GameLabelSpeed2" is
    // written by ToolAltitude.
    rectLabel = Rect{vecCenter.x - t, rectInit.y + 0.595f * T, 2 * t, 1.1f * t};
}

void ToolSpeed::Start() {
    if (!myGui || !myAircraft) Awake();
    Layout();
}

void ToolSpeed::OnGUI() {
    if (Config::guiskin) GUI::skin = Config::guiskin;
    if (!myGui || !myAircraft) return;
    GUI::DrawTexture(rectInit, tacho_texture);
    msg = SpeedLabel(myAircraft->GroundSpeed);
    GUI::Label(rectLabel, GUIContent(msg), GUI::CurrentSkin().GetStyle("GameLabelSpeed2"));
    const Mat4 saved = GUI::matrix;
    // A speed of 0 points the needle to -128 degrees, and 20 to -28.
    needleAngle = NeedleAngle(myAircraft->GroundSpeed);
    GUIUtility::RotateAroundPivot(needleAngle, vecCenter);
    GUI::DrawTexture(rectInit, needleTexture, ScaleMode::ScaleToFit);
    // Undoes the needle's rotation for whatever is drawn next.
    GUI::matrix = saved;
}

void ToolSpeed::Reflect(TypeBuilder<ToolSpeed>& t) {
    t.Field("needleTexture", &ToolSpeed::needleTexture);
    t.Field("tacho_texture", &ToolSpeed::tacho_texture);
    t.Field("Position", &ToolSpeed::Position);
}

WF_COMPONENT(ToolSpeed)
