#pragma once
// The road network: chains of waypoints (`Waypoints_Holder`, one lane in one direction,
// circular for driving) whose junction waypoints list the waypoints of other chains a car
// may turn into. The spawn boxes and the cars' spawn blockers find waypoints through a grid
// of all live waypoints (Waypoint::Near): a map has thousands, and as physics triggers
// they would cost the simulation most of a millisecond every step.
#include <string>
#include <utility>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

class AIChecks;

class Waypoint : public wf::Component {
public:
    int holderId = 0;          // 1-based number of the chain
    int id = 0;                // 1-based position in the chain
    float percentspeed = 100;  // top speed on the way here, percent of the car's base speed
    float changedist = 30;     // authoring value
    float radius = 1;          // editor marker size
    wf::Color color{1, 0, 1, 1};
    bool isTurn = false;       // editor marker style
    std::vector<wf::Ptr<Waypoint>> Turns;  // junction exits: waypoints of other chains
    bool useByChecker = false;      // collected by a spawn box this cycle
    bool disabledForSpawn = false;  // a car is near: no spawning here
    // Spawn blockers of several cars may cover one waypoint: it stays disabled until the
    // last of them has left.
    void Block() { disabledForSpawn = ++blockers_ > 0; }
    void Unblock() { blockers_ = blockers_ > 0 ? blockers_ - 1 : 0, disabledForSpawn = blockers_ > 0; }

    void Awake() override;
    void OnDestroy() override;
    // Every live waypoint within the axis-aligned box [lo, hi] (world space).
    static std::vector<Waypoint*> Near(wf::Vec3 lo, wf::Vec3 hi);

    // Authoring: a new waypoint after this one in its chain.
    void addWaypoint(bool cameraEditor);
    // Authoring: drops the waypoint onto whatever is below it (no move on a miss).
    void ToGround();

    static void Reflect(wf::TypeBuilder<Waypoint>& t);

private:
    std::pair<int, int> cell_{0, 0};
    int blockers_ = 0;
    bool registered_ = false;
};

class Waypoints_Holder : public wf::Component {
public:
    std::vector<wf::Ptr<Waypoint>> waypoints;  // driving order (the children when left empty)
    wf::Ptr<wf::GameObject> wayinst;           // template object for new waypoints
    bool useInreaseSpeed = false;
    float increaseX = 1.f;
    std::vector<float> speeds;
    bool checksMod = false;     // the waypoints carry race checkpoints, linked in order
    bool circleChecks = false;  // ... and the last links back to the first
    // editor display
    bool EditMode = false, AirMode = false, showPoint = true, showLines = true;
    wf::Color color{1, 0, 1, 1};
    bool colorizeWaypoints = false, loopGizmos = false;
    int nowPoint = 0;

    void Awake() override;
    void Update() override;

    void setChecks();
    // Authoring operations (not used while playing).
    Waypoint* addwaypoint(bool editorcamera);
    Waypoint* checkRay(wf::Vec3 pos);
    void groundall();
    void deleteallwaypoints();

    // The waypoint at a 0-based index, or null when out of range.
    Waypoint* At(int index) const;
    int Count() const { return int(waypoints.size()); }

    static void Reflect(wf::TypeBuilder<Waypoints_Holder>& t);

private:
    Waypoint* Append(wf::Vec3 pos, wf::Quat rot);
};

// Authoring: numbers the chains under its object and their waypoints (w3, w3w12...).
class globalChangeName : public wf::Component {
public:
    int countWaypoints = 0;
    void ChangeNames();
    static void Reflect(wf::TypeBuilder<globalChangeName>& t);
};
