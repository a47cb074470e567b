/*
 * Turns a route of points into helicopter motion, layer by layer. Each frame AiRouteFlyer hands
 * the current point to go(), which compares stopping distances with what is left and switches full
 * commands on or off. AiMove scales these by coefForce and stores them as accelerations and tilt
 * goals in AiPhysique. That class integrates yaw and model tilt per frame but the linear speeds
 * per physics step, where they become the body's velocity.
 */
#include "game/traffic/AiHelicopter.h"

#include <cmath>
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/helicopter/Spinners.h"

using namespace wf;

namespace {
// v += command·dt, clamped to ±top, then eased towards 0 by attenuation·dt without crossing it.
float Drive(float v, float command, float top, float attenuation, float dt) {
    // The net gain is command minus attenuation, so a command weaker than the attenuation never
    // starts motion from rest. A strong held command settles just under top: 8.976 - 6.25 * 0.02 =
    // 8.851.
    v = Mathf::Clamp(v + command * dt, -top, top);
    return Mathf::MoveTowards(v, 0.f, attenuation * dt);
}
// Tilt and bank follow their goals while inside their limits.
float Follow(float cur, float goal, float maxRate, float limit, float dt) {
    if (std::fabs(cur) > limit) return cur;
    // The rate is 1.5 times the remaining angle per second, capped at maxRate: 4 degrees off moves
    // at 6 degrees per second, while 20 degrees off is capped.
    float step = std::min(std::fabs(goal - cur) * dt * 60.f / 40.f, maxRate * dt);
    return Mathf::MoveTowards(cur, goal, step);
}
}  // namespace

// ---------------------------------------------------------------- AiPhysique

void AiPhysique::Awake() {
    if (!modelHeli)
        if (Transform* m = transform()->Find("AIModele")) modelHeli = m;
}

// scaled_ keeps a second call from multiplying the limits again. With ratioSpeed 1 the forward
// limit becomes 8.8 * 1.02 = 8.976 and the climb acceleration 15 * 0.7 = 10.5.
void AiPhysique::Start() {
    rb_ = GetComponent<Rigidbody>();
    if (scaled_) return;
    scaled_ = true;
    MAXPSEED_ALTITUDE *= ratioSpeed;
    MAXPSEED_ROTATION *= ratioSpeed;
    MAXPSEED_TRANSLATION *= 1.02f * ratioSpeed;
    MAXPSEED_STRAFE *= ratioSpeed;
    ACCELERATION_ROTATION *= 0.9f;
    ACCELERATION_TRANSLATION *= 0.9f;
    ACCELERATION_ALTITUDE *= 0.7f;
}

void AiPhysique::setForce(int xyz, float force) {
    switch (xyz) {
    case 1: forceX = force; break;
    case 2: forceY = force; break;
    case 3: forceZ = force; break;
    case 4: forceXZ = force; break;
    default: break;
    }
}

// The sign of i gives the direction, and i also multiplies the swept angle, so it has to be 1 or
// -1 for a half turn. Requests during a running turn are dropped.
void AiPhysique::fctMakeDemiTour(int i) {
    if (makeDemiTour != 0) return;
    makeDemiTour = i;
    demiTourCount = 0.f;
    demiTourOnce = false;
    goalRotHeliY = 30.f * float(i);
}

void AiPhysique::FixedUpdateMe(float dt) {
    vitesseY = Drive(vitesseY, forceY, MAXPSEED_ALTITUDE, ATTENUATION_ALTITUDE, dt);
    vitesseZ = Drive(vitesseZ, forceZ, MAXPSEED_TRANSLATION, ATTENUATION_TRANSLATION, dt);
    vitesseXZ = Drive(vitesseXZ, forceXZ, MAXPSEED_STRAFE, ATTENUATION_TRANSLATION, dt);
    // The speeds are relative to the heading and become world axes here. At a yaw of 90 degrees
    // forward speed moves along +x and strafe along -z.
    const float psi = transform()->eulerAngles().y * Mathf::Deg2Rad;
    moveVel = {vitesseZ * std::sin(psi) + vitesseXZ * std::cos(psi), vitesseY,
               vitesseZ * std::cos(psi) - vitesseXZ * std::sin(psi)};
    if (rb_ && !rb_->isKinematic) rb_->SetVelocity(moveVel);
}

