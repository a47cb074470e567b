#pragma once
// Mission movers that follow a route of checkpoint groups (AIChecks): the race or escape
// car (AIMain steering through AIMoveToPoint), woken near the player by ControlAI, and the
// FlipHelper that puts an upturned mission vehicle back on its wheels.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "game/core/Param2Point.h"

class CarControllerLighto;
namespace wf {
class ParticleSystem;
class Rigidbody;
}

// A checkpoint group: the object and its descendants are the candidate positions.
class AIChecks : public wf::Component {
public:
    wf::Ptr<AIChecks> nextId;
    float minDistanceOK = 20.f;
    std::vector<wf::Ptr<wf::Transform>> allPos;  // own transform first

    void Awake() override;
    // mode 0: any child marker; 1: the child marker nearest lastGoal (horizontally);
    // 2: 0 or 1 at random. The origin when the group has fewer than two entries.
    wf::Vec3 getGoal(int mode, wf::Vec3 lastGoal);
    static void Reflect(wf::TypeBuilder<AIChecks>& t);
};

// What the escape missions hear from their vehicles. The mission component on "Mission"
// implements it.
class EscapeMissionListener {
public:
    virtual ~EscapeMissionListener() = default;
    virtual void finishOK() = 0;       // the vehicle completed its route
    virtual void isOUT(bool out) = 0;  // the vehicle was wrecked
};

// Steering of a mission car towards a point, through its CarControllerLighto.
class AIMoveToPoint : public wf::Component {
public:
    float FORCE_BREAK = 0.5f;
    float FORCE_TURN = 1.f;
    Param2Point param;
    wf::Ptr<CarControllerLighto> car;
    // Inputs applied every physics step.
    float throttle = 0.f, steer = 0.f, brake = 0.f;

    void Start() override;
    void FixedUpdate() override;
    float go(wf::Vec3 vGoal);  // remaining horizontal distance
    void Stop();
    static void Reflect(wf::TypeBuilder<AIMoveToPoint>& t);
};

class AIMain : public wf::Component {
public:
    wf::Ptr<AIChecks> firstCheck;
    wf::Ptr<AIChecks> currentCheck;
    wf::Vec3 vGoal{0.f};
    wf::Ptr<AIMoveToPoint> myAIMove;
    bool isFinnish = false;
    bool isGoal = false;
    int nbTour = -1;
    int modeCourse = 1;
    float waitBegin = 0.f;
    float waitBeginDist = 0.f;
    float AnglePlayer = 0.f;
    bool WaitPlayerStart = true;
    bool canExplose = false;
    wf::Ptr<wf::ParticleSystem> Smoke;
    std::string balloonExplode;  // effect template spawned when wrecked
    bool inOUT = false;
    float Speed = 0.f;
    float countBegin = 0.f, countArreter = 0.f;
    bool DontHit = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(wf::Collider* other) override;

    void ForceFinnish();
    void PlayerHitAI();
    void CarDestroy();
    void passGoal();
    static void Reflect(wf::TypeBuilder<AIMain>& t);

private:
    EscapeMissionListener* escape_ = nullptr;
    wf::Ptr<wf::Transform> player_;
    bool madeDynamic_ = false;
};

// Wakes mission cars when the player comes near and removes them once they are behind.
class ControlAI : public wf::Component {
public:
    std::vector<wf::Ptr<AIMain>> allAI;
    wf::Ptr<wf::Transform> player;
    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<ControlAI>& t);

private:
    std::vector<const AIMain*> doomed_;  // removal already scheduled
};

// Puts a mission vehicle that lies upside down back on its wheels, 2 m higher.
class FlipHelper : public wf::Component {
public:
    float MaxFlippedTime = 1.5f;
    float m_LastTimeUp = 0.f;
    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<FlipHelper>& t);
};
