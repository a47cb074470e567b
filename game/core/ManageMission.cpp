/*
 * Runs a flight map's mission cycle: free flight, landing in a marker, loading screen, play, win
 * or loss, then retry or return to free flight. Config::Step and Config::MissionStep hold the
 * shared state, and currentMissionStart holds the marker that launching, retrying and cleaning up
 * all work from. PreLaunchMission leads to the loading screen, onClickLaunchMission creates the
 * content and applies the marker's settings through SetupMission, and ClearMission undoes both.
 * SpawnCar is the common way back to free flight. Start picks what the map opens with, and
 * PublishTrace reports the state after changes and at the end of each frame.
 */
#include "game/core/ManageMission.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/Rigidbody.h"
#include "game/controls/PlayerMoveCopter2.h"
#include "game/controls/Receivers.h"
#include "game/core/AnselUtils.h"
#include "game/core/Config.h"
#include "game/core/MissionLaunch.h"
#include "game/core/ProgressStore.h"
#include "game/core/StarsMain.h"
#include "game/core/StartMission.h"
#include "game/core/Toast.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"
#include "game/missions/MissionKinds.h"
#include "game/screens/LoadingMissionGui.h"
#include "game/screens/LostGui.h"
#include "game/screens/PauseGui.h"
#include "game/screens/WinGui.h"
#include "game/screens/Write.h"
#include "game/services/GarageAnalytics.h"
#include "game/services/GoogleAnalytics.h"
#include "game/services/RUR_Manager.h"
#include "game/view/CameraMove.h"

using namespace wf;

namespace {
// Id of the start marker made for a kind launched from the command line (no catalogue Id).
constexpr int kKindMarkerId = 900;
// Sets a reflected field by name (components of other parts reached without their header).
void SetField(Component* c, const std::string& field, const nlohmann::json& value) {
    // Walks from the component's own type up through its bases, and the first field with that name
    // wins. A null component or an unknown name changes nothing.
    if (!c) return;
    for (const TypeInfo* t = c->GetType(); t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == field) {
                LoadContext ctx;
                ctx.file = "ManageMission";
                f.read(c, value, ctx);
                return;
            }
}

void StatEvent(const std::string& category, const std::string& action, const std::string& label) {
    GoogleAnalytics::LogEvent(category, action, label, 0);
}
}  // namespace

void ManageMission::Reflect(TypeBuilder<ManageMission>& t) {
    t.Field("StarOn", &ManageMission::StarOn).Field("StarOff", &ManageMission::StarOff);
    t.Field("TutorialMission", &ManageMission::TutorialMission).Field("mapN", &ManageMission::mapN);
    t.Field("pause", &ManageMission::pause);
    t.Field("garageMessage", &ManageMission::garageMessage).Field("garageButton", &ManageMission::garageButton);
    t.Field("forceTutorial", &ManageMission::forceTutorial).Field("DirectLaunch", &ManageMission::DirectLaunch);
    t.Field("TestMission", &ManageMission::TestMission).Field("DirectWin", &ManageMission::DirectWin);
    t.Field("DirectLost", &ManageMission::DirectLost).Field("DontSpawnMission", &ManageMission::DontSpawnMission);
    t.Field("canWait", &ManageMission::canWait);
    // The Invoke and CancelInvoke calls below pass some of these methods by the same strings, so a
    // renamed method needs its string changed in both places.
    t.Method("LaunchLoadingMission", &ManageMission::LaunchLoadingMission);
    t.Method("onClickLaunchMission", &ManageMission::onClickLaunchMission);
    t.Method("WinMission", &ManageMission::WinMission);
    t.Method("LostMission", &ManageMission::LostMission);
    t.Method("onClickWinEndMission", &ManageMission::onClickWinEndMission);
    t.Method("onClickRetryMission", &ManageMission::onClickRetryMission);
    t.Method("onClickLostEndRetry", &ManageMission::onClickLostEndRetry);
    t.Method("onClickLostEndAbort", &ManageMission::onClickLostEndAbort);
    t.Method("onClickRetryMissionDuringMission", &ManageMission::onClickRetryMissionDuringMission);
    t.Method("onClickAbortMission", &ManageMission::onClickAbortMission);
    t.Method("HomeClickClear", &ManageMission::HomeClickClear);
    t.Method("PreLaunchGarage", &ManageMission::PreLaunchGarage);
    t.Method("LaunchLoadingGarage", &ManageMission::LaunchLoadingGarage);
    t.Method("clickOk", &ManageMission::clickOk);
    t.Method("clickCancel", &ManageMission::clickCancel);
    t.Method("ClearMission", &ManageMission::ClearMission);
    t.Method("SetStarTab", &ManageMission::SetStarTab);
    t.Method("SaveWinStars", &ManageMission::SaveWinStars);
    t.Method("DevWin", &ManageMission::DevWin);
    t.Method("DevLost", &ManageMission::DevLost);
}

