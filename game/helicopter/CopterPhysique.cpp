/*
 * Flies the helicopter in two loops. Callers set forces and goal angles; FixedUpdate turns the
 * forces into climb, forward and sideways speeds and gives the body a velocity, while Update turns
 * the heading and tilts the model. Atterissage at 1 stops the flight part of both, and useGravity
 * leaves the motion to the physics engine. isStable, decided in FixedUpdate, starts the bob there
 * and permits the sway in Update.
 */
#include "game/helicopter/CopterPhysique.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/AnselUtils.h"
#include "game/core/Config.h"

using namespace wf;

namespace {
// Toward zero by a, not past it.
float Decay(float v, float a) {
    if (v > 0.f) return std::max(0.f, v - a);
    if (v < 0.f) return std::min(0.f, v + a);
    return v;
}
// Moves a sway's starting angle toward 0 by `step`.
float TowardZero(float v, float step) {
    if (v > 0.f) v -= step;
    if (v < 0.f) v += step;
    return v;
}
}  // namespace

// Axis 1 turns, 2 climbs, 3 goes forward and 4 sideways; other numbers are ignored. The resulting
// acceleration lasts until the next call or reset: by default, 1 on axis 2 gives 15.
void CopterPhysique::setForce(int xyz, float force) {
    switch (xyz) {
        case 1: forceX = force * ACCELERATION_ROTATION; break;
        case 2: forceY = ACCELERATION_ALTITUDE * force; break;
        case 3: forceZ = ACCELERATION_TRANSLATION * force; break;
        case 4: forceXZ = ACCELERATION_TRANSLATION * force; break;
        default: break;
    }
}

void CopterPhysique::setGoalRotZ(float tmproll) {
    float g;
    // By default the limit of 14 is reached at an input of about 0.64 here; in the other branch,
    // inputs under 0.2 count as 0 and the goal starts at 2.8.
    if (Config::Pad != 0) g = tmproll * 22.f;
    else g = std::fabs(tmproll) < 0.2f ? 0.f : tmproll * 14.f;
    goalRotHeliZ = Mathf::Clamp(g, -MAX_ROTATION_Z, MAX_ROTATION_Z);
}

void CopterPhysique::setGoalRotY(float pitch) { goalRotHeliY = Mathf::Clamp(pitch * 22.f, -MAX_ROTATION_Y, MAX_ROTATION_Y); }

// Drops the inputs but keeps the speeds, so the craft slows down by drag; Reset stops it at once
// and marks it landed.
void CopterPhysique::ResetForce() {
    if (AudioSource* a = GetComponent<AudioSource>()) a->pitch = 1.f;
    goalRotHeliZ = goalRotHeliY = 0.f;
    forceX = forceY = forceZ = forceXZ = 0.f;
}

void CopterPhysique::Reset(bool ForceRotation) {
    isStable = false;
    forceX = forceY = forceZ = forceXZ = 0.f;
    vitesseX = vitesseY = vitesseZ = vitesseXZ = 0.f;
    sensStable = 1;
    Atterissage = 1;
    goalRotHeliZ = goalRotHeliY = 0.f;
    if (thisRigidbody && !thisRigidbody->isKinematic) thisRigidbody->SetVelocity(Vec3(0.f));
    if (ForceRotation) {
        rotHeliZ = rotHeliY = 0.f;
        if (modelHeli) modelHeli->SetLocalEulerAngles(Vec3(0.f, modelHeli->localEulerAngles().y, 0.f));
    }
}

void CopterPhysique::HeliFailedFall() {
    if (!thisRigidbody) return;
    thisRigidbody->useGravity = true;
    thisRigidbody->constraints = RigidbodyConstraints_None;
    thisRigidbody->drag = 3.f;
    thisRigidbody->angularDrag = 1.f;
    const float s = float(AnselUtils::nbRandomSens());
    thisRigidbody->AddTorque(Vec3(200.f * s, 0.f, 100.f * s), ForceMode::Force);
    Reset(false);
    thisRigidbody->AddRelativeForce(Vec3(0.f, 100.f, 1000.f), ForceMode::Force);
}

bool CopterPhysique::isAlmostStop() const {
    return std::fabs(vitesseZ) < 5.f && std::fabs(vitesseXZ) < 5.f && vitesseY <= 0.f;
}

void CopterPhysique::Start() {
    thisRigidbody = GetComponent<Rigidbody>();
    if (Transform* m = transform()->Find("ApacheModele")) modelHeli = m;
    else if (GameObject* g = GameObject::Find("ApacheModele")) modelHeli = g->transform();
    // Sets Atterissage to 1, so LeaveGround takes effect only when called after this.
    Reset(true);
}

