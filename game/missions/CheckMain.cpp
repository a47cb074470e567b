/*
 * Runs a course of rings that must be flown in order, and grades it. The rings are CheckWarn
 * objects chained through nextCheck; entering the lit one calls CheckMain::validCheckPoint, which
 * switches it off and lights the next. The last ring ends the clock and, on a main mission,
 * settles the stars from the time and from whether a ConeTouched zone was hit. ParkingMain and
 * ParcoursMain have no such clock and take their stars from the score. Beacon is a separate effect
 * that moves its rings downward in an endless loop.
 */
#include "game/missions/CheckMain.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/Write.h"

using namespace wf;

namespace {
std::string OneDecimal(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", t);
    return buf;
}
int MissionType() { return Config::currentMISSION ? Config::currentMISSION->Type : 0; }
}  // namespace

// ---- CheckMain ----

void CheckMain::Reflect(TypeBuilder<CheckMain>& t) {
    t.Base<MissionMain>();
    t.Field("firstCheck", &CheckMain::firstCheck)
        .Field("isCheckpointMainMission", &CheckMain::isCheckpointMainMission)
        .Field("ForcePosHeli", &CheckMain::ForcePosHeli)
        .Field("audioStar", &CheckMain::audioStar);
    t.Method("validCheckPoint", &CheckMain::validCheckPoint);
    t.Method("TouchCone", &CheckMain::TouchCone);
    t.Method("MissionOK", &CheckMain::MissionOK);
}

void CheckMain::Awake() {
    MissionMain::Awake();
    isFinnished = false;
    isTouchCone = false;
    mytime = 0.f;
    Config::winScore = "0";
    Config::currentScore = 0;
    currentCheck = firstCheck;
}

void CheckMain::Start() {
    MissionMain::Start();
    if (currentCheck) {
        // Done in Start because each ring's own Awake switches it off, which could undo a ring lit
        // during Awake.
        currentCheck->startClignote();
        PointRadarAt(currentCheck->transform());
    }
    if (MissionType() == Config::typeTutorial) {
        // Turns off both the clock in Update and the grading at the last ring; the tutorial gets
        // its stars in MissionOK.
        isCheckpointMainMission = false;
    } else {
        // The opening shot looks past the helicopter at the first ring.
        Vec3 look = currentCheck ? currentCheck->transform()->position() : transform()->position();
        Vec3 from = look + Vec3(0, 8, 0);
        if (player) {
            Vec3 p = player->position();
            Vec3 back = p - look;
            back.y = 0;
            // The camera goes on the far side of the helicopter from the ring. With the helicopter
            // at (0,10,0) and the ring at (0,10,100), back is (0,0,-1) and from becomes
            // (0,17,-14). Within 1 unit the direction is too short to rely on, so a fixed one is
            // used.
            back = glm::length(back) > 1.f ? glm::normalize(back) : Vec3(0, 0, -1);
            from = p + back * 14.f + Vec3(0, 7, 0);
        }
        BeginIntro(from, look, FPLocalization::Item("level_help_message_rings", 0), 8.f, 0.5f);
    }
    // With a "Beacon" in the scene the arrow points at it until the first ring is passed.
    if (myWrite) myWrite->ecrireTopLeft(FPLocalization::TS("msg_checkpoints"), 0, true);
}

void CheckMain::Update() {
    MissionMain::Update();
    if (isCheckpointMainMission && Config::Step == Config::stepInGame && !isFinnished) {
        mytime += FrameTime();
        Config::winScore = OneDecimal(mytime);
    }
    Trace::Set("course.rings", ringsPassed);
    Trace::Set("course.time", Config::winScore);
}

void CheckMain::PointRadarAt(Transform* t) {
    if (myWrite) myWrite->radarTarget = t;
}

// In the default rounding mode exact halves go to the even neighbour: 42.25 becomes 422.5, then
// 422, then 42.2.
double CheckMain::RoundTenths(double t) { return std::nearbyint(t * 10.0) / 10.0; }