// ------------------------------------------------------------------ creation

void ManageMission::FindReferences() {
    // Runs from both Awake and Start, so it must be harmless to repeat. The search includes
    // inactive objects because the screens may be hidden at that time. References looked up
    // without a test are replaced on each run, while pause, garageMessage and garageButton keep a
    // value that is already set.
    if (GameObject* p = GameObject::FindIncludingInactive("Player")) {
        myPlayer = p->transform();
        playerMove = p->GetComponent<PlayerMoveCopter2>();
        myCarControl = p->GetComponent<HelicopterController>();
    }
    myLoadingMissionGui = GameObject::FindIncludingInactive("LoadingMissionBox");
    myWinGui = GameObject::FindIncludingInactive("WinBox");
    myLostGui = GameObject::FindIncludingInactive("LostBox");
    allControl = GameObject::FindIncludingInactive("AllControls");
    if (GameObject* cam = GameObject::FindIncludingInactive("Main Camera")) {
        myWrite = cam->GetComponent<Write>();
        myCam = cam->GetComponent<CameraMove>();
    }
    if (GameObject* s = GameObject::FindIncludingInactive("MainStars")) starsMain = s->GetComponent<StarsMain>();
    secondButton = GameObject::FindIncludingInactive("SecondButton");
    myGui = GameObject::FindIncludingInactive("GuiControl");
    myMap = GameObject::FindIncludingInactive("MapButton");
    if (!pause)
        if (GameObject* p = GameObject::FindIncludingInactive("PauseBox")) pause = p->GetComponent<PauseGui>();
    if (!garageMessage) garageMessage = GameObject::FindIncludingInactive("GarageMessage");
    if (!garageButton) garageButton = GameObject::FindIncludingInactive("GarageButton");
}

void ManageMission::Awake() {
    if (forceTutorial) Config::missionTutorial = true;
    allMission.clear();
    // Inactive markers are collected too. A TutorialMission that is already set stays; otherwise
    // the first child with ID 1 or 41 takes that role.
    for (StartMission* m : gameObject()->GetComponentsInChildren<StartMission>(true)) {
        allMission.emplace_back(m);
        if (!TutorialMission && (m->ID == 1 || m->ID == 41)) TutorialMission = m;
    }
    FindReferences();
    tabStar.assign(Config::AllMissions.size(), 0);
    SetStarTab();
    RefreshBanners();
    if (GameObject* rur = GameObject::FindIncludingInactive("RURAdvertWinLost")) rur->SetActive(false);
    GarageAnalytics::Setup();
    // The countdown in Update runs only if the garage has been neither shown nor visited.
    canWait = !GarageAnalytics::showedGarage && !GarageAnalytics::visitedGarage;
}

void ManageMission::Start() {
    FindReferences();  // "Player" is created by the start-up component's Start
    // The catalogue is built when the first start-up component starts: count the stars and
    // show the markers' numbers, titles and stars now.
    SetStarTab();
    for (auto& m : allMission)
        if (m) {
            m->Refresh();
            const Vec3 p = m->transform()->position();
            Log::Debug("ManageMission: marker {} at ({:.1f}, {:.1f}, {:.1f})", m->ID, p.x, p.y, p.z);
        }
    // The openings are tried in a fixed order: a requested mission, a requested kind, the
    // DirectLaunch test, the tutorial, then plain free flight. The first two return early so that
    // nothing after them can move the helicopter or change the selected mission.
    if (const int id = MissionLaunch::requestedId; id > 0) {
        MissionLaunch::requestedId = 0;  // once per process
        if (!LaunchDirect(id)) Log::Error("ManageMission: map {} has no marker for mission {}", mapN, id);
        PublishTrace();
        return;
    }
    if (const MissionKinds::Kind* kind = MissionKinds::TakeRequest(mapN)) {
        LaunchKind(*kind);
        PublishTrace();
        return;
    }
    if (DirectLaunch && TestMission) {
        // Selecting comes first because onClickLaunchMission refuses to start without a marker.
        // The test ends, if wanted, are timed 5 seconds from here.
        Select(TestMission.get());
        if (DirectWin) Invoke("DevWin", 5.f);
        if (DirectLost) Invoke("DevLost", 5.f);
        onClickLaunchMission();
    } else if (Config::missionTutorial && MissionLaunch::noTutorial) {
        // Left out for this run: free flight from where the start-up put the helicopter.
    } else if (Config::missionTutorial && TutorialMission) {
        const int id = TutorialMission->ID;
        // The content is checked before anything is selected, so a missing template leaves the
        // state untouched.
        if (Resources::Exists("templates/" + ContentTemplateName(id) + ".json")) {
            Select(TutorialMission.get());
            onClickLaunchMission();
        } else {
            // Without its content the tutorial cannot be played: free flight from where the
            // start-up put the helicopter.
            Log::Error("ManageMission: the tutorial's content \"{}\" does not exist; free flight instead",
                       ContentTemplateName(id));
        }
    } else if (!DontSpawnMission) {
        // With no marker and no last position given, this puts the helicopter at the nearest
        // marker's return point.
        SpawnCar(nullptr, false);
    }
    PublishTrace();
}

