/*
 * Runs three chases, after a car, a helicopter and a boat, plus the small scene pieces around
 * them. In each chase Update waits out a head start, then measures the gap to the target every
 * frame, fails the mission when it grows too wide, and keeps the widest gap in maxDistance, which
 * decides the stars. The car and helicopter chases end by making a pad ready for landing, while
 * the boat chase sends the win itself. The traffic pieces hang on LigtoFastTraffic::inMission:
 * QuietRoads must set it before DumpAway wakes, or DumpAway removes itself.
 */
#include "game/missions/FollowCar.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/Write.h"
#include "game/helicopter/Spinners.h"
#include "game/traffic/AIMain.h"
#include "game/traffic/AiHelicopter.h"
#include "game/traffic/BoatMove.h"
#include "game/traffic/CarAIControlLighto.h"
#include "game/traffic/CarControllerLighto.h"
#include "game/traffic/LigtoFastTraffic.h"
#include "game/traffic/TrafficCar.h"

using namespace wf;

namespace {
// Rounds to one decimal for display, so 12.666 becomes "12.7".
std::string OneDecimal(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}
}  // namespace

// Height is ignored, and the fraction is dropped before the division, so results move in steps of
// two thirds. Offsets of 30 and 40 give 50, hence 33.3, and a true distance of 50.9 gives the
// same. DistanceFailed and the star limits are compared on this scale in the car and helicopter
// chases.
float FollowMeasure(Vec3 a, Vec3 b) {
    const float d = std::hypot(a.x - b.x, a.z - b.z);
    return std::floor(d) / 1.5f;
}

// A smaller gap earns more, and the limits themselves still count. With star3 at 20 and star2 at
// 40, a gap of 20 gives 3 stars, 20.7 gives 2 and 41 gives 1. The result is never below 1, which
// is also the answer without a current mission.
int FollowStars(float maxDistance) {
    const OneMission* m = Config::currentMISSION;
    if (!m) return 1;
    if (maxDistance <= m->star3) return 3;
    if (maxDistance <= m->star2) return 2;
    return 1;
}

// ---- FollowCar ----

void FollowCar::Reflect(TypeBuilder<FollowCar>& t) {
    t.Base<MissionMain>();
    t.Field("DistanceFailed", &FollowCar::DistanceFailed)
        .Field("aiCar", &FollowCar::aiCar)
        .Field("waitBegin", &FollowCar::waitBegin)
        .Field("activeAfter", &FollowCar::activeAfter)
        .Field("landPad", &FollowCar::landPad);
    // Update starts this one by name through Invoke, so the string has to match there.
    t.Method("missionOK", &FollowCar::missionOK);
    t.Method("CollisionAi", &FollowCar::CollisionAi);
}

void FollowCar::Start() {
    MissionMain::Start();
    isFinnish = false;
    Config::winScore = "0";
    Config::currentScore = -1;
    // 1000 stands for "not measured yet"; Update traces it as -1.
    distance = 1000.f;
    maxDistance = 0.f;
    // Arrival is read from this component. Without it the distance is still judged, but the car is
    // never seen to arrive.
    if (aiCar) aimainCar = aiCar->gameObject()->GetComponent<AIMain>();
    if (myWrite) {
        myWrite->InstructionMsg(FPLocalization::Item("level_help_message_chase_car", 0), 8.f, 0.5f);
        myWrite->ecrireTopLeft(FPLocalization::TS("msg_follow_car"), 0, true);
        if (aiCar) myWrite->radarTarget = aiCar;
    }
    // The pad appears once the car has arrived.
    if (activeAfter && landPad) landPad->SetActive(false);
}

