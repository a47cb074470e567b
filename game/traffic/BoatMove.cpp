/*
 * Moves a boat along a chain of checkpoint groups by setting its pose directly. Each physics step
 * probes the water below and ahead, eases height and pitch to it, then moveGo steers and advances
 * the boat and returns the distance that decides whether the next group becomes the goal. Without
 * a route the boat heads for the world origin, vGoal's default.
 */
#include "game/traffic/BoatMove.h"

#include <cmath>
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/AIMain.h"

using namespace wf;

void BoatMove::Awake() {
    currentCheck = firstCheck;
    if (currentCheck) vGoal = currentCheck->transform()->position();
    if (!sound) sound = GetComponent<AudioSource>();
}

void BoatMove::Start() {
    rb_ = GetComponent<Rigidbody>();
    // The route may have been given after creation.
    if (!currentCheck && firstCheck) {
        currentCheck = firstCheck;
        vGoal = currentCheck->transform()->position();
    }
    // Both points start level and 2 m down, matching the ride height below, so rays that miss
    // leave the boat flat at its present height.
    heigthwaterB = heigthwaterT = transform()->position() - Vec3(0, 2, 0);
}

// Raises MAXSPEED until the ceiling, then seted stops further changes: 1 to 10 at 2 per second
// takes 4.5 s.
void BoatMove::checkMax() {
    if (!maxSpeedAccelerato || seted) return;
    MAXSPEED += Time::deltaTime() * accelSpeed;
    if (MAXSPEED >= maximumoSpeed) {
        MAXSPEED = maximumoSpeed;
        seted = true;
    }
}

float BoatMove::moveGo(Vec3 goal, float dt) {
    Transform* t = transform();
    float yaw = t->eulerAngles().y;
    toGoal_.calculParam(t->position(), goal, yaw);
    // An error of 35 degrees or more is full rudder, 7 degrees is 0.2. The easing closes 8% of the
    // gap per 0.02 s step, so the turn builds up smoothly.
    currentSpeedTurn = Mathf::Lerp(currentSpeedTurn, Mathf::Clamp(toGoal_.angleXZ / 35.f, -1.f, 1.f), dt * 4.f);
    yaw += currentSpeedTurn * dt * MAXTURN;
    Vec3 e = t->eulerAngles();
    Quat rot = Quaternion::Euler(e.x, yaw, e.z);
    currentSpeedMove = Mathf::Lerp(currentSpeedMove, 1.f, dt * 4.f);
    float r = yaw * Mathf::Deg2Rad;
    Vec3 pos = t->position() + Vec3(std::sin(r), 0.f, std::cos(r)) * currentSpeedMove * dt * MAXSPEED;
    if (rb_) {
        rb_->MoveRotation(rot);
        rb_->MovePosition(pos);
    }
    t->SetPositionAndRotation(pos, rot);
    return std::hypot(goal.x - pos.x, goal.z - pos.z);
}

void BoatMove::FixedUpdate() {
    if (isFinnish) return;
    const float dt = Time::fixedDeltaTime();
    Transform* t = transform();
    RaycastHit hit;
    // The rays start 20 m up and reach 30 m below the boat's height. A miss keeps the previous
    // water point.
    Vec3 ahead = t->position() + t->forward() * 70.f;
    if (Physics::Raycast(ahead + Vec3(0, 20, 0), Vector3::down, hit, 50.f, layerMaskGun, QueryTriggerInteraction::Collide))
        heigthwaterT = hit.point;
    if (Physics::Raycast(t->position() + Vec3(0, 20, 0), Vector3::down, hit, 50.f, layerMaskGun,
                         QueryTriggerInteraction::Collide)) {
        heigthwaterB = hit.point;
        if (watterEffect) {
            watterEffect->SetPosition(hit.point + Vec3(0, 0.2f, 0) + t->forward() * 2.f);
            watterEffect->SetRotation(Quaternion::FromToRotation(Vector3::up, hit.normal) *
                                      Quaternion::Euler(0.f, t->eulerAngles().y, 0.f));
        }
    }
    slope_.calculParam(heigthwaterB, heigthwaterT, 0.f);
    Vec3 e = t->eulerAngles();
    // LerpAngle takes the short way round, so a pitch read as 359 eases to -1 without a full turn.
    // This pose must be written before moveGo, which rereads the transform and keeps its height
    // and tilt.
    float pitch = Mathf::LerpAngle(e.x, slope_.angleXY, dt * 4.f);
    Vec3 p = t->position();
    p.y = Mathf::Lerp(p.y, heigthwaterB.y + 2.f, dt * 4.f);
    t->SetPositionAndRotation(p, Quaternion::Euler(pitch, e.y, e.z));
    const float d = moveGo(vGoal, dt);
    // The goal is the group's own position, not one of its markers. A route whose last group links
    // back to an earlier one never finishes.
    if (currentCheck && d < currentCheck->minDistanceOK) {
        if (currentCheck->nextId) {
            currentCheck = currentCheck->nextId;
            vGoal = currentCheck->transform()->position();
        } else {
            ForceFinnish();
        }
    }
}

// Only the first call acts. FixedUpdate then returns at once, so the boat also stops following the
// water.
void BoatMove::ForceFinnish() {
    if (finishedOnce_) return;
    finishedOnce_ = true;
    isFinnish = true;
    if (sound) sound->pitch = 0.9f;
}

void BoatMove::Reflect(TypeBuilder<BoatMove>& t) {
    t.Field("firstCheck", &BoatMove::firstCheck).Field("MAXSPEED", &BoatMove::MAXSPEED);
    t.Field("MAXTURN", &BoatMove::MAXTURN).Field("maxSpeedAccelerato", &BoatMove::maxSpeedAccelerato);
    t.Field("maximumoSpeed", &BoatMove::maximumoSpeed).Field("accelSpeed", &BoatMove::accelSpeed);
    t.Field("layerMaskGun", &BoatMove::layerMaskGun).Field("watterEffect", &BoatMove::watterEffect);
    t.Field("sound", &BoatMove::sound);
    t.Method("ForceFinnish", &BoatMove::ForceFinnish);
}
WF_COMPONENT(BoatMove)
