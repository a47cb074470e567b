/*
 * Switches the game in and out of pause and answers the buttons of the pause dialog. askForPause
 * is both the way in and the way out: it branches on Config::Step, keeps the interrupted step in
 * Config::LastStep and freezes or restores time, sound and flight controls. On the way in,
 * InitPauseDiag brings the widgets in line with Config by running the handler of the current
 * control scheme. The scheme and quality handlers write to Config and Prefs at once, so there is
 * no separate confirm step. The retry handlers leave pause before they call the mission manager
 * through ScreenUtil, while the menu and garage handlers load another scene directly.
 */
#include "game/screens/PauseGui.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/gui/UI.h"
#include "game/controls/InputGyro.h"
#include "game/controls/ManageGUI.h"
#include "game/controls/Receivers.h"
#include "game/core/Config.h"
#include "game/core/ManageMission.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/ManageDialog.h"
#include "game/screens/ScreenUtil.h"
#include "game/services/GoogleAnalytics.h"
#include "game/services/RUR_Manager.h"
#include "game/screens/Write.h"
#include "game/world/Quality.h"

using namespace wf;

// The strings are the names under which reflection knows the members, so they have to stay in step
// with whatever refers to them by name. The objects looked up in Awake and i6Ads are not
// registered; Awake and ShowPromo fill those at run time.
void PauseGui::Reflect(TypeBuilder<PauseGui>& t) {
    t.Field("textQuality", &PauseGui::textQuality);
    t.Field("textControl", &PauseGui::textControl);
    t.Field("imgCtrlButton", &PauseGui::imgCtrlButton);
    t.Field("imgCtrlWheel", &PauseGui::imgCtrlWheel);
    t.Field("imgCtrlGyro", &PauseGui::imgCtrlGyro);
    t.Field("ctrlEZ1", &PauseGui::ctrlEZ1);
    t.Field("ctrlEZ2", &PauseGui::ctrlEZ2);
    t.Field("ctrlHARD1", &PauseGui::ctrlHARD1);
    t.Field("ctrlHARD2", &PauseGui::ctrlHARD2);
    t.Field("ctrlGYRO1", &PauseGui::ctrlGYRO1);
    t.Field("ctrlGYRO2", &PauseGui::ctrlGYRO2);
    t.Field("sliderQuality", &PauseGui::sliderQuality);
    t.Field("buttonResetGyro", &PauseGui::buttonResetGyro);
    t.Field("tutorialGyro", &PauseGui::tutorialGyro);
    t.Field("buttonGarage", &PauseGui::buttonGarage);
    t.Field("buttonRetryMission", &PauseGui::buttonRetryMission);
    t.Field("buttonAbortMission", &PauseGui::buttonAbortMission);
    t.Field("buttonRespawn", &PauseGui::buttonRespawn);
    t.Field("buttonGyro", &PauseGui::buttonGyro);
    t.Field("IASi6", &PauseGui::IASi6);
    t.Field("InitOnce", &PauseGui::InitOnce);
    t.Field("lastControlActive", &PauseGui::lastControlActive);
    t.Method("askForPause", &PauseGui::askForPause);
    t.Method("onClick_Resume", &PauseGui::onClick_Resume);
    t.Method("onClick_Retry", &PauseGui::onClick_Retry);
    t.Method("onClick_RetryMission", &PauseGui::onClick_RetryMission);
    t.Method("onClick_Home", &PauseGui::onClick_Home);
    t.Method("onClick_Garage", &PauseGui::onClick_Garage);
    t.Method("onClick_GarageGameplay", &PauseGui::onClick_GarageGameplay);
    t.Method("onClick_ControlEZ", &PauseGui::onClick_ControlEZ);
    t.Method("onClick_ControlHARD", &PauseGui::onClick_ControlHARD);
    t.Method("onClick_ControlGYRO", &PauseGui::onClick_ControlGYRO);
    t.Method("onClick_ResetGyro", &PauseGui::onClick_ResetGyro);
    t.Method("onClick_Quality", &PauseGui::onClick_Quality);
    t.Method("InitPauseDiag", &PauseGui::InitPauseDiag);
}
WF_COMPONENT(PauseGui)

namespace {
std::string T(const std::string& k) { return FPLocalization::TS(k); }

// Inactive objects are searched too, because the controls and dialogs are hidden by deactivating
// them. The result is null when the object is absent, so callers test it before use.
template <class T> T* FindOn(const char* object) {
    GameObject* g = GameObject::FindIncludingInactive(object);
    return g ? g->GetComponent<T>() : nullptr;
}

void SetShown(UIButton* b, bool shown) {
    if (b) b->gameObject()->SetActive(shown);
}

// A usage event; also published in the trace, so that what the player chose shows in runs.
void Statistic(const std::string& category, const std::string& action) {
    GoogleAnalytics::LogEvent(category, action, "", 0);
    // One trace key is overwritten by each event, so it holds the latest one, for example "OnClick
    // / Garage(Pause Menu)".
    Trace::Set("screens.lastEvent", category + " / " + action);
}

HelicopterController* Heli() { return FindOn<HelicopterController>("Player"); }
}  // namespace

