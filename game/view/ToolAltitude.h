#pragma once
// Altimeter dial, right of the bottom board: one needle turn per 100 m above the ground,
// the label shows whole metres ("007", "048", "123") or the text "GRD" (in the player's language) on the ground.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"

namespace wf { class Texture; }
class ManageGUI;
class HelicopterController;

class ToolAltitude : public wf::Component {
public:
    wf::Res<wf::Texture> smallneedletexture, altimeter;
    wf::Ptr<ManageGUI> myGui;
    wf::Ptr<HelicopterController> myAircraft;
    int Position = 2;  // slot on the board (kept for the scene data, not read)
    bool initFont = false;
    wf::Rect rectLabel{0, 0, 0, 0}, rectInit{0, 0, 0, 0};
    wf::Vec2 vecCenter{0, 0};
    int tailleTexte = 11;
    std::string msg;
    float needleAngle = 0;  // degrees of the last pass

    // Whole metres shown for a ground distance (0 on the ground) and their label.
    static int Metres(float groundDistance);
    static std::string Label(float groundDistance);
    static float NeedleAngle(int metres) { return float(metres) * 360.f / 100.f; }

    void Layout();
    void Awake() override;
    void Start() override;
    void OnGUI() override;
    static void Reflect(wf::TypeBuilder<ToolAltitude>& t);
};