// Drops delayed calls that would otherwise still be waiting when the component goes away.
void ManageMission::OnDestroy() { CancelInvoke(); }

// ------------------------------------------------------------------ every frame

void ManageMission::Update() {
    if (canWait) {
        // gameplayTime is a static of GarageAnalytics, so the countdown does not belong to this
        // component. Clearing canWait below makes the message appear once per run of the
        // countdown.
        if (GarageAnalytics::gameplayTime > 0.f) {
            GarageAnalytics::gameplayTime -= Time::deltaTime();
        } else {
            if (garageMessage) garageMessage->SetActive(true);
            GarageAnalytics::ShowMessage();
            canWait = false;
        }
    }
}

// After every component's frame (the Back key, screens and buttons have moved the state): the
// trace sees the state and the screen of the same moment.
void ManageMission::LateUpdate() { PublishTrace(); }

void ManageMission::PublishTrace() const {
    Trace::Set("game.Step", Config::Step);
    Trace::Set("game.MissionStep", Config::MissionStep);
    // The id is 0 in free flight even though currentMISSION may still point at the last mission
    // played.
    Trace::Set("mission.id", Config::MissionStep != Config::mstepNone && Config::currentMISSION ? Config::currentMISSION->Id : 0);
    Trace::Set("mission.score", Config::currentScore);
    Trace::Set("mission.stars", MissionLaunch::lastResultStars);
    Trace::Set("progress.stars", Config::STARS);
    // The stars the markers of this map show (what a player sees lit on the map).
    int lit = 0;
    for (const auto& m : allMission)
        if (m) lit += m->nbStar;
    Trace::Set("markers.stars", lit);
}

void ManageMission::clickOk() { GarageAnalytics::messageOk(); }

void ManageMission::clickCancel() {
    if (garageMessage) garageMessage->SetActive(false);
    GarageAnalytics::messageCancel();
}

// ------------------------------------------------------------------ helpers

void ManageMission::ShowControls(bool show) {
    if (allControl) allControl->SetActive(show);
    // showGUI follows the same switch, so code that reads the flag agrees with what is on the
    // screen.
    Config::showGUI = show;
    // The garage button goes with the controls, in free flight only (not over a screen).
    if (garageButton) garageButton->SetActive(show && Config::MissionStep == Config::mstepNone);
}

void ManageMission::ShowLoadingScreen(bool show) {
    // The screen is looked up again if it was not there when the references were gathered; if it
    // is still missing, the call does nothing. The win and lost screens work the same way.
    if (!myLoadingMissionGui) myLoadingMissionGui = GameObject::FindIncludingInactive("LoadingMissionBox");
    if (LoadingMissionGui* g = myLoadingMissionGui ? myLoadingMissionGui->GetComponent<LoadingMissionGui>() : nullptr)
        g->showLoadingMission(show, 0);
}

void ManageMission::ShowWinScreen(bool show) {
    if (!myWinGui) myWinGui = GameObject::FindIncludingInactive("WinBox");
    if (WinGui* g = myWinGui ? myWinGui->GetComponent<WinGui>() : nullptr) g->showWin(show);
}

void ManageMission::ShowLostScreen(bool show) {
    if (!myLostGui) myLostGui = GameObject::FindIncludingInactive("LostBox");
    if (LostGui* g = myLostGui ? myLostGui->GetComponent<LostGui>() : nullptr) g->showLost(show);
}

void ManageMission::PlaySound() {
    if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
}

void ManageMission::RestoreWeather() { fixico::fix(); }

void ManageMission::RefreshBanners() {
    RUR_Manager::RefreshBanners(0, 1, false, nullptr);
}

void ManageMission::PlacePlayer(Vec3 pos, Quat rot) {
    if (!myPlayer) return;
    myPlayer->SetRotation(rot);
    myPlayer->SetPosition(pos);
    // Both velocities are cleared, or the helicopter would carry its old motion into the new
    // place.
    if (Rigidbody* rb = myPlayer->gameObject()->GetComponent<Rigidbody>()) {
        rb->SetVelocity(Vec3(0.f));
        rb->SetAngularVelocity(Vec3(0.f));
    }
}