// The values traced at the top are those of the previous frame. After the head start, distance is
// judged before arrival, so a car that gets too far away in the very frame it arrives counts as
// lost.
void FollowCar::Update() {
    MissionMain::Update();
    Trace::Set("follow.distance", distance >= 1000.f ? -1.f : distance);
    Trace::Set("follow.max", maxDistance);
    Trace::Set("follow.arrived", isFinnish);
    if (aiCar) {
        Trace::Set("follow.carX", aiCar->position().x);
        Trace::Set("follow.carZ", aiCar->position().z);
        if (aimainCar) Trace::Set("follow.carOut", aimainCar->inOUT);
    }
    if (isFinnish || !aiCar || !player) return;
    // The head start counts only while the game is running. Setting countBegin to exactly
    // waitBegin at the end switches this block off for good. With waitBegin 2 and frames of 0.3
    // seconds, the seventh frame reaches 2.1, is set back to 2 and goes on to measure. A waitBegin
    // of 0 skips the wait.
    if (waitBegin != 0.f && countBegin != waitBegin) {
        if (Config::Step == Config::stepInGame) countBegin += FrameTime();
        if (countBegin < waitBegin) return;
        countBegin = waitBegin;
    }
    if (Config::Step != Config::stepInGame) return;
    distance = FollowMeasure(player->position(), aiCar->position());
    if (distance > DistanceFailed) {
        if (aimainCar) aimainCar->ForceFinnish();
        missionFailed(FPLocalization::TS("outrun"));
        isFinnish = true;
        return;
    }
    if (aimainCar && aimainCar->isFinnish) {
        // From here Update returns early, so maxDistance stays frozen until missionOK reads it.
        isFinnish = true;
        Invoke("missionOK", 0.8f);
        return;
    }
    maxDistance = std::max(maxDistance, distance);
    Config::currentScore = maxDistance;
    // The live text shows the current gap while currentScore holds the widest; missionOK later
    // replaces the text with the widest one.
    Config::winScore = OneDecimal(distance);
}

void FollowCar::missionOK() {
    // The mission may have left the in-game step during the 0.8 second delay.
    if (Config::Step != Config::stepInGame) return;
    Config::winNbStar = FollowStars(maxDistance);
    Config::winScore = OneDecimal(maxDistance);
    if (myWrite) {
        myWrite->changeTextFin();
        myWrite->ecrireTopLeft(FPLocalization::TS("msg_land_pad"), 0, true);
    }
    if (activeAfter && landPad) landPad->SetActive(true);
    // Content without a landPad of its own falls back on the object named "EndMission". No win is
    // sent here; the landing brings it.
    GameObject* pad = landPad ? landPad.get() : GameObject::Find("EndMission");
    if (!pad) return;
    if (myWrite) myWrite->radarTarget = pad->transform();
    // The pad takes a landing only while it blinks.
    if (auto* warn = pad->GetComponent<Clignote>()) warn->setWarning(true);
}

void FollowCar::missionFailed(const std::string& text) { Fail(text); }

// Arrival and failure both set isFinnish, so a bump after either is ignored, and repeated contacts
// fail the mission just once.
void FollowCar::CollisionAi() {
    if (isFinnish || Config::Step != Config::stepInGame) return;
    isFinnish = true;
    if (aimainCar) aimainCar->PlayerHitAI();
    if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
    missionFailed("You have hit the president...");
}

// ---- FollowMeCopter ----

void ParcoursInit::Reflect(TypeBuilder<ParcoursInit>& t) {
    t.Field("nextId", &ParcoursInit::nextId)
        .Field("minDistanceOK", &ParcoursInit::minDistanceOK)
        .Field("isLastScoring", &ParcoursInit::isLastScoring);
}

void FollowMeCopter::Reflect(TypeBuilder<FollowMeCopter>& t) {
    t.Base<MissionMain>();
    t.Field("DistanceFailed", &FollowMeCopter::DistanceFailed)
        .Field("waitBegin", &FollowMeCopter::waitBegin)
        .Field("heliStop", &FollowMeCopter::heliStop);
    t.Method("missionFailed", &FollowMeCopter::missionFailed);
}

// The result is used directly as an index, which relies on the upper bound of Range being
// excluded: a count of 3 gives 0, 1 or 2. Below two there is nothing to draw, and the answer is 0.
size_t FollowMeCopter::PickNext(size_t count) { return count < 2 ? 0 : size_t(Random::Range(0, int(count))); }