void CopterPhysique::FixedUpdate() {
    if (Atterissage == 1 || !thisRigidbody || thisRigidbody->useGravity) return;
    const float dt = Time::fixedDeltaTime();
    // Drag follows the clamp, so top speed settles just below the limit: 7.7 less 5.8 * 0.02 is
    // about 7.58 with a 0.02 s step. From rest, a forceY below 5.8 is cancelled by drag in the
    // same step.
    vitesseY = Mathf::Clamp(vitesseY + dt * forceY, -MAXPSEED_ALTITUDE, MAXPSEED_ALTITUDE);
    if (!isStable) {
        // The bob starts against the last vertical move: upward after sinking, downward after
        // climbing. The sign is held while stable so that the curve does not flip.
        if (vitesseY < 0.f) sensStable = 1;
        else if (vitesseY > 0.f) sensStable = -1;
    }
    if (vitesseY != 0.f) vitesseY = Decay(vitesseY, ATTENUATION_ALTITUDE * dt);
    float vertical = vitesseY;

    if (std::fabs(vitesseY) > 0.25f || std::fabs(vitesseZ) > 3.25f || std::fabs(vitesseX) > 2.25f) {
        isStable = false;
    } else {
        if (!isStable) {
            isStable = true;
            countStable = 0.f;
        }
        countStable += dt;
        const float t = countStable;
        // The time starts at 0 with the hover, so the bob grows from 0 without a jump and stays
        // within 0.3. It never enters vitesseY, so it cannot end the hover.
        vertical = (std::sin(1.6f * t) + std::sin(1.6f * 1.7f * t)) * 0.15f * float(sensStable);
    }

    vitesseZ = Mathf::Clamp(vitesseZ + forceZ * dt, -MAXPSEED_TRANSLATION, MAXPSEED_TRANSLATION);
    if (vitesseZ != 0.f) vitesseZ = Decay(vitesseZ, ATTENUATION_TRANSLATION * dt);
    vitesseXZ = Mathf::Clamp(vitesseXZ + forceXZ * dt, -MAXPSEED_STRAFE, MAXPSEED_STRAFE);
    if (vitesseXZ != 0.f) vitesseXZ = Decay(vitesseXZ, ATTENUATION_TRANSLATION * dt);

    const float psi = transform()->eulerAngles().y * Mathf::Deg2Rad;
    // Turns forward and sideways speed into world axes: at a heading of 90 degrees, forward 5
    // gives x = 5 and sideways 3 gives z = -3.
    moveVel = Vec3(vitesseZ * std::sin(psi) + vitesseXZ * std::cos(psi), vertical,
                   vitesseZ * std::cos(psi) - vitesseXZ * std::sin(psi));
    thisRigidbody->SetVelocity(moveVel);
}

void CopterPhysique::Update() {
    const float dt = Time::deltaTime();
    if (Atterissage == 1) {
        if (thisRigidbody && !thisRigidbody->useGravity) ApplyModelRotation(dt);
        return;
    }
    float thrust;
    // Thrust fades as the turn nears its limit: a forceX of 139 gives 119 at rest, 59.5 at 24.5
    // and 0 at 49. Within 20 of 0 it counts as no input and the turn brakes.
    if (forceX > ATTENUATION_ROTATION0) thrust = (forceX - ATTENUATION_ROTATION0) * (1.f - vitesseX / MAXPSEED_ROTATION);
    else if (forceX < -ATTENUATION_ROTATION0) thrust = (forceX + ATTENUATION_ROTATION0) * (1.f + vitesseX / MAXPSEED_ROTATION);
    else thrust = vitesseX > 0.f ? -ATTENUATION_ROTATION : (vitesseX < 0.f ? ATTENUATION_ROTATION : 0.f);
    const float before = vitesseX;
    vitesseX += thrust * dt;
    transform()->Rotate(Vec3(0.f, dt * vitesseX, 0.f), Space::World);
    // Braking past 0 would swing the heading from side to side: 0.3 with a 0.02 s frame becomes
    // -0.4 and is set to 0.
    if (forceX == 0.f && ((before > 0.f && vitesseX < 0.f) || (before < 0.f && vitesseX > 0.f))) vitesseX = 0.f;
    ApplyModelRotation(dt);
}

void CopterPhysique::ApplyModelRotation(float dt) {
    if (!modelHeli) return;
    const float roll = rotateHeliZ(dt);
    const float pitch = rotateHeliY(dt);
    modelHeli->SetLocalEulerAngles(Vec3(roll, modelHeli->localEulerAngles().y, -pitch));
}

float CopterPhysique::rotateHeliZ(float dt) {
    const float e = std::fabs(goalRotHeliZ - rotHeliZ);
    // The angle moves at 1.5 times the error per second, up to a cap: by default, 4 degrees off
    // moves at 6 per second, and beyond about 13.3 the cap of 20 holds.
    const float step = std::min(e * dt * 60.f / 40.f, MAX_ACCROTATION_HELIZ * dt);
    if (Config::Pad != 0 && e < 5.f && isStable) {
        if (!onceStable) {
            onceStable = true;
            initposStableX = rotHeliZ;
            countStableX = 0.f;
            sens = AnselUtils::nbRandomSens();
        }
        initposStableX = TowardZero(initposStableX, 3.f * dt);
        countStableX += dt;
        const float c = countStableX;
        // 1 - cos starts at 0, so the sway begins at the current angle without a jump; it leans to
        // one side, by up to 2.48 degrees.
        altitudeStable = ((1.f - std::cos(3.3f * c)) + (1.f - std::cos(3.3f * 1.4f * c))) * 0.62f;
        rotHeliZ = initposStableX + altitudeStable * float(sens);
    } else {
        onceStable = false;
        rotHeliZ = Mathf::Clamp(Mathf::MoveTowards(rotHeliZ, goalRotHeliZ, step), -MAX_ROTATION_Z, MAX_ROTATION_Z);
    }
    return rotHeliZ;
}

