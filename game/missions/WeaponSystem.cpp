/*
 * Fires rockets from a pod slung on the helicopter and scores the objects they knock apart.
 * DemolitionHeli::SecondBT asks the pod to launch; the pod spawns a Rocket, sets its speed and
 * target, and the rocket then steers itself until it hits something or its life runs out. A
 * DemolitionHeliOne struck by a rocket reports to DemolitionHeli, which raises
 * Config::currentScore, and throws its pieces about. DemolitionCount and DemolitionOne do the same
 * counting for objects that are merely touched, and RandomBallScript separately spawns balls on a
 * timer.
 */
#include "game/missions/WeaponSystem.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/controls/ManageGUI.h"
#include "game/core/AnselUtils.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/Write.h"
#include "game/view/RadarController.h"

using namespace wf;

// ---- WeaponSystem ----

void WeaponSystem::Reflect(TypeBuilder<WeaponSystem>& t) {
    t.Field("m1", &WeaponSystem::m1).Field("m2", &WeaponSystem::m2).Field("m3", &WeaponSystem::m3).Field("m4", &WeaponSystem::m4);
    t.Field("RocketT", &WeaponSystem::RocketT)
        .Field("ViseurPos", &WeaponSystem::ViseurPos)
        .Field("currentTarget", &WeaponSystem::currentTarget)
        .Field("isCarMission", &WeaponSystem::isCarMission);
    // The name "Launch" leads to LaunchNow, not to the Launch that returns the new rocket.
    // "Reload" is the string that Launch passes to Invoke.
    t.Method("Launch", &WeaponSystem::LaunchNow);
    t.Method("Reload", &WeaponSystem::Reload);
}

// Either object may be missing here: Update keeps looking for the ladder, while without myHeli
// rockets simply start with no added speed.
void WeaponSystem::Awake() {
    thisT = transform();
    if (GameObject* l = GameObject::Find("PlayerLadder")) Target = l->transform();
    if (GameObject* p = GameObject::Find("Player")) myHeli = p->GetComponent<HelicopterController>();
}

// Any index other than 0, 1 or 2 gives the fourth slot; currentM is kept within 0 to 3 by Launch.
GameObject* WeaponSystem::Slot(int i) const {
    switch (i) {
        case 0: return m1.get();
        case 1: return m2.get();
        case 2: return m3.get();
        default: return m4.get();
    }
}

void WeaponSystem::Update() {
    // Counted down before the check for Target, so the pod goes on cooling while there is nothing
    // to follow.
    if (timeBeforeLaunch > 0.f) timeBeforeLaunch -= Time::deltaTime();
    if (!Target) {
        if (GameObject* l = GameObject::Find("PlayerLadder")) Target = l->transform();
        if (!Target) return;
    }
    // The 0.23 drop is along the world's vertical, but the 0.8 shift back follows the target's
    // heading.
    const Vec3 p = Target->position() - Vec3(0.f, 0.23f, 0.f) - Target->forward() * 0.8f;
    thisT->SetPositionAndRotation(p, Target->rotation());
    // Uses the pod's forward axis, so it must follow the pose update above or the sight would lag
    // a frame.
    if (ViseurPos) ViseurPos->SetPosition(p + thisT->forward() * 25.f);
    Trace::Set("rockets.fired", fired);
    Trace::Set("rockets.ready", timeBeforeLaunch <= 0.f);
}

// Returns null while cooling down, so a press within 2 s of the last shot has no effect. Each shot
// hides one slot and starts from its position, or from the pod's own if the slot is not set.
GameObject* WeaponSystem::Launch() {
    if (timeBeforeLaunch > 0.f) return nullptr;
    timeBeforeLaunch = 2.f;
    Vec3 at = thisT->position();
    if (GameObject* slot = Slot(currentM)) {
        at = slot->transform()->position();
        slot->SetActive(false);
    }
    currentM += 1;
    if (currentM > 3) {
        currentM = 0;
        // The slots reappear 1.5 s after the fourth shot, inside its 2 s cooldown, so the pod
        // looks full again before it can fire.
        Invoke("Reload", 1.5f);
    }
    const Prefab* prefab = Resources::LoadPrefab(RocketT);
    if (!prefab) {
        Log::Error("Rocket pod: template \"{}\" not found; nothing fired", RocketT);
        return nullptr;
    }
    GameObject* g = Instantiate(prefab, at, thisT->rotation());
    Rocket* r = g ? g->GetComponent<Rocket>() : nullptr;
    // A template without a Rocket component is still handed back, but is neither set up nor
    // counted in fired.
    if (!r) return g;
    ++fired;
    // The doubling must come before SetInit adds the helicopter's speed: with a maximum of 60 and
    // a helicopter at 20 the cap is 140, while the other order would give 160.
    if (isCarMission) {
        r->MAX_VITESSE *= 2.f;
        r->VitesseChercheuseX *= 3.f;
        r->VitesseChercheuseY *= 3.f;
    }
    r->SetInit(myHeli ? myHeli->SpeedForward : 0.f);
    r->currentTarget = currentTarget;
    // Homing needs both the template's own flag and a target at launch; otherwise the rocket flies
    // straight.
    r->isTeteChercheuse = r->isTeteChercheuse && currentTarget;
    return g;
}

