/*
 * Drives computer-controlled cars along a chain of checkpoint groups. ControlAI keeps its cars
 * inactive until the player is near; an active AIMain then asks its current AIChecks for a goal
 * point, passes it to AIMoveToPoint each frame, and moves on to the next group on arrival.
 * AIMoveToPoint only stores throttle, steer and brake in go or Stop, and its FixedUpdate feeds
 * them to the car controller. A drive ends through isFinnish, and the angle AIMain measures tells
 * ControlAI when to remove the car. FlipHelper works on its own and rights an overturned vehicle.
 */
#include "game/traffic/AIMain.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/AnselUtils.h"
#include "game/core/Config.h"
#include "game/core/OneMission.h"
#include "game/traffic/CarControllerLighto.h"

using namespace wf;

// ---------------------------------------------------------------- AIChecks

void AIChecks::Awake() {
    allPos.clear();
    // Depth first, in child order: the group's own transform first.
    std::function<void(Transform*)> walk = [&](Transform* t) {
        allPos.emplace_back(t);
        for (Transform* c : t->children()) walk(c);
    };
    walk(transform());
}

// Picks a random point of the group in mode 0, or in any mode when no group follows; otherwise it
// takes the point nearest to lastGoal on the ground plane. Mode 2 first draws one of the two.
// Entry 0 is the group's own transform, so picking starts at 1 and a group without children yields
// the origin. The draws rely on Range leaving out its upper bound.
Vec3 AIChecks::getGoal(int mode, Vec3 lastGoal) {
    const int n = int(allPos.size());
    if (n < 2) return Vec3(0.f);
    if (mode == 2) mode = Random::Range(0, 2);
    if (mode == 0 || !nextId) {
        Transform* t = allPos[size_t(Random::Range(1, n))].get();
        return t ? t->position() : Vec3(0.f);
    }
    int best = 1;
    float bestD = 1e30f;
    for (int i = 1; i < n; ++i) {
        if (!allPos[size_t(i)]) continue;
        Vec3 p = allPos[size_t(i)]->position();
        float d = std::hypot(p.x - lastGoal.x, p.z - lastGoal.z);
        if (d < bestD) bestD = d, best = i;
    }
    return allPos[size_t(best)] ? allPos[size_t(best)]->position() : Vec3(0.f);
}

void AIChecks::Reflect(TypeBuilder<AIChecks>& t) {
    t.Field("nextId", &AIChecks::nextId).Field("minDistanceOK", &AIChecks::minDistanceOK);
}
WF_COMPONENT(AIChecks)

// ---------------------------------------------------------------- AIMoveToPoint

void AIMoveToPoint::Start() {
    if (!car) car = GetComponent<CarControllerLighto>();
    if (!car) Log::Warn("AIMoveToPoint on '{}': no car controller", gameObject()->name());
}

// Steering is proportional to the angle: 9 degrees gives 0.2, and FORCE_TURN caps it either way.
// Beyond 45 degrees the brake comes on as well. Within 10 units the throttle keeps its last value,
// so the car rolls through its goal instead of stopping there. The returned distance is what
// AIMain compares with minDistanceOK.
float AIMoveToPoint::go(Vec3 goal) {
    param.calculParam(transform()->position(), goal, transform()->eulerAngles().y);
    if (param.distanceXZ > 10.f) throttle = 1.f;
    steer = Mathf::Clamp(param.angleXZ / 45.f, -FORCE_TURN, FORCE_TURN);
    brake = std::fabs(param.angleXZ) > 45.f ? FORCE_BREAK : 0.f;
    return param.distanceXZ;
}

// These values stay in force after AIMain stops calling go: FixedUpdate keeps applying 0 - 0.6 =
// -0.6 until the car is slow enough to be held.
void AIMoveToPoint::Stop() {
    throttle = 0.f;
    steer = 0.6f * float(AnselUtils::nbRandomSens());
    brake = 0.6f;
}

void AIMoveToPoint::FixedUpdate() {
    CarControllerLighto* c = car.get();
    if (!c) return;
    // Throttle, steer and brake onto the car's single accelerate/brake input. Braking
    // never turns into reversing: a braked car that has stopped is held where it is.
    const float accel = Mathf::Clamp(throttle - brake, -1.f, 1.f);
    // Checked before the normal Move, because a negative input on a stopped car would otherwise
    // drive it backwards.
    if (brake > 0.f && accel <= 0.f && std::fabs(c->CurrentSpeed()) <= c->smallSpeed) {
        c->Move(steer, 0.f);
        c->HoldStill();
        return;
    }
    c->Move(steer, accel);
}

