#pragma once
// Speedometer dial, left of the bottom board: the needle follows the raw speed, the small
// label shows the displayed speed.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"

namespace wf { class Texture; }
class ManageGUI;
class HelicopterController;

class ToolSpeed : public wf::Component {
public:
    wf::Res<wf::Texture> needleTexture, tacho_texture;
    int Position = 3;  // slot on the board (kept for the scene data, not read)
    wf::Ptr<ManageGUI> myGui;
    wf::Ptr<HelicopterController> myAircraft;
    wf::Rect rectInit{0, 0, 0, 0};
    wf::Vec2 vecCenter{0, 0};
    int tailleTexte = 11;
    wf::Rect rectLabel{0, 0, 0, 0};
    std::string msg;
    float needleAngle = 0;  // degrees of the last pass

    // Label for a raw speed: the adjusted speed as an integer, "05" below 10.
    static std::string SpeedLabel(float speedTotal);
    static float NeedleAngle(float speedTotal) { return speedTotal * 5.f - 128.f; }

    void Layout();
    void Awake() override;
    void Start() override;
    void OnGUI() override;
    static void Reflect(wf::TypeBuilder<ToolSpeed>& t);
};
