/*
 * Keeps traffic cars appearing on the lanes round the player's camera. At intervals moveChecker
 * brings a rig of checkerBox volumes to the camera; the boxes gather waypoints and each draws one
 * as its spawn point, and after a short wait spawnAi creates a car for each box that has one.
 * changeBySpeed shifts its own transform and changes the boxes' rules with the player's speed,
 * while SetTrafic sets the static flags for a mission. countCars is raised here and lowered by
 * InstDestroyTraffic::Remove, so the two must stay paired.
 */
#include "game/traffic/LigtoFastTraffic.h"

#include <algorithm>
#include <cmath>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/CarAIControlLighto.h"
#include "game/traffic/CarControllerLighto.h"
#include "game/traffic/InstDestroyTraffic.h"
#include "game/traffic/TrafficCar.h"
#include "game/traffic/Waypoint.h"

using namespace wf;

bool LigtoFastTraffic::inMission = false;
// Read by the manager, which then stops its spawning rounds and parks the rig, and by the cars,
// which then remove themselves.
bool LigtoFastTraffic::desibleSpawn = false;

void LigtoFastTraffic::Awake() {
    ClearFlags();
    // These counters are static and would otherwise carry over from an earlier manager.
    TrafficCar::stuckRemoved = 0;
    TrafficCar::ringRemoved = 0;
    // Lists filled in the scene win; the search below serves only empty ones.
    if (wayholders.empty())
        if (Transform* ways = transform()->Find("Ways"))
            for (Transform* c : ways->children())
                if (auto* h = c->gameObject()->GetComponent<Waypoints_Holder>()) wayholders.emplace_back(h);
    if (posCheckers.empty() && posChecker)
        for (checkerBox* b : posChecker->gameObject()->GetComponentsInChildren<checkerBox>(true)) posCheckers.emplace_back(b);
    for (auto& b : posCheckers)
        if (b && !b->trafficManager) b->trafficManager = this;
}

void LigtoFastTraffic::Start() {
    if (!PlayerCamera)
        if (GameObject* cam = GameObject::Find("Main Camera")) PlayerCamera = cam->transform();
    if (!PlayerCamera) Log::Warn("LigtoFastTraffic: no camera to spawn traffic around");
}

// Takes a 0-based index, while the ids kept in waypoints and boxes are 1-based, so callers
// subtract 1. Out of range gives null.
Waypoints_Holder* LigtoFastTraffic::Holder(int index) const {
    if (index < 0 || index >= int(wayholders.size())) return nullptr;
    return wayholders[size_t(index)].get();
}

void LigtoFastTraffic::moveChecker() {
    Transform* rig = posChecker.get();
    if (!rig) return;
    if (desibleSpawn) {
        // The height marks the rig as parked, so it is moved there once and not every frame.
        if (rig->position().y != kParkedY) rig->SetPosition({kParkedY, kParkedY, kParkedY});
        return;
    }
    if (repiatNow > 0.f) {
        repiatNow -= Time::deltaTime();
        return;
    }
    repiatNow = RepiatTime;
    // Has to come before the boxes gather again: OnWaypointEnter turns down a waypoint whose
    // useByChecker is still set from the last round.
    for (auto& b : posCheckers)
        if (b) b->DeleteOldPoints();
    Transform* cam = PlayerCamera.get();
    if (!cam) return;
    // Off and on again, so that every box reports the waypoints inside it anew.
    rig->gameObject()->SetActive(false);
    // Only the camera's ground position and yaw are taken, so its height and tilt do not lift or
    // tip the boxes.
    Vec3 c = cam->position();
    rig->SetPosition({c.x, 0.f, c.z});
    rig->SetRotation(Quaternion::Euler(0.f, cam->eulerAngles().y, 0.f));
    // Taken before the boxes wake, because their draws ask Queued about this list.
    NoteQueues();
    rig->gameObject()->SetActive(true);
    // Allows one spawning round for this move; the wait gives the boxes time to draw their spawn
    // points first.
    canSpawn = true;
    waitAfterMoveNow = waitAfterMove;
}

