#pragma once
// The text board at the top left of the flight HUD: speed, height above the ground and the
// fuel gauge (free flight only). It also keeps the lifetime statistics: distance flown and
// top speed.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"

namespace wf { class Texture; }
class ManageGUI;
class HelicopterController;

// Nearest integer, exact halves to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2).
// Independent of the floating-point rounding mode.
double RoundHalfEven(double v);

class ToolBoard : public wf::Component {
public:
    wf::Ptr<ManageGUI> myGui;
    wf::Ptr<HelicopterController> myAircraft;
    bool initFont = false;
    int tailleTexte = 16;

    // Scene-assigned: gauge frame, gauge fill, pictograms (or strips) behind the two texts.
    wf::Res<wf::Texture> JaugeWater, JaugeFill, SpeedTxt, DistTxt;
    // The pictogram at the left end of the fuel gauge ("gauge/icon_fuel" when not assigned).
    wf::Res<wf::Texture> FuelTxt;

    wf::Rect rectImgSpeed{0, 0, 0, 0}, rectLabelSpeed{0, 0, 0, 0}, rectImgDist{0, 0, 0, 0}, rectLabelKm{0, 0, 0, 0},
        rectTexture{0, 0, 0, 0}, rectTextureFill{0, 0, 0, 0}, rectImgFuel{0, 0, 0, 0}, rectLabelFuel{0, 0, 0, 0};
    float fillwaterMax = 0, fillwaterMin = 0;
    float FillFuelCL = 1;  // fuel level 0..1
    std::string msgAltitude;
    std::string msgSpeed;  // the speed text of the last pass
    std::string msgFuel;   // the fuel gauge's label of the last pass (empty when not drawn)

    // Texts as shown (digits localised).
    static std::string SpeedText(float speedTotal);
    static std::string HeightText(float groundDistance);

    // Computes the rectangles from ManageGUI's layout and the screen.
    void Layout();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnGUI() override;

    static void Reflect(wf::TypeBuilder<ToolBoard>& t);
};
