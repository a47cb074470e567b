/*
 * Scores a bridge crossing by how many different cars the helicopter touches. DodgeCarHit passes
 * each contact to CollisionAi, which keeps the list aicars; its size is the running score and
 * decides the stars in MissionOK. FallBridge calls MissionFailed instead, and the isFinish and
 * failed flags let only the first of the two outcomes count.
 */
#include "game/missions/DodgeMain.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/screens/Write.h"
#include "game/traffic/AIMain.h"

using namespace wf;

void DodgeMain::Reflect(TypeBuilder<DodgeMain>& t) {
    t.Base<MissionMain>();
    t.Field("Msg1", &DodgeMain::Msg1).Field("balloonExplode", &DodgeMain::balloonExplode);
    t.Method("MissionOK", &DodgeMain::MissionOK);
    t.Method("MissionFailed", &DodgeMain::MissionFailed);
}

// Fewer is better, so the stricter limit is tested first. With star3 at 2 and star2 at 5, 2 cars
// give three stars, 5 give two and 6 give one. Without a current mission the result is one star.
int DodgeMain::Stars(int touched) {
    const OneMission* m = Config::currentMISSION;
    if (m && touched <= m->star3) return 3;
    if (m && touched <= m->star2) return 2;
    return 1;
}

void DodgeMain::Start() {
    MissionMain::Start();
    Config::currentScore = 0;
    if (myWrite) {
        myWrite->ecrireTopLeft(Msg1, 0, true);
        if (endMission) myWrite->radarTarget = endMission->transform();  // the arrow shows the far end
    }
    // The pad at the far end takes the landing from the start.
    if (myWarn) myWarn->setWarning(true);
}

void DodgeMain::Update() {
    MissionMain::Update();
    // Copied only while in game, so the score stays put once the step changes.
    if (Config::Step == Config::stepInGame) Config::currentScore = float(aicars.size());
    Trace::Set("dodge.touched", int(aicars.size()));
}

void DodgeMain::CollisionAi(AIMain* car) {
    if (!car || Config::Step != Config::stepInGame) return;
    // A car counts once however often it is hit; a repeated contact also leaves out the effect and
    // the sound.
    for (auto& c : aicars)
        if (c.get() == car) return;
    aicars.emplace_back(car);
    if (!balloonExplode.empty())
        if (const Prefab* p = Resources::LoadPrefab(balloonExplode))
            Instantiate(p, car->transform()->position() + Vec3(0, 2, 0), car->transform()->rotation());
    if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
}

void DodgeMain::MissionOK() {
    if (isFinish || failed) return;
    isFinish = true;
    const int n = int(std::nearbyint(float(aicars.size())));
    Config::winNbStar = Stars(n);
    Config::winScore = std::to_string(n);
    // Sent last, once the stars and the score are in Config for whoever handles the win.
    if (manageMission) manageMission->SendMessage("WinMission");
}

void DodgeMain::MissionFailed() {
    if (failed || isFinish) return;
    failed = true;
    Fail("Don't fall from the bridge !");
}

void FallBridge::Reflect(TypeBuilder<FallBridge>& t) { t.Field("myCheckmain", &FallBridge::myCheckmain); }

void FallBridge::Start() {
    // Looked up once and kept, whereas DodgeCarHit searches at each contact.
    if (!myCheckmain)
        if (GameObject* m = GameObject::Find("Mission")) myCheckmain = m->GetComponent<DodgeMain>();
}

void FallBridge::OnTriggerEnter(Collider* other) {
    // Only layer 8 during play counts, so other things falling off the bridge do not lose the
    // mission.
    if (!other || other->gameObject()->layer() != 8 || Config::Step != Config::stepInGame) return;
    if (myCheckmain) myCheckmain->MissionFailed();
}

void DodgeCarHit::OnCollisionEnter(const Collision& c) {
    if (!c.gameObject || c.gameObject->layer() != 8) return;
    // The AIMain comes from this car's own object; if it has none, CollisionAi gets null and
    // returns.
    if (GameObject* m = GameObject::Find("Mission"))
        if (auto* d = m->GetComponent<DodgeMain>()) d->CollisionAi(GetComponent<AIMain>());
}

WF_COMPONENT(DodgeMain)
WF_COMPONENT(FallBridge)
WF_COMPONENT(DodgeCarHit)