// Takes a snapshot of the waypoints that long-standing cars are heading for. It is not updated
// until the next rig move, and it is sorted because Queued searches it by bisection.
void LigtoFastTraffic::NoteQueues() {
    queued_.clear();
    for (GameObject* c : Cars()) {
        auto* tc = c->GetComponent<TrafficCar>();
        if (tc && tc->wayPoint && tc->stoppedFor() >= queueStand) queued_.push_back(tc->wayPoint.get());
    }
    std::sort(queued_.begin(), queued_.end());
}

// Tells whether a car spawned at w would soon run into a standing queue. With queueLook 2, a
// waypoint of id 5 checks indices 4, 5 and 6; on a chain of six that wraps to 4, 5 and 0.
bool LigtoFastTraffic::Queued(const Waypoint* w) const {
    if (!w || queued_.empty()) return false;
    Transform* p = w->transform()->parent();
    auto* h = p ? p->gameObject()->GetComponent<Waypoints_Holder>() : nullptr;
    // An empty chain would make the modulo below divide by zero.
    if (!h || h->Count() == 0) return false;
    // Its own and the next waypoints along the lane (ids are 1-based: id is the index of the
    // next one).
    for (int i = 0, at = w->id - 1; i <= queueLook; ++i, at = (at + 1) % h->Count())
        if (std::binary_search(queued_.begin(), queued_.end(), static_cast<const Waypoint*>(h->At(at)))) return true;
    return false;
}

// Runs one round per rig move: counts down the wait, then tries one car for each box that has
// drawn a spawn point. A box without one is passed over until the next move.
void LigtoFastTraffic::spawnAi() {
    if (desibleSpawn || !canSpawn) return;
    if (waitAfterMoveNow > 0.f) {
        waitAfterMoveNow -= Time::deltaTime();
        return;
    }
    if (useChangeBySpeed && changeBySpeedRig) changeBySpeedRig->checkPosio();
    for (auto& b : posCheckers) {
        int tmpl = Random::Range(0, int(aiCarInst.size()));
        // The box stores 1-based ids; InstantiateAiCar takes indices.
        if (b && b->SpawnPoint) InstantiateAiCar(tmpl, b->nholder - 1, b->nWay - 1);
    }
    canSpawn = false;
}

void LigtoFastTraffic::TestSpawn() {
    if (!testSpawn) return;
    if (randomSpawn && !wayholders.empty()) {
        wayHN = Random::Range(0, int(wayholders.size())) + 1;
        Waypoints_Holder* h = Holder(wayHN - 1);
        // The upper bound is kept at 1 or more, so an empty chain still gives a valid range to
        // draw from.
        wayN = (h ? Random::Range(0, std::max(1, h->Count())) : 0) + 1;
    }
    InstantiateAiCar(0, wayHN - 1, wayN - 1);
    // Cleared whether or not a car was made, so one request gives one attempt.
    testSpawn = false;
}

// Creates one car at a waypoint and returns null when the limit is reached, an index is out of
// range or the prefab cannot be loaded. The car is only wired up here: its final placement is left
// to InstDestroyTraffic::SpawnLocate, which waits for canSetPos.
GameObject* LigtoFastTraffic::InstantiateAiCar(int idCar, int wayHoldID, int IDWay) {
    if (countCars >= maxCount) return nullptr;
    if (idCar < 0 || idCar >= int(aiCarInst.size())) return nullptr;
    Waypoints_Holder* h = Holder(wayHoldID);
    Waypoint* w = h ? h->At(IDWay) : nullptr;
    if (!w) {
        Log::Warn("LigtoFastTraffic: no waypoint {} on chain {}", IDWay + 1, wayHoldID + 1);
        return nullptr;
    }
    const Prefab* p = Resources::LoadPrefab(aiCarInst[size_t(idCar)]);
    if (!p) return nullptr;
    // Created where it will stand, so that its first physics step is not somewhere else.
    GameObject* car = Instantiate(p, w->transform()->position() + Vec3(0, 2, 0), w->transform()->rotation(),
                                  carsParent ? carsParent.get() : nullptr);
    if (!car) return nullptr;
    // Entries of destroyed cars are dropped whenever a new one is added, so the list does not grow
    // with the number of cars ever spawned.
    std::erase_if(cars_, [](const Ptr<GameObject>& c) { return !c; });
    cars_.emplace_back(car);
    if (auto* tc = car->GetComponent<TrafficCar>()) {
        tc->wayHolder = h;
        tc->CurrentWayPoint = IDWay;
    }
    if (auto* inst = car->GetComponent<InstDestroyTraffic>()) {
        inst->trafficManager = this;
        inst->playerCamera = PlayerCamera;
        inst->setByTrafficManager = true;
        inst->hideDistance = hideDistance;
        // SpawnLocate starts from the same point, 2 m above this waypoint.
        inst->SP = w->transform();
    }
    ++countCars;
    return car;
}

