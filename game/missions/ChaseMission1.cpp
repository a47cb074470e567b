/*
 * Three missions are won by filling a gauge to 100. On each running frame, Update passes isCHASING
 * to the camera, runs that class's chasing(), and only then advances the clock. When the gauge is
 * full, chasing() stores mytime in Config::currentScore and calls missionFin, which turns it into
 * stars and sends WinMission. ChaseMission1 is pushed forward from outside: DockerBslow2 calls
 * nextFind and checkSpotlight raises isCHASING. ChaseMission and RadarMission instead work out
 * isCHASING themselves from the distance to the beacon.
 */
#include "game/missions/ChaseMission1.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/gui/UI.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/Write.h"
#include "game/traffic/CarAIControlLighto.h"
#include "game/view/CameraMove.h"
#include "game/view/captureTargeto.h"

using namespace wf;

// Statics outlive a mission object, so each Awake sets its own pair back; otherwise a replay would
// begin with the gauge of the last run. The three pairs are separate variables, despite the shared
// names.
float ChaseMission1::chasingProgress = 0.f;
bool ChaseMission1::isCHASING = false;
float ChaseMission::chasingProgress = 0.f;
bool ChaseMission::isCHASING = false;
float RadarMission::chasingProgress = 0.f;
bool RadarMission::isCHASING = false;

namespace {
std::string Fixed(double v, int decimals) { return MissionMain::Decimals(v, decimals); }
// Called every frame from the chasing() methods, so it touches the object only when its state
// really changes. Null is accepted.
void Show(GameObject* g, bool on) {
    if (g && g->activeSelf() != on) g->SetActive(on);
}
// Only a time scale of exactly zero counts as paused; slowed time does not.
bool Paused() { return Time::timeScale() == 0.f; }
}  // namespace

// ---------------------------------------------------------------- shared

void CaptureMissionBase::Reflect(TypeBuilder<CaptureMissionBase>& t) {
    t.Base<MissionMain>();
    t.Field("speedAdd", &CaptureMissionBase::speedAdd)
        .Field("targetUI", &CaptureMissionBase::targetUI)
        .Field("distanceText", &CaptureMissionBase::distanceText)
        .Field("capturingText", &CaptureMissionBase::capturingText)
        .Field("capture", &CaptureMissionBase::capture)
        .Field("bodyFix", &CaptureMissionBase::bodyFix)
        .Field("audioOk", &CaptureMissionBase::audioOk);
    t.Method("missionFin", &CaptureMissionBase::missionFin);
    // PlayOkLater invokes this method by its string, so the two names have to stay the same.
    t.Method("PlayOk", &CaptureMissionBase::PlayOk);
}

// The fallback covers both a missing "Main Camera" object and one without a Camera. A capture
// marker that already has a camera keeps it.
void CaptureMissionBase::FindCamera() {
    if (GameObject* cam = GameObject::Find("Main Camera")) playerCamera = cam->GetComponent<Camera>();
    if (!playerCamera) playerCamera = Camera::main();
    if (capture && !capture->Cam) capture->Cam = playerCamera;
}

// Tests the position of the renderer's transform, not its outline, so a large object half in the
// picture can still count as off screen. The z test is needed because a point behind the camera
// can also project into the 0 to 1 range. Without a camera, isVisible alone decides.
bool CaptureMissionBase::OnScreen(const Renderer* r) const {
    if (!r || !r->isVisible()) return false;
    if (!playerCamera) return true;
    const Vec3 v = playerCamera->WorldToViewportPoint(r->transform()->position());
    return v.z > 0.f && v.x >= 0.f && v.x <= 1.f && v.y >= 0.f && v.y <= 1.f;
}

void CaptureMissionBase::ShowCaptureMarker(bool show) {
    if (capture) Show(capture->gameObject(), show);
}

void CaptureMissionBase::PlayOkLater() { Invoke("PlayOk", 1.f); }

void CaptureMissionBase::PlayOk() {
    if (audioOk) audioOk->Play();
}

void CaptureMissionBase::CountTime() {
    mytime += FrameTime();
    Config::winScore = Fixed(mytime, 1);
}

// With star3 at 30 and star2 at 45, a time of 30.9 is cut to 30 and earns 3 stars, 31.0 earns 2,
// and 46.0 earns 1.
int CaptureMissionBase::CaptureStars(float seconds, float star3, float star2) {
    const float t = std::trunc(seconds);
    if (t <= star3) return 3;
    if (t <= star2) return 2;
    return 1;
}