void FollowMeCopter::Start() {
    MissionMain::Start();
    distance = 1000.f;
    maxDistance = 0.f;
    wait1sec = 0.f;
    StopScoring = isFinnished = once = false;
    Config::winScore = "0";
    Config::currentScore = -1;
    if (AudioSource* a = GetComponent<AudioSource>()) a->volume = 0.8f;
    // The route and the rotors are this helicopter's content: looked up from its own root.
    Transform* root = transform();
    while (root->parent()) root = root->parent();
    // The quick lookup by name is tried first; the loop below also searches deeper levels and
    // inactive objects.
    if (Transform* p = root->Find("ParcoursPos1")) currentPos = p->gameObject()->GetComponent<ParcoursInit>();
    if (!currentPos)
        for (ParcoursInit* p : root->gameObject()->GetComponentsInChildren<ParcoursInit>(true))
            if (p->gameObject()->name() == "ParcoursPos1") currentPos = p;
    if (currentPos) vGoal = currentPos->transform()->position();
    aiHeli = transform();
    toPoint_ = GetComponent<AiPointToPointMove>();
    move_ = GetComponent<AiMove>();
    if (move_) {
        rotatePale1 = move_->pale1;
        rotatePale2 = move_->pale2;
    }
    if (myWrite) {
        myWrite->ecrireTopLeft(FPLocalization::Item("level_help_message_chase_copter", 0), 0, true);
        myWrite->radarTarget = transform();
    }
}

// Once scoring has stopped, the helicopter keeps flying its route but the gap no longer matters. A
// failure returns before the steering at the bottom, so the helicopter gets no new order in that
// frame.
void FollowMeCopter::Update() {
    MissionMain::Update();
    Trace::Set("follow.distance", distance >= 1000.f ? -1.f : distance);
    Trace::Set("follow.max", maxDistance);
    Trace::Set("follow.arrived", StopScoring);
    Trace::Set("follow.parked", isFinnished);
    if (isFinnished) {
        // Parked: the rotors wind down.
        const float dt = FrameTime();
        // SmoothDamp keeps its rate of change in vel between frames, so each rotor needs a
        // variable of its own. This runs after a failure too, since missionFailed also sets
        // isFinnished.
        auto settle = [dt](HeliRotateBase* r, float& vel) {
            if (!r) return;
            r->setSpeedAbs(Mathf::SmoothDamp(r->getSpeed(), 20.f, vel, 1.8f, dt));
        };
        settle(rotatePale1.get(), velocity2);
        settle(rotatePale2.get(), velocity3);
        return;
    }
    if (waitBegin != 0.f && countBegin != waitBegin) {
        if (Config::Step == Config::stepInGame) countBegin += FrameTime();
        if (countBegin < waitBegin) return;
        countBegin = waitBegin;
    }
    if (Config::Step != Config::stepInGame || !player) return;
    if (!once) {
        once = true;
        if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
    }
    distance = FollowMeasure(player->position(), transform()->position());
    if (!StopScoring) {
        // For the first three seconds after the head start the gap is neither judged nor recorded,
        // while the helicopter already flies.
        if (wait1sec < 3.f) {
            wait1sec += FrameTime();
        } else {
            if (distance > DistanceFailed) {
                missionFailed();
                return;
            }
            maxDistance = std::max(maxDistance, distance);
            Config::currentScore = maxDistance;
            Config::winScore = OneDecimal(distance);
        }
    }
    if (!toPoint_ || !currentPos) return;
    const float d = toPoint_->go(vGoal);
    // How close counts as reached is set by each route point for itself.
    if (d < currentPos->minDistanceOK) Arrive();
}