// Leaves out cars already marked for destruction, which still exist until the engine clears them
// away, so the result can be used without further checks in the same call.
std::vector<GameObject*> LigtoFastTraffic::Cars() const {
    std::vector<GameObject*> out;
    for (const Ptr<GameObject>& c : cars_)
        if (GameObject* g = c.get(); g && !g->IsDestroyPending()) out.push_back(g);
    return out;
}

// Returns the distance on the ground plane, height ignored, to the nearest lane or junction path;
// with no lanes at all it stays at 1e30.
float LigtoFastTraffic::DistanceToLane(Vec3 p) const {
    // Lane segments between consecutive waypoints, and the ways across junctions (from a
    // junction waypoint to the waypoint after each exit, where the cars drive).
    float best = 1e30f;
    const Vec2 q(p.x, p.z);
    auto segment = [&](Vec3 pa, Vec3 pb) {
        Vec2 A(pa.x, pa.z), B(pb.x, pb.z), ab = B - A;
        // No point of the segment is farther from A than this sum without best. With A at 0, B 10
        // m along x and best 4, reach is 14: a point at x 15 is at least 5 m away and cannot
        // improve the result.
        float reach = std::fabs(ab.x) + std::fabs(ab.y) + best;  // cheap reject first
        if (std::fabs(q.x - A.x) > reach || std::fabs(q.y - A.y) > reach) return;
        float l2 = glm::dot(ab, ab);
        // Clamped so that the nearest point stays between the ends; two waypoints in one place
        // give 0. From (0,0) to (10,0), the point (4,3) gives t 0.4 and a distance of 3.
        float t = l2 > 0 ? Mathf::Clamp01(glm::dot(q - A, ab) / l2) : 0.f;
        best = std::min(best, glm::length(q - (A + ab * t)));
    };
    for (auto& h : wayholders) {
        if (!h) continue;
        const int n = h->Count();
        for (int i = 0; i < n; ++i) {
            Waypoint* a = h->At(i);
            // The last waypoint joins up with the first: chains are closed loops.
            Waypoint* b = h->At((i + 1) % n);
            if (!a || !b) continue;
            segment(a->transform()->position(), b->transform()->position());
            for (auto& e : a->Turns) {
                if (!e || !e->transform()->parent()) continue;
                auto* eh = e->transform()->parent()->gameObject()->GetComponent<Waypoints_Holder>();
                // The exit's 1-based id is the index of the waypoint after it. On a chain of
                // eight, id 3 gives index 3, and id 8 wraps to 0.
                Waypoint* after = eh ? eh->At(e->id < eh->Count() ? e->id : 0) : nullptr;
                if (after) segment(a->transform()->position(), after->transform()->position());
            }
        }
    }
    return best;
}

