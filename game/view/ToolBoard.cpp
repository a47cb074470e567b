/*
 * Draws the speed, height and fuel rows of the flight HUD and accumulates the flight statistics.
 * Stored preferences seed the statistics and the fuel level, then the rectangles are laid out
 * below ManageGUI's pause button. After that, frame updates only touch the statistics in Config,
 * while GUI passes read the helicopter afresh and rebuild the texts. The half-even rounding
 * defined here also serves the dials.
 */
#include "game/view/ToolBoard.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture.h"
#include "game/controls/ManageGUI.h"
#include "game/core/Config.h"
#include "game/core/ProgressStore.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"

using namespace wf;

// Splits v into its floor and a remainder in [0, 1), so negative values work as well: -0.5 has
// floor -1 and remainder 0.5, -1 is odd, and the result is 0. NaN fails both comparisons and comes
// out as NaN.
double RoundHalfEven(double v) {
    const double f = std::floor(v);
    const double d = v - f;
    if (d > 0.5) return f + 1;
    if (d < 0.5) return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

namespace {
// A strip image (wide) fills its rectangle; a square pictogram sits at the left end, before
// the text.
void DrawBehindText(const Rect& r, const Texture* tex) {
    if (!tex) return;
    const Vec2 s = GuiTextures::Size(tex);
    // Images at least twice as wide as high count as strips; the height test comes first to avoid
    // dividing by zero.
    if (s.y > 0 && s.x / s.y >= 2.f) {
        GUI::DrawTexture(r, tex);
        return;
    }
    // The pictogram is a square as high as the row, set in by 6% of the row's width.
    const float side = r.height;
    GUI::DrawTexture(Rect{r.x + 0.06f * r.width, r.y, side, side}, tex, ScaleMode::ScaleToFit);
}
}  // namespace

std::string ToolBoard::SpeedText(float speedTotal) {
    // The number is scaled and rounded to a whole value first, then its digits are localised
    // before the translated unit is joined on.
    const std::string n = FPLocalization::Digits(fmt::format("{:.0f}", double(speedTotal) * Config::SpeedAdjust));
    return FPLocalization::Line({n, " ", FPLocalization::TS("km/h")});
}

std::string ToolBoard::HeightText(float groundDistance) {
    // Zero, negative and NaN distances all read as grounded.
    if (!(groundDistance > 0)) return FPLocalization::TS("grounded");
    // Takes off the same 1.9 as the altimeter dial but keeps one decimal: 12.0 shows 10.1, and
    // anything from just above 0 up to 1.9 shows 0.0.
    const double h = std::max(0.0, double(groundDistance) - 1.9);
    return FPLocalization::Line({FPLocalization::Digits(fmt::format("{:.1f}", h)), " ", FPLocalization::TS("m")});
}

void ToolBoard::Awake() {
    if (GameObject* g = GameObject::FindIncludingInactive("GuiControl")) myGui = g->GetComponent<ManageGUI>();
    if (GameObject* p = GameObject::Find("Player")) myAircraft = p->GetComponent<HelicopterController>();

    // The statistics only grow: a value this process already counted beyond the stored one
    // (not saved yet) is kept.
    Config::DistanceKM = std::max(Config::DistanceKM, Prefs::GetFloat("distancekm", 0.f));
    Config::MaxSpeed = std::max(Config::MaxSpeed, Prefs::GetFloat("maxspeed", 0.f));
    FillFuelCL = Prefs::GetFloat("fuel", Progress::kDefaultFuel);
    // An empty, negative or NaN level becomes a full tank and is saved at once, so the next start
    // reads 1 as well.
    if (!(FillFuelCL > 0)) {
        FillFuelCL = 1;
        Prefs::SetFloat("fuel", 1.f);
        Prefs::Save();
    }
    // Caps the level in memory only; the stored value stays as it was. OnGUI relies on this cap to
    // keep the fill inside its frame.
    FillFuelCL = std::min(FillFuelCL, 1.f);
    if (!FuelTxt) {
        FuelTxt.name = "gauge/icon_fuel";
        FuelTxt.ptr = Resources::Load<Texture>(FuelTxt.name);
    }
}

// Stacks three rows of equal size downwards, each placed from the one above, with a gap of 4 * W.
// All sizes scale with W; at W = 1 a row is 115.2 wide and 22.5 high. Without myGui the pause
// rectangle is empty and the stack starts at the top edge.
void ToolBoard::Layout() {
    const float W = Config::WidthRatio;
    const float gw = W * 256.f * 0.45f, rh = W * 50.f * 0.45f;
    const Rect R = myGui ? myGui->rectPause : Rect{0, 0, 0, 0};
    rectImgSpeed = Rect{0, R.y + R.height - 2 * W, gw, rh};
    tailleTexte = int(RoundHalfEven(16.0 * W));
    rectLabelSpeed = Rect{0.296875f * gw, rectImgSpeed.y, 6.f * float(tailleTexte), rh};
    rectImgDist = Rect{0, rectImgSpeed.y + rh + 4 * W, gw, rh};
    rectLabelKm = Rect{0.296875f * gw, rectImgDist.y, 6.f * float(tailleTexte), rh};
    // Both ends of the fill are fractions of the gauge width. At W = 1 they are 110.25 and 26.1,
    // so half a tank draws a fill 42.075 wide.
    fillwaterMax = 0.95703125f * gw;
    fillwaterMin = 0.2265625f * gw;
    rectTexture = Rect{0, rectImgDist.y + rh + 4 * W, gw, rh};
    // The width stays 0 here because OnGUI sets it from the fuel level.
    rectTextureFill = Rect{rectTexture.x + fillwaterMin, rectTexture.y, 0, rh};
    // The pictogram sits in the empty left end of the frame; the label follows the gauge.
    const float icon = std::min(rh * 0.8f, fillwaterMin * 0.8f);
    // Centres the icon in the part left of the fill. At W = 1 its side is min(18, 20.88) = 18,
    // which leaves 4.05 at the sides and 2.25 above and below.
    rectImgFuel = Rect{rectTexture.x + (fillwaterMin - icon) * 0.5f, rectTexture.y + (rh - icon) * 0.5f, icon, icon};
    rectLabelFuel = Rect{rectTexture.x + gw + 4 * W, rectTexture.y, 6.f * float(tailleTexte), rh};
}

void ToolBoard::Start() {
    // Looks up again only what Awake missed; calling Awake itself would also reread the
    // preferences.
    if (!myGui)
        if (GameObject* g = GameObject::FindIncludingInactive("GuiControl")) myGui = g->GetComponent<ManageGUI>();
    if (!myAircraft)
        if (GameObject* p = GameObject::Find("Player")) myAircraft = p->GetComponent<HelicopterController>();
    if (!myGui) Log::Warn("ToolBoard: no ManageGUI on \"GuiControl\": the board sits at the top of the screen");
    Layout();
}

void ToolBoard::Update() {
    // Statistics count only in the in-game step with no mission step active.
    if (!myAircraft || Config::Step != Config::stepInGame || Config::MissionStep != Config::mstepNone) return;
    const float v = myAircraft->SpeedTotal;
    Config::MaxSpeed = std::max(Config::MaxSpeed, v);
    // The absolute value makes backward flight add distance too; scaling by the frame time makes
    // the sum independent of the frame rate.
    Config::DistanceKM += std::fabs(v) * Time::deltaTime() * 0.003f;
}

void ToolBoard::OnGUI() {
    if (Config::guiskin) GUI::skin = Config::guiskin;
    GUI::depth = 2;
    GUISkin& skin = GUI::CurrentSkin();
    GUIStyle& speedStyle = skin.GetStyle("GameLabelSpeed");
    GUIStyle& distStyle = skin.GetStyle("GameLabelDist");
    // Font sizes are set once, from the tailleTexte that Start computed. The distance style gets
    // 80% of it: 16 gives 12.8 and so 13.
    if (!initFont) {
        speedStyle.fontSize = tailleTexte;
        distStyle.fontSize = int(RoundHalfEven(double(tailleTexte) * 0.8));
        initFont = true;
    }
    if (!myAircraft) return;

    DrawBehindText(rectImgSpeed, SpeedTxt.get());
    msgSpeed = SpeedText(myAircraft->GroundSpeed);
    GUI::Label(rectLabelSpeed, GUIContent(msgSpeed), speedStyle);

    DrawBehindText(rectImgDist, DistTxt.get());
    msgAltitude = HeightText(myAircraft->GroundDistance);
    GUI::Label(rectLabelKm, GUIContent(msgAltitude), distStyle);

    if (Config::MissionStep == Config::mstepNone) {
        rectTextureFill.width = (fillwaterMax - fillwaterMin) * FillFuelCL;
        // The fill goes first so that the frame, drawn next, covers its edges.
        GUI::DrawTexture(rectTextureFill, JaugeFill);
        GUI::DrawTexture(rectTexture, JaugeWater);
        if (FuelTxt) GUI::DrawTexture(rectImgFuel, FuelTxt, ScaleMode::ScaleToFit);
        msgFuel = FPLocalization::TS("fuel");
        GUI::Label(rectLabelFuel, GUIContent(msgFuel), distStyle);
    } else {
        // Cleared so that msgFuel does not keep the text of an earlier pass while the gauge is
        // hidden.
        msgFuel.clear();
    }
}

void ToolBoard::Reflect(TypeBuilder<ToolBoard>& t) {
    t.Field("JaugeWater", &ToolBoard::JaugeWater);
    t.Field("JaugeFill", &ToolBoard::JaugeFill);
    t.Field("SpeedTxt", &ToolBoard::SpeedTxt);
    t.Field("DistTxt", &ToolBoard::DistTxt);
    t.Field("FuelTxt", &ToolBoard::FuelTxt);
    t.Field("FillFuelCL", &ToolBoard::FillFuelCL);
}

WF_COMPONENT(ToolBoard)
