/*
 * Leads the flight through a chain of flags. The end of the intro starts the gusts after a delay,
 * and the summit zone sets SlowMode through TempestSlowmode. Once the helicopter is on the ground
 * with SlowMode set, Update sets isFinnished and schedules missionPREOK, which takes the cylinders
 * aboard and moves the beacon on. MissionOK ends the gust cycle and grades the stars. Delayed
 * steps and the storm are reached by method name, so renaming a method means changing those
 * strings too.
 */
#include "game/missions/TempestMain.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "game/controls/ManageGUI.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"
#include "game/controls/Receivers.h"
#include "game/screens/Write.h"

using namespace wf;

namespace {
// Item 0 is shown in the intro, 1 on entering the summit zone, 2 once the cylinders are aboard.
const char* kHelp = "level_help_message_tempest";
}

void TempestMain::Reflect(TypeBuilder<TempestMain>& t) {
    t.Base<MissionMain>();
    t.Field("Colis", &TempestMain::Colis)
        .Field("Star2", &TempestMain::Star2)
        .Field("myBeacon", &TempestMain::myBeacon)
        .Field("beaconPos2", &TempestMain::beaconPos2)
        .Field("CameraFirstPos", &TempestMain::CameraFirstPos)
        .Field("audioOk", &TempestMain::audioOk);
    t.Method("missionPREOK", &TempestMain::missionPREOK)
        .Method("MissionOK", &TempestMain::MissionOK)
        .Method("StartGusts", &TempestMain::StartGusts)
        .Method("EnterSlowMode", &TempestMain::EnterSlowMode)
        .Method("ExitSlowMode", &TempestMain::ExitSlowMode);
}

void TempestMain::Awake() {
    introMaxSeconds = 12.f;
    MissionMain::Awake();
    if (!storm)
        if (Transform* s = transform()->Find("Storm")) storm = FindReceiver(s->gameObject(), "ForceForce");
    isFinnished = false;
}

void TempestMain::Start() {
    MissionMain::Start();
    if (Star2) Star2->SetActive(false);
    if (myWrite) myWrite->ecrireTopLeft(FPLocalization::TS("msg_go_mountain"), 0, true);
    StartCameraIntro();
}

void TempestMain::StartCameraIntro() {
    const Vec3 look = (Colis ? Colis->transform()->position() : transform()->position()) + Vec3(0.f, 2.f, 0.f);
    // Without a camera point the view is offset from the subject: cylinders at (100, 50, 100) give
    // a look point of (100, 52, 100) and a camera at (70, 67, 70).
    const Vec3 from = CameraFirstPos ? CameraFirstPos->position() : look + Vec3(-30.f, 15.f, -30.f);
    BeginIntro(from, look, FPLocalization::Item(kHelp, 0), 0.f, 0.5f);
    if (myBeacon) myBeacon->gameObject()->SetActive(false);
}

void TempestMain::OnIntroEnd() {
    StepIntro = false;
    if (myBeacon) myBeacon->gameObject()->SetActive(true);
    if (Star2) Star2->SetActive(true);
    // The beacon is shown again: the arrow points at it.
    if (myWrite && myBeacon) myWrite->radarTarget = myBeacon;
    Invoke("StartGusts", 3.5f);
}

void TempestMain::StartGusts() {
    if (storm) storm->CallMethod("ForceForce");
}

void TempestMain::Update() {
    if (isFinnished) {
        Trace::Set("tempest.cylinders", cylindersAboard);
        return;
    }
    MissionMain::Update();
    if (SlowMode && myCar && myCar->IsOnGround) {
        // The flag makes the landing count once: later frames return at the top, so missionPREOK
        // is scheduled a single time.
        isFinnished = true;
        Invoke("missionPREOK", 3.f);
    }
    Trace::Set("tempest.summit", SlowMode);
}

void TempestMain::EnterSlowMode() {
    // After the landing, zone events change nothing; before it, leaving and coming back shows the
    // messages again.
    if (isFinnished || SlowMode) return;
    SlowMode = true;
    if (myWrite) {
        myWrite->ecrireTopLeft(FPLocalization::TS("msg_land_oxygen"), 0, true);
        myWrite->InstructionMsg(FPLocalization::Item(kHelp, 1), 6.f, 0.3f);
    }
    if (myCar) myCar->ForceStopEngine = true;
}

void TempestMain::ExitSlowMode() {
    if (isFinnished || !SlowMode) return;
    SlowMode = false;
}

void TempestMain::missionPREOK() {
    cylindersAboard = true;
    if (Colis) Colis->SetActive(false);
    if (audioOk) audioOk->Play();
    if (myWrite) {
        myWrite->ecrireTopLeft(FPLocalization::TS("msg_land_pad"), 2, true);
        myWrite->InstructionMsg(FPLocalization::Item(kHelp, 2), 7.f, 0.3f);
    }
    if (myBeacon && beaconPos2) myBeacon->SetPosition(beaconPos2->position());
    if (myWarn) myWarn->setWarning(true);
}

void TempestMain::MissionOK() {
    // The gusts stop coming; the storm stays as it is.
    if (storm) storm->CancelInvoke();
    // If StartGusts were still pending, it would set the cycle off again after the storm's own
    // timers are cancelled.
    CancelInvoke("StartGusts");
    StarsFromScore();
}

void TempestSlowmode::Reflect(TypeBuilder<TempestSlowmode>& t) { t.Field("myMission", &TempestSlowmode::myMission); }

void TempestSlowmode::Start() {
    if (!myMission) myMission = MissionMain::FindMain<TempestMain>(this);
}

void TempestSlowmode::OnTriggerEnter(Collider* other) {
    if (!MissionMain::IsHelicopter(other)) return;
    // With two colliders the count runs 1, 2, 1, 0: the landing is armed at the first 1 and
    // disarmed at 0, so one part leaving the zone does not disarm it.
    if (++nbCol == 1 && myMission) myMission->EnterSlowMode();
}

void TempestSlowmode::OnTriggerExit(Collider* other) {
    // An exit without a counted entry is ignored, which keeps the count from going below zero.
    if (!MissionMain::IsHelicopter(other) || nbCol == 0) return;
    if (--nbCol == 0 && myMission) myMission->ExitSlowMode();
}

WF_COMPONENT(TempestMain)
WF_COMPONENT(TempestSlowmode)
WF_COMPONENT(TempestStar)
