#pragma once
// A computer-driven car on the road network: it follows its chain waypoint by waypoint,
// takes a random (or scripted) exit at junctions and adapts its top speed to each
// waypoint's speed percentage. Two sensors make it react to its surroundings: AIChecker
// (stop while anything is ahead, honk at the player's helicopter) and giveWay (pull over
// to the right and stop).
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

class AIChecker;
class CarAIControlLighto;
class CarControllerLighto;
class InstDestroyTraffic;
class Waypoint;
class Waypoints_Holder;
namespace wf {
class AudioClip;
class AudioSource;
}

class TrafficCar : public wf::Component {
public:
    wf::Ptr<CarAIControlLighto> aiControl;
    wf::Ptr<CarControllerLighto> carLighto;
    wf::Ptr<Waypoints_Holder> wayHolder;
    wf::Ptr<Waypoint> wayPoint;
    int CurrentWayPoint = 0;  // 0-based index of wayPoint in its chain
    float nowDistance = 0.f;
    float changeDistance = 6.f;
    // A waypoint the car has driven past (behind it, beyond the waypoint's line) within
    // this many changeDistances counts as reached.
    float missedDistance = 3.f;
    bool TurnPointNow = false;
    bool SetFirstPoint = false;
    bool KnowPath = false;
    std::vector<int> path;
    int pathNow = 0;
    bool loopPath = false;
    bool changeMaxSpeed = true;
    float maxSpeed = 0.f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    void firstLook();
    void changeWayPoint();
    // Drive on (true) or stand on the brakes (false).
    void goBrake(bool CanDriving);

    // Puts the car on chain `holderIndex` (0-based) of the network at waypoint `index`
    // (0-based); before the car starts, or later to re-route it.
    bool PlaceOnRoute(Waypoints_Holder* holder, int index);

    // Gridlock breaker: cars that only wait for each other (at a junction, say) would wait
    // forever. A car held that way for `patience` seconds creeps on at `creepSpeed` for
    // `creepTime` seconds; the bodies of the cars keep them apart.
    float patience = 5.f;
    float creepSpeed = 3.f;
    float creepTime = 2.5f;
    bool creeping() const { return creepLeft_ > 0.f; }
    // The car's front sensor (found once; null when it has none).
    AIChecker* Checker();

    // A car of the traffic manager that has not moved for `stuckTime` seconds (give or
    // take a random third, so that one car of a ring goes first) while it tries to drive
    // (wedged against a fence, beached on a kerb) or waits only on other standing traffic
    // (a ring of cars at a junction) fades out and is replaced, instead of blocking its
    // lane for the rest of the flight.
    // Scripted cars (not spawned by the manager) are left alone: missions own them.
    float stuckTime = 12.f;
    // Seconds a car of the manager may face away from its target (more than 120°, turned
    // round) before it fades out, counted as stuck.
    float turnedTime = 1.f;
    // Seconds a standing car of the manager stays with the player's helicopter on top of it
    // or right over it (landed on a pad beside the road onto the car) before it fades out.
    float underTime = 3.f;
    float stuckSpeed = 0.5f;
    float standRadius = 1.5f;
    bool stuck() const { return stuckLimit_ > 0.f && stuckFor_ >= stuckLimit_; }
    static int stuckRemoved;  // cars faded out that way since the traffic manager started
    static int ringRemoved;   // of those, cars taken out of a ring (nose to nose)
    // Fading out on its way off the road (stuck, or beyond the hide distance).
    bool Leaving() const;
    // Standing back at the line of the junction it waits for (not in the junction's mouth).
    bool BehindLine() const;