// Counts the state of the traffic and hands the figures to Trace. The environment variables add
// log lines about single cars and leave the counts alone.
void LigtoFastTraffic::Publish() {
    // "traffic.cars": live cars; "traffic.offroad": cars more than kOffroad from every lane
    // and junction path (beyond the edge of the tarmac);
    // "traffic.overlaps": pairs of cars whose centres are closer than 1.5 m (one inside
    // the other); "traffic.stopped": cars held by their front sensor.
    auto cars = Cars();
    if (getenv("WF_TRAFFIC_ALL")) Log::Warn("sample {:.1f}", Time::time());
    int offroad = 0, overlaps = 0, stopped = 0, moving = 0;
    float longestStop = 0.f;
    std::vector<Vec3> placed;
    for (GameObject* c : cars) {
        auto* inst = c->GetComponent<InstDestroyTraffic>();
        // A car not yet placed still hangs above its waypoint and would distort the figures.
        if (!inst || !inst->fullInst) continue;
        Vec3 p = c->transform()->position();
        placed.push_back(p);
        if (DistanceToLane(p) > kOffroad) {
            ++offroad;
            if (getenv("WF_TRAFFIC_DEBUG")) {
                auto* tc = c->GetComponent<TrafficCar>();
                Log::Warn("offroad {}#{} at ({:.1f},{:.1f},{:.1f}) by {:.1f} m, target {} up {:.2f} v {:.1f} turn {} {}{}", c->name(),
                          c->GetInstanceID(), p.x, p.y, p.z, DistanceToLane(p),
                          tc && tc->wayPoint ? tc->wayPoint->gameObject()->name() : "-", c->transform()->up().y,
                          tc && tc->carLighto ? tc->carLighto->CurrentSpeed() : 0.f, tc && tc->TurnPointNow,
                          tc && tc->crossingJunction() ? "crossing" : "", tc && tc->waitingAtJunction() ? "waiting" : "");
            }
        }
        if (auto* tc = c->GetComponent<TrafficCar>()) {
            // Standing: not got clear of where it stopped; moving: faster than stuckSpeed.
            longestStop = std::max(longestStop, tc->stoppedFor());
            if (tc->carLighto && std::fabs(tc->carLighto->CurrentSpeed()) > tc->stuckSpeed) ++moving;
        }
        if (auto* tc = c->GetComponent<TrafficCar>())
            if (tc->aiControl && (!tc->aiControl->driving || tc->stoppedFor() > 5.f || getenv("WF_TRAFFIC_ALL"))) {
                // Cars that are driving but have stood for over 5 s also get this far, for the
                // log; they do not count as stopped.
                if (!tc->aiControl->driving) ++stopped;
                if (getenv("WF_TRAFFIC_DEBUG")) {
                    std::string what;
                    if (auto* ck = c->GetComponentInChildren<AIChecker>())
                        for (auto& g : ck->aiCars) {
                            GameObject* r = g ? g->transform()->root()->gameObject() : nullptr;
                            what += (r ? r->name() + "#" + std::to_string(r->GetInstanceID()) + "@" + std::to_string(g->layer()) : std::string("?")) + " ";
                        }
                    Log::Warn("stopped {}#{} at ({:.1f},{:.1f}) yaw {:.0f} v {:.1f} chain {} wp {} tgt {} turn {} creep {} junction {}{} for {:.0f} s: {}", c->name(), c->GetInstanceID(), p.x, p.z,
                              c->transform()->eulerAngles().y, tc->carLighto ? tc->carLighto->CurrentSpeed() : 0.f,
                              tc->wayHolder ? tc->wayHolder->gameObject()->name() : "-", tc->CurrentWayPoint,
                              tc->wayPoint ? tc->wayPoint->gameObject()->name() : "-", tc->TurnPointNow, tc->creeping(), tc->waitingAtJunction() ? "waiting by " + std::to_string(tc->blockedBy()) : "", tc->crossingJunction() ? "crossing" : "", tc->stoppedFor(), what + fmt::format(" drv {} bs {} max {:.1f} aim {} dist {:.1f}", tc->aiControl->driving, tc->aiControl->brakeSensitivity, tc->carLighto ? tc->carLighto->maxSpeed : -1.f, tc->aiControl->target ? tc->aiControl->target->gameObject()->name() : "-", tc->nowDistance));
                }
            }
    }
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
            if (Vector3::Distance(placed[i], placed[j]) < 1.5f) {
                ++overlaps;
                if (getenv("WF_TRAFFIC_DEBUG"))
                    Log::Warn("overlap at ({:.1f},{:.1f},{:.1f}) and ({:.1f},{:.1f},{:.1f})", placed[i].x, placed[i].y, placed[i].z,
                              placed[j].x, placed[j].y, placed[j].z);
            }
    Trace::Set("traffic.cars", countCars);
    Trace::Set("traffic.offroad", offroad);
    Trace::Set("traffic.overlaps", overlaps);
    Trace::Set("traffic.stopped", stopped);
    Trace::Set("traffic.stuckRemoved", TrafficCar::stuckRemoved);
    Trace::Set("traffic.ringRemoved", TrafficCar::ringRemoved);
    Trace::Set("traffic.moving", moving);
    Trace::Set("traffic.longestStop", longestStop);
}