void WeaponSystem::Reload() {
    for (int i = 0; i < 4; ++i)
        if (GameObject* s = Slot(i)) s->SetActive(true);
}

// ---- Rocket ----

void Rocket::Reflect(TypeBuilder<Rocket>& t) {
    t.Field("forceZ", &Rocket::forceZ)
        .Field("MAX_VITESSE", &Rocket::MAX_VITESSE)
        .Field("Life", &Rocket::Life)
        .Field("isTeteChercheuse", &Rocket::isTeteChercheuse)
        .Field("VitesseChercheuseY", &Rocket::VitesseChercheuseY)
        .Field("VitesseChercheuseX", &Rocket::VitesseChercheuseX)
        .Field("rocketExplosion", &Rocket::rocketExplosion);
}

// Starts the rocket at the launcher's speed and raises the cap by the same amount, so its gain
// over the helicopter does not depend on how fast that was flying. Call it once per rocket, since
// the cap grows with each call.
void Rocket::SetInit(float initSpeed) {
    vitesseZ = initSpeed;
    MAX_VITESSE += initSpeed;
}

void Rocket::Start() { body_ = GetComponent<Rigidbody>(); }

// Steers, accelerates, moves, then ages the rocket, so each step's velocity already follows the
// new heading.
void Rocket::FixedUpdate() {
    if (exploded) return;
    const float dt = Time::deltaTime();
    Transform* t = transform();
    if (isTeteChercheuse && currentTarget) {
        myParam2Point.calculParam(t->position(), currentTarget->position(), t->eulerAngles().y);
        const float a = myParam2Point.angleXZ, e = myParam2Point.angleXY;
        // The turn grows with speed, so it is fixed per distance flown and the curve keeps its
        // radius as the rocket accelerates. With VitesseChercheuseY at 0.5 and 2 units covered in
        // a step, it turns 1 degree.
        const float turn = VitesseChercheuseY * dt * vitesseZ;
        // Within 1 degree of the target the yaw is left alone, which stops it swinging from side
        // to side; pitch below has no such band and is corrected on each step.
        if (a > 1.f) t->Rotate(Vec3(0.f, turn, 0.f));
        else if (a < -1.f) t->Rotate(Vec3(0.f, -turn, 0.f));
        const float pitch = VitesseChercheuseX * dt * vitesseZ;
        t->Rotate(Vec3(AnselUtils::Angle180(t->eulerAngles().x) - e > 0.f ? -pitch : pitch, 0.f, 0.f));
    }
    if (vitesseZ < MAX_VITESSE) vitesseZ += forceZ * dt;
    const Vec3 v = t->forward() * vitesseZ;
    // A dynamic body gets its rotation and velocity and the physics moves it; with no body, or a
    // kinematic one, the position is advanced by hand.
    if (body_ && !body_->isKinematic) {
        body_->SetRotation(t->rotation());
        body_->SetVelocity(v);
    } else {
        t->SetPosition(t->position() + v * dt);
    }
    Life -= dt;
    if (Life <= 0.f) Explode();
}

// Shared end for a timeout, a trigger and a collision. The flag lets only the first of them spawn
// the effect, even if several arrive in one step. An empty rocketExplosion means no effect.
void Rocket::Explode() {
    if (exploded) return;
    exploded = true;
    if (!rocketExplosion.empty())
        if (const Prefab* p = Resources::LoadPrefab(rocketExplosion))
            Instantiate(p, transform()->position(), Quat(1, 0, 0, 0));
    Destroy(gameObject());
}

// The rocket passes through an ordinary trigger, so a demolition target of that kind is credited
// by its own OnTriggerEnter while the rocket flies on.
void Rocket::OnTriggerEnter(Collider* other) {
    if (!other || exploded) return;
    const int layer = other->gameObject()->layer();
    // Its own side (the helicopter, other rockets) does not stop it; solid things and the
    // rocket-stopping zones (layers 12 and 23) do.
    if (layer == 8) return;
    if (other->isTrigger() && layer != 12 && layer != 23) return;
    Explode();
}

void Rocket::OnCollisionEnter(const Collision& c) {
    // A contact that carries no object counts as a solid hit.
    if (c.gameObject && c.gameObject->layer() == 8) return;
    Explode();
}

// ---- DemolitionHeli ----

