/*
 * Runs a mission where loads are carried by magnet to a drop zone and the helicopter then lands on
 * the end pad. Start sets up the opening shot, and the help zones call EnterSlowMode, which starts
 * writeFire repeating once a second. DockerBend reports each delivered load to OneMoreTrash, which
 * counts in Config::currentScore2 until missionPREOK switches the goal to the pad. MissionOK turns
 * the tipped count in Config::currentScore3 and the star count in Config::currentScore into the
 * result, while loseWater ends the mission through missionFAILED.
 */
#include "game/missions/DockerBoat.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/localization/FPLocalization.h"
#include "game/missions/Aimant.h"
#include "game/missions/WreckMain.h"
#include "game/screens/Write.h"
#include "game/view/CameraMove.h"

using namespace wf;

// allChildren and isFinnished are left out on purpose of the fields here, as Awake fills them. The
// repeat is started and cancelled by the string "writeFire", so a rename has to reach those calls
// too.
void DockerBoat::Reflect(TypeBuilder<DockerBoat>& t) {
    t.Base<MissionMain>();
    t.Field("myAimant", &DockerBoat::myAimant)
        .Field("delivery", &DockerBoat::delivery)
        .Field("pos2", &DockerBoat::pos2)
        .Field("meshBeacon", &DockerBoat::meshBeacon)
        .Field("slowModeGrab", &DockerBoat::slowModeGrab)
        .Field("slowModeDrop", &DockerBoat::slowModeDrop)
        .Field("audioOk", &DockerBoat::audioOk)
        .Field("CameraFirstPos", &DockerBoat::CameraFirstPos);
    t.Method("MissionOK", &DockerBoat::MissionOK)
        .Method("SecondBT", &DockerBoat::SecondBT)
        .Method("writeFire", &DockerBoat::writeFire)
        .Method("missionPREOK", &DockerBoat::missionPREOK)
        .Method("missionFAILED", &DockerBoat::missionFAILED);
}

int DockerBoat::SecondButtonType() const { return Config::typeDockerBoat; }

std::string DockerBoat::Help(size_t i) const { return FPLocalization::Item("level_help_message_unload_boat", i); }

void DockerBoat::Awake() {
    MissionMain::Awake();
    introMaxSeconds = 12.f;
    allChildren = CollectMagnetLoads(this);
    // Entries may be null, here and in Start, so each is tested before use.
    for (auto& c : allChildren)
        if (c) c->canFlip = true;
    isFinnished = false;
}

void DockerBoat::Start() {
    MissionMain::Start();
    Config::currentScore3 = 0;
    if (myWrite) {
        if (delivery) {
            myWrite->ecrireTopLeft("Go to the tank", 0, true);
            myWrite->InstructionMsg("Deliver the broken tank to the base", 0.f, 0.5f);
        } else {
            myWrite->ecrireTopLeft(FPLocalization::TS("msg_go_boat"), 0, true);
        }
    }
    // With no loads, or a null first one, the shot looks at the mission object itself.
    Vec3 lookAt = allChildren.empty() || !allChildren.front() ? transform()->position()
                                                              : allChildren.front()->transform()->position();
    lookAt += Vec3(0.f, 2.f, 0.f);
    // Without a placed camera point the view is offset from the raised aim point: a load at (100,
    // 5, 40) gives an aim of (100, 7, 40) and a camera at (75, 22, 15).
    const Vec3 station = CameraFirstPos ? CameraFirstPos->position() : lookAt + Vec3(-25.f, 15.f, -25.f);
    BeginIntro(station, lookAt, delivery ? std::string() : Help(0), 0.f, 0.5f);
    if (myCam && CameraFirstPos) myCam->DecrocheAndGo(station, lookAt, CameraFirstPos->right());
    Trace::Set("mission.delivered", 0);
    Trace::Set("mission.tipped", 0);
}

void DockerBoat::Update() {
    // Returning before the base Update freezes the mission after a failure, and the cancel keeps
    // the counter from writing over the screen.
    if (Config::Step == Config::stepFinFailed) {
        CancelInvoke("writeFire");
        return;
    }
    MissionMain::Update();
    Trace::Set("mission.tipped", int(Config::currentScore3));
}

void DockerBoat::EnterSlowMode(int id) {
    if (isFinnished || !myWrite) return;
    if (id == 0) {
        myWrite->InstructionMsg(delivery ? "Grab the tank with your magnet." : Help(1), 6.f, 0.3f);
        // Cancelled first so that entering the zone again restarts the one repeat instead of
        // adding a second.
        CancelInvoke("writeFire");
        InvokeRepeating("writeFire", 0.f, 1.f);
        if (slowModeGrab) slowModeGrab->SetActive(false);
    } else {
        myWrite->InstructionMsg(delivery ? "Drop the tank on the platform." : Help(2), 6.f, 0.3f);
        if (slowModeDrop) slowModeDrop->SetActive(false);
    }
}

