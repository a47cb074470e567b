#pragma once
// Artificial horizon, centre of the bottom board: the sky/ground strip slides with the pitch
// and turns with the bank inside the bezel's round window.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"

namespace wf { class Texture; }
class ManageGUI;

class ToolHorizontal : public wf::Component {
public:
    wf::Res<wf::Texture> bgImage;  // the bezel, drawn over the strip
    wf::Res<wf::Texture> fgImage;  // the sky/ground strip
    float pitch = 0, tilt = 0;
    wf::Ptr<ManageGUI> myGui;
    wf::Ptr<wf::Transform> myAircraft;
    int Position = 0;  // slot on the board (kept for the scene data, not read)
    wf::Rect rectInit{0, 0, 0, 0}, rectIn{0, 0, 0, 0}, rectImg{0, 0, 0, 0};
    wf::Vec2 vecCenter{0, 0};
    float nb210 = 0, nb84 = 0, nb512 = 0;

    // Vertical offset of the strip for the helicopter's pitch angle (degrees, 0..360).
    float PitchOffset(float ex) const { return -nb210 - (ex + 2.f) + (ex >= 180.f ? 360.f : 0.f); }

    void Layout();
    void Awake() override;
    void Start() override;
    void OnGUI() override;
    static void Reflect(wf::TypeBuilder<ToolHorizontal>& t);
};