void AIMoveToPoint::Reflect(TypeBuilder<AIMoveToPoint>& t) {
    t.Field("FORCE_BREAK", &AIMoveToPoint::FORCE_BREAK).Field("FORCE_TURN", &AIMoveToPoint::FORCE_TURN);
    t.Field("car", &AIMoveToPoint::car);
}
WF_COMPONENT(AIMoveToPoint)

// ---------------------------------------------------------------- AIMain

void AIMain::Awake() {
    myAIMove = GetComponent<AIMoveToPoint>();
    inOUT = false;
    if (GameObject* p = GameObject::Find("Player")) player_ = p->transform();
}

// Only mission types 25, 40 and 41 look for a listener; in others escape_ is not set here and the
// drive ends without a report. The first goal is chosen relative to the car's own position.
void AIMain::Start() {
    const OneMission* m = Config::currentMISSION;
    if (m && (m->Type == 25 || m->Type == 40 || m->Type == 41))
        if (GameObject* mission = GameObject::Find("Mission"))
            for (auto& c : mission->components())
                if (auto* l = dynamic_cast<EscapeMissionListener*>(c.get())) {
                    escape_ = l;
                    break;
                }
    currentCheck = firstCheck;
    if (currentCheck) vGoal = currentCheck->getGoal(modeCourse, transform()->position());
    isFinnish = isGoal = false;
    countArreter = 0.f;
}

void AIMain::Update() {
    if (isFinnish) return;
    const int step = Config::Step;
    if (WaitPlayerStart && !(step == 1 || step == 2 || step == 6 || step == 9)) return;
    // Done once, after the wait for the player but before the waitBegin countdown, so the body is
    // already under physics while the car waits.
    if (!madeDynamic_) {
        madeDynamic_ = true;
        if (auto* rb = GetComponent<Rigidbody>(); rb && rb->isKinematic) rb->isKinematic = false;
    }
    const float dt = Time::deltaTime();
    // The countdown runs, and holds the car, only during step 1. Once it is over, countBegin is
    // set to exactly waitBegin, which makes the inequality test skip this block from then on.
    if (waitBegin != 0.f && countBegin != waitBegin && step == 1) {
        countBegin += dt;
        if (countBegin <= waitBegin) return;
        countBegin = waitBegin;
    }
    if (!player_)
        if (GameObject* p = GameObject::Find("Player")) player_ = p->transform();
    // Flattened to the ground, 0 means the car is straight ahead of the player and 180 straight
    // behind. ControlAI reads the result, so with waitBeginDist at 0 the angle is not updated.
    if (waitBeginDist > 0.f && player_) {
        Vec3 f = player_->forward();
        Vec3 to = transform()->position() - player_->position();
        f.y = 0.f, to.y = 0.f;
        AnglePlayer = Vector3::Angle(f, to);
    }
    if (!myAIMove) return;
    const float d = myAIMove->go(vGoal);
    // Speed is signed along the car's nose, so rolling backwards counts as slow too. Nothing in
    // Update sets countArreter back, so separate slow spells add up towards the 4 seconds.
    Speed = Vector3::Dot(GetComponent<Rigidbody>() ? GetComponent<Rigidbody>()->velocity() : Vec3(0.f),
                         transform()->forward());
    if (Speed < 1.f) {
        countArreter += dt;
        if (countArreter > 4.f) {
            CarDestroy();
            return;
        }
    }
    // On arrival the next group picks its goal from where the car is now. Without a next group the
    // drive has succeeded; isFinnish is set before finishOK, so a later CarDestroy sends no loss
    // report.
    if (currentCheck && d < currentCheck->minDistanceOK) {
        if (currentCheck->nextId) {
            currentCheck = currentCheck->nextId;
            vGoal = currentCheck->getGoal(modeCourse, transform()->position());
        } else {
            isFinnish = true;
            if (escape_) escape_->finishOK();
            myAIMove->Stop();
        }
    }
}

void AIMain::CarDestroy() {
    // A driver is accounted for once: one that already got away or was already destroyed
    // (say stuck, then lifted by the magnet) is not reported again.
    const bool wasDriving = !isFinnish && !inOUT;
    // wasDriving must be taken before these flags change, and they are set before the listener is
    // called. Smoke and explosion are not tied to it and play on each call.
    isFinnish = true;
    inOUT = true;
    if (escape_ && wasDriving) escape_->isOUT(true);
    if (Smoke) Smoke->Play();
    if (!balloonExplode.empty())
        if (const Prefab* p = Resources::LoadPrefab(balloonExplode))
            Instantiate(p, transform()->position() + Vec3(0, 2, 0), transform()->rotation());
    if (myAIMove) myAIMove->Stop();
}