// A scene may lack some of these objects; their pointers then stay null and the code below skips
// the steps that need them.
void PauseGui::Awake() {
    allControl = GameObject::FindIncludingInactive("AllControls");
    myWrite = FindOn<Write>("Main Camera");
    myGui = FindOn<ManageGUI>("GuiControl");
    myQuality = FindOn<ManageQuality>("Fps");
    myMissions = FindOn<ManageMission>("Missions");
    ScreenUtil::HidePromo(IASi6.get());
}

void PauseGui::askForPause() {
    ManageDialog* dialogs = ManageDialog::Find(this);
    switch (Config::Step) {
        // On the end screens a pause request only silences the sound. Step is left alone, so a
        // second request does not turn the sound back on.
        case Config::stepFin:
        case Config::stepFinFailed:
            AudioListener::SetPause(true);  // the lose screen stays; only the sound stops
            return;
        case Config::stepLoadingMission:
        case Config::stepWinMission:
            return;
        // Already paused, so the same call resumes. The controls come back only if they were
        // active when the pause began; otherwise a pause during a phase without controls would
        // make them appear.
        case Config::stepPause:
            if (allControl && lastControlActive) allControl->SetActive(true);
            Config::showGUI = true;
            Time::SetTimeScale(1.f);
            // With muteAll set the listener stays paused, so resuming does not bring the sound
            // back against that setting.
            if (!Config::muteAll) AudioListener::SetPause(false);
            // A pause taken during the intro camera resumes in stepRotation instead of going back
            // into the intro; other steps resume where they were.
            Config::Step = Config::LastStep == Config::stepIntroCam ? Config::stepRotation : Config::LastStep;
            if (myWrite) myWrite->clearPause();
            if (dialogs) dialogs->showPause(false);
            ScreenUtil::HidePromo(IASi6.get());
            RUR_Manager::RefreshBanners(0, 1, false, nullptr);
            return;
        default:
            // LastStep has to be saved before Step is overwritten, since resuming reads it. In the
            // same way lastControlActive is read before the controls are hidden.
            Config::LastStep = Config::Step;
            Config::Step = Config::stepPause;
            lastControlActive = allControl && allControl->activeSelf();
            if (allControl) allControl->SetActive(false);
            Config::showGUI = false;
            if (myWrite) myWrite->ecrirePause();
            Time::SetTimeScale(0.f);
            AudioListener::SetPause(true);
            InitPauseDiag();
            if (dialogs) dialogs->showPause(true);
            ScreenUtil::ShowPromo(IASi6.get(), i6Ads);
            return;
    }
}

void PauseGui::onClick_Resume() { askForPause(); }

void PauseGui::onClick_Retry() {
    // setCan is called on the helicopter before the game leaves pause. The resume comes before the
    // manager call because askForPause branches on Config::Step: had the manager changed the step
    // first, the call could start a new pause instead of ending this one.
    if (HelicopterController* h = Heli()) h->setCan();
    askForPause();
    ScreenUtil::CallManager(ScreenUtil::Entry::AbortMission);
}

// Same order as onClick_Retry, but with the entry point that restarts the mission.
void PauseGui::onClick_RetryMission() {
    if (HelicopterController* h = Heli()) h->setCan();
    askForPause();
    ScreenUtil::CallManager(ScreenUtil::Entry::RetryDuringMission);
}

void PauseGui::onClick_Home() {
    // The scene is checked before anything changes, so a missing menu leaves the player in an
    // intact pause screen and HomeClear is not called for nothing.
    if (!SceneManager::ResolveSceneName("Menu")) {
        Log::Error("Pause: there is no scene \"Menu\" in this build; staying here");
        return;
    }
    // Pausing set the time scale to 0, and this path does not go through askForPause, so it is put
    // back here before the scene changes.
    Time::SetTimeScale(1.f);
    RUR_Manager::RefreshBanners(0, 2, false, nullptr);
    ScreenUtil::CallManager(ScreenUtil::Entry::HomeClear);
    ScreenUtil::LoadSceneIfPresent("Menu");
}

// Shared by both garage buttons; action only sets the label of the usage event. As with the menu,
// a missing scene returns before the time scale or the banners are touched.
void PauseGui::GoToGarage(const char* action) {
    if (!SceneManager::ResolveSceneName("Garage")) {
        Log::Error("Pause: there is no scene \"Garage\" in this build; staying here");
        return;
    }
    Time::SetTimeScale(1.f);
    Statistic("OnClick", action);
    RUR_Manager::RefreshBanners(0, 2, false, nullptr);
    ScreenUtil::LoadSceneIfPresent("Garage");
}

