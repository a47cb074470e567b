#include "game/traffic/TrafficCar.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/CarAIControlLighto.h"
#include "game/traffic/CarControllerLighto.h"
#include "game/traffic/InstDestroyTraffic.h"
#include "game/traffic/LigtoFastTraffic.h"
#include "game/traffic/Waypoint.h"

using namespace wf;

// ---------------------------------------------------------------- TrafficCar

void TrafficCar::Awake() {
    carLighto = GetComponent<CarControllerLighto>();
    if (!aiControl) aiControl = GetComponent<CarAIControlLighto>();
}

bool TrafficCar::PlaceOnRoute(Waypoints_Holder* holder, int index) {
    if (!holder || !holder->At(index)) return false;
    wayHolder = holder;
    CurrentWayPoint = index;
    TurnPointNow = false;
    if (started()) {
        AimAtCurrent();
        firstLook();
    }
    return true;
}

void TrafficCar::Start() {
    if (carLighto) maxSpeed = carLighto->maxSpeed;
    if (!wayHolder || !wayHolder->At(CurrentWayPoint)) {
        Log::Warn("TrafficCar on '{}' has no route (chain {}, waypoint {}); it stays parked", gameObject()->name(),
                  wayHolder ? wayHolder->gameObject()->name() : std::string("none"), CurrentWayPoint);
        wayHolder = nullptr;
        return;
    }
    AimAtCurrent();
    firstLook();
}

void TrafficCar::AimAtCurrent() {
    wayPoint = wayHolder->At(CurrentWayPoint);
    if (aiControl && wayPoint) aiControl->target = wayPoint->transform();
}

void TrafficCar::ChooseNext(bool first) {
    Waypoint* x = wayPoint.get();
    if (!x || !wayHolder) return;
    if (TurnPointNow || x->Turns.empty()) {
        TurnPointNow = false;
        CurrentWayPoint = CurrentWayPoint >= wayHolder->Count() - 1 ? 0 : CurrentWayPoint + 1;
    } else {
        TurnPointNow = true;
        const int exits = int(x->Turns.size());
        int k = Random::Range(0, exits);
        if (!first && KnowPath) {
            k = pathNow < int(path.size()) ? path[size_t(pathNow)] : 0;
            ++pathNow;
            if (pathNow >= int(path.size())) {
                if (loopPath) pathNow = 0;
                else KnowPath = false;
            }
        }
        Waypoint* e = k >= 0 && k < exits ? x->Turns[size_t(k)].get() : nullptr;
        Waypoints_Holder* h = nullptr;
        if (e && e->transform()->parent()) h = e->transform()->parent()->gameObject()->GetComponent<Waypoints_Holder>();
        if (h && h->Count() > 0) {
            wayHolder = h;
            // The exit's 1-based number is the index of the waypoint after it; an exit at the
            // end of its chain continues with the chain's first waypoint.
            CurrentWayPoint = e->id < h->Count() ? e->id : 0;
        } else {
            Log::Warn("TrafficCar '{}': junction {} has no usable exit {}; going straight on", gameObject()->name(),
                      x->gameObject()->name(), k);
            CurrentWayPoint = CurrentWayPoint >= wayHolder->Count() - 1 ? 0 : CurrentWayPoint + 1;
        }
    }
    AimAtCurrent();
}

void TrafficCar::firstLook() {
    ChooseNext(true);
    if (!SetFirstPoint) {
        if (auto* inst = GetComponent<InstDestroyTraffic>()) {
            inst->SPLook = wayPoint ? wayPoint->transform() : nullptr;
            inst->canSetPos = true;
        }
        SetFirstPoint = true;
    }
}

void TrafficCar::changeWayPoint() {
    if (!wayPoint || !wayHolder) return;
    const Vec3 me = transform()->position();
    Transform* wp = wayPoint->transform();
    nowDistance = Vector3::Distance(me, wp->position());
    // A car that went wide of its waypoint (a long vehicle in a tight turning loop) would
    // circle it for ever: once the waypoint is behind the car and the car has crossed the
    // waypoint's own line across the lane, close by, it counts as reached.
    const Vec3 off = me - wp->position();
    const bool passed = nowDistance < missedDistance * changeDistance && Vector3::Dot(off, wp->forward()) > 0.f &&
                        transform()->InverseTransformPoint(wp->position()).z < 0.f;
    if (nowDistance < changeDistance || passed) {
        ChooseNext(false);
        if (changeMaxSpeed && carLighto && wayPoint) carLighto->maxSpeed = maxSpeed * wayPoint->percentspeed / 100.f;
    }
}

void TrafficCar::Update() {
    changeWayPoint();
    UpdateGridlock(Time::deltaTime());
    UpdateStuck(Time::deltaTime());
}

int TrafficCar::stuckRemoved = 0;

