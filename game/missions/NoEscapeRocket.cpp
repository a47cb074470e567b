/*
 * Counts escaping vehicles, ends the mission once all are accounted for, and builds the rocket and
 * magnet kinds on that. isOUT reports a stopped vehicle and finishOK one that got away; both raise
 * currentScore2, but only isOUT raises currentScore. When currentScore2 reaches the vehicle count,
 * missionFin either fails the mission or sets the stars and calls Won, which the magnet kind
 * overrides to ask for a landing first. NoEscapeOne sits on a vehicle and turns a rocket hit into
 * its destruction.
 */
#include "game/missions/NoEscapeRocket.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/AnselUtils.h"
#include "game/core/Config.h"
#include "game/localization/FPLocalization.h"
#include "game/core/Clignote.h"
#include "game/missions/Aimant.h"
#include "game/missions/WeaponSystem.h"
#include "game/screens/Write.h"

using namespace wf;

bool NoEscapeRocket::single = false;

namespace {
// The mission's opt2 holds the number of vehicles to account for; 3 stands in when there is no
// current mission.
int Vehicles() { return Config::currentMISSION ? int(Config::currentMISSION->opt2) : 3; }
}  // namespace

// ---- the accounting the escape kinds share ----

void EscapeMission::Reflect(TypeBuilder<EscapeMission>& t) {
    t.Base<MissionMain>();
    t.Field("audioOk", &EscapeMission::audioOk);
    t.Method("missionFin", &EscapeMission::missionFin);
    // Registered because isOUT calls it by name through Invoke.
    t.Method("PlayOk", &EscapeMission::PlayOk);
}

void EscapeMission::ResetScore() {
    Config::winScore = "0";
    Config::currentScore = 0;
    Config::currentScore2 = 0;
}

void EscapeMission::Start() {
    MissionMain::Start();
    ended_ = false;
}

void EscapeMission::Update() {
    MissionMain::Update();
    Trace::Set("escape.stopped", int(Config::currentScore));
    Trace::Set("escape.accounted", int(Config::currentScore2));
}

// Each call counts one more vehicle without checking which, so a vehicle must be reported once,
// either here or through finishOK. With three vehicles, two calls here and one to finishOK leave
// currentScore2 at 3 and currentScore at 2, which ends the mission as a success. Both counters
// rise before the comparison because missionFin reads currentScore.
void EscapeMission::isOUT(bool playMusic) {
    if (Config::Step != Config::stepInGame || ended_) return;
    if (PlaysOk()) Invoke("PlayOk", 1.f);
    Config::currentScore2 += 1;
    Config::currentScore += 1;
    if (playMusic)
        if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
    if (Config::currentScore2 >= Vehicles()) missionFin();
}

// Can end the mission in a win too: if the last vehicle gets away after others were stopped, those
// still count.
void EscapeMission::finishOK() {
    if (Config::Step != Config::stepInGame || ended_) return;
    Config::currentScore2 += 1;
    if (Config::currentScore2 >= Vehicles()) missionFin();
}

void EscapeMission::missionFin() {
    if (ended_) return;
    // Set first, so later reports and repeated calls can no longer change the result.
    ended_ = true;
    if (Config::currentScore == 0) {
        Fail(EscapedText());
        return;
    }
    const int n = int(Config::currentScore);
    const OneMission* m = Config::currentMISSION;
    // With star2 = 2 and star3 = 3, stopping one, two or three vehicles gives one, two or three
    // stars.
    Config::winNbStar = m && n >= m->star3 ? 3 : m && n >= m->star2 ? 2 : 1;
    Config::winScore = std::to_string(n);
    Won();
}

void EscapeMission::Won() {
    if (manageMission) manageMission->SendMessage("WinMission");
}

void EscapeMission::PlayOk() {
    if (audioOk) audioOk->Play();
}

// ---- rockets ----

void NoEscapeRocket::Reflect(TypeBuilder<NoEscapeRocket>& t) {
    t.Base<EscapeMission>();
    t.Field("myRockets", &NoEscapeRocket::myRockets)
        .Field("SingleMode", &NoEscapeRocket::SingleMode)
        .Field("isTruck", &NoEscapeRocket::isTruck)
        .Field("isTank", &NoEscapeRocket::isTank);
    t.Method("SecondBT", &NoEscapeRocket::SecondBT);
}