// Ends the drive without telling the mission listener; since isFinnish is set, a later CarDestroy
// will not report the car either.
void AIMain::ForceFinnish() {
    isFinnish = true;
    if (myAIMove) myAIMove->Stop();
}

void AIMain::PlayerHitAI() {
    isFinnish = true;
    if (Smoke) Smoke->Play();
    if (myAIMove) myAIMove->Stop();
}

// The lap is compared before it is counted: with opt1 at 3 and nbTour starting from 0, the third
// call finds 2 <= 2 and sets isGoal.
void AIMain::passGoal() {
    if (Config::currentMISSION && Config::currentMISSION->opt1 - 1 <= float(nbTour)) isGoal = true;
    ++nbTour;
}

// Contact with layer 4 destroys any car still driving, while layer 11 does so only when canExplose
// is set.
void AIMain::OnTriggerEnter(Collider* other) {
    if (isFinnish || !(Config::Step == 1 || Config::Step == 5)) return;
    const int layer = other->gameObject()->layer();
    if (layer == 4 || (layer == 11 && canExplose)) CarDestroy();
}

void AIMain::Reflect(TypeBuilder<AIMain>& t) {
    t.Field("firstCheck", &AIMain::firstCheck).Field("modeCourse", &AIMain::modeCourse);
    t.Field("waitBegin", &AIMain::waitBegin).Field("waitBeginDist", &AIMain::waitBeginDist);
    t.Field("WaitPlayerStart", &AIMain::WaitPlayerStart).Field("canExplose", &AIMain::canExplose);
    t.Field("Smoke", &AIMain::Smoke).Field("balloonExplode", &AIMain::balloonExplode);
    t.Field("DontHit", &AIMain::DontHit);
    t.Method("ForceFinnish", &AIMain::ForceFinnish).Method("PlayerHitAI", &AIMain::PlayerHitAI);
    t.Method("CarDestroy", &AIMain::CarDestroy).Method("passGoal", &AIMain::passGoal);
}
WF_COMPONENT(AIMain)

// ---------------------------------------------------------------- ControlAI

void ControlAI::Start() {
    if (!player)
        if (GameObject* p = GameObject::Find("Player")) player = p->transform();
    for (auto& a : allAI)
        if (a) a->gameObject()->SetActive(false);
}

// Wakes a car once the player is closer than its waitBeginDist, and removes an active one 5
// seconds after it falls more than 120 degrees off the player's heading. The removal is not called
// off if the player turns back.
void ControlAI::Update() {
    if (!player)
        if (GameObject* p = GameObject::Find("Player")) player = p->transform();
    if (!player) return;
    for (auto& a : allAI) {
        AIMain* ai = a.get();
        if (!ai || ai->gameObject()->IsDestroyPending()) continue;
        GameObject* go = ai->gameObject();
        if (go->activeSelf()) {
            // doomed_ remembers cars already scheduled, so Destroy is not requested again on each
            // frame of the delay.
            if (ai->AnglePlayer > 120.f && std::find(doomed_.begin(), doomed_.end(), ai) == doomed_.end()) {
                doomed_.push_back(ai);
                Destroy(go, 5.f);
            }
        } else if (AnselUtils::DistanceFast(player->position(), go->transform()->position()) < ai->waitBeginDist) {
            go->SetActive(true);
        }
    }
}

void ControlAI::Reflect(TypeBuilder<ControlAI>& t) {
    t.Field("allAI", &ControlAI::allAI).Field("player", &ControlAI::player);
}
WF_COMPONENT(ControlAI)

// ---------------------------------------------------------------- FlipHelper

void FlipHelper::Start() { m_LastTimeUp = Time::time(); }

// While the vehicle's up axis points above the horizon the timer keeps restarting. After more than
// MaxFlippedTime without that, the vehicle is lifted 2 units and set level, keeping only its yaw.
void FlipHelper::Update() {
    if (Config::Step != 1) return;
    if (transform()->up().y > 0.f) {
        m_LastTimeUp = Time::time();
    } else if (Time::time() > m_LastTimeUp + MaxFlippedTime) {
        Transform* t = transform();
        float yaw = t->eulerAngles().y;
        Vec3 p = t->position() + Vec3(0, 2, 0);
        t->SetPositionAndRotation(p, Quaternion::Euler(0.f, yaw, 0.f));
        // The body gets the same pose as the transform so that the two do not disagree.
        if (auto* rb = GetComponent<Rigidbody>()) {
            rb->SetPosition(p);
            rb->SetRotation(t->rotation());
        }
        m_LastTimeUp = Time::time();
    }
}

void FlipHelper::Reflect(TypeBuilder<FlipHelper>& t) { t.Field("MaxFlippedTime", &FlipHelper::MaxFlippedTime); }
WF_COMPONENT(FlipHelper)