void ManageMission::SetMapActive(bool active) {
    // The map screen answers to "isActive"; it is found by that field's owner on "MapButton".
    if (!myMap) return;
    for (auto& c : myMap->components())
        for (const TypeInfo* t = c->GetType(); t; t = t->base)
            for (const FieldInfo& f : t->fields)
                if (f.name == "isActive") {
                    // The first component that has the field is switched and the search ends
                    // there, so any further owner on the same object is left alone.
                    SetField(c.get(), "isActive", active);
                    return;
                }
}

// Sets the marker and the catalogue record together, since later steps read one or the other.
// Passing null clears only the marker and leaves currentMISSION as it was.
void ManageMission::Select(StartMission* m) {
    currentMissionStart = m;
    // The marker of a command line kind has an ID outside the catalogue, so its own record is used
    // instead of a lookup by Id.
    if (m && m == kindMarker_.get()) {
        Config::currentMISSION = &kindRecord_;
        Config::nbMission = 0;
        return;
    }
    if (!m || Config::AllMissions.empty()) return;
    // The marker's ID is turned into a position in the list first, because IDs are not used as
    // indexes.
    Config::currentMISSION = &Config::AllMissions[size_t(AnselUtils::MissionGetPosFromId(m->ID))];
    Config::nbMission = m->nbMission;
}

StartMission* ManageMission::MarkerFor(int id) const {
    // Null when this map has no such marker; with a repeated ID the first one is returned.
    for (auto& m : allMission)
        if (m && m->ID == id) return m.get();
    return nullptr;
}

void ManageMission::SetStarTab() {
    // tabStar runs parallel to AllMissions: entry i belongs to the record at position i, not to
    // the mission whose Id is i. It is sized again here because the catalogue can still be empty
    // when Awake runs.
    tabStar.assign(Config::AllMissions.size(), 0);
    for (size_t i = 0; i < Config::AllMissions.size(); ++i) tabStar[i] = Progress::BestStars(Config::AllMissions[i].Id);
}

void ManageMission::SetPositionPrefs() {
    // Without a return point the values stored earlier for this map stay as they are.
    if (!currentMissionStart || !currentMissionStart->ReSpawn) return;
    const Vec3 p = currentMissionStart->ReSpawn->position();
    const Vec3 r = currentMissionStart->ReSpawn->eulerAngles();
    // The keys include the map number, so each map keeps its own return point. Nothing is saved
    // here; PreLaunchMission calls Prefs::Save afterwards.
    Prefs::SetFloat(Progress::LastPosKey('x', mapN), p.x);
    Prefs::SetFloat(Progress::LastPosKey('y', mapN), p.y);
    Prefs::SetFloat(Progress::LastPosKey('z', mapN), p.z);
    Prefs::SetFloat(Progress::LastRotKey('x', mapN), r.x);
    Prefs::SetFloat(Progress::LastRotKey('y', mapN), r.y);
    Prefs::SetFloat(Progress::LastRotKey('z', mapN), r.z);
}

int ManageMission::StoreWinStars() {
    // A kind played from the command line is not in the catalogue: nothing is stored for it.
    if (!Config::currentMISSION || Config::currentMISSION == &kindRecord_) return 0;
    // The return value is the gain reported by the store, not the stars of this win. The table is
    // refreshed right after storing, and the map's completion is recounted only when something was
    // gained.
    const int gain = Progress::StoreWonStars(Config::currentMISSION->Id, Config::winNbStar);
    SetStarTab();
    if (gain > 0) checkMapComplete::Recount();
    PublishTrace();
    return gain;
}

// ------------------------------------------------------------------ launching

void ManageMission::PreLaunchMission(StartMission* thisMission) {
    // First step of a normal launch: counts the entry, hides the controls, selects the marker and
    // opens the loading screen after a delay. The mission itself starts only in
    // onClickLaunchMission.
    if (!thisMission) return;
    const std::string enterKey = Progress::MissionEnterKey(thisMission->ID);
    if (Prefs::HasKey(enterKey)) {
        // The first entry stores 1. The second reads 1, reports "session 2" and stores 2.
        const int a = Prefs::GetInt(enterKey, 0);
        StatEvent("Enter Mission Again", "Mission " + std::to_string(thisMission->ID), "session " + std::to_string(a + 1));
        Prefs::SetInt(enterKey, a + 1);
    } else {
        Prefs::SetInt(enterKey, 1);
        StatEvent("Enter Mission", "Mission " + std::to_string(thisMission->ID), "");
    }
    ShowControls(false);
    Config::MissionStep = Config::mstepLoading;
    // onClickAbortMission tests this step, so an abort works during the delay as well as on the
    // loading screen.
    Config::Step = Config::stepLoadingMission;
    PlaySound();
    Select(thisMission);
    if (playerMove) playerMove->Reset();
    Invoke("LaunchLoadingMission", 2.f);
    if (myPlayer) {
        // Recorded already here because an abort within the 2 seconds puts the helicopter back at
        // lastPos. LaunchLoadingMission records it again when the screen opens, in case the
        // helicopter has moved since.
        lastRot = myPlayer->rotation();
        lastPos = myPlayer->position();
    }
    // Must follow Select, because it reads the return point from currentMissionStart.
    SetPositionPrefs();
    Prefs::Save();  // the entry count and the return point in one write
    PublishTrace();
}