// Grades what is in Config::currentScore, so the caller has to store mytime there first. Without a
// current mission there are no limits to compare with, and the result is 1 star.
void CaptureMissionBase::missionFin() {
    ShowCaptureMarker(false);
    const float t = std::trunc(Config::currentScore);
    const OneMission* m = Config::currentMISSION;
    Config::winNbStar = m ? CaptureStars(t, m->star3, m->star2) : 1;
    Config::winScore = std::to_string(int(t));
    if (manageMission) manageMission->SendMessage("WinMission");
}

// ---------------------------------------------------------------- ChaseMission1

void ChaseMission1::Reflect(TypeBuilder<ChaseMission1>& t) {
    t.Base<CaptureMissionBase>();
    t.Field("placeFind", &ChaseMission1::placeFind)
        .Field("goalCapture", &ChaseMission1::goalCapture)
        .Field("targetobj", &ChaseMission1::targetobj)
        .Field("fix2", &ChaseMission1::fix2)
        .Field("isNightVision", &ChaseMission1::isNightVision)
        .Field("isCowFind", &ChaseMission1::isCowFind)
        .Field("fogColor", &ChaseMission1::fogColor)
        .Field("fogDensity", &ChaseMission1::fogDensity)
        .Field("ambientColor", &ChaseMission1::ambientColor)
        .Field("nightSky", &ChaseMission1::nightSky)
        .Field("spotlighto", &ChaseMission1::spotlighto);
    t.Method("nextFind", &ChaseMission1::nextFind);
}

// The marker starts on placeFind, the search area; nextFind later moves it to goalCapture.
void ChaseMission1::Awake() {
    MissionMain::Awake();
    isCHASING = false;
    chasingProgress = 0.f;
    if (GameObject* sun = GameObject::Find("Directional light")) direct = sun->GetComponent<Light>();
    FindCamera();
    if (myCam) myCam->target2 = goalCapture;
    mytime = 0.f;
    Config::winScore = "0";
    Config::currentScore = 0;
    if (capture) capture->WorldObject = placeFind;
    // The searchlight rides on the helicopter, tilted down in front of it. It outlives the
    // content (the weather fix removes it after the mission).
    if (spotlighto && player) {
        // Parent first: the angles and position set next are local, so they are relative to the
        // helicopter.
        spotlighto->SetParent(player.get(), false);
        spotlighto->SetLocalEulerAngles({24.f, 0.f, 0.f});
        spotlighto->SetLocalPosition({0.f, 0.f, 0.f});
    }
}

void ChaseMission1::Start() {
    MissionMain::Start();
    std::string goal, help;
    if (isNightVision) {
        goal = "Find the Arms smuggling!";
        help = "According to our data, Someone from the local people can hide arms smuggling";
    } else {
        goal = FPLocalization::TS(isCowFind ? "msg_find_cow" : "msg_find_car");
        // Entry 0 of the help text is shown at the start; nextFind shows entry 1 of the same key.
        help = FPLocalization::Item(isCowFind ? "level_help_message_find_cow" : "level_help_message_find_car", 0);
    }
    if (myWrite) {
        myWrite->ecrireTopLeft(goal, 0, false);
        myWrite->InstructionMsg(help, 10.f, 0.5f);
    }
    if (direct) direct->intensity = 0.2f;
    // The sun is dimmed in every variant, but the night vision one leaves fog, ambient light and
    // sky tint as they are.
    if (!isNightVision) {
        RenderSettings::fogColor = fogColor;
        RenderSettings::fogDensity = fogDensity;
        RenderSettings::ambientLight = ambientColor;
        RenderSettings::skyTint = nightSky;
    }
}

void ChaseMission1::Update() {
    if (isFinnished) return;
    // After a crash both the gauge and the clock stand still, since the return comes before
    // chasing() and CountTime().
    if (HelicopterController::heliCrash) {
        ShowCaptureMarker(false);
        return;
    }
    if (myCam) myCam->setTarget2(isCHASING);
    chasing();
    if (!isFinnished) CountTime();  // the capture frame keeps the graded whole seconds shown
    Trace::Set("capture.gauge", int(chasingProgress));
    Trace::Set("capture.found", waypointPathed);
}