// Chooses what follows the point just reached: a random branch with two or more successors, the
// next point with one, parking with none. Empty entries and objects without ParcoursInit are
// dropped first, so two entries of which one is empty count as a single successor.
void FollowMeCopter::Arrive() {
    std::vector<ParcoursInit*> next;
    for (auto& g : currentPos->nextId)
        if (g)
            if (auto* p = g->GetComponent<ParcoursInit>()) next.push_back(p);
    if (next.size() >= 2) {
        currentPos = next[PickNext(next.size())];
    } else if (next.size() == 1) {
        // isLastScoring is looked at only in this branch, so the point carrying it needs exactly
        // one usable successor; at a fork or at the end of the route it has no effect. The stars
        // are fixed here, and the flight goes on to the parking place.
        if (currentPos->isLastScoring && !StopScoring) {
            StopScoring = true;
            if (myWrite) {
                myWrite->ecrireTopLeft(FPLocalization::Item("level_help_message_chase_copter", 1), 0, false);
                myWrite->changeTextFin();
            }
            Config::winNbStar = FollowStars(maxDistance);
            Config::winScore = OneDecimal(maxDistance);
            // The pad takes the landing from now on.
            if (myWarn) myWarn->setWarning(true);
            if (myWrite && endMission) myWrite->radarTarget = endMission->transform();
        }
        currentPos = next[0];
    } else {
        isFinnished = true;
        if (move_) move_->AllStop();
        // A kinematic body is no longer moved by forces or gravity, so the parked helicopter stays
        // where it is.
        if (auto* rb = GetComponent<Rigidbody>()) rb->isKinematic = true;
        if (AudioSource* a = GetComponent<AudioSource>()) {
            // The running sound has to stop before heliStop plays, and its volume and pitch are
            // reset so that they don't colour the new clip.
            a->Stop();
            a->loop = false;
            a->volume = 0.8f;
            a->pitch = 1.f;
            if (heliStop) a->PlayOneShot(heliStop);
        }
        return;
    }
    vGoal = currentPos->transform()->position();
}

// Has no effect once scoring has stopped, so falling behind on the way to the pad costs nothing.
void FollowMeCopter::missionFailed() {
    if (isFinnished || StopScoring) return;
    isFinnished = true;
    if (move_) move_->AllStop();
    Fail(FPLocalization::TS("msg_outrun"));
}

// ---- BoatChasing ----

void BoatChasing::Reflect(TypeBuilder<BoatChasing>& t) {
    t.Base<MissionMain>();
    t.Field("boat", &BoatChasing::boat)
        .Field("boatMove", &BoatChasing::boatMove)
        .Field("loseDistance", &BoatChasing::loseDistance)
        .Field("waitGo", &BoatChasing::waitGo);
}

// Whole units are graded: with star3 at 20, a gap of 20.9 still earns three stars.
int BoatChasing::Stars(float maxDistance) { return FollowStars(std::floor(maxDistance)); }

void BoatChasing::Awake() {
    MissionMain::Awake();
    if (myWrite) myWrite->hasFailedExplication = false;
}

void BoatChasing::Start() {
    MissionMain::Start();
    Config::winScore = "0";
    Config::currentScore = 0;
    // The boat stands still until Waiting switches its movement on again.
    if (boatMove) boatMove->SetEnabled(false);
    if (myWrite) {
        myWrite->InstructionMsg(FPLocalization::Item("level_help_message_chase_boat", 0), 8.f, 0.5f);
        myWrite->ecrireTopLeft(FPLocalization::TS("msg_follow_boat"), 0, true);
        if (boat) myWrite->radarTarget = boat;
    }
}

// The gap is checked before Waiting, so measuring begins one frame after the boat is released. A
// boat stopped by lose can look finished too, which is why isLose is tested before the arrival
// counts.
void BoatChasing::Update() {
    MissionMain::Update();
    checkDistance();
    Waiting();
    if (!isLose && !check2 && boatMove && boatMove->isFinnish) {
        missionFin();
        check2 = true;
    }
    Trace::Set("follow.distance", distance);
    Trace::Set("follow.max", maxDistance);
    Trace::Set("follow.arrived", check2);
}