void ManageMission::LaunchLoadingMission() {
    if (myPlayer) {
        lastRot = myPlayer->rotation();
        lastPos = myPlayer->position();
    }
    // The helicopter's sounds are stopped before the loading screen covers the flight.
    if (myCarControl) myCarControl->StopSounds();
    ShowLoadingScreen(true);
    if (myWrite) myWrite->Clear();
}

bool ManageMission::LaunchDirect(int id) {
    StartMission* m = MarkerFor(id);
    // Moving to the return point first makes PreLaunchMission record that point as the last
    // position.
    if (!m) return false;
    // As if the helicopter had landed in the marker and Go was pressed at once.
    if (myPlayer && m->ReSpawn) PlacePlayer(m->ReSpawn->position(), m->ReSpawn->rotation());
    PreLaunchMission(m);
    // The loading screen is skipped, so its delayed opening is cancelled.
    CancelInvoke("LaunchLoadingMission");
    onClickLaunchMission();
    return true;
}

// Builds a marker and a record for a mission kind that is not in the catalogue. It bypasses
// PreLaunchMission, so no entry count or return point is stored.
void ManageMission::LaunchKind(const MissionKinds::Kind& k) {
    kindRecord_ = k.record;
    kindTemplate_ = k.content;
    kindMarker_ = MissionKinds::MakeMarker(k, kKindMarkerId);
    if (myPlayer) PlacePlayer(kindMarker_->ReSpawn->position(), kindMarker_->ReSpawn->rotation());
    // kindMarker_ must be set by now: Select compares against it to choose kindRecord_ over the
    // catalogue.
    Select(kindMarker_.get());
    onClickLaunchMission();
}

void ManageMission::onClickLaunchMission() {
    // If Go is pressed before the 2 seconds are over, the pending call would open the loading
    // screen over the running mission.
    CancelInvoke("LaunchLoadingMission");
    if (!currentMissionStart) {
        Log::Error("ManageMission: Go without a selected mission");
        SpawnCar(nullptr, false);
        return;
    }
    StartMission* m = currentMissionStart.get();
    // Repair and placement come before the content is created, so the mission begins with the
    // helicopter at SpawnStart. Without a SpawnStart it stays where it is.
    if (playerMove) playerMove->Repair();
    if (m->SpawnStart) PlacePlayer(m->SpawnStart->position(), m->SpawnStart->rotation());
    ShowLoadingScreen(false);
    ActiveAllMissions(false);
    Config::Step = Config::stepInGameButNotReady;
    Config::MissionStep = Config::mstepInGame;
    ShowControls(true);
    Config::refreshObjectQualityTime = 999.f;
    // Scores and stars of the previous attempt are cleared on each launch, including a retry.
    Config::currentScore = Config::currentScore2 = Config::currentScore3 = 0.f;
    Config::winNbStar = 0;
    Config::winScore.clear();
    // With DirectLaunch no template is loaded, so contentId_ is not set and ClearMission has no
    // content to remove.
    if (!DirectLaunch) {
        const std::string name = m == kindMarker_.get() ? kindTemplate_ : ContentTemplateName(m->ID);
        const Prefab* content = Resources::LoadPrefab(name);
        if (!content) {
            // The mission cannot be played: say so and go back to free flight as it was.
            Log::Error("ManageMission: mission {} has no content (template \"{}\" not found); back to free flight",
                       m->ID, name);
            if (Config::myToast) Config::myToast->showToast(FPLocalization::TS("mission_unavailable"));
            // SetupMission has not run yet, so there are no marker settings to undo. SpawnCar
            // alone restores the markers, the controls and the free flight state.
            SpawnCar(m, false);
            currentMissionStart = nullptr;
            PublishTrace();
            return;
        }
        if (GameObject* inst = Instantiate(content)) {
            // ClearMission finds the content again by this name, built from the same ID that
            // contentId_ keeps.
            inst->SetName(ContentInstanceName(m->ID));
            contentId_ = m->ID;
        }
    }
    SetupMission(true);
    SetMapActive(false);
    if (garageButton) garageButton->SetActive(false);
    PublishTrace();
}

