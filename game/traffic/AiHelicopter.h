#pragma once
// The computer-flown helicopter: AiPhysique is its motion model (speeds driven by four
// commands, a tilting and banking visual model), AiMove gives it stick-like commands and
// AiPointToPointMove flies it to a point with stopping distances.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "game/core/Param2Point.h"

class HeliRotateBase;
namespace wf {
class AudioSource;
class Rigidbody;
}

class AiPhysique : public wf::Component {
public:
    float ratioSpeed = 1.f;
    float MAXPSEED_ALTITUDE = 7.7f, MAXPSEED_ROTATION = 49.f, MAXPSEED_TRANSLATION = 8.8f, MAXPSEED_STRAFE = 7.2f;
    float ATTENUATION_TRANSLATION = 6.25f, ATTENUATION_ALTITUDE = 5.8f, ATTENUATION_ROTATION = 35.f,
          ATTENUATION_ROTATION0 = 20.f;
    float ACCELERATION_TRANSLATION = 25.f, ACCELERATION_ALTITUDE = 15.f, ACCELERATION_ROTATION = 139.f;
    float MAX_ROTATION_Z = 14.f, MAX_ROTATION_Y = 13.f, MAX_ACCROTATION_HELIZ = 20.f, MAX_ACCROTATION_HELIY = 15.f;

    float forceX = 0, forceY = 0, forceZ = 0, forceXZ = 0;
    float vitesseX = 0, vitesseY = 0, vitesseZ = 0, vitesseXZ = 0;
    wf::Vec3 moveVel{0.f};
    wf::Ptr<wf::Transform> modelHeli;  // "AIModele"
    float rotHeliZ = 0, goalRotHeliZ = 0, rotHeliY = 0, goalRotHeliY = 0;
    int makeDemiTour = 0;
    float demiTourCount = 0.f;
    bool demiTourOnce = false;
    float lastposition = 0.f;

    void Awake() override;
    void Start() override;
    // Driven by AiMove (every frame / every physics step).
    void UpdateMe(float dt);
    void FixedUpdateMe(float dt);

    void setForce(int xyz, float force);  // 1 yaw, 2 vertical, 3 forward, 4 sideways
    void setGoalRotZ(float tmproll) { goalRotHeliZ = tmproll; }
    void setGoalRotY(float pitch) { goalRotHeliY = pitch; }
    void fctMakeDemiTour(int i);
    static void Reflect(wf::TypeBuilder<AiPhysique>& t);

private:
    wf::Rigidbody* rb_ = nullptr;
    bool scaled_ = false;
};

class AiMove : public wf::Component {
public:
    float coefForce = 0.7f;
    float rotYPadValue = 0.f, rotYAccValue = 0.f;
    wf::Ptr<wf::AudioSource> sound;
    wf::Ptr<HeliRotateBase> pale1, pale2;  // "ai_pale1" (yaw spinner), "ai_pale2" (roll spinner)
    wf::Ptr<AiPhysique> physique;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    void Altitude(float force);
    void Strafe(float force);
    void Avancer(float force);
    void Tourner(float force);
    void Uturn(int sens);
    void AllStop();
    static void Reflect(wf::TypeBuilder<AiMove>& t);

private:
    void BankGoal(float f);
};

class AiPointToPointMove : public wf::Component {
public:
    float distanceRotationForDcc = 0, distanceTransForDcc = 0, distanceAltitudeForDcc = 0;
    static constexpr float minDistance = 2.0f;
    static constexpr float minAngle = 2.0f;
    wf::Ptr<wf::Transform> ai;  // the flown helicopter ("AI"; this object when unset)
    Param2Point param;

    void Awake() override;
    float go(wf::Vec3 vGoal);  // remaining maxDistance
    static void Reflect(wf::TypeBuilder<AiPointToPointMove>& t);

private:
    wf::Ptr<AiMove> move_;
    wf::Ptr<AiPhysique> phys_;
};

// Scene helper: flies the helicopter through the children of `route` in order (optionally
// landing on the last), as a mission or the free-flight scenery does with it.
class AiRouteFlyer : public wf::Component {
public:
    wf::Ptr<wf::Transform> route;
    float reachDistance = 6.f;
    bool loop = true;
    bool landAtEnd = false;
    int current = 0;
    bool landed = false;
    void Update() override;
    static void Reflect(wf::TypeBuilder<AiRouteFlyer>& t);
};