// Uses up waitGo itself as the timer and, unlike the other two chases, counts without looking at
// Config::Step.
void BoatChasing::Waiting() {
    if (waited) return;
    if (waitGo > 0.f) {
        waitGo -= FrameTime();
        return;
    }
    if (boatMove) boatMove->SetEnabled(true);
    waited = true;
}

void BoatChasing::checkDistance() {
    if (!waited || isFinnished || isLose || !boat || !player) return;
    // A straight distance including height, in plain units without the 1.5 of FollowMeasure, so
    // loseDistance is on another scale than DistanceFailed.
    distance = glm::distance(player->position(), boat->position());
    if (distance > loseDistance) {
        lose();
        isLose = true;
        return;
    }
    maxDistance = std::max(maxDistance, distance);
    Config::currentScore = maxDistance;
    Config::winScore = OneDecimal(distance);
}

void BoatChasing::lose() {
    if (isFinnished) return;
    if (boatMove) boatMove->ForceFinnish();
    Fail(FPLocalization::TS("outrun"));
}

void BoatChasing::missionFin() {
    if (Config::Step == Config::stepFinFailed || isLose || isFinnished) return;
    isFinnished = true;
    // currentScore stays 0 from Start until a gap above 0 is measured. A boat that arrives without
    // one counts as lost instead of earning the best grade.
    if (Config::currentScore != 0) {
        Config::winNbStar = Stars(Config::currentScore);
        Config::winScore = OneDecimal(maxDistance);
        if (manageMission) manageMission->SendMessage("WinMission");
    } else {
        Fail(FPLocalization::TS("outrun"));
    }
}

// Done in Awake because DumpAway reads inMission in its own Awake.
void QuietRoads::Awake() {
    LigtoFastTraffic::desibleSpawn = true;
    LigtoFastTraffic::inMission = true;
}

// The flags are static and would outlive this object, so they are cleared with it.
void QuietRoads::OnDestroy() { LigtoFastTraffic::ClearFlags(); }

void FollowCarHit::Reflect(TypeBuilder<FollowCarHit>& t) { t.Field("follow", &FollowCarHit::follow); }

void FollowCarHit::Start() {
    // Falls back on the object named "Mission" when the content assigns none.
    if (!follow)
        if (GameObject* m = GameObject::Find("Mission")) follow = m->GetComponent<FollowCar>();
}

void FollowCarHit::OnCollisionEnter(const Collision& c) {
    if (follow && c.gameObject && c.gameObject->layer() == 8) follow->CollisionAi();
}

// ---- the scene pieces ----

void followAICar::Reflect(TypeBuilder<followAICar>& t) {
    t.Field("aicontrol", &followAICar::aicontrol).Field("targetAi", &followAICar::targetAi);
}

void followAICar::Update() {
    if (!aicontrol || !targetAi) return;
    // Set again every frame, so a change of targetAi takes effect at once.
    aicontrol->target = targetAi->transform();
    Trace::Set("escort.gap", glm::distance(transform()->position(), targetAi->transform()->position()));
}

void FinishEscort::Reflect(TypeBuilder<FinishEscort>& t) { t.Field("aicar", &FinishEscort::aicar); }

// The collider is not looked at: whatever enters the zone stops the car.
void FinishEscort::OnTriggerEnter(Collider*) {
    if (!aicar) return;
    aicar->driving = false;
    Trace::Set("escort.stopped", true);
}

void convoyStar::OnTriggerEnter(Collider* other) {
    if (other && other->gameObject()->layer() == 8) Destroy(gameObject());
}

void DumpAway::Reflect(TypeBuilder<DumpAway>& t) {
    t.Field("torque", &DumpAway::torque)
        .Field("force", &DumpAway::force)
        .Field("side", &DumpAway::side)
        .Field("isTrafficCar", &DumpAway::isTrafficCar);
}

void DumpAway::Awake() {
    if (!LigtoFastTraffic::inMission) {
        // Removes only this component; the car itself stays. Outside missions, cars therefore
        // can't be knocked aside this way.
        Destroy(this);
        return;
    }
    rigid = GetComponent<Rigidbody>();
    torque *= 1.9f;
}