// Applies the marker's settings when true and takes them back when false, with missionSetUp_
// keeping the two in pairs. Undoing reads currentMissionStart again, so the marker must stay
// selected until ClearMission has run.
void ManageMission::SetupMission(bool setup) {
    StartMission* m = currentMissionStart.get();
    if (setup) {
        // A setup still in force is undone before the old values are read. Otherwise, with a
        // normal speed of 60 and a mission speed of 40, old_speed would become 40 and the
        // helicopter would stay slow afterwards.
        if (missionSetUp_) SetupMission(false);
        if (myCarControl) old_speed = myCarControl->FORWARD_MAXSPEED;
        if (myCam) {
            old_CamAngleY = myCam->AngleDefault;
            old_CamUpY = myCam->UpDefault;
        }
        if (m) {
            for (auto& o : m->HideObject_M)
                if (o) o->SetActive(false);
            // Zero means the marker does not ask for a speed of its own, so the current one stays.
            // The undo below uses the same test.
            if (m->Speed_M != 0.f && myCarControl) {
                myCarControl->FORWARD_MAXSPEED = m->Speed_M;
                myCarControl->ChangeAllMaxspeed();
            }
            if (myCam) {
                // The angle counts only when positive, while the other two offsets may also be
                // negative; zero leaves the camera's own value.
                if (m->CamAngleY > 0.f) myCam->SetAngle(m->CamAngleY);
                if (m->CamUpY != 0.f) myCam->UpDefault = m->CamUpY;
                if (m->CamRight != 0.f) myCam->RightDefault = m->CamRight;
            }
        }
        if (secondButton) secondButton->SetActive(Config::currentMISSION && Config::currentMISSION->HasSB);
        if (myCarControl) {
            // Without a marker, crashing stays enabled, which is also the value restored at the
            // end.
            myCarControl->CanCrash = m ? m->CanCrash : true;
            if (m && m->StartAir) myCarControl->StartAir();
        }
        missionSetUp_ = true;
        return;
    }
    // old_speed and the saved camera values are meaningful only after a setup. A second undo would
    // write stale values over the current ones.
    if (!missionSetUp_) return;  // nothing to undo
    missionSetUp_ = false;
    if (m) {
        for (auto& o : m->HideObject_M)
            if (o) o->SetActive(true);
        if (m->Speed_M != 0.f && myCarControl) {
            myCarControl->FORWARD_MAXSPEED = old_speed;
            myCarControl->ChangeAllMaxspeed();
        }
    }
    if (myCarControl) myCarControl->CanCrash = true;
    if (myCam) {
        myCam->StopDecroche(false);
        myCam->SetAngle(old_CamAngleY);
        myCam->UpDefault = old_CamUpY;
        // No old value is kept for this one; free flight uses 0.
        myCam->RightDefault = 0.f;
    }
    if (secondButton) secondButton->SetActive(false);
    // The controls come back on here, so a caller that wants them hidden must hide them after the
    // cleanup, as RetryMission does.
    if (allControl) allControl->SetActive(true);
}

// Undoes what a launch left behind: the settings first, then the content. It can be called without
// a mission, since both parts have their own test.
void ManageMission::ClearMission() {
    SetupMission(false);
    if (contentId_ != 0) {
        const std::string name = ContentInstanceName(contentId_);
        // Every live copy goes (a retry may have left one waiting for the end of the frame).
        while (GameObject* inst = GameObject::FindIncludingInactive(name)) {
            // An object marked for destruction may still be found by name, and without this break
            // the loop would keep getting the same one.
            if (inst->IsDestroyPending()) break;
            Destroy(inst);
            // Switched off at once, so the content stops showing and acting before it is actually
            // destroyed.
            inst->SetActive(false);
        }
        contentId_ = 0;
    }
    SetMapActive(true);
    if (garageButton) garageButton->SetActive(true);
}

void ManageMission::ActiveAllMissions(bool yes) {
    // The stars are read again before the markers return, so a win just stored is already in the
    // table.
    if (yes) SetStarTab();
    for (auto& m : allMission)
        if (m) m->gameObject()->SetActive(yes);
    if (starsMain) starsMain->ActiveAllStars(yes);
}

// ------------------------------------------------------------------ ends