// The limit itself still counts as in time. A touched cone costs one star only on a run within the
// limit; a late run gets 1 either way.
int CheckMain::CourseStars(double t, bool touched, float limit) {
    if (t <= double(limit)) return touched ? 2 : 3;
    return 1;
}

// Called by the ring just entered. Nothing happens outside the in-game step or when the course has
// no ring.
void CheckMain::validCheckPoint() {
    if (Config::Step != Config::stepInGame || !currentCheck) return;
    passFirstCheck = true;
    ++ringsPassed;
    currentCheck->stopClignote(true);
    // The sound belongs to this object, not to the ring, which has just been deactivated.
    AudioSource* ringSound = GetComponent<AudioSource>();
    if (currentCheck->nextCheck) {
        if (ringSound) ringSound->Play();
        currentCheck = currentCheck->nextCheck;
        currentCheck->startClignote();
        PointRadarAt(currentCheck->transform());
        return;
    }
    // The last ring: the pad goes live.
    if (myWarn) {
        myWarn->isWarning = true;
        // Clears pending calls first, so that none scheduled earlier can run after the warning is
        // set.
        myWarn->CancelInvoke();
        myWarn->setWarning(true);
    }
    isFinnished = true;
    if (ringSound) ringSound->Play();
    if (myWrite) myWrite->ecrireTopLeft(FPLocalization::TS("msg_land_pad"), 2, false);
    if (!isCheckpointMainMission) return;
    // The same rounded time is graded and displayed, so the two agree: 60.04 counts and shows as
    // 60.0 and meets a limit of 60.
    const double t = RoundTenths(mytime);
    // Without a current mission the limit is 0, so any time above zero gets 1 star.
    const float limit = Config::currentMISSION ? Config::currentMISSION->star2 : 0.f;
    Config::winNbStar = CourseStars(t, isTouchCone, limit);
    Config::winScore = OneDecimal(t);
    if (ForcePosHeli) {
        Config::ForcePositionCopter = ForcePosHeli->position();
        Config::ForceRotationCopter = ForcePosHeli->rotation();
    }
}

// Each touch adds to the score, but the flag only latches, so several touches cost no more stars
// than one.
void CheckMain::TouchCone() {
    Config::currentScore += 1;
    isTouchCone = true;
}

void CheckMain::getStar() {
    if (audioStar) audioStar->Play();
    Config::currentScore += 1;
}

void CheckMain::MissionOK() {
    // Only the tutorial is graded on the pad; a course's stars were settled at its last ring.
    if (MissionType() != Config::typeTutorial) return;
    isFinnished = true;
    StarsFromScore();
}

// ---- CheckWarn ----

void CheckWarn::Reflect(TypeBuilder<CheckWarn>& t) {
    t.Field("nextCheck", &CheckWarn::nextCheck)
        .Field("color1", &CheckWarn::color1)
        .Field("color2", &CheckWarn::color2)
        .Field("myCheckmain", &CheckWarn::myCheckmain);
    t.Method("startClignote", &CheckWarn::startClignote);
}

void CheckWarn::Awake() {
    if (auto* r = GetComponent<MeshRenderer>()) thisRenderer = r->material();
    if (Transform* c = transform()->Find("torusgrand"))
        if (auto* r = c->gameObject()->GetComponent<MeshRenderer>()) childRenderer = r->material();
    if (!myCheckmain) myCheckmain = MissionMain::FindMain<CheckMain>(this);
    Paint(color2);
    // Passing false leaves the ring inactive but visible, so rings further along the course can be
    // seen before their turn.
    stopClignote(false);
}

void CheckWarn::Paint(Color c) {
    if (thisRenderer) thisRenderer->color = c;
    if (childRenderer) childRenderer->color = c;
}

void CheckWarn::startClignote() {
    isActive = true;
    Paint(color1);
}