void AiPhysique::UpdateMe(float dt) {
    Transform* t = transform();
    auto turnBy = [&](float deg) {
        Quat q = Quaternion::AngleAxis(deg, Vector3::up) * t->rotation();
        t->SetRotation(q);
        if (rb_) rb_->SetRotation(q);
    };
    if (makeDemiTour != 0) {
        const float s = float(makeDemiTour);
        if (!demiTourOnce) {
            demiTourOnce = true;
            lastposition = 0.f;
        }
        demiTourCount += dt * 114.f;
        bool done = demiTourCount >= 165.f;
        if (done) demiTourCount = 165.f;
        // The phase takes about 1.45 s to reach 165. The cosine starts the turn gently: phase 90
        // gives 90 degrees, phase 165 about 177. Applying only the difference from the last frame
        // makes the steps add up to that total at any frame rate.
        float a = (1.f - std::cos(demiTourCount * Mathf::Deg2Rad)) * 90.f * s;
        turnBy(a - lastposition);
        lastposition = a;
        if (demiTourCount > 100.f) goalRotHeliY = 0.f;
        if (done) {
            forceX = 0.f;
            // Hands the yaw back to Drive at 30 degrees per second, which the attenuation of 35
            // wears off over roughly 13 more degrees. forceX is cleared so that an old command
            // doesn't resume.
            vitesseX = 30.f * s;
            makeDemiTour = 0;
        }
    } else {
        vitesseX = Drive(vitesseX, forceX, MAXPSEED_ROTATION, ATTENUATION_ROTATION, dt);
        turnBy(vitesseX * dt);
    }
    rotHeliZ = Follow(rotHeliZ, goalRotHeliZ, MAX_ACCROTATION_HELIZ, MAX_ROTATION_Z, dt);
    rotHeliY = Follow(rotHeliY, goalRotHeliY, MAX_ACCROTATION_HELIY, MAX_ROTATION_Y, dt);
    if (modelHeli) {
        Vec3 e = modelHeli->eulerAngles();
        // Only the model tilts, so the yaw read by go() and FixedUpdateMe isn't disturbed.
        // rotHeliZ goes to the x angle and rotHeliY, negated, to the z angle.
        modelHeli->SetEulerAngles({rotHeliZ, e.y, -rotHeliY});
    }
}

void AiPhysique::Reflect(TypeBuilder<AiPhysique>& t) {
    t.Field("ratioSpeed", &AiPhysique::ratioSpeed);
    t.Field("MAXPSEED_ALTITUDE", &AiPhysique::MAXPSEED_ALTITUDE).Field("MAXPSEED_ROTATION", &AiPhysique::MAXPSEED_ROTATION);
    t.Field("MAXPSEED_TRANSLATION", &AiPhysique::MAXPSEED_TRANSLATION).Field("MAXPSEED_STRAFE", &AiPhysique::MAXPSEED_STRAFE);
    t.Field("ATTENUATION_TRANSLATION", &AiPhysique::ATTENUATION_TRANSLATION);
    t.Field("ATTENUATION_ALTITUDE", &AiPhysique::ATTENUATION_ALTITUDE);
    t.Field("ATTENUATION_ROTATION", &AiPhysique::ATTENUATION_ROTATION);
    t.Field("ACCELERATION_TRANSLATION", &AiPhysique::ACCELERATION_TRANSLATION);
    t.Field("ACCELERATION_ALTITUDE", &AiPhysique::ACCELERATION_ALTITUDE);
    t.Field("ACCELERATION_ROTATION", &AiPhysique::ACCELERATION_ROTATION);
    t.Field("MAX_ROTATION_Z", &AiPhysique::MAX_ROTATION_Z).Field("MAX_ROTATION_Y", &AiPhysique::MAX_ROTATION_Y);
    t.Field("MAX_ACCROTATION_HELIZ", &AiPhysique::MAX_ACCROTATION_HELIZ);
    t.Field("MAX_ACCROTATION_HELIY", &AiPhysique::MAX_ACCROTATION_HELIY);
    t.Field("modelHeli", &AiPhysique::modelHeli);
}
WF_COMPONENT(AiPhysique)

// ---------------------------------------------------------------- AiMove

void AiMove::Awake() {
    if (!physique) physique = GetComponent<AiPhysique>();
    if (!sound) sound = GetComponent<AudioSource>();
    if (!pale1)
        if (Transform* p = transform()->Find("AIModele/ai_pale1")) pale1 = p->gameObject()->GetComponent<HeliRotateBase>();
    if (!pale2)
        if (Transform* p = transform()->Find("AIModele/ai_pale2")) pale2 = p->gameObject()->GetComponent<HeliRotateBase>();
}

void AiMove::Update() {
    if (physique) physique->UpdateMe(Time::deltaTime());
}
void AiMove::FixedUpdate() {
    if (physique) physique->FixedUpdateMe(Time::fixedDeltaTime());
}