// spawnAi goes before moveChecker, so a round uses the spawn points drawn since the last move
// before the next move wipes them.
void LigtoFastTraffic::Update() {
    spawnAi();
    moveChecker();
    TestSpawn();
    if (Trace::Enabled()) {
        // Unscaled time keeps the figures coming twice a second even when game time is slowed or
        // stopped.
        traceTimer_ -= Time::unscaledDeltaTime();
        if (traceTimer_ <= 0.f) {
            traceTimer_ = 0.5f;
            Publish();
        }
    }
}

void LigtoFastTraffic::Reflect(TypeBuilder<LigtoFastTraffic>& t) {
    t.Field("PlayerCamera", &LigtoFastTraffic::PlayerCamera).Field("hideDistance", &LigtoFastTraffic::hideDistance);
    t.Field("wayholders", &LigtoFastTraffic::wayholders).Field("aiCarInst", &LigtoFastTraffic::aiCarInst);
    t.Field("maxCount", &LigtoFastTraffic::maxCount).Field("posChecker", &LigtoFastTraffic::posChecker);
    t.Field("RepiatTime", &LigtoFastTraffic::RepiatTime).Field("posCheckers", &LigtoFastTraffic::posCheckers);
    t.Field("waitAfterMove", &LigtoFastTraffic::waitAfterMove);
    t.Field("useChangeBySpeed", &LigtoFastTraffic::useChangeBySpeed);
    t.Field("changeBySpeed", &LigtoFastTraffic::changeBySpeedRig);
    t.Field("testSpawn", &LigtoFastTraffic::testSpawn).Field("randomSpawn", &LigtoFastTraffic::randomSpawn);
    t.Field("wayHN", &LigtoFastTraffic::wayHN).Field("wayN", &LigtoFastTraffic::wayN);
    t.Field("carsParent", &LigtoFastTraffic::carsParent);
    t.Field("queueLook", &LigtoFastTraffic::queueLook).Field("queueStand", &LigtoFastTraffic::queueStand);
}
WF_COMPONENT(LigtoFastTraffic)

// ---------------------------------------------------------------- checkerBox

void checkerBox::Awake() {
    if (!trafficManager) trafficManager = GetComponentInParent<LigtoFastTraffic>();
    if (!Center && transform()->parent()) Center = transform()->parent();
}

// Finds the waypoints inside the box, which turns with the rig. A coarse search with upright world
// bounds comes first, then the exact test in local space.
void checkerBox::Collect() {
    Transform* t = transform();
    const Vec3 half = size * 0.5f;
    // World bounds of the turned box, then the exact test in the box's frame.
    Vec3 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the signs: i = 5 gives +x, -y, +z.
        Vec3 corner = center + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
        Vec3 w = t->TransformPoint(corner);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    for (Waypoint* w : Waypoint::Near(lo, hi)) {
        Vec3 l = t->InverseTransformPoint(w->transform()->position()) - center;
        if (std::fabs(l.x) <= half.x && std::fabs(l.y) <= half.y && std::fabs(l.z) <= half.z) OnWaypointEnter(w);
    }
}

// Decides whether a waypoint may serve this box. One already claimed by a box, one with junction
// exits and one without a filled chain are turned down; then the lane's direction is tested.
void checkerBox::OnWaypointEnter(Waypoint* w) {
    if (!w || w->useByChecker || !w->Turns.empty()) return;
    Transform* p = w->transform()->parent();
    auto* h = p ? p->gameObject()->GetComponent<Waypoints_Holder>() : nullptr;
    if (!h || h->Count() == 0) return;
    // The lane must run towards the rig centre: the next waypoint is nearer to it.
    // Compared with the waypoint two ahead (0-based index id + 1, ids being 1-based).
    Waypoint* cmp = w->id >= h->Count() - 1 ? h->At(0) : h->At(w->id + 1);
    // When set, lanes leading away are accepted too and the distances are not compared. Otherwise
    // a waypoint 80 m from the centre passes if the one it is compared with is 60 m away.
    bool ok = canSpawnMoveOutside;
    if (!ok && cmp && Center) {
        Vec3 c = Center->position();
        ok = Vector3::Distance(w->transform()->position(), c) > Vector3::Distance(cmp->transform()->position(), c);
    }
    if (!ok) return;
    waypoints.emplace_back(w);
    ++count;
    // Claims the waypoint so that no other box can offer it in this round; DeleteOldPoints gives
    // it back.
    w->useByChecker = true;
    goChecking = true;
}