float CopterPhysique::rotateHeliY(float dt) {
    const float e = std::fabs(goalRotHeliY - rotHeliY);
    const float step = std::min(e * dt * 60.f / 40.f, MAX_ACCROTATION_HELIY * dt);
    // Pitch sways like roll but by up to 1.6 degrees, and only while the sideways speed is under
    // 2.
    if (Config::Pad != 0 && e < 5.f && isStable && std::fabs(vitesseXZ) < 2.f) {
        if (!onceStableZ) {
            onceStableZ = true;
            initposStableZ = rotHeliY;
            countStableZ = 0.f;
            sensZ = AnselUtils::nbRandomSens();
        }
        initposStableZ = TowardZero(initposStableZ, 3.f * dt);
        countStableZ += dt;
        const float c = countStableZ;
        altitudeStableZ = ((1.f - std::cos(2.7f * c)) + (1.f - std::cos(2.7f * 1.7f * c))) * 0.4f;
        rotHeliY = initposStableZ + altitudeStableZ * float(sensZ);
    } else {
        onceStableZ = false;
        rotHeliY = Mathf::Clamp(Mathf::MoveTowards(rotHeliY, goalRotHeliY, step), -MAX_ROTATION_Y, MAX_ROTATION_Y);
    }
    return rotHeliY;
}

void CopterPhysique::Touch(const Collision& c) {
    if (!c.gameObject || c.gameObject->layer() != 9) return;
    // Touch also runs while contact lasts, so a craft that arrives too fast can still land once it
    // slows. stepAtterissage blocks a new landing until OnCollisionExit clears it.
    if (stepAtterissage || Atterissage == 1 || !isAlmostStop()) return;
    for (const ContactPoint& p : c.contacts) {
        if (!isHorizontale(p.normal.x, p.normal.y, p.normal.z)) continue;
        Atterissage = 1;
        stepAtterissage = 1;
        Reset(true);
        // Must follow Reset, which leaves the velocity of a kinematic body alone.
        if (thisRigidbody) thisRigidbody->isKinematic = true;
        break;
    }
}

void CopterPhysique::OnCollisionExit(const Collision& c) {
    if (c.gameObject && c.gameObject->layer() == 9) stepAtterissage = 0;
}

void CopterPhysique::OnTriggerEnter(Collider* other) {
    if (!other || Config::Step != Config::stepInGame || !thisRigidbody) return;
    // Both layers switch gravity on, which ends powered flight; nothing in this class switches it
    // off. Layer 4 keeps the current speed under heavy drag, while layer 19 also stops the body
    // through Reset.
    const int layer = other->gameObject()->layer();
    if (layer == 4) {
        thisRigidbody->useGravity = true;
        thisRigidbody->drag = 13.f;
        thisRigidbody->angularDrag = 5.f;
        thisRigidbody->constraints = RigidbodyConstraints_None;
    } else if (layer == 19) {
        thisRigidbody->useGravity = true;
        thisRigidbody->constraints = RigidbodyConstraints_None;
        thisRigidbody->drag = 10.f;
        thisRigidbody->angularDrag = 5.f;
        Reset(false);
    }
}

void CopterPhysique::Reflect(TypeBuilder<CopterPhysique>& t) {
    t.Field("MAXPSEED_ALTITUDE", &CopterPhysique::MAXPSEED_ALTITUDE);
    t.Field("MAXPSEED_TRANSLATION", &CopterPhysique::MAXPSEED_TRANSLATION);
    t.Field("MAXPSEED_STRAFE", &CopterPhysique::MAXPSEED_STRAFE);
    t.Field("ATTENUATION_ROTATION", &CopterPhysique::ATTENUATION_ROTATION);
    t.Field("ACCELERATION_TRANSLATION", &CopterPhysique::ACCELERATION_TRANSLATION);
    t.Field("ACCELERATION_ALTITUDE", &CopterPhysique::ACCELERATION_ALTITUDE);
    t.Field("MAX_ROTATION_Z", &CopterPhysique::MAX_ROTATION_Z);
    t.Field("MAX_ROTATION_Y", &CopterPhysique::MAX_ROTATION_Y);
    t.Field("MAX_ACCROTATION_HELIZ", &CopterPhysique::MAX_ACCROTATION_HELIZ);
    t.Field("MAX_ACCROTATION_HELIY", &CopterPhysique::MAX_ACCROTATION_HELIY);
    t.Field("Atterissage", &CopterPhysique::Atterissage);
    t.Method("ResetForce", &CopterPhysique::ResetForce);
    t.Method("HeliFailedFall", &CopterPhysique::HeliFailedFall);
    t.Method("LeaveGround", &CopterPhysique::LeaveGround);
}

WF_COMPONENT(CopterPhysique)
