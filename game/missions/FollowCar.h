#pragma once
// Follow missions: keep close to a moving target until it reaches the end of its route.
// Falling further behind than the mission's limit loses; the largest distance grades the run
// (smaller is better). FollowCar follows a car driven by its computer driver and ends on the
// pad; FollowMeCopter follows the police helicopter along a waypoint route; BoatChasing
// follows a boat and wins as soon as it arrives. The small scene pieces of the chase and
// escort scenes live here too: a car following another, the escort's stop line, a decorative
// convoy star, and traffic cars knocked aside by mission vehicles.
#include <string>
#include <vector>
#include "game/missions/MissionMain.h"

class AIMain;
class BoatMove;
class CarAIControlLighto;
namespace wf {
class AudioClip;
class Rigidbody;
}

// The follow kinds' distance measure: whole metres of horizontal distance, over 1.5.
float FollowMeasure(wf::Vec3 a, wf::Vec3 b);
// Stars from the largest distance against the mission's thresholds (<= star3: 3, <= star2: 2).
int FollowStars(float maxDistance);

class FollowCar : public MissionMain {
public:
    float DistanceFailed = 2.f;
    wf::Ptr<wf::Transform> aiCar;
    wf::Ptr<AIMain> aimainCar;
    float distance = 1000.f;
    float maxDistance = 0.f;
    bool isFinnish = false;
    float waitBegin = 0.f;
    float countBegin = 0.f;
    bool activeAfter = false;
    wf::Ptr<wf::GameObject> landPad;

    void missionOK();
    void missionFailed(const std::string& text);
    // The helicopter hit the escorted car.
    void CollisionAi();

    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<FollowCar>& t);
};

// One waypoint of the police helicopter's route.
class ParcoursInit : public wf::Component {
public:
    std::vector<wf::Ptr<wf::GameObject>> nextId;  // objects carrying the following waypoints
    float minDistanceOK = 10.f;
    bool isLastScoring = false;
    static void Reflect(wf::TypeBuilder<ParcoursInit>& t);
};

class AiMove;
class AiPointToPointMove;
class HeliRotateBase;

// On the police helicopter: it flies its route; the player keeps close until the last scored
// waypoint, then lands on the pad while the helicopter parks.
class FollowMeCopter : public MissionMain {
public:
    float DistanceFailed = 2.f;
    wf::Ptr<ParcoursInit> currentPos;
    wf::Vec3 vGoal{0.f};
    wf::Ptr<wf::Transform> aiHeli;
    float distance = 1000.f;
    float maxDistance = 0.f;
    float wait1sec = 0.f;
    bool StopScoring = false;
    bool isFinnished = false;
    bool once = false;
    float waitBegin = 0.f;
    float countBegin = 0.f;
    wf::Res<wf::AudioClip> heliStop;
    wf::Ptr<HeliRotateBase> rotatePale1, rotatePale2;
    float velocity2 = 0.f, velocity3 = 0.f;

    void missionFailed();
    // The next waypoint among several successors, uniformly (exposed for the route tests).
    static size_t PickNext(size_t count);

    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<FollowMeCopter>& t);

private:
    void Arrive();
    wf::Ptr<AiPointToPointMove> toPoint_;
    wf::Ptr<AiMove> move_;
};

// Follow a boat: it sets off after `waitGo`; falling further behind than `loseDistance` (plain
// 3D distance) loses; the boat's arrival wins at once, graded by the largest distance.
class BoatChasing : public MissionMain {
public:
    wf::Ptr<wf::Transform> boat;
    wf::Ptr<BoatMove> boatMove;
    float loseDistance = 100.f;
    float waitGo = 0.f;
    bool waited = false;
    float distance = 0.f, maxDistance = 0.f;
    bool isFinnished = false, isLose = false, check2 = false;

    void Waiting();
    void checkDistance();
    void lose();
    void missionFin();
    // Stars from the largest distance, truncated to whole metres.
    static int Stars(float maxDistance);

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<BoatChasing>& t);
};

// On a mission's content: the town traffic keeps off the roads while the mission runs (a
// chased car or a road block needs the road), and comes back when the content is cleared.
class QuietRoads : public wf::Component {
public:
    void Awake() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<QuietRoads>&) {}
};

// Reports the helicopter touching the car it sits on to the chase (the scene's wiring of
// FollowCar::CollisionAi).
class FollowCarHit : public wf::Component {
public:
    wf::Ptr<FollowCar> follow;
    void Start() override;
    void OnCollisionEnter(const wf::Collision& c) override;
    static void Reflect(wf::TypeBuilder<FollowCarHit>& t);
};

// One computer car keeps following another.
class followAICar : public wf::Component {
public:
    wf::Ptr<CarAIControlLighto> aicontrol;
    wf::Ptr<CarAIControlLighto> targetAi;
    void Update() override;
    static void Reflect(wf::TypeBuilder<followAICar>& t);
};

// The escort's stop line: the escorted car stops when anything enters it.
class FinishEscort : public wf::Component {
public:
    wf::Ptr<CarAIControlLighto> aicar;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<FinishEscort>& t);
};

// A decorative star along a convoy's road: the helicopter flying through takes it away.
class convoyStar : public wf::Component {
public:
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<convoyStar>&) {}
};

// A traffic car that mission vehicles knock aside: it goes limp (no driver, no wheels) and is
// pushed away from the hitter.
class DumpAway : public wf::Component {
public:
    float torque = 0.f;
    float force = 0.f;
    int side = 1;
    bool isTrafficCar = true;
    wf::Ptr<wf::Rigidbody> rigid;
    wf::Ptr<wf::Transform> colision;

    void Awake() override;
    void OnCollisionEnter(const wf::Collision& c) override;
    static void Reflect(wf::TypeBuilder<DumpAway>& t);
};

// The crash sounds of knocked cars, louder the nearer the camera.
class DumpSFX : public wf::Component {
public:
    wf::Ptr<wf::AudioSource> audi;
    std::vector<wf::Res<wf::AudioClip>> sfx;
    float distanceHeard = 80.f;
    float maxVolume = 1.f;

    void playSFX(wf::Transform* camera, wf::Transform* object);
    void Awake() override;
    static void Reflect(wf::TypeBuilder<DumpSFX>& t);
};
