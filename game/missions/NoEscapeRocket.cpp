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
#include "game/missions/WeaponSystem.h"
#include "game/screens/Write.h"

using namespace wf;

bool NoEscapeRocket::single = false;

namespace {
int Vehicles() { return Config::currentMISSION ? int(Config::currentMISSION->opt2) : 3; }
}  // namespace

void NoEscapeRocket::Reflect(TypeBuilder<NoEscapeRocket>& t) {
    t.Base<MissionMain>();
    t.Field("myRockets", &NoEscapeRocket::myRockets)
        .Field("SingleMode", &NoEscapeRocket::SingleMode)
        .Field("isTruck", &NoEscapeRocket::isTruck)
        .Field("isTank", &NoEscapeRocket::isTank)
        .Field("audioOk", &NoEscapeRocket::audioOk);
    t.Method("missionFin", &NoEscapeRocket::missionFin);
    t.Method("SecondBT", &NoEscapeRocket::SecondBT);
    t.Method("PlayOk", &NoEscapeRocket::PlayOk);
}

void NoEscapeRocket::Awake() {
    MissionMain::Awake();
    single = SingleMode;
    Config::winScore = "0";
    Config::currentScore = 0;
    Config::currentScore2 = 0;
}

void NoEscapeRocket::Start() {
    MissionMain::Start();
    ended_ = false;
    int line = 0;
    std::string goal = "msg_push_bridge";
    if (SingleMode && isTruck) goal = "msg_destroy_convoy", line = 1;
    else if (SingleMode && isTank) goal = "msg_destroy_vehicles", line = 2;
    if (myWrite) {
        myWrite->ecrireTopLeft(FPLocalization::TS(goal), 0, false);
        myWrite->InstructionMsg(FPLocalization::Item("level_help_message_rockets", size_t(line)), 10.f, 0.5f);
    }
    Config::winScore = "0";
    Config::currentScore = 0;
    Config::currentScore2 = 0;
}

void NoEscapeRocket::Update() {
    MissionMain::Update();
    // The pod locks on the nearest vehicle still driving in front of the helicopter, so its
    // rockets home on it.
    if (myRockets && player) {
        if (vehicles_.empty()) {
            Transform* root = transform();
            while (root->parent()) root = root->parent();
            for (NoEscapeOne* one : root->gameObject()->GetComponentsInChildren<NoEscapeOne>(true)) vehicles_.emplace_back(one);
        }
        Transform* best = nullptr;
        float bestD = kLockRange;
        for (auto& p : vehicles_) {
            NoEscapeOne* one = p.get();
            if (!one || one->isDead || (one->myAi && one->myAi->isFinnish)) continue;
            Vec3 to = one->transform()->position() - player->position();
            const float d = glm::length(to);
            Vec3 f = player->forward();
            f.y = to.y = 0.f;
            if (d < 1e-3f || glm::length(f) < 1e-3f) continue;
            if (glm::dot(glm::normalize(f), glm::normalize(to)) < std::cos(glm::radians(kLockAngle))) continue;
            if (d < bestD) {
                bestD = d;
                // Home on the body, not on the wheels' contact with the road.
                Transform* body = one->transform()->Find("Body");
                best = body ? body : one->transform();
            }
        }
        myRockets->currentTarget = best;
    }
    Trace::Set("escape.stopped", int(Config::currentScore));
    Trace::Set("escape.accounted", int(Config::currentScore2));
}

void NoEscapeRocket::isOUT(bool playMusic) {
    if (Config::Step != Config::stepInGame || ended_) return;
    Invoke("PlayOk", 1.f);
    Config::currentScore2 += 1;
    Config::currentScore += 1;
    if (playMusic)
        if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
    if (Config::currentScore2 >= Vehicles()) missionFin();
}

void NoEscapeRocket::finishOK() {
    if (Config::Step != Config::stepInGame || ended_) return;
    Config::currentScore2 += 1;
    if (Config::currentScore2 >= Vehicles()) missionFin();
}

void NoEscapeRocket::missionFin() {
    if (ended_) return;
    ended_ = true;
    if (Config::currentScore == 0) {
        Fail(EscapedText());
        return;
    }
    const int n = int(Config::currentScore);
    const OneMission* m = Config::currentMISSION;
    Config::winNbStar = m && n >= m->star3 ? 3 : m && n >= m->star2 ? 2 : 1;
    Config::winScore = std::to_string(n);
    if (manageMission) manageMission->SendMessage("WinMission");
}

std::string NoEscapeRocket::EscapedText() const { return FPLocalization::TS("msg_opponents_escape"); }

void NoescapeMain::Start() {
    MissionMain::Start();
    ended_ = false;
    const bool crash = Config::currentMISSION && Config::currentMISSION->opt3 == 1.f;
    if (myWrite) myWrite->ecrireTopLeft(crash ? "Crash all the gangsters !" : "Push the opponents off the bridge !", 0, false);
    Config::winScore = "0";
    Config::currentScore = 0;
    Config::currentScore2 = 0;
}

void NoEscapeRocket::SecondBT() {
    if (myRockets) myRockets->Launch();
}

void NoEscapeRocket::PlayOk() {
    if (audioOk) audioOk->Play();
}

// ---- NoEscapeOne ----

void NoEscapeOne::Reflect(TypeBuilder<NoEscapeOne>& t) {
    t.Method("AddForceExplosion", &NoEscapeOne::AddForceExplosion);
}

void NoEscapeOne::Start() { myAi = GetComponent<AIMain>(); }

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
    rb->AddForce(q * Vec3(side, 20.f, back), ForceMode::VelocityChange);
    rb->SetAngularVelocity(rb->angularVelocity() +
                           q * Vec3(0.f, float(AnselUtils::nbRandomSens()) * 10.f, side > 0.f ? 10.f : -10.f));
}

WF_COMPONENT(NoEscapeRocket)
WF_COMPONENT(NoEscapeOne)
WF_COMPONENT(NoescapeMain)