void TrafficCar::LookUp() {
    if (lookedUp_) return;
    lookedUp_ = true;
    checker_ = GetComponentInChildren<AIChecker>();
    inst_ = GetComponent<InstDestroyTraffic>();
}

AIChecker* TrafficCar::Checker() {
    LookUp();
    return checker_.get();
}

void TrafficCar::UpdateStuck(float dt) {
    if (!aiControl || !carLighto || !wayHolder) return;
    LookUp();
    InstDestroyTraffic* inst = inst_.get();
    if (!inst || !inst->setByTrafficManager || !inst->fullInst || inst->goHide) return;
    bool waiting = std::fabs(carLighto->CurrentSpeed()) <= stuckSpeed;
    if (waiting && !aiControl->driving) {
        AIChecker* checker = Checker();
        waiting = checker && checker->count > 0 && checker->HeldOnlyByTraffic();
    }
    if (!waiting) {
        stuckFor_ = 0.f;
        return;
    }
    if (stuckLimit_ < 0.f) stuckLimit_ = stuckTime * Random::Range(1.f, 1.35f);
    stuckFor_ += dt;
    if (stuck()) {
        inst->goHide = true;
        ++stuckRemoved;
    }
}

void TrafficCar::UpdateGridlock(float dt) {
    if (!aiControl || !carLighto) return;
    if (creepLeft_ > 0.f) {
        creepLeft_ -= dt;
        carLighto->maxSpeed = std::min(carLighto->maxSpeed, creepSpeed);
        if (creepLeft_ <= 0.f) {
            if (wayPoint) carLighto->maxSpeed = changeMaxSpeed ? maxSpeed * wayPoint->percentspeed / 100.f : maxSpeed;
            AIChecker* checker = Checker();
            goBrake(!checker || checker->count <= 0);
            heldFor_ = 0.f;
        }
        return;
    }
    AIChecker* checker = aiControl->driving ? nullptr : Checker();
    if (!checker || checker->count <= 0 || !checker->OnlyWaitingCars()) {
        heldFor_ = 0.f;
        return;
    }
    if (patienceNow_ < 0.f) patienceNow_ = patience * Random::Range(0.8f, 1.6f);
    heldFor_ += dt;
    if (heldFor_ >= patienceNow_) {
        patienceNow_ = -1.f;
        creepLeft_ = creepTime;
        goBrake(true);
    }
}

void TrafficCar::goBrake(bool CanDriving) {
    if (!aiControl) return;
    aiControl->driving = CanDriving;
    aiControl->brakeSensitivity = CanDriving ? 2.f : 5000.f;
}

void TrafficCar::Reflect(TypeBuilder<TrafficCar>& t) {
    t.Field("aiControl", &TrafficCar::aiControl).Field("wayHolder", &TrafficCar::wayHolder);
    t.Field("CurrentWayPoint", &TrafficCar::CurrentWayPoint).Field("changeDistance", &TrafficCar::changeDistance);
    t.Field("KnowPath", &TrafficCar::KnowPath).Field("path", &TrafficCar::path).Field("pathNow", &TrafficCar::pathNow);
    t.Field("loopPath", &TrafficCar::loopPath).Field("changeMaxSpeed", &TrafficCar::changeMaxSpeed);
    t.Field("patience", &TrafficCar::patience).Field("creepSpeed", &TrafficCar::creepSpeed);
    t.Field("creepTime", &TrafficCar::creepTime).Field("stuckTime", &TrafficCar::stuckTime);
    t.Field("stuckSpeed", &TrafficCar::stuckSpeed).Field("missedDistance", &TrafficCar::missedDistance);
    t.Method("firstLook", &TrafficCar::firstLook);
}
WF_COMPONENT(TrafficCar)

// ---------------------------------------------------------------- AIChecker

void AIChecker::Awake() {
    if (!trafficCar) trafficCar = GetComponentInParent<TrafficCar>();
    if (!beepAudio) beepAudio = GetComponent<AudioSource>();
}

bool AIChecker::OnlyWaitingCars(int depth) const {
    for (auto& g : aiCars) {
        if (!g) continue;
        auto* other = g->GetComponentInParent<TrafficCar>();
        if (!other || other == trafficCar.get() || !other->aiControl) return false;
        if (other->aiControl->driving && !other->creeping()) return false;  // it will move on by itself
        // A car waiting for the player or a load ahead of it: queue behind it.
        if (depth > 0)
            if (auto* ahead = other->Checker(); ahead && !ahead->OnlyWaitingCars(depth - 1))
                return false;
    }
    return true;
}