void ManageMission::WinMission() {
    // The step changes to mstepEnd below, so a repeated call stops here and the win screen opens
    // once per attempt.
    if (Config::MissionStep != Config::mstepInGame) return;  // a second end of the same mission
    Config::Step = Config::stepWinMission;
    Config::MissionStep = Config::mstepEnd;
    // winNbStar must hold the result before this call. Storing the stars for good is left to
    // StoreWinStars.
    MissionLaunch::lastResultStars = Config::winNbStar;
    ShowWinScreen(true);
    if (playerMove) playerMove->Reset();
    ShowControls(false);
    PublishTrace();
}

void ManageMission::LostMission() {
    // MissionStep is deliberately not touched: onClickLostEndRetry reads it to tell a lost mission
    // from a crash in free flight.
    Config::Step = Config::stepFinFailed;
    ShowControls(false);
    if (playerMove) playerMove->Reset();
    ShowLostScreen(true);
    PublishTrace();
}

// Closes a won mission and goes on in free flight from where the helicopter is, without going
// through SpawnCar.
void ManageMission::onClickWinEndMission() {
    RestoreWeather();
    RefreshBanners();
    ShowWinScreen(false);
    // The cleanup comes before ShowControls, which settles the garage button from the new
    // MissionStep.
    ClearMission();
    if (myWrite) myWrite->Clear();
    Config::Step = Config::stepInGameButNotReady;
    Config::MissionStep = Config::mstepNone;
    ActiveAllMissions(true);
    ShowControls(true);
    // A zero vector means that no position was asked for. The request is used once and reset, so
    // it cannot move the helicopter after a later mission; the rotation works the same way with
    // the identity.
    if (Config::ForcePositionCopter != Vec3(0.f)) {
        if (myPlayer) myPlayer->SetPosition(Config::ForcePositionCopter);
        Config::ForcePositionCopter = Vec3(0.f);
    }
    if (Config::ForceRotationCopter != Quat(1.f, 0.f, 0.f, 0.f)) {
        if (myPlayer) myPlayer->SetRotation(Config::ForceRotationCopter);
        Config::ForceRotationCopter = Quat(1.f, 0.f, 0.f, 0.f);
    }
    // The position was set directly here, without PlacePlayer, so the leftover motion is cleared
    // separately.
    if (Rigidbody* rb = myPlayer ? myPlayer->gameObject()->GetComponent<Rigidbody>() : nullptr) {
        rb->SetVelocity(Vec3(0.f));
        rb->SetAngularVelocity(Vec3(0.f));
    }
    Config::refreshObjectQualityTime = 999.f;
    PublishTrace();
}

void ManageMission::onClickLostEndRetry() {
    RestoreWeather();
    if (myCarControl) myCarControl->setCan();
    ShowLostScreen(false);
    // After a crash in free flight there is no mission to repeat, so the helicopter goes to the
    // nearest return point instead.
    if (Config::MissionStep != Config::mstepNone) RetryMission(false);
    else SpawnCar(nullptr, false);
}

void ManageMission::onClickLostEndAbort() {
    RestoreWeather();
    if (myCarControl) myCarControl->setCan();
    ShowLostScreen(false);
    // After a lost mission the step is stepFinFailed, so the abort takes its last branch and
    // returns to the marker; after a crash in free flight it takes the middle one.
    onClickAbortMission();
}

void ManageMission::onClickRetryMission() {
    RestoreWeather();
    if (myCarControl) myCarControl->setCan();
    ShowWinScreen(false);
    // After a win the helicopter's present place becomes the last position, unlike the other two
    // retries, which use the marker's return point.
    RetryMission(true);
}

void ManageMission::onClickRetryMissionDuringMission() {
    RestoreWeather();
    if (myCarControl) myCarControl->setCan();
    if (playerMove) playerMove->Reset();
    RetryMission(false);
}

// Cleans up and stops at the loading screen. The marker stays selected, so onClickLaunchMission
// can start the same mission again with new content.
void ManageMission::RetryMission(bool setLastPos) {
    ClearMission();
    Config::MissionStep = Config::mstepLoading;
    Config::Step = Config::stepLoadingMission;
    // lastPos and lastRot are where an abort on the loading screen will put the helicopter: its
    // present place if asked for or if there is no return point, otherwise the marker's ReSpawn.
    if (!currentMissionStart || setLastPos || !currentMissionStart->ReSpawn) {
        if (myPlayer) {
            lastRot = myPlayer->rotation();
            lastPos = myPlayer->position();
        }
    } else {
        lastRot = currentMissionStart->ReSpawn->rotation();
        lastPos = currentMissionStart->ReSpawn->position();
    }
    if (myCarControl) myCarControl->StopSounds();
    ShowLoadingScreen(true);
    if (myWrite) myWrite->Clear();
    // Must come after ClearMission, which can switch the controls and the garage button on.
    ShowControls(false);
    Config::refreshObjectQualityTime = 999.f;
    PublishTrace();
}