void DemolitionHeli::Reflect(TypeBuilder<DemolitionHeli>& t) {
    t.Base<MissionMain>();
    t.Field("myRockets", &DemolitionHeli::myRockets)
        .Field("myBeacon", &DemolitionHeli::myBeacon)
        .Field("CameraFirstPos", &DemolitionHeli::CameraFirstPos)
        .Field("CameraFirstPosEnd", &DemolitionHeli::CameraFirstPosEnd)
        .Field("JustRoad", &DemolitionHeli::JustRoad)
        .Field("audioOk", &DemolitionHeli::audioOk);
    t.Method("touchObject", &DemolitionHeli::touchObject);
    t.Method("MissionOK", &DemolitionHeli::MissionOK);
    t.Method("SecondBT", &DemolitionHeli::SecondBT);
    // touchObject schedules this one by name.
    t.Method("PlayOk", &DemolitionHeli::PlayOk);
}

void DemolitionHeli::Start() {
    MissionMain::Start();
    // Set before BeginIntro so that the limit is in place when the intro starts.
    introMaxSeconds = 12.f;
    isFinnished = false;
    if (myWrite) myWrite->ecrireTopLeft(FPLocalization::TS("msg_remove_objects"), 0, true);
    const std::string help = FPLocalization::Item("level_help_message_road_clean", JustRoad ? 1 : 0);
    Vec3 from = CameraFirstPos ? CameraFirstPos->position() : transform()->position() + Vec3(0, 20, -30);
    Vec3 look = CameraFirstPosEnd ? CameraFirstPosEnd->position() + Vec3(0, 2, 0) : transform()->position();
    BeginIntro(from, look, help, 0.f, 0.5f);
    // Hidden during the intro; OnIntroEnd shows it again.
    if (myBeacon) myBeacon->SetActive(false);
    // The pad takes the landing from the start: the player lands once happy with the count.
    if (myWarn) myWarn->setWarning(true);
}

void DemolitionHeli::Update() {
    MissionMain::Update();
    Trace::Set("demolition.count", int(Config::currentScore));
    Trace::Set("demolition.intro", isIntro);
}

void DemolitionHeli::OnIntroEnd() {
    if (myBeacon) myBeacon->SetActive(true);
}

// The score rises at once and only the sound waits a second, so a landing right after a hit still
// includes it.
void DemolitionHeli::touchObject() {
    Invoke("PlayOk", 1.f);
    Config::currentScore += 1;
}

void DemolitionHeli::PlayOk() {
    if (audioOk) audioOk->Play();
}

// Sets the stars but does not send WinMission itself, as DemolitionCount::MissionOK does.
void DemolitionHeli::MissionOK() {
    isFinnished = true;
    StarsFromScore();
}

void DemolitionHeli::SecondBT() {
    if (myRockets) myRockets->Launch();
}

// ---- DemolitionHeliOne ----

void DemolitionHeliOne::Reflect(TypeBuilder<DemolitionHeliOne>& t) {
    t.Method("AddForceExplosion", &DemolitionHeliOne::AddForceExplosion);
}

// Gathers the pieces in Awake so that the list is ready for Start, which freezes them, and for the
// explosion, which frees them.
void DemolitionHeliOne::Awake() {
    AllChildren.clear();
    for (Rigidbody* rb : GetComponentsInChildren<Rigidbody>(true)) AllChildren.emplace_back(rb);
}

void DemolitionHeliOne::Start() {
    // Only this mission type looks for a counter, first two levels up, then on the object named
    // "Mission". In other types myDemoCount is left alone, and with none set a hit throws the
    // pieces without scoring.
    if (Config::currentMISSION && Config::currentMISSION->Type == Config::typeDemolitionCount) {
        Transform* gp = transform()->parent() ? transform()->parent()->parent() : nullptr;
        if (gp) myDemoCount = gp->gameObject()->GetComponent<DemolitionHeli>();
        if (!myDemoCount)
            if (GameObject* m = GameObject::Find("Mission")) myDemoCount = m->GetComponent<DemolitionHeli>();
    }
    isDead = false;
    for (auto& rb : AllChildren)
        if (rb) rb->isKinematic = true;
}

void DemolitionHeliOne::OnTriggerEnter(Collider* other) {
    // Layer 8 is shared with the helicopter, so the tag is what singles out a rocket. isDead keeps
    // a second rocket from scoring the same object again.
    if (isDead || !other || other->gameObject()->layer() != 8 || !other->gameObject()->CompareTag("Rocket")) return;
    isDead = true;
    if (myDemoCount) myDemoCount->touchObject();
    AddForceExplosion();
}

