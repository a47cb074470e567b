#pragma once
// Simple hover model for helicopters placed in scenes: moves its body by setting the velocity
// (no forces) and rolls and pitches a child model. It starts landed and rests; with
// `Atterissage` set to another value it hovers with a gentle bob and sway.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace wf { class Rigidbody; }

class CopterPhysique : public wf::Component {
public:
    float MAXPSEED_ALTITUDE = 7.7f, MAXPSEED_TRANSLATION = 8.8f, MAXPSEED_STRAFE = 7.2f;
    float ATTENUATION_ROTATION = 35.f;
    float ACCELERATION_TRANSLATION = 25.f, ACCELERATION_ALTITUDE = 15.f;
    float MAX_ROTATION_Z = 14.f, MAX_ROTATION_Y = 13.f;
    float MAX_ACCROTATION_HELIZ = 20.f, MAX_ACCROTATION_HELIY = 15.f;
    static constexpr float MAXPSEED_ROTATION = 49.f, ATTENUATION_TRANSLATION = 6.f, ATTENUATION_ALTITUDE = 5.8f,
                           ATTENUATION_ROTATION0 = 20.f, ACCELERATION_ROTATION = 139.f;

    float forceX = 0, forceY = 0, forceZ = 0, forceXZ = 0;
    float vitesseX = 0, vitesseY = 0, vitesseZ = 0, vitesseXZ = 0;
    wf::Vec3 moveVel{0.f};
    bool isStable = false;
    float countStable = 0;
    int sensStable = 1;
    int Atterissage = 1;
    int stepAtterissage = 0;
    float rotHeliZ = 0, rotHeliY = 0, goalRotHeliZ = 0, goalRotHeliY = 0;

    void setForce(int xyz, float force);
    void setGoalRotZ(float tmproll);
    void setGoalRotY(float pitch);
    void ResetForce();
    void Reset(bool ForceRotation);
    void HeliFailedFall();
    bool isAlmostStop() const;
    static bool isHorizontale(float x, float y, float z) { return x < 0.05f && y > 0.95f && z < 0.05f; }

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const wf::Collision& c) override { Touch(c); }
    void OnCollisionStay(const wf::Collision& c) override { Touch(c); }
    void OnCollisionExit(const wf::Collision& c) override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<CopterPhysique>& t);

    // Scene-control entry point: take off into the hover.
    void LeaveGround() { Atterissage = 0; }

private:
    wf::Ptr<wf::Rigidbody> thisRigidbody;
    wf::Ptr<wf::Transform> modelHeli;  // "ApacheModele"
    // Sway of the model (roll, then pitch).
    bool onceStable = false, onceStableZ = false;
    float countStableX = 0, altitudeStable = 0, initposStableX = 0;
    float countStableZ = 0, altitudeStableZ = 0, initposStableZ = 0;
    int sens = 1, sensZ = -1;

    float rotateHeliZ(float dt);
    float rotateHeliY(float dt);
    void ApplyModelRotation(float dt);
    void Touch(const wf::Collision& c);
};