// Called at once and then every second, so the beacon and the text follow the current state
// without OneMoreTrash having to refresh them.
void DockerBoat::writeFire() {
    if (beacon && pos2) beacon->SetPosition(pos2->position());
    if (!myWrite) return;
    if (delivery) {
        myWrite->ecrireTopLeft("Deliver the tank to the base", 0, true);
        if (meshBeacon) meshBeacon->SetActive(true);
    } else {
        const std::string count =
            std::to_string(int(Config::currentScore2)) + " / " + std::to_string(allChildren.size());
        myWrite->ecrireTopLeft(FPLocalization::TS("msg_containers_unloaded") + " : " + FPLocalization::Digits(count),
                               0, true);
    }
}

// Lets go of the load before counting it. With 6 loads, the call that takes the count from 5 to 6
// ends the unloading; later calls are ignored through isFinnished.
void DockerBoat::OneMoreTrash() {
    if (isFinnished) return;
    if (myAimant) myAimant->DettachObj();
    if (audioOk) audioOk->Play();
    Config::currentScore2 += 1;
    Trace::Set("mission.delivered", int(Config::currentScore2));
    if (Config::currentScore2 >= float(allChildren.size())) missionPREOK();
}

// The repeat must stop here, or within a second writeFire would put the counter back over the
// landing message and move the beacon back to pos2.
void DockerBoat::missionPREOK() {
    isFinnished = true;
    CancelInvoke("writeFire");
    if (myWrite) myWrite->ecrireTopLeft(FPLocalization::TS("msg_land_pad"), 2, true);
    if (myWrite && endMission) myWrite->changeBeacon(endMission->transform());
    if (myWarn) myWarn->setWarning(true);
}

// Tipping is tested first: 0 tipped gives 3 stars even with no star collected. With star2 at 1, 2
// tipped and 1 collected gives 2 stars, and 2 tipped with none collected gives 1.
int DockerBoat::Stars(float tipped, float starsCollected, float star2) {
    if (tipped == 0.f) return 3;
    if (starsCollected >= star2) return 2;
    return 1;
}

void DockerBoat::MissionOK() {
    const float star2 = Config::currentMISSION ? Config::currentMISSION->star2 : 1.f;
    Config::winNbStar = Stars(Config::currentScore3, Config::currentScore, star2);
    // The score shown is the stars collected, not the loads delivered.
    Config::winScore = std::to_string(int(Config::currentScore));
}

void DockerBoat::missionFAILED() {
    // Once the mission has ended either way, the sea changes nothing.
    if (Config::Step == Config::stepWinMission || Config::Step == Config::stepFinFailed) return;
    // Also shuts out further deliveries and help messages, since OneMoreTrash and EnterSlowMode
    // both test this flag.
    isFinnished = true;
    CancelInvoke("writeFire");
    Fail(Help(3));
}

// The second button drops the load by hand; nothing is counted here, only in the drop zone.
void DockerBoat::SecondBT() {
    if (myAimant) myAimant->DettachObj();
}

// ------------------------------------------------------------------ zones

void DockerBend::Reflect(TypeBuilder<DockerBend>& t) { t.Field("myMission", &DockerBend::myMission); }
void DockerBend::Start() {
    // A mission set in the scene data is kept; the search only fills an empty field. The other
    // zones do the same.
    if (!myMission) myMission = MissionMain::FindMain<DockerBoat>(this);
}
void DockerBend::OnTriggerEnter(Collider* other) {
    if (CanMagnet::Deliver(other) && myMission) myMission->OneMoreTrash();
}

void DockerBslow::Reflect(TypeBuilder<DockerBslow>& t) {
    t.Field("ID", &DockerBslow::ID).Field("myMission", &DockerBslow::myMission);
}
void DockerBslow::Start() {
    if (!myMission) myMission = MissionMain::FindMain<DockerBoat>(this);
}
void DockerBslow::OnTriggerEnter(Collider* other) {
    // Enter comes first in the condition so that nbCol is kept up even when no mission was found,
    // matching the Leave on exit.
    if (HeliZoneCount::Enter(nbCol, other) && myMission) myMission->EnterSlowMode(ID);
}
void DockerBslow::OnTriggerExit(Collider* other) {
    // Nothing happens when the helicopter leaves: the zone only counts.
    HeliZoneCount::Leave(nbCol, other);
}

void loseWater::Reflect(TypeBuilder<loseWater>& t) { t.Field("mission", &loseWater::mission); }
void loseWater::Start() {
    if (!mission) mission = MissionMain::FindMain<DockerBoat>(this);
}
void loseWater::OnTriggerEnter(Collider* other) {
    if (losed || !other) return;
    // Latched before the call, so several colliders falling in report one failure.
    losed = true;
    if (mission) mission->missionFAILED();
}

WF_COMPONENT(DockerBoat)
WF_COMPONENT(DockerBend)
WF_COMPONENT(DockerBslow)
WF_COMPONENT(DockerBstar)
WF_COMPONENT(loseWater)