    // Junctions: a car about to cross (its target is a junction waypoint closer than
    // `junctionAsk`, nothing in front of it) asks for its way across, from the junction
    // waypoint to the waypoint after its exit. It may go when no car crossing now, and no car
    // that asked earlier and still waits, has a way that comes within `junctionClear` of its
    // own; otherwise it waits short of the junction. Without this, a car turning across the
    // oncoming lane and an oncoming car meet nose to nose in the junction, each in the
    // other's front sensor, and neither ever moves again.
    float junctionAsk = 20.f;
    float junctionClear = 3.f;
    float junctionLeave = 18.f;
    float junctionPatience = 18.f;
    // A car waiting for its way rolls up at no more than `junctionRoll` to `junctionStop`
    // short of the junction waypoint and stands there, clear of the mouth of the junction
    // where long vehicles swing wide. Across the junction it keeps at least `junctionSpeed`
    // however sharp the turn (a bus crawling round a corner at walking pace keeps everyone
    // else waiting).
    float junctionStop = 10.f;
    float junctionRoll = 4.f;
    float junctionSpeed = 6.f;
    // A car in a ring of cars waiting for each other goes after about this many seconds.
    float ringTime = 4.f;
    bool waitingAtJunction() const { return junction_ == Junction::Waiting; }
    bool crossingJunction() const { return junction_ == Junction::Crossing; }
    // Horizontal unit direction of the lane the car leaves its junction on.
    wf::Vec3 ExitHeading() const;
    // Exits whose arc is tighter than `tightTurn` times the car's turning radius are
    // left to vehicles that can take them (unless the junction has no other).
    float tightTurn = 0.9f;
    // Radius of the arc through exit k of junction waypoint x; of the car's tightest turn
    // (wheelbase over the tangent of its steering lock; 0 when unknown).
    static float ExitRadius(Waypoint* x, int k);
    float TurningRadius();
    // Tight bends (a turning loop, a hairpin): tighter than `bendRadius` (the circle through
    // a waypoint and its neighbours), the car takes a bend no faster than its own steering
    // allows on that radius (the lock narrows with the speed over the top speed, which the
    // waypoint's percentage sets) and than `bendGrip` m/s² across, and brakes for it at
    // `bendBrake` m/s² from as far as `bendLook` waypoints ahead. In the bend it keeps that
    // speed too, rather than crawling for the angle to its target: a long vehicle that goes
    // faster swings wide off the road, and one that crawls holds up the queue behind it.
    float bendRadius = 25.f;
    float bendGrip = 4.f;
    float bendBrake = 3.5f;
    int bendLook = 5;
    // The fastest the car takes a bend of `radius` metres while its top speed is `topSpeed`.
    float BendSpeed(float radius, float topSpeed);
    // The speed for the bends ahead (0: none near).
    float BendAhead();
    // Whether the car can climb every slope on chain `h` from waypoint `index` up to the
    // next junction (no steeper than `maxClimb`, rise over run: a loaded bus stalls and rolls
    // back on the temple hill) and take every bend there (a small turning loop at the end of a
    // town street is too tight for a bus) at `turnAheadSpeed` m/s or more (0: any road will
    // do, as for cars and vans, which turn in every loop). Long vehicles keep out of exits
    // onto such roads (unless the junction has no other), and one spawned on such a road fades
    // out at once. In a bend the car never aims below `bendCrawl`.
    float turnAheadSpeed = 0.f;
    float maxClimb = 1.f;
    float bendCrawl = 1.5f;
    bool CanDriveAhead(Waypoints_Holder* h, int index);
    // Seconds the car has stood still (below stuckSpeed) without a break, for the trace.
    float stoppedFor() const { return stoppedFor_; }
    // For the debug log: the instance id of the car whose way kept this one waiting last
    // (negative when that car was itself still waiting).
    int blockedBy() const { return blockedBy_; }

    static void Reflect(wf::TypeBuilder<TrafficCar>& t);

private:
    friend class AIChecker;
    enum class Junction { None, Waiting, Crossing };
    int PickExit(bool first);
    float turningRadius_ = -1.f;
    float lineCap_ = 0.f;  // speed to stop at the line of the junction ahead (0: none)
    float wheelbase_ = 0.f;
    void UpdateJunction();
    void LeaveJunction();
    bool JunctionWayClear() const;
    // The way across: from the junction waypoint (or the car, once past it) to the waypoint
    // after the exit.
    bool CrossingWay(wf::Vec3& from, wf::Vec3& to) const;
    Junction junction_ = Junction::None;
    int pendingExit_ = -1;  // exit chosen ahead of the junction waypoint
    long long ticket_ = 0;  // order of asking
    float askedAt_ = 0.f;
    bool Overdue() const { return junction_ == Junction::Waiting && wf::Time::time() - askedAt_ >= junctionPatience; }
    wf::Ptr<Waypoint> junctionAt_;
    float stoppedFor_ = 0.f;
    wf::Vec3 stoodAt_{0.f};
    float halfLength_ = 2.5f;
    mutable int blockedBy_ = 0;
    void ChooseNext(bool first);
    // Top speed from the current waypoint's percentage.
    float RouteSpeed() const;
    void UpdateCaution();
    float baseMinSpeed_ = -1.f;
    bool rolling_ = false;
    void AimAtCurrent();
    void UpdateGridlock(float dt);
    void UpdateStuck(float dt);
    float stuckFor_ = 0.f;
    wf::Ptr<AIChecker> checker_;
    wf::Ptr<InstDestroyTraffic> inst_;
    bool lookedUp_ = false;
    void LookUp();
    float stuckLimit_ = -1.f;
    float turnedFor_ = 0.f;
    float underFor_ = 0.f;
    wf::Ptr<wf::GameObject> player_;
    bool playerLooked_ = false;
    bool stuckRing_ = false;
    float heldFor_ = 0.f;
    float creepLeft_ = 0.f;
    float patienceNow_ = -1.f;
};

