/*
 * Turns Config's ratios and device class into pixel sizes for the flight HUD, then wires up the
 * controls that use them. Awake runs in a fixed order: textures, layout, lookup by name, and last
 * the StartMe calls, because the sticks are handed size_Pad and need its final value. OnGUI draws
 * the pause button from rectPause and passes a press on to the pause receiver.
 */
#include "game/controls/ManageGUI.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture.h"
#include "game/controls/GuiButton.h"
#include "game/controls/GuiPad.h"
#include "game/controls/Receivers.h"
#include "game/core/Config.h"
#include "game/core/MyGame.h"

using namespace wf;

void ManageGUI::ComputeLayout() {
    const float W = Config::WidthRatio, H = Config::HeightRatio;
    size_Pad = 203.f * W;
    size_OneBTX = 80.f * W;
    size_CameraX = 60.f * W;
    size_FireX = 150.f * W;
    size_FireY = 70.f * H;
    pad_8 = 8.f * W;
    padY_8 = 8.f * H;
    pad_16 = 16.f * H;
    pad_20 = 20.f * H;
    pad_32 = 32.f * W;
    pad_40 = 40.f * W;

    // Takes the smaller of the ratio-based size and limit * c, so a cap can shrink a size but
    // never enlarge it.
    auto cap = [](float& v, float limit, float c) { v = std::min(v, limit * c); };
    if (Config::Tablette) {
        // The cap grows with pixel density, which keeps its physical size constant. At 164 DPI c
        // is 1.6 and the pad cap is 224 pixels: a ratio of 1.5 asks for 304.5 and gets 224, a
        // ratio of 1 keeps 203.
        float c = Config::screenDPI * 1.6f / 164.f;
        cap(size_Pad, 140, c);
        cap(size_OneBTX, 71, c);
        cap(size_CameraX, 50, c);
        cap(size_FireX, 130, c);
        cap(size_FireY, 61, c);
        cap(pad_8, 8, c);
        // padY_8 keeps its base value on tablets.
        cap(pad_16, 16, c);
        cap(pad_20, 20, c);
        cap(pad_32, 32, c);
        cap(pad_40, 40, c);
    } else if (Config::MiniTablette) {
        float c = Config::screenDPI * 1.6f / 306.f;
        cap(size_Pad, 190, c);
        cap(size_OneBTX, 80, c);
        cap(size_CameraX, 60, c);
        cap(size_FireX, 150, c);
        cap(size_FireY, 70, c);
        cap(pad_8, 8, c);
        cap(padY_8, 8, c);
        cap(pad_16, 16, c);
        cap(pad_20, 20, c);
        cap(pad_32, 32, c);
        cap(pad_40, 40, c);
    } else if (Config::Mini) {
        // These values replace the base sizes outright instead of capping them, so they can also
        // be larger: 210 rather than 203 for the pad.
        size_Pad = 210.f * W;
        size_OneBTX = 80.f * W;
        size_CameraX = 60.f * W;
        size_FireX = 165.f * W;
        size_FireY = 77.f * H;
        pad_8 = 8.f * W;
        padY_8 = 8.f * H;
        pad_16 = 15.f * H;
        pad_20 = 18.f * H;
        pad_32 = 20.f * W;
        pad_40 = 38.f * W;
    }
    // Derived after the device branches so that both follow the final pad size: a pad of 203 gives
    // about 257.8 for Y and 159.8 for X.
    size_AccY = 1.27f * size_Pad;
    size_AccX = 0.62f * size_AccY;
    rectPause = Rect(0.f, 0.f, size_CameraX, size_CameraX);
    // Starts 1.2 button widths in, which leaves a gap of a fifth of a width after the pause
    // button: 12 pixels at size 60.
    rectCam = Rect(1.2f * size_CameraX, 0.f, size_CameraX, size_CameraX);
    posXTool = float(Screen::width()) * 0.5f;
    size_ToolX = 1.2f * size_OneBTX;
    posYTool = Config::HeightRatio * 5.f;
    size_GearY = 0.f;
}

void ManageGUI::Awake() {
    auto load = [](Res<Texture>& r, const char* name) {
        r.name = name;
        r.ptr = Resources::Load<Texture>(name);
    };
    load(LadderOff, "img/ladder0");
    load(LadderOn, "img/ladder1");
    load(BucketOff, "img/bucket0");
    load(BucketOn, "img/bucket1");
    load(DockerOff, "img/docker0");
    load(DockerOn, "img/docker1");
    load(RocketOff, "img/rocket0");
    load(RocketOn, "img/rocket1");
    ComputeLayout();

    // Inactive objects count too, so a control hidden at load is still found. A missing one leaves
    // its references unset, hence the checks before each StartMe.
    auto find = [](const char* n) { return GameObject::FindIncludingInactive(n); };
    AllControls = find("AllControls");
    if (GameObject* g = find("LeftPad")) {
        guiLeftPad = g;
        padLeftPad = g->GetComponent<GuiPadXY>();
    }
    if (GameObject* g = find("RightPad")) {
        guiRightPad = g;
        padRightPad = g->GetComponent<GuiPadXY>();
    }
    if (GameObject* g = find("SecondButton")) {
        guiBreak = g;
        buttonBreak = g->GetComponent<GuiButton>();
    }
    if (GameObject* g = find("CenterPad")) {
        guiCenterPad = g;
        padCenterPad = g->GetComponent<GuiPad>();
    }
    if (GameObject* g = find("MapButton")) {
        buttonMap = g->GetComponent<GuiButtonRect>();
        myMap = FindReceiver(g, "wholemapShow");
    }
    pauseMenu = FindReceiver("PauseBox", "askForPause");

    if (buttonBreak) buttonBreak->StartMe();
    // The stick pictures follow the pad size of this screen.
    if (padLeftPad) padLeftPad->StartMe(size_Pad);
    if (padRightPad) padRightPad->StartMe(size_Pad);
    if (padCenterPad) padCenterPad->StartMe();
    if (buttonMap) {
        // An empty zone: the map button never reacts to touches.
        float s = 0.72f * size_Pad;
        buttonMap->myRect = Rect(float(Screen::width()) - s, float(Screen::height()) - s, 0.f, 0.f);
        buttonMap->StartMe();
    }
    if (myMap) myMap->CallMethod("StartMe");
    // Set last, so true means the layout and the StartMe calls are done.
    initGui = true;
}

void ManageGUI::OnGUI() {
    int step = Config::Step;
    if (step != 0 && step != 1 && step != 3 && step != 5) return;
    if (Config::guiskin) GUI::skin = Config::guiskin;
    GUI::depth = 3;
    if (GUI::Button(rectPause, "", "PauseBT")) MyGame::AskForPause(pauseMenu.get());
}

void ManageGUI::Reflect(TypeBuilder<ManageGUI>& t) {
    t.Field("size_Pad", &ManageGUI::size_Pad);
    t.Field("size_OneBTX", &ManageGUI::size_OneBTX);
    t.Field("size_CameraX", &ManageGUI::size_CameraX);
    t.Method("ComputeLayout", &ManageGUI::ComputeLayout);
}

WF_COMPONENT(ManageGUI)