void PauseGui::onClick_Garage() { GoToGarage("Garage(Pause Menu)"); }
void PauseGui::onClick_GarageGameplay() { GoToGarage("Garage(Gameplay)"); }

// Applies one control scheme: 0 simple, 1 hard, 2 tilt. The caller passes the selected picture
// (suffix 1) for its own scheme and the unselected one (suffix 2) for the other two, so exactly
// one button looks chosen.
void PauseGui::SelectScheme(int mode, const std::string& ez, const std::string& hard, const std::string& gyro,
                            const std::string& text) {
    if (imgCtrlButton) imgCtrlButton->sprite = ez;
    if (imgCtrlWheel) imgCtrlWheel->sprite = hard;
    if (imgCtrlGyro) imgCtrlGyro->sprite = gyro;
    if (textControl) textControl->text = text;
    Config::PadMode = mode;
    // The right stick is an on-screen pad: it only exists on touch screens.
    if (!InitOnce && myGui && myGui->guiRightPad && Application::IsTouchDevice())
        myGui->guiRightPad->SetActive(mode != 2);
    // Resetting the gyro has a meaning only under tilt, so the button is hidden for modes 0 and 1.
    SetShown(buttonResetGyro.get(), mode == 2);
    Prefs::SetInt("pad", mode);
    Prefs::Save();
}

void PauseGui::onClick_ControlEZ() {
    SelectScheme(0, ctrlEZ1, ctrlHARD2, ctrlGYRO2, T("control_joy"));
    Statistic("Pause Menu", "Select joystick control");
}

void PauseGui::onClick_ControlHARD() { SelectScheme(1, ctrlEZ2, ctrlHARD1, ctrlGYRO2, "Control : Mode 2-3"); }

// InitPauseDiag also comes through here, so opening the dialog with tilt selected resets the roll
// as well, not just a press of the button.
void PauseGui::onClick_ControlGYRO() {
    SelectScheme(2, ctrlEZ2, ctrlHARD2, ctrlGYRO1, T("control_gyro"));
    onClick_ResetGyro();
    Statistic("Pause Menu", "Select tilt control");
}

void PauseGui::onClick_ResetGyro() {
    if (InputGyro* g = FindOn<InputGyro>("Player")) g->ResetRoll();
}

void PauseGui::onClick_Quality() {
    const float v = sliderQuality ? sliderQuality->value : 1.f;
    if (v < 0.33333334f) {
        Config::Quality = -1;
        if (myQuality) myQuality->SetQuality(0.f);
        if (textQuality) textQuality->text = T("quality_fast");
    } else if (v > 0.6666667f) {
        Config::Quality = 1;
        if (myQuality) myQuality->SetQuality(1.f);
        if (textQuality) textQuality->text = T("quality_high");
    } else {
        Config::Quality = 0;
        if (myQuality) myQuality->SetQuality(0.5f);
        if (textQuality) textQuality->text = T("quality_norm");
    }
    Prefs::SetInt("quality", Config::Quality);
    Prefs::Save();
}

void PauseGui::InitPauseDiag() {
    // While InitOnce is true, SelectScheme leaves the right stick alone, so filling in the dialog
    // does not switch flight controls. It has to be cleared at the end, or later clicks would not
    // update the stick.
    InitOnce = true;
    switch (Config::PadMode) {
        case 1: onClick_ControlHARD(); break;
        case 2: onClick_ControlGYRO(); break;
        // Any mode other than 1 or 2 falls back to the simple scheme.
        default: onClick_ControlEZ(); break;
    }
    // The reverse of onClick_Quality: -1, 0 and 1 become 0, 0.5 and 1. Each value lies inside the
    // third it stands for, so reading the slider back gives the same level.
    const float slider = Config::Quality < 0 ? 0.f : Config::Quality == 0 ? 0.5f : 1.f;
    if (sliderQuality) sliderQuality->SetValue(slider, false);
    if (textQuality)
        textQuality->text = T(Config::Quality < 0 ? "quality_fast" : Config::Quality == 0 ? "quality_norm" : "quality_high");

    const bool inMission = Config::MissionStep != Config::mstepNone;
    // currentMISSION is tested before its type is read, as it can be null.
    const bool tutorial = inMission && Config::currentMISSION && Config::currentMISSION->Type == Config::typeTutorial;
    // Free flight offers respawn and garage, a mission offers abort and retry; the two pairs are
    // never shown together.
    SetShown(buttonRespawn.get(), !inMission);
    SetShown(buttonGarage.get(), !inMission);
    SetShown(buttonAbortMission.get(), inMission);
    SetShown(buttonRetryMission.get(), inMission);
    if (buttonGyro) {
        buttonGyro->gameObject()->SetActive(true);
        // In the tutorial the tilt button stays visible but cannot be pressed, and the hint object
        // appears with it.
        buttonGyro->interactable = !tutorial;
    }
    if (tutorialGyro) tutorialGyro->SetActive(tutorial);
    InitOnce = false;
}