void AIChecker::OnTriggerEnter(Collider* other) {
    GameObject* go = other->gameObject();
    aiCars.emplace_back(go);
    ++count;
    if (trafficCar && !trafficCar->creeping()) trafficCar->goBrake(count <= 0);
    if (go->layer() == playerLayer && beepAudio && !beepAudio->isPlaying() && !beepClips.empty()) {
        const auto& clip = beepClips[size_t(Random::Range(0, int(beepClips.size())))];
        beepAudio->SetClip(clip.ptr);
        beepAudio->loop = false;
        beepAudio->Play();
        ++beeps_;
    }
}

void AIChecker::OnTriggerExit(Collider* other) {
    --count;
    if (count <= 0) {
        aiCars.clear();
    } else {
        GameObject* go = other->gameObject();
        for (auto it = aiCars.begin(); it != aiCars.end(); ++it)
            if (it->get() == go) {
                aiCars.erase(it);
                break;
            }
    }
    if (trafficCar && !trafficCar->creeping()) trafficCar->goBrake(count <= 0);
}

void AIChecker::Reflect(TypeBuilder<AIChecker>& t) {
    t.Field("trafficCar", &AIChecker::trafficCar).Field("beepClips", &AIChecker::beepClips);
    t.Field("beepAudio", &AIChecker::beepAudio).Field("playerLayer", &AIChecker::playerLayer);
}
WF_COMPONENT(AIChecker)

bool AIChecker::HeldOnlyByTraffic() const {
    std::vector<const TrafficCar*> seen{trafficCar.get()};
    return HeldOnlyByTraffic(seen);
}

bool AIChecker::HeldOnlyByTraffic(std::vector<const TrafficCar*>& seen) const {
    for (auto& g : aiCars) {
        if (!g) continue;
        auto* other = g->GetComponentInParent<TrafficCar>();
        if (!other || !other->aiControl || !other->carLighto) return false;
        if (std::find(seen.begin(), seen.end(), other) != seen.end()) continue;  // round the ring
        seen.push_back(other);
        if (std::fabs(other->carLighto->CurrentSpeed()) > other->stuckSpeed) return false;
        if (other->aiControl->driving) continue;  // trying to move and not moving: wedged
        AIChecker* ahead = other->Checker();
        if (!ahead || ahead->count <= 0 || !ahead->HeldOnlyByTraffic(seen)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- giveWay

void giveWay::Awake() {
    transform()->SetLocalPosition({0, 0, 0});
    if (!trafficControl) trafficControl = GetComponentInParent<TrafficCar>();
    if (!aiControl) aiControl = GetComponentInParent<CarAIControlLighto>();
}

void giveWay::OnTriggerEnter(Collider*) {
    // The stopping point is to the right and, for a moving car, far enough ahead to be
    // reached: a point level with a car doing 10 m/s lies inside its turning circle.
    float ahead = 0.f;
    if (auto* car = aiControl ? aiControl->carController.get() : nullptr) ahead = std::max(0.f, car->CurrentSpeed() * 1.5f);
    transform()->SetLocalPosition({sideOffset, 0, ahead});
    if (trafficControl) trafficControl->SetEnabled(false);
    transform()->SetParent(nullptr, true);
    // The stopping point stays where it is; its trigger has done its work.
    for (Collider* c : GetComponents<Collider>()) c->SetEnabled(false);
    if (aiControl) {
        aiControl->target = transform();
        aiControl->stopWhenTargetReached = true;
        // Slow down on the way in rather than by the bends of the road.
        aiControl->brakeCondition = CarAIControlLighto::BrakeCondition::TargetDistance;
        aiControl->cautiousMaxDistance = 30.f;
    }
    Destroy(this);
}

void giveWay::Reflect(TypeBuilder<giveWay>& t) {
    t.Field("trafficControl", &giveWay::trafficControl).Field("aiControl", &giveWay::aiControl);
    t.Field("sideOffset", &giveWay::sideOffset);
}
WF_COMPONENT(giveWay)

// ---------------------------------------------------------------- SetMissionWay

void SetMissionWay::Awake() {
    auto* car = GetComponent<TrafficCar>();
    GameObject* sys = GameObject::Find("LightoFastTraffisys");
    auto* mgr = sys ? sys->GetComponent<LigtoFastTraffic>() : nullptr;
    if (!car || !mgr) {
        Log::Warn("SetMissionWay on '{}': no {}", gameObject()->name(), car ? "traffic network" : "TrafficCar");
        return;
    }
    Waypoints_Holder* h = mgr->Holder(wayhold - 1);
    if (!h || !car->PlaceOnRoute(h, way - 1))
        Log::Warn("SetMissionWay on '{}': no waypoint {} on chain {}", gameObject()->name(), way, wayhold);
}

void SetMissionWay::Reflect(TypeBuilder<SetMissionWay>& t) {
    t.Field("wayhold", &SetMissionWay::wayhold).Field("way", &SetMissionWay::way);
}
WF_COMPONENT(SetMissionWay)