void ManageMission::onClickAbortMission() {
    // Three cases: still loading returns to the last position, free flight goes to the nearest
    // return point, and a running or ended mission goes to its own marker and is cleaned up.
    if (Config::Step == Config::stepLoadingMission) {
        // Without this, an abort during the 2 second delay would be followed by a loading screen
        // in free flight.
        CancelInvoke("LaunchLoadingMission");
        SpawnCar(nullptr, true);
        ShowLoadingScreen(false);
    } else if (Config::MissionStep == Config::mstepNone) {
        SpawnCar(nullptr, false);
    } else {
        // SpawnCar sets the free flight state before the cleanup, and the marker remains selected
        // for SetupMission to undo.
        SpawnCar(currentMissionStart.get(), false);
        ClearMission();
    }
    PublishTrace();
}

void ManageMission::HomeClickClear() {
    if (!currentMissionStart) return;
    SpawnCar(currentMissionStart.get(), false);
    ClearMission();
}

// Puts the helicopter somewhere and resets the game to free flight. The last position has
// priority, then the given marker's return point, then the nearest return point. If none applies,
// the helicopter stays where it is but the state is still reset.
void ManageMission::SpawnCar(StartMission* spawn, bool spawnLastPos) {
    if (spawnLastPos) {
        PlacePlayer(lastPos, lastRot);
        // The camera height is set along with the jump, 30 above the helicopter: at y = 12 it
        // becomes 42.
        if (myCam) myCam->currentHeight = lastPos.y + 30.f;
    } else if (spawn && spawn->ReSpawn) {
        PlacePlayer(spawn->ReSpawn->position(), spawn->ReSpawn->rotation());
        if (myCam) myCam->currentHeight = spawn->ReSpawn->position().y + 30.f;
    } else if (!allMission.empty() && myPlayer) {
        StartMission* best = nullptr;
        float bestDist = 10000.f;
        for (auto& m : allMission) {
            if (!m || !m->ReSpawn) continue;
            // The first marker with a return point is the fallback, so one is still chosen when no
            // distance is below 10000.
            if (!best) best = m.get();
            const float d = AnselUtils::DistanceFast(myPlayer->position(), m->ReSpawn->position());
            if (d < bestDist) {
                bestDist = d;
                best = m.get();
            }
        }
        if (best) {
            PlacePlayer(best->ReSpawn->position(), best->ReSpawn->rotation());
            if (myCam) myCam->currentHeight = best->ReSpawn->position().y + 30.f;
        }
        if (playerMove) playerMove->Repair();
    }
    Config::refreshObjectQualityTime = 999.f;
    if (myWrite) myWrite->Clear();
    Config::Step = Config::stepInGameButNotReady;
    // Set before ShowControls(true) further down, which shows the garage button only in this
    // state.
    Config::MissionStep = Config::mstepNone;
    ActiveAllMissions(true);
    if (playerMove) {
        playerMove->Reset();
        playerMove->Repair();
    }
    ShowControls(true);
    if (myPlayer)
        if (Rigidbody* rb = myPlayer->gameObject()->GetComponent<Rigidbody>()) {
            // Repeated for the case where no branch above placed the helicopter, so free flight
            // still begins at rest.
            rb->SetVelocity(Vec3(0.f));
            rb->SetAngularVelocity(Vec3(0.f));
        }
}

// ------------------------------------------------------------------ garage

void ManageMission::PreLaunchGarage() {
    // The garage opens in two steps like a mission: the controls go now and the screen follows
    // after 2 seconds. The position is noted here and again when the delay ends.
    ShowControls(false);
    PlaySound();
    if (playerMove) playerMove->Reset();
    Invoke("LaunchLoadingGarage", 2.f);
    if (myPlayer) {
        lastRot = myPlayer->rotation();
        lastPos = myPlayer->position();
    }
}

void ManageMission::LaunchLoadingGarage() {
    if (myPlayer) {
        lastRot = myPlayer->rotation();
        lastPos = myPlayer->position();
    }
    if (myCarControl) myCarControl->StopSounds();
    if (myWrite) myWrite->Clear();
    // The pause screen may not have existed when the references were gathered, so it is looked up
    // once more before giving up.
    if (!pause)
        if (GameObject* p = GameObject::FindIncludingInactive("PauseBox")) pause = p->GetComponent<PauseGui>();
    if (pause) {
        pause->onClick_Garage();
        return;
    }
    Log::Error("ManageMission: no pause screen to open the garage from");
    // PreLaunchGarage hid the controls; without this the player would be left in flight with none.
    ShowControls(true);
}

WF_COMPONENT(ManageMission)
