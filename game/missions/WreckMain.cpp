/*
 * Runs a magnet mission from the opening camera shot to the landing goal. Awake gathers the loads
 * and Start frames the first one; AttachCar then moves the goal to the drop point, and WreckEnd
 * reports a delivered load through OneMoreTrash. Config::currentScore2 holds the delivery count,
 * and reaching the number of loads leads to missionPREOK, which sends the player to the end pad.
 * WreckSlowmode zones lower the helicopter's top speed meanwhile, so Start must have stored the
 * normal speed before a zone is entered.
 */
#include "game/missions/WreckMain.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"
#include "game/missions/Aimant.h"
#include "game/screens/Write.h"
#include "game/view/CameraMove.h"

using namespace wf;

void WreckMain::Reflect(TypeBuilder<WreckMain>& t) {
    t.Base<MissionMain>();
    t.Field("myAimant", &WreckMain::myAimant)
        .Field("myBeacon", &WreckMain::myBeacon)
        .Field("beaconPos2", &WreckMain::beaconPos2)
        .Field("SlowModeGrab", &WreckMain::SlowModeGrab)
        .Field("tankDeliver", &WreckMain::tankDeliver)
        .Field("ForcePosHeli", &WreckMain::ForcePosHeli)
        .Field("audioOk", &WreckMain::audioOk)
        .Field("CameraFirstPos", &WreckMain::CameraFirstPos);
    t.Method("MissionOK", &WreckMain::MissionOK)
        .Method("SecondBT", &WreckMain::SecondBT)
        .Method("missionPREOK", &WreckMain::missionPREOK)
        .Method("OneMoreTrash", &WreckMain::OneMoreTrash);
}

int WreckMain::SecondButtonType() const { return Config::typeWreck; }

// The loads of a magnet mission: every CanMagnet under "AllMagnet" (a child of the mission's
// object, or anywhere in its content).
std::vector<Ptr<CanMagnet>> CollectMagnetLoads(const Component* from) {
    // The search widens in three steps: the component's own transform, then the children of its
    // topmost parent, then the global lookup. An empty list is returned when all three fail.
    std::vector<Ptr<CanMagnet>> out;
    Transform* all = from->transform()->Find("AllMagnet");
    if (!all) {
        Transform* root = from->transform();
        while (root->parent()) root = root->parent();
        // The loop does not stop at a match, so with several "AllMagnet" objects under the root
        // the last one found is used.
        for (Transform* t : root->children())
            if (Transform* f = t->gameObject()->name() == "AllMagnet" ? t : t->Find("AllMagnet")) all = f;
    }
    if (!all)
        if (GameObject* g = GameObject::Find("AllMagnet")) all = g->transform();
    if (!all) return out;
    for (CanMagnet* c : all->gameObject()->GetComponentsInChildren<CanMagnet>(true)) out.push_back(c);
    return out;
}

void WreckMain::Awake() {
    MissionMain::Awake();
    // Set after the base Awake, so the 12 s limit stands whatever that call assigns.
    introMaxSeconds = 12.f;
    allChildren = CollectMagnetLoads(this);
    isFinnished = false;
    if (!myBeacon && beacon) myBeacon = beacon->gameObject();
}

std::string WreckMain::HelpKey() const {
    return tankDeliver ? "level_help_message_magnet_tank" : "level_help_message_magnet_wreck";
}
std::string WreckMain::Help(size_t i) const { return FPLocalization::Item(HelpKey(), i); }

void WreckMain::Start() {
    MissionMain::Start();
    // This is the speed ExitSlowMode restores, so it is read here, before EnterSlowMode can
    // overwrite FORWARD_MAXSPEED.
    if (myCar) initSpeedHeli = myCar->FORWARD_MAXSPEED;
    if (myWrite) myWrite->ecrireTopLeft(FPLocalization::TS(tankDeliver ? "msg_go_tank" : "msg_go_wreck"), 0, true);
    Vec3 lookAt = allChildren.empty() || !allChildren.front() ? transform()->position()
                                                              : allChildren.front()->transform()->position();
    lookAt += Vec3(0.f, 2.f, 0.f);
    // Without a placed camera point the station is derived from the raised target: a load at (100,
    // 5, 50) gives lookAt (100, 7, 50) and a station at (80, 19, 30).
    const Vec3 station = CameraFirstPos ? CameraFirstPos->position() : lookAt + Vec3(-20.f, 12.f, -20.f);
    BeginIntro(station, lookAt, Help(0), 0.f, 0.5f);
    if (myCam && CameraFirstPos) myCam->DecrocheAndGo(station, lookAt, CameraFirstPos->right());
    // The beacon stays hidden during the intro; OnIntroEnd turns it on again.
    if (myBeacon) myBeacon->SetActive(false);
    Trace::Set("mission.delivered", 0);
}

void WreckMain::OnIntroEnd() {
    if (myBeacon) myBeacon->SetActive(true);
}

