#pragma once
// The pause screen on "PauseBox": resume, respawn or abort, retry the running mission, the
// garage and the menu, the control scheme (simple, hard, tilt) and the graphics quality.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {
class UIText;
class UIImage;
class UIButton;
class Slider;
class RawImage;
}  // namespace wf
class Write;
class ManageGUI;
class ManageQuality;
class ManageMission;

class PauseGui : public wf::Component {
public:
    // Found when created.
    wf::Ptr<wf::GameObject> allControl;  // "AllControls"
    wf::Ptr<Write> myWrite;              // on "Main Camera"
    wf::Ptr<ManageGUI> myGui;            // on "GuiControl"
    wf::Ptr<ManageQuality> myQuality;    // on "Fps"
    wf::Ptr<ManageMission> myMissions;   // on "Missions"

    // Widgets (set in the template).
    wf::Ptr<wf::UIText> textQuality, textControl;
    wf::Ptr<wf::UIImage> imgCtrlButton, imgCtrlWheel, imgCtrlGyro;
    // Selected (1) and unselected (2) pictures of the three schemes (texture names).
    std::string ctrlEZ1, ctrlEZ2, ctrlHARD1, ctrlHARD2, ctrlGYRO1, ctrlGYRO2;
    wf::Ptr<wf::Slider> sliderQuality;
    wf::Ptr<wf::UIButton> buttonResetGyro, buttonGarage, buttonRetryMission, buttonAbortMission, buttonRespawn,
        buttonGyro;
    wf::Ptr<wf::GameObject> tutorialGyro;  // hint shown in the tutorial
    wf::Ptr<wf::GameObject> IASi6;          // cross-promotion slot (an empty holder for now)
    wf::Ptr<wf::RawImage> i6Ads;

    bool InitOnce = true;
    bool lastControlActive = true;

    void askForPause();
    void onClick_Resume();
    void onClick_Retry();         // respawn (free flight) or abort (mission)
    void onClick_RetryMission();  // restart the running mission
    void onClick_Home();
    void onClick_Garage();
    void onClick_GarageGameplay();
    void onClick_ControlEZ();
    void onClick_ControlHARD();
    void onClick_ControlGYRO();
    void onClick_ResetGyro();
    void onClick_Quality();
    void InitPauseDiag();

    void Awake() override;
    static void Reflect(wf::TypeBuilder<PauseGui>& t);

private:
    void SelectScheme(int mode, const std::string& ez, const std::string& hard, const std::string& gyro,
                      const std::string& text);
    void GoToGarage(const char* action);
};