// Works in three stages: show the distance until the area is reached, wait while the light
// searches, then fill the gauge until the win.
void ChaseMission1::chasing() {
    // The frame may show on the way to the area and again during capture. It stays hidden in
    // between, while the target has yet to be found.
    if (targetUI) Show(targetUI.get(), !Paused() && OnScreen(bodyFix.get()) && (!waypointPathed || isCHASING));
    if (!waypointPathed) {
        // Measured from the camera if there is one, else from the helicopter. With neither, or
        // with no beacon, the last distance stays on the label.
        if (beacon && playerCamera) distance = glm::distance(playerCamera->transform()->position(), beacon->position());
        else if (beacon && player) distance = glm::distance(player->position(), beacon->position());
        if (distanceText) distanceText->text = FPLocalization::Digits(Fixed(distance, 0)) + " " + FPLocalization::TS("m");
        if (distanceText) Show(distanceText->gameObject(), true);
        Show(capturingText.get(), false);
        return;
    }
    // checkSpotlight does not ask whether the area was reached, so the flag can be raised early.
    // The gauge still waits, because the branch above returns first.
    if (!isCHASING) return;
    // Nothing lowers this gauge again. At the default speedAdd of 10 it takes 10 seconds to fill.
    chasingProgress += FrameTime() * speedAdd;
    Show(capturingText.get(), true);
    if (distanceText) Show(distanceText->gameObject(), false);
    if (chasingProgress >= 100.f && !isFinnished) {
        // Must come before missionFin, which reads it. The current frame is not yet in mytime, as
        // CountTime runs after chasing().
        Config::currentScore = mytime;
        PlayOkLater();
        missionFin();
        isFinnished = true;
    }
}

// Can run more than once, as the zone calls it on each entry. A repeat sets the same values and
// shows the message again, but leaves the gauge and isCHASING alone.
void ChaseMission1::nextFind() {
    Show(targetobj.get(), true);
    if (goalCapture) Show(goalCapture->gameObject(), true);
    waypointPathed = true;
    if (capture) capture->WorldObject = goalCapture;
    const std::string line = isNightVision ? std::string("Find contraband in the village")
                                           : FPLocalization::Item(isCowFind ? "level_help_message_find_cow"
                                                                            : "level_help_message_find_car",
                                                                  1);
    if (myWrite) myWrite->InstructionMsg(line, 6.f, 0.25f);
    // From here on the on-screen test in chasing() follows the hidden target's renderer.
    bodyFix = fix2;
}

// ---------------------------------------------------------------- ChaseMission

void ChaseMission::Reflect(TypeBuilder<ChaseMission>& t) {
    t.Base<CaptureMissionBase>();
    t.Field("minDistance", &ChaseMission::minDistance)
        .Field("sirenDist", &ChaseMission::sirenDist)
        .Field("aicar", &ChaseMission::aicar)
        .Field("siren", &ChaseMission::siren);
}

void ChaseMission::Awake() {
    MissionMain::Awake();
    isCHASING = false;
    chasingProgress = 0.f;
    FindCamera();
    if (myCam && aicar) myCam->target2 = aicar->transform();
    mytime = 0.f;
    Config::winScore = "0";
    Config::currentScore = 0;
    if (capture) capture->WorldObject = beacon;
}

void ChaseMission::Start() {
    MissionMain::Start();
    if (myWrite) {
        myWrite->ecrireTopLeft("Chase the robber !", 0, true);
        myWrite->InstructionMsg("Gangster are going to escape. Help the police car catch him !", 10.f, 0.5f);
    }
}

void ChaseMission::Update() {
    if (isFinnished) return;
    if (HelicopterController::heliCrash) {
        ShowCaptureMarker(false);
        return;
    }
    // Uses the flag left by the previous frame, because chasing() updates it just below.
    if (myCam) myCam->setTarget2(isCHASING);
    chasing();
    if (!isFinnished) CountTime();
    Trace::Set("capture.gauge", int(chasingProgress));
}

// In range the gauge rises and its label replaces the distance; out of range the reverse happens.
// The beacon is looked up by name on each frame until one is found.
void ChaseMission::chasing() {
    if (!beacon)
        if (GameObject* b = GameObject::Find("Beacon")) beacon = b->transform();
    if (targetUI) Show(targetUI.get(), !Paused() && OnScreen(bodyFix.get()));
    // The siren follows the distance of the frame before.
    if (siren) siren->volume = lastDistance_ < sirenDist ? 0.5f - lastDistance_ / sirenDist * 0.5f : 0.f;
    const Vec3 eye = playerCamera ? playerCamera->transform()->position() : (player ? player->position() : Vec3(0));
    // A missing beacon counts as extremely far away, which leads to the out-of-range path below.
    lastDistance_ = beacon ? glm::distance(eye, beacon->position()) : 1e9f;
    distance = lastDistance_;
    const float dt = FrameTime();
    if (distance <= minDistance) {
        chasingProgress += dt * speedAdd;
        isCHASING = true;
        Show(capturingText.get(), true);
        if (distanceText) Show(distanceText->gameObject(), false);
        if (chasingProgress >= 100.f && !isFinnished) {
            Config::currentScore = mytime;
            // This volume stays, because Update returns early once isFinnished is set and the
            // distance formula no longer runs.
            if (siren) siren->volume = 0.05f;
            PlayOkLater();
            if (aicar) aicar->driving = false;
            missionFin();
            isFinnished = true;
        }
        return;
    }
    if (distanceText) {
        distanceText->text = FPLocalization::Digits(Fixed(distance, 0)) + " M";
        Show(distanceText->gameObject(), true);
    }
    Show(capturingText.get(), false);
    // At the default speedAdd, 50 points gained in 5 seconds are lost in 2.5. The fall ends once
    // the gauge is no longer above zero.
    if (chasingProgress > 0.f) chasingProgress -= dt * speedAdd * 2.f;
    isCHASING = false;
}