// At coefForce 0.7 a full command asks for 13.3 degrees and is cut to 13. During a U-turn the
// turn's own bank goal stays.
void AiMove::BankGoal(float f) {
    AiPhysique* p = physique.get();
    if (!p || p->makeDemiTour != 0) return;
    p->goalRotHeliY = Mathf::Clamp(19.f * coefForce * f, -p->MAX_ROTATION_Y, p->MAX_ROTATION_Y);
}

// f also shifts the sound's pitch, from 0.5 at -1 to 1.5 at 1. Full command gives 10.5 * 0.7 =
// 7.35, only 1.55 above the attenuation of 5.8, so a coefForce under about 0.55 can't start a
// climb from rest.
void AiMove::Altitude(float f) {
    if (!physique) return;
    physique->forceY = physique->ACCELERATION_ALTITUDE * coefForce * f;
    if (sound) sound->pitch = 1.f + 0.5f * f;
    if (pale1) pale1->setSpeed(f);
    if (pale2) pale2->setSpeed(f);
}

void AiMove::Avancer(float f) {
    if (!physique) return;
    physique->forceZ = physique->ACCELERATION_TRANSLATION * coefForce * f;
    physique->goalRotHeliZ = Mathf::Clamp(25.f * coefForce * f, -physique->MAX_ROTATION_Z, physique->MAX_ROTATION_Z);
}

void AiMove::Tourner(float f) {
    if (!physique) return;
    physique->forceX = physique->ACCELERATION_ROTATION * coefForce * f;
    rotYPadValue = f;
    // Turn and strafe share one bank goal. A turn takes it when the strafe is weak or the turn
    // exceeds 0.6; Strafe takes it only while the last turn command is under 0.4, so a hard turn
    // wins.
    if (std::fabs(rotYAccValue) < 0.4f || std::fabs(f) > 0.6f) BankGoal(f);
}

void AiMove::Strafe(float f) {
    if (!physique) return;
    physique->forceXZ = physique->ACCELERATION_TRANSLATION * coefForce * f;
    if (std::fabs(rotYPadValue) < 0.4f) BankGoal(f);
    rotYAccValue = f;
}

void AiMove::Uturn(int s) {
    if (physique) physique->fctMakeDemiTour(s);
}

// Clears commands, not speeds: the helicopter coasts down through the attenuation, about 1.4 s
// from full forward speed. Sound and blades keep their last setting.
void AiMove::AllStop() {
    AiPhysique* p = physique.get();
    if (!p) return;
    p->forceX = p->forceY = p->forceZ = p->forceXZ = 0.f;
    if (p->makeDemiTour == 0) p->goalRotHeliY = 0.f;
    p->goalRotHeliZ = 0.f;
}

void AiMove::Reflect(TypeBuilder<AiMove>& t) {
    t.Field("coefForce", &AiMove::coefForce).Field("sound", &AiMove::sound);
    t.Field("pale1", &AiMove::pale1).Field("pale2", &AiMove::pale2).Field("physique", &AiMove::physique);
    t.Method("AllStop", &AiMove::AllStop);
}
WF_COMPONENT(AiMove)

// ---------------------------------------------------------------- AiPointToPointMove

void AiPointToPointMove::Awake() {
    if (!ai) {
        // On the flown helicopter itself, fly that one: a mission's helicopter must not
        // steer the one circling the town (both are named "AI").
        GameObject* g = GetComponent<AiMove>() ? gameObject() : GameObject::Find("AI");
        ai = g ? g->transform() : transform();
    }
    move_ = ai->gameObject()->GetComponent<AiMove>();
    phys_ = ai->gameObject()->GetComponent<AiPhysique>();
}