// Takes effect on the first grab only: onceGrab is cleared below, so picking the load up again
// after dropping it neither repeats the message nor moves the beacon.
void WreckMain::AttachCar() {
    if (!onceGrab) return;
    if (myWrite) {
        myWrite->InstructionMsg(Help(2), 6.f, 0.3f);
        myWrite->ecrireTopLeft(FPLocalization::TS(tankDeliver ? "msg_go_army_base" : "msg_go_wreck_yard"), 0, true);
    }
    if (myBeacon && beaconPos2) {
        myBeacon->transform()->SetPosition(beaconPos2->position());
        if (myWrite) myWrite->changeBeacon(myBeacon->transform());
    }
    onceGrab = false;
    // The zone around the load is switched off for good, and slow mode is ended directly
    // afterwards rather than left to that zone's trigger exit.
    if (SlowModeGrab) SlowModeGrab->SetActive(false);
    ExitSlowMode();
}

void WreckMain::EnterSlowMode(int id) {
    if (isFinnished || SlowMode) return;
    SlowMode = true;
    if (myCar) {
        myCar->FORWARD_MAXSPEED = 15.f;
        myCar->ChangeAllMaxspeed();
    }
    if (myWrite) myWrite->InstructionMsg(Help(id != 0 ? 3 : 1), 6.f, 0.3f);
}

void WreckMain::ExitSlowMode() {
    if (isFinnished || !SlowMode) return;
    SlowMode = false;
    if (myCar) {
        myCar->FORWARD_MAXSPEED = initSpeedHeli;
        myCar->ChangeAllMaxspeed();
    }
}

// Counts one delivery. With two loads the first call gives 1 >= 2 and the mission goes on; the
// second gives 2 >= 2 and opens the landing stage. Later calls return at once because isFinnished
// is set.
void WreckMain::OneMoreTrash() {
    if (isFinnished) return;
    if (myAimant) myAimant->DettachObj();
    if (audioOk) audioOk->Play();
    Config::currentScore2 += 1;
    Trace::Set("mission.delivered", int(Config::currentScore2));
    if (Config::currentScore2 >= float(allChildren.size())) missionPREOK();
}

void WreckMain::missionPREOK() {
    // The helicopter may still be slowed by a zone: it gets its speed back with the goal.
    ExitSlowMode();
    // Must follow ExitSlowMode, which does nothing once isFinnished is set and would leave the
    // helicopter at the slow speed.
    isFinnished = true;
    if (myWrite) myWrite->ecrireTopLeft(FPLocalization::TS("msg_land_pad"), 2, true);
    if (myBeacon) myBeacon->SetActive(false);
    if (myWrite && endMission) myWrite->changeBeacon(endMission->transform());
    if (myWarn) myWarn->setWarning(true);
}

// Grades the mission first, then, if a ForcePosHeli is placed, stores its position and rotation in
// Config as the helicopter's forced placement.
void WreckMain::MissionOK() {
    StarsFromScore();
    if (ForcePosHeli) {
        Config::ForcePositionCopter = ForcePosHeli->position();
        Config::ForceRotationCopter = ForcePosHeli->rotation();
    }
}

// Releases the load on the player's request without counting it; the score changes only through
// OneMoreTrash.
void WreckMain::SecondBT() {
    if (myAimant) myAimant->DettachObj();
}

// ------------------------------------------------------------------ zones

bool HeliZoneCount::Enter(int& nbCol, const Collider* c) {
    // Returns true for every helicopter collider that enters, not just the first, so callers must
    // tolerate repeats.
    if (!MissionMain::IsHelicopter(c) || c->gameObject()->name() == "Trash") return false;
    nbCol += 1;
    return true;
}

bool HeliZoneCount::Leave(int& nbCol, const Collider* c) {
    if (!MissionMain::IsHelicopter(c) || c->gameObject()->name() == "Trash") return false;
    nbCol -= 1;
    // Only the last collider out reports true: from nbCol 3 the results are false, false, true.
    // The reset to 0 keeps an unmatched exit from driving the count negative.
    if (nbCol > 0) return false;
    nbCol = 0;
    return true;
}

void WreckEnd::Reflect(TypeBuilder<WreckEnd>& t) { t.Field("myMission", &WreckEnd::myMission); }
void WreckEnd::Start() {
    if (!myMission) myMission = MissionMain::FindMain<WreckMain>(this);
}
void WreckEnd::OnTriggerEnter(Collider* other) {
    // Deliver is evaluated first, so the load is handled even when no mission was found; only the
    // count then fails to advance.
    if (CanMagnet::Deliver(other) && myMission) myMission->OneMoreTrash();
}

void WreckSlowmode::Reflect(TypeBuilder<WreckSlowmode>& t) {
    t.Field("ID", &WreckSlowmode::ID).Field("myMission", &WreckSlowmode::myMission);
}
void WreckSlowmode::Start() {
    if (!myMission) myMission = MissionMain::FindMain<WreckMain>(this);
}
void WreckSlowmode::OnTriggerEnter(Collider* other) {
    // The collider count comes before the null test, here and in the exit handler, so nbCol stays
    // in step with the colliders even without a mission.
    if (HeliZoneCount::Enter(nbCol, other) && myMission) myMission->EnterSlowMode(ID);
}
void WreckSlowmode::OnTriggerExit(Collider* other) {
    if (HeliZoneCount::Leave(nbCol, other) && myMission) myMission->ExitSlowMode();
}

WF_COMPONENT(WreckMain)
WF_COMPONENT(WreckEnd)
WF_COMPONENT(WreckSlowmode)
WF_COMPONENT(WreckStar)
