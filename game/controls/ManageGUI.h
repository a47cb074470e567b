#pragma once
// Flight HUD layout on "GuiControl": button, pad and instrument sizes computed from the screen
// and the device class, the tool-button textures, and the pause button.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"

namespace wf { class Texture; }
class ControlImage;
class GuiPad;
class GuiPadXY;
class GuiButton;
class GuiButtonRect;

class ManageGUI : public wf::Component {
public:
    // ---- references (found by name when created) ----
    wf::Ptr<wf::GameObject> guiLeftPad;
    wf::Ptr<GuiPadXY> padLeftPad;
    wf::Ptr<wf::GameObject> guiRightPad;
    wf::Ptr<GuiPadXY> padRightPad;
    wf::Ptr<wf::GameObject> guiCenterPad;
    wf::Ptr<GuiPad> padCenterPad;
    wf::Ptr<GuiButton> buttonBreak;
    wf::Ptr<wf::GameObject> guiBreak;
    wf::Ptr<GuiButtonRect> buttonMap;
    wf::Ptr<wf::Component> myMap;      // MapGui on "MapButton"
    wf::Ptr<wf::GameObject> AllControls;
    wf::Ptr<wf::Component> pauseMenu;  // PauseGui on "PauseBox"

    // ---- tool textures (loaded when created) ----
    wf::Res<wf::Texture> LadderOn, LadderOff, BucketOn, BucketOff, DockerOn, DockerOff, RocketOn, RocketOff;

    wf::Rect rectPause{0, 0, 48, 48};
    wf::Rect rectCam{0, 0, 48, 48};

    // ---- layout (constructor values are replaced when the component is created) ----
    float size_Pad = 208.f;
    float size_OneBTX = 80.f;
    float size_CameraX = 48.f;
    float size_FireX = 150.f;
    float size_FireY = 70.f;
    float pad_8 = 8.f;
    float padY_8 = 8.f;
    float pad_16 = 16.f;
    float pad_20 = 20.f;
    float pad_32 = 32.f;
    float pad_40 = 40.f;
    float size_AccY = 160.f;
    float size_AccX = 260.f;
    float posXTool = 0.f;
    float posYTool = 0.f;
    float size_ToolX = 0.f;
    float size_GearY = 0.f;
    bool initGui = false;

    // Computes the layout table from Config's ratios, device class and density.
    void ComputeLayout();

    void RefreshSecondBTTexture(bool onoff) {}
    void RefreshBreakTexture(bool onoff) {}

    void Awake() override;
    void OnGUI() override;

    static void Reflect(wf::TypeBuilder<ManageGUI>& t);
};