void NoEscapeRocket::Awake() {
    EscapeMission::Awake();
    // The static copy is shared by all instances and holds the value of the one that woke last.
    single = SingleMode;
    ResetScore();
}

void NoEscapeRocket::Start() {
    EscapeMission::Start();
    int line = 0;
    std::string goal = "msg_push_bridge";
    // The truck flag is tested first, so it wins if both are set, and neither has an effect
    // outside SingleMode. The line number picks the matching help text.
    if (SingleMode && isTruck) goal = "msg_destroy_convoy", line = 1;
    else if (SingleMode && isTank) goal = "msg_destroy_vehicles", line = 2;
    if (myWrite) {
        myWrite->ecrireTopLeft(FPLocalization::TS(goal), 0, false);
        myWrite->InstructionMsg(FPLocalization::Item("level_help_message_rockets", size_t(line)), 10.f, 0.5f);
    }
    ResetScore();
}

void NoEscapeRocket::Update() {
    EscapeMission::Update();
    // The pod locks on the nearest vehicle still driving in front of the helicopter, so its
    // rockets home on it.
    if (myRockets && player) {
        // The list is filled once, by searching from the top of the hierarchy. While it is empty
        // the search repeats every frame.
        if (vehicles_.empty()) {
            Transform* root = transform();
            while (root->parent()) root = root->parent();
            for (NoEscapeOne* one : root->gameObject()->GetComponentsInChildren<NoEscapeOne>(true)) vehicles_.emplace_back(one);
        }
        Transform* best = nullptr;
        // Starting at the lock range makes this both the limit and the running minimum: a vehicle
        // farther away can never become the best.
        float bestD = kLockRange;
        for (auto& p : vehicles_) {
            NoEscapeOne* one = p.get();
            if (!one || one->isDead || (one->myAi && one->myAi->isFinnish)) continue;
            Vec3 to = one->transform()->position() - player->position();
            // Range is taken before the heights are flattened, so altitude counts towards it but
            // not towards the angle. A vehicle 40 m ahead and 30 m below is 50 m away, yet dead
            // ahead.
            const float d = glm::length(to);
            Vec3 f = player->forward();
            f.y = to.y = 0.f;
            if (d < 1e-3f || glm::length(f) < 1e-3f) continue;
            // The cosine falls as the angle grows, so a smaller dot product lies outside the cone.
            // If the limit were 60 degrees, its cosine would be 0.5, and a vehicle 70 degrees off
            // (0.34) would be skipped.
            if (glm::dot(glm::normalize(f), glm::normalize(to)) < std::cos(glm::radians(kLockAngle))) continue;
            if (d < bestD) {
                bestD = d;
                // Home on the body, not on the wheels' contact with the road.
                Transform* body = one->transform()->Find("Body");
                best = body ? body : one->transform();
            }
        }
        // Written every frame, null included, so the lock is dropped as soon as no vehicle
        // qualifies.
        myRockets->currentTarget = best;
    }
}

std::string NoEscapeRocket::EscapedText() const { return FPLocalization::TS("msg_opponents_escape"); }

void NoescapeMain::Start() {
    EscapeMission::Start();
    const bool crash = Config::currentMISSION && Config::currentMISSION->opt3 == 1.f;
    if (myWrite) myWrite->ecrireTopLeft(crash ? "Crash all the gangsters !" : "Push the opponents off the bridge !", 0, false);
    ResetScore();
}

void NoEscapeRocket::SecondBT() {
    if (myRockets) myRockets->Launch();
}

// ---- the magnet ----

void NoEscapeMagnet::Reflect(TypeBuilder<NoEscapeMagnet>& t) {
    t.Base<EscapeMission>();
    t.Field("myRockets", &NoEscapeMagnet::myRockets).Field("myBeacon", &NoEscapeMagnet::myBeacon);
    t.Method("SecondBT", &NoEscapeMagnet::SecondBT);
}

void NoEscapeMagnet::Awake() {
    EscapeMission::Awake();
    ResetScore();
    // This kind ends on its own pad, not on the content's "EndMission".
    myWarn = nullptr;
    // The base Awake may have set myWarn from another pad, and FindPad returns at once while it is
    // set, hence the reset before this call.
    FindPad();
    if (myBeacon) myBeacon->SetActive(false);
}