// Needs calling repeatedly, as each call only switches commands. It returns 0 when there is
// nothing to fly, which AiRouteFlyer takes as arrived.
float AiPointToPointMove::go(Vec3 goal) {
    if (!ai || !move_ || !phys_) return 0.f;
    AiMove* m = move_.get();
    AiPhysique* p = phys_.get();
    param.calculParam(ai->position(), goal, ai->eulerAngles().y);
    // Distance needed to stop once the command is released, v * v / (2 * a): 8 m/s forward needs
    // 64 / 12.5 = 5.12 m, and 40 degrees per second of yaw needs 1600 / 70 = 22.9 degrees.
    distanceRotationForDcc = p->vitesseX * p->vitesseX / (2.f * p->ATTENUATION_ROTATION);
    distanceTransForDcc = p->vitesseZ * p->vitesseZ / (2.f * p->ATTENUATION_TRANSLATION);
    distanceAltitudeForDcc = p->vitesseY * p->vitesseY / (2.f * p->ATTENUATION_ALTITUDE);

    const float e = std::fabs(param.angleXZ);
    // Turns until the stopping angle reaches the remaining angle, then releases. A command already
    // pointing the right way isn't sent again, and below minAngle no new turn starts. Altitude
    // works the same way.
    if (distanceRotationForDcc < e && e >= minAngle) {
        float dir = Mathf::Sign(param.angleXZ);
        if (p->forceX == 0.f || Mathf::Sign(p->forceX) != dir) m->Tourner(dir);
    } else if (distanceRotationForDcc >= e && p->forceX != 0.f) {
        m->Tourner(0.f);
    }
    const float h = std::fabs(param.distanceY);
    if (distanceAltitudeForDcc < h && h >= minDistance) {
        float dir = Mathf::Sign(param.distanceY);
        if (p->forceY == 0.f || Mathf::Sign(p->forceY) != dir) m->Altitude(dir);
    } else if (distanceAltitudeForDcc >= h && p->forceY != 0.f) {
        m->Altitude(0.f);
    }
    // Forward thrust is judged only when roughly facing the goal; outside 70 degrees the last
    // command stays in force.
    if (e < 70.f) {
        if (param.distanceXZ > distanceTransForDcc && p->forceZ == 0.f) m->Avancer(1.f);
        else if (param.distanceXZ <= distanceTransForDcc && p->forceZ != 0.f) m->Avancer(0.f);
    }
    return param.maxDistance();
}

void AiPointToPointMove::Reflect(TypeBuilder<AiPointToPointMove>& t) { t.Field("ai", &AiPointToPointMove::ai); }
WF_COMPONENT(AiPointToPointMove)

// ---------------------------------------------------------------- AiRouteFlyer

void AiRouteFlyer::Update() {
    auto* p2p = GetComponent<AiPointToPointMove>();
    Transform* r = route.get();
    if (!p2p || !r || r->childCount() == 0 || landed) return;
    const int n = r->childCount();
    current = Mathf::Clamp(current, 0, n - 1);
    Vec3 goal = r->GetChild(current)->position();
    const bool last = current == n - 1;
    const Vec3 p = transform()->position();
    const float across = std::hypot(goal.x - p.x, goal.z - p.z);
    // The approach goal is at least 20 m above the pad and never below the present height: with
    // the pad at 5 and the helicopter at 40 it is 40.
    if (last && landAtEnd) {
        // Over the pad first, then straight down where it is: a goal straight below only
        // drives the altitude (chasing a point a few metres off would spin it round).
        if (across > 6.f) goal.y = std::max(goal.y + 20.f, p.y);
        else goal.x = p.x, goal.z = p.z;
        p2p->go(goal);
        // The raised approach goal can't satisfy this, since it is used only beyond 6 m; here
        // goal.y is the pad's own height.
        if (across < 6.f && p.y - goal.y < 1.f) {
            landed = true;
            if (auto* m = GetComponent<AiMove>()) {
                m->AllStop();
                m->Altitude(0.f);
            }
            // AllStop leaves the speeds, which would otherwise coast on. Once the body is
            // kinematic FixedUpdateMe no longer sets its velocity, so taking off again means
            // undoing that as well as landed.
            if (auto* ph = GetComponent<AiPhysique>()) ph->vitesseX = ph->vitesseY = ph->vitesseZ = ph->vitesseXZ = 0.f;
            if (auto* rb = GetComponent<Rigidbody>()) {
                rb->SetVelocity(Vec3(0.f));
                rb->isKinematic = true;
            }
        }
    } else if (p2p->go(goal) < reachDistance) {
        // With four points, index 3 goes to 0 when looping and otherwise stays 3, so the last
        // point remains the goal.
        current = loop ? (current + 1) % n : std::min(current + 1, n - 1);
    }
    if (Trace::Enabled()) {
        Trace::Set("aiheli.point", current);
        Trace::Set("aiheli.landed", landed);
    }
}

void AiRouteFlyer::Reflect(TypeBuilder<AiRouteFlyer>& t) {
    t.Field("route", &AiRouteFlyer::route).Field("reachDistance", &AiRouteFlyer::reachDistance);
    t.Field("loop", &AiRouteFlyer::loop).Field("landAtEnd", &AiRouteFlyer::landAtEnd);
}
WF_COMPONENT(AiRouteFlyer)
