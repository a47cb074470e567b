#pragma once
// The mission manager of a flight map, on the object "Missions" (the start markers are its
// children). It runs every mission from the marker to its end: selects the catalogue record,
// shows the loading screen, creates the mission's content, sets the helicopter and camera up
// for it, and on win, loss, retry or abort puts everything back and respawns the helicopter.
//
// A mission's content is the template "mission/M" + Id + kContentSuffix; its instance is
// named "M" + Id + kContentSuffix so that it can be found and destroyed again. Inside it the
// object "Mission" carries the mission kind's main component.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "game/core/OneMission.h"

namespace MissionKinds {
struct Kind;
}

class StartMission;
class HelicopterController;
class PlayerMoveCopter2;
class CameraMove;
class Write;
class StarsMain;
class PauseGui;

class ManageMission : public wf::Component {
public:
    // Suffix of the content templates and of their instances ("mission/M4_Content" -> "M4_Content").
    static constexpr const char* kContentSuffix = "_Content";
    static std::string ContentTemplateName(int id) { return "mission/M" + std::to_string(id) + kContentSuffix; }
    static std::string ContentInstanceName(int id) { return "M" + std::to_string(id) + kContentSuffix; }

    // ---- set in the scene ----
    wf::Color StarOn{1.f, 0.84f, 0.1f, 1.f};    // a lit star of the start markers
    wf::Color StarOff{0.3f, 0.3f, 0.34f, 1.f};  // an unlit one
    wf::Ptr<StartMission> TutorialMission;      // the marker played as the tutorial
    int mapN = 1;                               // number of this map (1 or 2)
    wf::Ptr<PauseGui> pause;                    // the pause screen on "PauseBox"
    wf::Ptr<wf::GameObject> garageMessage;      // the prompt inviting to visit the garage
    wf::Ptr<wf::GameObject> garageButton;       // the on-screen garage button, hidden in missions
    // Developer switches.
    bool forceTutorial = false;
    bool DirectLaunch = false;
    wf::Ptr<StartMission> TestMission;
    bool DirectWin = false;
    bool DirectLost = false;
    bool DontSpawnMission = false;

    // ---- run time ----
    std::vector<wf::Ptr<StartMission>> allMission;
    wf::Ptr<StartMission> currentMissionStart;
    std::vector<int> tabStar;  // best stars per catalogue position
    wf::Vec3 lastPos{0.f};
    wf::Quat lastRot{1.f, 0.f, 0.f, 0.f};
    float old_speed = 0.f, old_CamAngleY = 0.f, old_CamUpY = 0.f;
    bool canWait = false;
    wf::Ptr<wf::Transform> myPlayer;
    wf::Ptr<PlayerMoveCopter2> playerMove;
    wf::Ptr<HelicopterController> myCarControl;
    wf::Ptr<wf::GameObject> myLoadingMissionGui;  // "LoadingMissionBox"
    wf::Ptr<wf::GameObject> myWinGui;             // "WinBox"
    wf::Ptr<wf::GameObject> myLostGui;            // "LostBox"
    wf::Ptr<wf::GameObject> allControl;           // "AllControls"
    wf::Ptr<Write> myWrite;
    wf::Ptr<CameraMove> myCam;
    wf::Ptr<StarsMain> starsMain;
    wf::Ptr<wf::GameObject> secondButton;  // "SecondButton"
    wf::Ptr<wf::GameObject> myGui;         // "GuiControl"
    wf::Ptr<wf::GameObject> myMap;         // "MapButton"

    // ---- entry points ----
    void PreLaunchMission(StartMission* thisMission);  // a marker the helicopter landed in
    void LaunchLoadingMission();                       // 2 s later: the loading screen
    void onClickLaunchMission();                       // Go on the loading screen
    void WinMission();
    void LostMission();
    void onClickWinEndMission();   // win screen: continue (and Back there)
    void onClickRetryMission();    // win screen: replay
    void onClickLostEndRetry();    // lose screen: retry
    void onClickLostEndAbort();    // lose screen: abort
    void onClickRetryMissionDuringMission();  // pause screen: retry
    void onClickAbortMission();    // pause screen: abort; Back on the loading screen
    void HomeClickClear();         // pause screen: Home, before the menu loads
    void PreLaunchGarage();        // the garage pad of the map
    void LaunchLoadingGarage();
    void clickOk();                // garage prompt buttons
    void clickCancel();

    // ---- internal steps ----
    void ActiveAllMissions(bool yes);
    void SetupMission(bool setup);
    void SpawnCar(StartMission* spawn, bool spawnLastPos);
    void RetryMission(bool setLastPos);
    void ClearMission();
    void SetStarTab();
    void SetPositionPrefs();

    // Stores the stars of the mission just won (Config::winNbStar for Config::currentMISSION)
    // when they beat the best result, in one save, and refreshes the markers' table. The win
    // screen calls it when it opens. Returns the stars gained.
    int StoreWinStars();
    void SaveWinStars() { StoreWinStars(); }  // the same, as a method callable by name

    // Selects a marker: current marker, catalogue record and shown number.
    void Select(StartMission* m);
    // The marker of catalogue Id `id` on this map (null when none).
    StartMission* MarkerFor(int id) const;
    // Launches mission `id` at once, as if the helicopter had landed in its marker and Go was
    // pressed (the --mission option). False when this map has no marker for it.
    bool LaunchDirect(int id);
    // Launches a mission kind that no catalogue entry uses (the --mission-kind option), with a
    // record of its own that stores nothing.
    void LaunchKind(const MissionKinds::Kind& k);

    // Developer timers (method names for Invoke).
    void DevWin() { WinMission(); }
    void DevLost() { LostMission(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    static void Reflect(wf::TypeBuilder<ManageMission>& t);

private:
    void FindReferences();
    void ShowControls(bool show);
    void ShowLoadingScreen(bool show);
    void ShowWinScreen(bool show);
    void ShowLostScreen(bool show);
    void PlaySound();
    void PublishTrace() const;
    void RestoreWeather();
    void RefreshBanners();
    void PlacePlayer(wf::Vec3 pos, wf::Quat rot);
    void SetMapActive(bool active);
    bool missionSetUp_ = false;  // SetupMission(true) is in effect
    int contentId_ = 0;          // Id of the content instance alive (0 none)
    // A kind launched from the command line: its marker, record and content template.
    wf::Ptr<StartMission> kindMarker_;
    OneMission kindRecord_;
    std::string kindTemplate_;
};