// Two separate states are set here: isActive decides whether the ring reacts, desactive whether
// its object leaves the scene.
void CheckWarn::stopClignote(bool desactive) {
    isActive = false;
    Paint(color2);
    gameObject()->SetActive(!desactive);
}

// Only the lit ring reacts. Flying through the third ring while the second is lit does nothing,
// which is what enforces the order.
void CheckWarn::OnTriggerEnter(Collider* other) {
    if (!isActive || !MissionMain::IsHelicopter(other)) return;
    if (!myCheckmain) myCheckmain = MissionMain::FindMain<CheckMain>(this);
    if (myCheckmain) myCheckmain->validCheckPoint();
}

// ---- forbidden zones ----

void ConeTouched::Reflect(TypeBuilder<ConeTouched>& t) { t.Field("myCheckmain", &ConeTouched::myCheckmain); }

void ConeTouched::Start() {
    if (!myCheckmain) myCheckmain = MissionMain::FindMain<CheckMain>(this);
}

void ConeTouched::OnTriggerEnter(Collider* other) {
    if (Config::Step != Config::stepInGame || !MissionMain::IsHelicopter(other)) return;
    // The mission is looked up only in Start; if none was found, touches have no effect.
    if (myCheckmain) myCheckmain->TouchCone();
}

// ---- star-graded kinds ----

void ParkingMain::Reflect(TypeBuilder<ParkingMain>& t) {
    t.Base<MissionMain>();
    t.Method("MissionOK", &ParkingMain::MissionOK);
}

void ParkingMain::Start() {
    MissionMain::Start();
    if (myWrite) myWrite->ecrireTopLeft("Follow your friend", 0, true);
}

void ParkingMain::MissionOK() { StarsFromScore(); }

void ParcoursMain::Reflect(TypeBuilder<ParcoursMain>& t) {
    t.Base<MissionMain>();
    t.Field("ActiveThisone", &ParcoursMain::ActiveThisone);
    t.Method("MissionOK", &ParcoursMain::MissionOK);
}

void ParcoursMain::Awake() {
    MissionMain::Awake();
    if (ActiveThisone) ActiveThisone->SetActive(true);
}

void ParcoursMain::Start() {
    MissionMain::Start();
    if (myWrite) myWrite->ecrireTopLeft("Go to the parking space", 0, true);
}

void ParcoursMain::MissionOK() { StarsFromScore(); }

// ---- Beacon ----

void Beacon::Reflect(TypeBuilder<Beacon>& t) {
    t.Field("minY", &Beacon::minY).Field("maxY", &Beacon::maxY).Field("Speed", &Beacon::Speed);
}

void Beacon::Start() {
    allRing.clear();
    // The argument true takes in inactive rings as well.
    for (BeaconRing* r : GetComponentsInChildren<BeaconRing>(true)) allRing.emplace_back(r);
}

void Beacon::Update() {
    const float dt = Time::deltaTime();
    const float span = maxY - minY;
    for (auto& r : allRing) {
        if (!r) continue;
        Vec3 p = r->transform()->position();
        p.y -= dt * Speed;
        // Adds as many whole spans as needed, since one long frame can drop a ring by more than
        // one. With minY 0, maxY 10 and p.y at -12, ceil(1.2) is 2, so the ring moves up 20 to 8.
        // The span test avoids a division by zero when both heights are equal.
        if (p.y < minY && span > 0.f) p.y += span * std::ceil((minY - p.y) / span);
        r->transform()->SetPosition(p);
    }
}

WF_COMPONENT(CheckMain)
WF_COMPONENT(CheckWarn)
WF_COMPONENT(ConeTouched)
WF_COMPONENT(GrassTouched)
WF_COMPONENT(CheckStar)
WF_COMPONENT(ParkingMain)
WF_COMPONENT(ParkingStar)
WF_COMPONENT(ParcoursMain)
WF_COMPONENT(ParcoursStar)
WF_COMPONENT(Beacon)
WF_COMPONENT(BeaconRing)