// Trigger volume in front of a traffic car.
class AIChecker : public wf::Component {
public:
    wf::Ptr<TrafficCar> trafficCar;
    int count = 0;
    std::vector<wf::Ptr<wf::GameObject>> aiCars;
    std::vector<wf::Res<wf::AudioClip>> beepClips;
    wf::Ptr<wf::AudioSource> beepAudio;
    bool usingBeep = false;
    float waitBeep = 0.f, maxWaitBeep = 0.f;
    int playerLayer = 8;

    void Awake() override;
    void OnTriggerEnter(wf::Collider* other) override;
    void OnTriggerExit(wf::Collider* other) override;
    // Something in the sensor stops the car: anything but, for a car crossing a junction,
    // cars standing in the other lanes' mouths waiting for their way across.
    bool Holds() const;
    // Everything in the sensor is a traffic car waiting for or crossing `junction`, or
    // crossing a junction from another lane.
    bool OnlyAt(const Waypoint* junction) const;
    // Clips played so far (horn blasts), for tests and the trace.
    int beeps() const { return beeps_; }
    // True while everything in the sensor is a traffic car that is itself stopped, and
    // (depth levels on) held only by other traffic cars.
    bool OnlyWaitingCars(int depth = 1) const;
    // True while the whole chain of cars this sensor waits on, followed to its end, holds
    // nothing but traffic cars that stand still: a ring of cars waiting for each other or a
    // queue behind a wedged car. False when the chain ends at the player, a load or
    // anything else, or at a car that is moving.
    // `ring`, when given, tells whether the chain leads back to this sensor's own car.
    bool HeldOnlyByTraffic(bool* ring = nullptr) const;
    // True when some chain of standing traffic cars, each in the sensor of the one before,
    // leads from this sensor back to its own car: cars nose to nose, or a ring of them
    // round a junction, none of which can ever move first.
    bool InRing() const;

    static void Reflect(wf::TypeBuilder<AIChecker>& t);

private:
    bool HeldOnlyByTraffic(std::vector<const TrafficCar*>& seen, bool& back) const;
    bool ReachesBack(std::vector<const TrafficCar*>& seen, int depth) const;
    // The traffic car of each object in aiCars (null for anything else), found once when it
    // comes into the sensor: the checks below walk these every frame.
    TrafficCar* CarIn(size_t i) const { return i < aiTraffic_.size() ? aiTraffic_[i].get() : nullptr; }
    std::vector<wf::Ptr<TrafficCar>> aiTraffic_;
    int beeps_ = 0;
};

// Child trigger of a traffic car: when touched, the car pulls over 8 m to its right and stops.
class giveWay : public wf::Component {
public:
    wf::Ptr<TrafficCar> trafficControl;
    wf::Ptr<CarAIControlLighto> aiControl;
    float sideOffset = 8.f;

    void Awake() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<giveWay>& t);
};

// Mission content: puts the TrafficCar on its object on chain `wayhold`, waypoint `way`
// (both 1-based) of the map's network when it is created.
class SetMissionWay : public wf::Component {
public:
    int wayhold = 1;
    int way = 1;
    void Awake() override;
    static void Reflect(wf::TypeBuilder<SetMissionWay>& t);
};