void DemolitionHeliOne::AddForceExplosion() {
    for (auto& p : AllChildren) {
        Rigidbody* rb = p.get();
        if (!rb) continue;
        // Must come before the push, because a kinematic body does not respond to forces.
        rb->isKinematic = false;
        const float s = float(AnselUtils::nbRandomSens());
        const float t = float(AnselUtils::nbRandomSens3());
        const Transform* tr = rb->transform();
        // The push is in the piece's own axes, and VelocityChange ignores mass, so light and heavy
        // pieces gain the same speed. With s and t both 1 it is 10 sideways, 20 up and 40 forward.
        rb->AddForce(tr->rotation() * Vec3(t * 10.f, 20.f, s * 40.f), ForceMode::VelocityChange);
        // Adds to the present spin and reuses s, so the tumble about the x axis is tied to the
        // direction of the forward throw.
        rb->SetAngularVelocity(rb->angularVelocity() +
                               tr->rotation() * Vec3(s * 10.f, float(AnselUtils::nbRandomSens()) * 10.f, 0.f));
        rb->gameObject()->SetTag("cow");
    }
}

// ---- touch variant ----

void DemolitionCount::Reflect(TypeBuilder<DemolitionCount>& t) {
    t.Base<MissionMain>();
    t.Field("Msg1", &DemolitionCount::Msg1);
    t.Method("touchObject", &DemolitionCount::touchObject);
    t.Method("MissionOK", &DemolitionCount::MissionOK);
}

void DemolitionCount::Start() {
    MissionMain::Start();
    isFinnished = false;
    // Needed because touchObject only ever adds to this shared score.
    Config::currentScore = 0;
    if (myWrite) myWrite->ecrireTopLeft(Msg1, 0, true);
}

void DemolitionCount::touchObject() { Config::currentScore += 1; }

void DemolitionCount::MissionOK() {
    isFinnished = true;
    // The stars are set before WinMission goes out, so they are ready for whatever handles the
    // message.
    StarsFromScore();
    if (manageMission) manageMission->SendMessage("WinMission");
}

void DemolitionOne::Reflect(TypeBuilder<DemolitionOne>& t) { t.Field("balloonExplode", &DemolitionOne::balloonExplode); }

void DemolitionOne::Start() {
    if (GameObject* m = GameObject::Find("Mission")) myDemoCount = m->GetComponent<DemolitionCount>();
}

// Unlike DemolitionHeliOne, no tag is asked for: anything on layer 8 counts, whether helicopter or
// rocket. The object is not destroyed here, so isDead is what limits it to one point.
void DemolitionOne::OnTriggerEnter(Collider* other) {
    if (isDead || !other || other->gameObject()->layer() != 8) return;
    isDead = true;
    if (myDemoCount) myDemoCount->touchObject();
    if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
    if (!balloonExplode.empty())
        if (const Prefab* p = Resources::LoadPrefab(balloonExplode))
            Instantiate(p, transform()->position() + Vec3(0, 1, 0), transform()->rotation());
}

// ---- RandomBallScript ----

void RandomBallScript::Reflect(TypeBuilder<RandomBallScript>& t) {
    t.Field("BallDot", &RandomBallScript::BallDot).Field("BallRandom", &RandomBallScript::BallRandom);
}

void RandomBallScript::Update() {
    ballTimer += Time::deltaTime();
    if (ballTimer <= 1.f) return;
    // Restarts from zero instead of subtracting a second, so the leftover is dropped: with frames
    // of 0.3 s the timer fires at 1.2 s each time.
    ballTimer = 0.f;
    const Vec3 p = transform()->position();
    if (const Prefab* dot = Resources::LoadPrefab(BallDot))
        Instantiate(dot, p + Vec3(float(Random::Range(-30, 30)), 1.f, -1.f), Quat(1, 0, 0, 0));
    if (const Prefab* any = Resources::LoadPrefab(BallRandom)) {
        GameObject* g = Instantiate(any, p + Vec3(float(Random::Range(-30, 30)), 1.f, -1.f), Quat(1, 0, 0, 0));
        // The blip is changed only when the spawned ball has a TrackedObject; others stay as their
        // template made them.
        if (auto* t = g ? g->GetComponent<TrackedObject>() : nullptr) {
            const int kinds[] = {int(BlipTypes::Diamond), int(BlipTypes::Dot), int(BlipTypes::Square), int(BlipTypes::Triangle)};
            // The index must stay within 0 to 3, so this relies on Range leaving out its upper
            // bound; a fifth kind needs the 4 raised too.
            t->BlipType = kinds[Random::Range(0, 4)];
        }
    }
}

WF_COMPONENT(WeaponSystem)
WF_COMPONENT(Rocket)
WF_COMPONENT(DemolitionHeli)
WF_COMPONENT(DemolitionHeliOne)
WF_COMPONENT(DemolitionCount)
WF_COMPONENT(DemolitionOne)
WF_COMPONENT(RandomBallScript)