void DumpAway::OnCollisionEnter(const Collision& c) {
    if (!c.gameObject || !c.gameObject->CompareTag("missionAI")) return;
    // colision is empty until the first hit, so each car is counted once however often it is
    // struck. The pushes below still apply to later hits. The counter is static and runs on from
    // one mission to the next.
    if (!colision) {
        // How many cars the mission's vehicles have knocked aside so far.
        static int knocked = 0;
        Trace::Set("chase.knocked", ++knocked);
    }
    if (isTrafficCar) {
        // An impulse divided by the mass gives the change in speed, so a mass of 1 makes the car
        // fly off. Its driving components and wheel colliders are switched off so that they no
        // longer steer or hold it.
        if (rigid) rigid->mass = 1.f;
        if (auto* x = GetComponent<TrafficCar>()) x->SetEnabled(false);
        if (auto* x = GetComponent<CarAIControlLighto>()) x->SetEnabled(false);
        if (auto* x = GetComponent<CarControllerLighto>()) x->SetEnabled(false);
        for (const char* w : {"FRCollider", "FLCollider", "RRCollider", "RLCollider"})
            if (Transform* t = transform()->Find(w))
                if (auto* wc = t->gameObject()->GetComponent<WheelCollider>()) wc->SetEnabled(false);
    }
    Transform* hitter = c.gameObject->transform();
    colision = hitter;
    if (GameObject* s = GameObject::Find("DumpSFX"))
        if (auto* sfx = s->GetComponent<DumpSFX>())
            if (GameObject* cam = GameObject::Find("Main Camera")) sfx->playSFX(cam->transform(), transform());
    if (!rigid) return;
    rigid->AddTorque(hitter->right() * torque, ForceMode::Impulse);
    // The push follows the hitter's direction, with side choosing where the car goes. With force
    // 10 and side 1 it gets 15 forward and 10 to the hitter's right; side -1 sends it left, and 0
    // straight ahead.
    rigid->AddForce(hitter->forward() * force * 1.5f + float(side) * hitter->right() * force, ForceMode::Impulse);
}

void DumpSFX::Reflect(TypeBuilder<DumpSFX>& t) {
    t.Field("audi", &DumpSFX::audi)
        .Field("sfx", &DumpSFX::sfx)
        .Field("distanceHeard", &DumpSFX::distanceHeard)
        .Field("maxVolume", &DumpSFX::maxVolume);
}

void DumpSFX::Awake() {
    if (!audi) audi = GetComponent<AudioSource>();
}

// Plays one sound at a time: a crash during a running clip adds none.
void DumpSFX::playSFX(Transform* camera, Transform* object) {
    if (!audi || !camera || !object || audi->isPlaying() || sfx.empty()) return;
    const float d = glm::distance(camera->position(), object->position());
    if (d < distanceHeard) {
        audi->pitch = Random::Range(0.91f, 1.01f);
        // Volume falls in a straight line to 0 at distanceHeard. With maxVolume 0.8 and
        // distanceHeard 100, a crash 25 away plays at 0.6.
        audi->volume = maxVolume * (1.f - d / distanceHeard);
    } else {
        // The clip still starts, silently, and so holds back other crash sounds until it ends.
        audi->volume = 0.f;
    }
    audi->SetClip(sfx[size_t(Random::Range(0, int(sfx.size())))].ptr);
    audi->Play();
}

WF_COMPONENT(FollowCar)
WF_COMPONENT(FollowCarHit)
WF_COMPONENT(QuietRoads)
WF_COMPONENT(BoatChasing)
WF_COMPONENT(ParcoursInit)
WF_COMPONENT(FollowMeCopter)
WF_COMPONENT(followAICar)
WF_COMPONENT(FinishEscort)
WF_COMPONENT(convoyStar)
WF_COMPONENT(DumpAway)
WF_COMPONENT(DumpSFX)