// ---------------------------------------------------------------- RadarMission

void RadarMission::Reflect(TypeBuilder<RadarMission>& t) {
    t.Base<CaptureMissionBase>();
    t.Field("minDistance", &RadarMission::minDistance).Field("Radar", &RadarMission::Radar);
}

void RadarMission::Awake() {
    MissionMain::Awake();
    isCHASING = false;
    chasingProgress = 0.f;
    FindCamera();
    if (myCam && beacon) myCam->target2 = beacon;
    mytime = 0.f;
    Config::winScore = "0";
    Config::currentScore = 0;
    if (capture) capture->WorldObject = beacon;
}

void RadarMission::Start() {
    MissionMain::Start();
    if (myWrite) {
        myWrite->ecrireTopLeft("Find the robber !", 0, false);
        myWrite->InstructionMsg("Find the Hummer using a radar!", 10.f, 0.5f);
    }
}

void RadarMission::Update() {
    // The radar has to be hidden before the return below, since chasing(), which shows it on each
    // running frame, is no longer reached.
    if (Config::Step == Config::stepFinFailed) Show(Radar.get(), false);
    if (Config::Step == Config::stepFinFailed || isFinnished) return;
    if (myCam) myCam->setTarget2(isCHASING);
    chasing();
    if (!isFinnished) CountTime();
    Trace::Set("capture.gauge", int(chasingProgress));
}

// Same gauge rule as the car chase, but the target frame appears only within minDistance, and the
// radar stays up until the capture is complete.
void RadarMission::chasing() {
    if (!beacon)
        if (GameObject* b = GameObject::Find("Beacon")) beacon = b->transform();
    Show(Radar.get(), !Paused());
    const Vec3 eye = playerCamera ? playerCamera->transform()->position() : (player ? player->position() : Vec3(0));
    distance = beacon ? glm::distance(eye, beacon->position()) : 1e9f;
    const float dt = FrameTime();
    if (distance > minDistance) {
        isCHASING = false;
        if (targetUI) Show(targetUI.get(), false);
        if (chasingProgress > 0.f) chasingProgress -= dt * speedAdd * 2.f;
        return;
    }
    chasingProgress += dt * speedAdd;
    isCHASING = true;
    if (targetUI) Show(targetUI.get(), !Paused() && OnScreen(bodyFix.get()));
    if (chasingProgress >= 100.f && !isFinnished) {
        // Undoes the Show at the top of this same call; with isFinnished set below, no later frame
        // brings the radar back.
        Show(Radar.get(), false);
        Config::currentScore = mytime;
        PlayOkLater();
        missionFin();
        isFinnished = true;
    }
}

// ---------------------------------------------------------------- zones

void DockerBslow2::Reflect(TypeBuilder<DockerBslow2>& t) { t.Field("myMission", &DockerBslow2::myMission); }

void DockerBslow2::Start() {
    if (!myMission) myMission = MissionMain::FindMain<ChaseMission1>(this);
}

// An object named "Trash" is ignored even when it passes the helicopter test. The lookup is
// repeated here in case Start found no mission.
void DockerBslow2::OnTriggerEnter(Collider* other) {
    if (!MissionMain::IsHelicopter(other) || other->gameObject()->name() == "Trash") return;
    if (!myMission) myMission = MissionMain::FindMain<ChaseMission1>(this);
    if (myMission) myMission->nextFind();
}

// Writes the static flag directly, so the beam needs no link to the mission. There is no exit
// handler: one touch is enough, and the flag stays up until the next Awake.
void checkSpotlight::OnTriggerEnter(Collider* other) {
    if (other && other->gameObject()->CompareTag("spotTarget")) ChaseMission1::isCHASING = true;
}

WF_COMPONENT(CaptureMissionBase)
WF_COMPONENT(ChaseMission1)
WF_COMPONENT(ChaseMission)
WF_COMPONENT(RadarMission)
WF_COMPONENT(DockerBslow2)
WF_COMPONENT(checkSpotlight)
