#pragma once
// Town traffic around the player. The manager (on "LightoFastTraffisys") moves a rig of
// spawn boxes (checkerBox) to the camera every RepiatTime seconds; each box collects the
// waypoints inside it and picks a free one, and the manager spawns a car from a random
// template at every picked waypoint, up to maxCount. Cars remove themselves once they are
// farther than hideDistance (InstDestroyTraffic). Missions switch traffic off with SetTrafic.
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

class Waypoint;
class Waypoints_Holder;
class checkerBox;
class changeBySpeed;
namespace wf {
class Rigidbody;
}

class LigtoFastTraffic : public wf::Component {
public:
    // Process-wide switches. desibleSpawn: traffic is off (no spawning, live cars remove
    // themselves). inMission: a mission part that uses traffic settings is active (the
    // camera keeps its second target, mission props stay). Cleared when a manager is
    // created and when the player leaves a failed mission for the menu.
    static bool inMission;
    static bool desibleSpawn;
    static void ClearFlags() { inMission = false, desibleSpawn = false; }

    wf::Ptr<wf::Transform> PlayerCamera;
    float hideDistance = 350.f;
    std::vector<wf::Ptr<Waypoints_Holder>> wayholders;
    std::vector<std::string> aiCarInst;  // car templates by name ("traffic/Car")
    int countCars = 0;
    int maxCount = 30;
    wf::Ptr<wf::Transform> posChecker;
    float RepiatTime = 2.f;
    float repiatNow = 0.f;
    std::vector<wf::Ptr<checkerBox>> posCheckers;
    bool canSpawn = false;
    float waitAfterMove = 0.3f;
    float waitAfterMoveNow = 0.f;
    bool useChangeBySpeed = false;
    wf::Ptr<changeBySpeed> changeBySpeedRig;
    bool testSpawn = false, randomSpawn = false;
    int wayHN = 1, wayN = 1;
    // Parent of the spawned cars; unset, they stand at the top of the scene (every world
    // position a car's wheels and sensors ask for is then two parents cheaper).
    wf::Ptr<wf::Transform> carsParent;

    void Awake() override;
    void Start() override;
    void Update() override;

    void spawnAi();
    void moveChecker();
    void TestSpawn();
    // Spawns template idCar on chain wayHoldID at waypoint IDWay (both 0-based). Returns the
    // car, or null when the limit is reached or the arguments are out of range.
    wf::GameObject* InstantiateAiCar(int idCar, int wayHoldID, int IDWay);

    Waypoints_Holder* Holder(int index) const;
    // The live traffic cars spawned by this manager.
    std::vector<wf::GameObject*> Cars() const;
    // Horizontal distance from p to the nearest lane segment of the network.
    float DistanceToLane(wf::Vec3 p) const;

    // A lane with a car standing in it (for `queueStand` seconds or more) within
    // `queueLook` waypoints ahead of a waypoint gets no new car there: it would only
    // lengthen the queue. Taken anew at every rig move.
    int queueLook = 6;
    float queueStand = 3.f;
    bool Queued(const Waypoint* w) const;

    static constexpr float kParkedY = -5555.f;
    static constexpr float kOffroad = 5.f;  // metres from the nearest lane for the trace
    static void Reflect(wf::TypeBuilder<LigtoFastTraffic>& t);

private:
    void Publish();
    void NoteQueues();
    std::vector<const Waypoint*> queued_;  // targets of the standing cars, sorted
    std::vector<wf::Ptr<wf::GameObject>> cars_;  // spawned by this manager, in spawn order
    float traceTimer_ = 0.f;
};

// A spawn box on the rig: collects the waypoints inside it each time the rig is put down
// (activated) and picks a free one.
class checkerBox : public wf::Component {
public:
    wf::Vec3 size{200, 1000, 100};  // box in the object's frame
    wf::Vec3 center{0.f};
    std::vector<wf::Ptr<Waypoint>> waypoints;
    int count = 0;
    wf::Ptr<LigtoFastTraffic> trafficManager;
    wf::Ptr<wf::Transform> Center;
    wf::Ptr<Waypoint> SpawnPoint;
    int nWay = 0, nholder = 0;  // 1-based id and holderId of the pick
    bool goChecking = false;
    bool canSpawnMoveOutside = false;

    void Awake() override;
    void OnEnable() override { Collect(); }
    void Update() override { repiatCondition(); }
    // Every waypoint inside the box, as if it had just entered.
    void Collect();
    void OnWaypointEnter(Waypoint* w);
    void repiatCondition();
    void DeleteOldPoints();
    static void Reflect(wf::TypeBuilder<checkerBox>& t);
};

// Keeps spawn boxes near a moving player: follows "Player" and shifts ahead (posMove) when
// the helicopter flies faster than 2 m/s, dropping checkBoxes[3] (the one behind).
class changeBySpeed : public wf::Component {
public:
    wf::Vec3 posStop{0.f}, posMove{0, 0, 120};
    std::vector<wf::Ptr<checkerBox>> checkBoxes;
    bool canChangeSpawnDirection = true;
    bool setedParent = false;
    static wf::Ptr<wf::Rigidbody> rigido;
    static bool seted;
    static void Register(wf::Rigidbody* helicopterBody);

    void Update() override;
    void checkPosio();
    static void Reflect(wf::TypeBuilder<changeBySpeed>& t);
};

// Mission content: switches traffic off (or back on) for the mission.
class SetTrafic : public wf::Component {
public:
    bool disableTraffic = true;
    void Awake() override;
    static void Reflect(wf::TypeBuilder<SetTrafic>& t);
};