// Makes one random draw per call until a waypoint is neither disabled nor in a queue, then clears
// goChecking to keep that choice. If none qualifies before the next rig move, the box has no spawn
// point for the round.
void checkerBox::repiatCondition() {
    if (!goChecking || waypoints.empty()) return;
    Waypoint* w = waypoints[size_t(Random::Range(0, int(waypoints.size())))].get();
    if (!w || w->disabledForSpawn) return;  // another draw next frame
    if (trafficManager && trafficManager->Queued(w)) return;
    SpawnPoint = w;
    nWay = w->id;
    nholder = w->holderId;
    goChecking = false;
}

// Ends the box's round: releases its claims and forgets the drawn spawn point, so spawnAi cannot
// use it again after the rig has moved.
void checkerBox::DeleteOldPoints() {
    for (auto& w : waypoints)
        if (w) w->useByChecker = false;
    SpawnPoint = nullptr;
    waypoints.clear();
    count = 0;
    goChecking = false;
}

void checkerBox::Reflect(TypeBuilder<checkerBox>& t) {
    t.Field("trafficManager", &checkerBox::trafficManager).Field("Center", &checkerBox::Center);
    t.Field("canSpawnMoveOutside", &checkerBox::canSpawnMoveOutside);
    t.Field("size", &checkerBox::size).Field("center", &checkerBox::center);
}
WF_COMPONENT(checkerBox)

// ---------------------------------------------------------------- changeBySpeed

Ptr<Rigidbody> changeBySpeed::rigido;
bool changeBySpeed::seted = false;

// The body is static and shared; passing null switches checkPosio off.
void changeBySpeed::Register(Rigidbody* helicopterBody) {
    rigido = helicopterBody;
    seted = helicopterBody != nullptr;
}

// Tries each frame until the player object exists, then attaches itself at the player's origin
// once.
void changeBySpeed::Update() {
    if (setedParent) return;
    GameObject* player = GameObject::Find("Player");
    if (!player) return;
    transform()->SetParent(player->transform(), false);
    transform()->SetLocalPosition({0, 0, 0});
    transform()->SetLocalRotation(Quaternion::identity());
    setedParent = true;
    // The helicopter's body, when it has not registered itself.
    if (!rigido)
        if (auto* rb = player->GetComponent<Rigidbody>()) Register(rb);
}

// Called by spawnAi just before it creates cars. Those use spawn points already drawn, so the
// direction rule set here counts from the next time the boxes gather waypoints.
void changeBySpeed::checkPosio() {
    if (!seted || !rigido) return;
    // The full velocity is used, so a vertical climb at 3 m/s counts as moving too.
    const bool moving = Vector3::Magnitude(rigido->velocity()) > 2.f;
    transform()->SetLocalPosition(moving ? posMove : posStop);
    // The fourth box works only while the player is about stationary.
    if (checkBoxes.size() > 3 && checkBoxes[3]) checkBoxes[3]->gameObject()->SetActive(!moving);
    if (canChangeSpawnDirection)
        for (auto& b : checkBoxes)
            if (b) b->canSpawnMoveOutside = moving;
}

void changeBySpeed::Reflect(TypeBuilder<changeBySpeed>& t) {
    t.Field("posStop", &changeBySpeed::posStop).Field("posMove", &changeBySpeed::posMove);
    t.Field("checkBoxes", &changeBySpeed::checkBoxes).Field("canChangeSpawnDirection", &changeBySpeed::canChangeSpawnDirection);
}
WF_COMPONENT(changeBySpeed)

// ---------------------------------------------------------------- SetTrafic

void SetTrafic::Awake() {
    // Written in both cases, so a mission with disableTraffic off turns spawning back on.
    LigtoFastTraffic::desibleSpawn = disableTraffic;
    LigtoFastTraffic::inMission = true;
}

void SetTrafic::Reflect(TypeBuilder<SetTrafic>& t) { t.Field("disableTraffic", &SetTrafic::disableTraffic); }
WF_COMPONENT(SetTrafic)