// May be called repeatedly: Awake, Start and Won each try again until a pad with a blinker is
// found. If there is no such pad, endMission keeps what the base class found.
void NoEscapeMagnet::FindPad() {
    if (myWarn) return;
    Transform* root = transform();
    while (root->parent()) root = root->parent();
    Transform* t = root->Find("EndMissionCopter");
    GameObject* pad = t ? t->gameObject() : GameObject::Find("EndMissionCopter");
    if (!pad) return;
    endMission = pad;
    myWarn = pad->GetComponent<Clignote>();
}

void NoEscapeMagnet::Start() {
    EscapeMission::Start();
    FindPad();
    if (myWrite) {
        myWrite->ecrireTopLeft(FPLocalization::TS("msg_grab_magnet"), 0, false);
        myWrite->InstructionMsg(FPLocalization::Item("level_help_message_magnet_gangsters", 0), 10.f, 0.5f);
    }
    ResetScore();
}

void NoEscapeMagnet::SecondBT() {
    if (myRockets) myRockets->DettachObj();
}

std::string NoEscapeMagnet::EscapedText() const { return FPLocalization::TS("opponents_escape"); }

// Replaces the base version without sending "WinMission"; the player is asked to land instead.
// Stars and score text were already set by missionFin, and they stay fixed because ended_ blocks
// further reports.
void NoEscapeMagnet::Won() {
    FindPad();
    if (myBeacon) myBeacon->SetActive(true);
    const std::string land = FPLocalization::TS("msg_land_pad");
    if (myWrite) {
        myWrite->ecrireTopLeft(land, 2, true);
        // The arrow shows this kind's pad.
        if (endMission) myWrite->radarTarget = endMission->transform();
        myWrite->InstructionMsg(land, 7.f, 0.5f);
    }
    if (myWarn) myWarn->setWarning(true);
}

// ---- NoEscapeOne ----

void NoEscapeOne::Reflect(TypeBuilder<NoEscapeOne>& t) {
    t.Method("AddForceExplosion", &NoEscapeOne::AddForceExplosion);
}

void NoEscapeOne::Start() { myAi = GetComponent<AIMain>(); }

// Layer 8 is also the helicopter's, so the tag is what tells a rocket from the helicopter touching
// the car. A rocket may arrive through both the collision and the trigger callback; isDead lets
// only the first hit act.
void NoEscapeOne::Hit(GameObject* by) {
    if (!by || by->layer() != 8 || !by->CompareTag("Rocket")) return;
    if (!myAi || myAi->isFinnish || isDead) return;
    AddForceExplosion();
    myAi->CarDestroy();
    isDead = true;
}

void NoEscapeOne::OnCollisionEnter(const Collision& c) { Hit(c.gameObject); }

// Rockets are triggers: they reach the vehicle through its colliders.
void NoEscapeOne::OnTriggerEnter(Collider* other) {
    if (other) Hit(other->gameObject());
}

void NoEscapeOne::AddForceExplosion() {
    auto* rb = GetComponent<Rigidbody>();
    if (!rb) return;
    const float side = AnselUtils::nbRandomSens() > 0 ? 40.f : -40.f;
    const float back = float(AnselUtils::nbRandomSens3()) * 10.f;
    const Quat q = transform()->rotation();
    // The rotation turns the kick from the vehicle's own axes to the world's: 40 sideways, 20 up
    // and a random part along its length. As a velocity change it ignores mass, so heavy and light
    // vehicles are thrown alike.
    rb->AddForce(q * Vec3(side, 20.f, back), ForceMode::VelocityChange);
    // Added to the spin the body already has. The roll takes its sign from the sideways kick,
    // while the yaw direction is drawn separately.
    rb->SetAngularVelocity(rb->angularVelocity() +
                           q * Vec3(0.f, float(AnselUtils::nbRandomSens()) * 10.f, side > 0.f ? 10.f : -10.f));
}

WF_COMPONENT(NoEscapeRocket)
WF_COMPONENT(NoEscapeOne)
WF_COMPONENT(NoescapeMain)
WF_COMPONENT(NoEscapeMagnet)
