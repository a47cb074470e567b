/*
 * Draws the altimeter from the helicopter's ground distance. The scene objects are looked up
 * first, then the layout is computed once from ManageGUI's tool sizes, and each GUI pass turns the
 * current distance into a label and a needle angle. Both come from the same rounded metre count,
 * so needle and text agree.
 */
#include "game/view/ToolAltitude.h"

#include <algorithm>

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

int ToolAltitude::Metres(float groundDistance) {
    // Written as a negated comparison so that NaN also counts as on the ground.
    if (!(groundDistance > 0)) return 0;
    // The 1.9 is taken off before rounding: 50.0 gives 48.1 and so 48, while 1.0 gives -0.9, which
    // the clamp lifts to 0. The upper bound keeps the conversion to int in range.
    const double r = RoundHalfEven(double(groundDistance) - 1.9);
    return int(std::clamp(r, 0.0, 1e9));
}

std::string ToolAltitude::Label(float groundDistance) {
    if (!(groundDistance > 0)) return FPLocalization::TS("GRD");
    const int a = Metres(groundDistance);
    std::string s = std::to_string(a);
    // Pads to three characters. Just off the ground, at 1.0, the count is 0 and the text is "000",
    // since "GRD" needs a distance of zero or less.
    if (a <= 9) s = "00" + s;
    else if (a <= 99) s = "0" + s;
    return FPLocalization::Digits(s);
}

void ToolAltitude::Awake() {
    if (GameObject* g = GameObject::FindIncludingInactive("GuiControl")) myGui = g->GetComponent<ManageGUI>();
    if (GameObject* p = GameObject::Find("Player")) myAircraft = p->GetComponent<HelicopterController>();
}

void ToolAltitude::Layout() {
    if (!myGui) return;
    const float T = myGui->size_ToolX, X = myGui->posXTool, Y = myGui->posYTool, p = myGui->pad_8;
    const float S = float(Screen::height());
    rectInit = Rect{X + T / 2 + p, S - Y - T, T, T};
    vecCenter = Vec2{rectInit.x + T / 2, rectInit.y + T / 2};
    tailleTexte = int(RoundHalfEven(double(T) / 7.0));
    const float t = float(tailleTexte);
    rectLabel = Rect{vecCenter.x - 1.4f * t, rectInit.y + 0.595f * T, 2.8f * t, 1.1f * t};
}

void ToolAltitude::Start() {
    // Second lookup, for objects that Awake could not find; Layout needs myGui and leaves the
    // rectangles empty without it.
    if (!myGui || !myAircraft) Awake();
    Layout();
}

void ToolAltitude::OnGUI() {
    if (Config::guiskin) GUI::skin = Config::guiskin;
    GUIStyle& style = GUI::CurrentSkin().GetStyle("GameLabelSpeed2");
    // The size is written into the skin's style on the first pass only, so Layout has to run
    // before it.
    if (!initFont) {
        style.fontSize = tailleTexte;
        initFont = true;
    }
    if (!myGui || !myAircraft) return;
    const float g = myAircraft->GroundDistance;
    msg = Label(g);
    needleAngle = NeedleAngle(Metres(g));
    GUI::DrawTexture(rectInit, altimeter);
    GUI::Label(rectLabel, GUIContent(msg), style);
    // The rotation goes into the shared GUI matrix, so it is put back after the needle; otherwise
    // later drawing would turn too.
    const Mat4 saved = GUI::matrix;
    GUIUtility::RotateAroundPivot(needleAngle, vecCenter);
    GUI::DrawTexture(rectInit, smallneedletexture, ScaleMode::ScaleToFit);
    GUI::matrix = saved;
}

void ToolAltitude::Reflect(TypeBuilder<ToolAltitude>& t) {
    t.Field("smallneedletexture", &ToolAltitude::smallneedletexture);
    t.Field("altimeter", &ToolAltitude::altimeter);
    t.Field("Position", &ToolAltitude::Position);
}

WF_COMPONENT(ToolAltitude)
