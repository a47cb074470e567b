// The traffic manager: spawning on free waypoints around the camera up to the car limit,
// fading out and removal beyond the hide distance, and switching traffic off.
#include <algorithm>
#include <cmath>
#include <set>
#include "TrafficWorld.h"
#include "engine/core/Trace.h"
#include "game/traffic/InstDestroyTraffic.h"

using wf::Vec3;

namespace {
// A network of long straight two-lane roads (one circular chain each) and the spawn rig.
json SpawnScene(int maxCount, float hide = 300.f, bool outside = true) {
    std::vector<json> chains;
    for (int r = 0; r < 3; ++r) {
        float x = -60.f + 60.f * r;
        std::vector<json> ways;
        int id = 0;
        // Up the east lane, round a turning loop, down the west lane and round again; eased
        // off ahead of each loop as the generated networks are.
        auto ease = [](int k) { return k >= 38 ? 100.f - 20.f * float(k - 37) : 100.f; };
        for (int k = 0; k <= 40; ++k) ways.push_back(TrafficWorld::Way(r + 1, ++id, {x + 2.5f, 0.5f, -240.f + 12.f * k}, ease(k), {}, 0));
        for (Vec3 q : {Vec3(6, 0.5f, 250), Vec3(3, 0.5f, 256), Vec3(-3, 0.5f, 256), Vec3(-6, 0.5f, 250)})
            ways.push_back(TrafficWorld::Way(r + 1, ++id, {x + q.x, q.y, q.z}, 30, {}, q.x > 0 ? -45.f : 225.f));
        for (int k = 40; k >= 0; --k) ways.push_back(TrafficWorld::Way(r + 1, ++id, {x - 2.5f, 0.5f, -240.f + 12.f * k}, ease(40 - k), {}, 180));
        for (Vec3 q : {Vec3(-6, 0.5f, -250), Vec3(-3, 0.5f, -256), Vec3(3, 0.5f, -256), Vec3(6, 0.5f, -250)})
            ways.push_back(TrafficWorld::Way(r + 1, ++id, {x + q.x, q.y, q.z}, 30, {}, q.x < 0 ? 135.f : 45.f));
        chains.push_back(TrafficWorld::Chain(r + 1, ways));
    }
    json net = TrafficWorld::Network(chains, {{"maxCount", maxCount},
                                            {"hideDistance", hide},
                                            {"posChecker", "LightoFastTraffisys/Checkers"},
                                            {"PlayerCamera", "Cam"},
                                            {"RepiatTime", 1},
                                            {"waitAfterMove", 0.2}});
    json rig = {{"name", "Checkers"}, {"children", json::array()}};
    int i = 0;
    for (Vec3 p : {Vec3(0, 0, 120), Vec3(0, 0, -120), Vec3(-120, 0, 0), Vec3(120, 0, 0)})
        rig["children"].push_back({{"name", "Box" + std::to_string(++i)},
                                   {"position", {p.x, p.y, p.z}},
                                   {"components", json::array({{{"type", "checkerBox"},
                                                                {"size", {200, 400, 100}},
                                                                {"Center", "LightoFastTraffisys/Checkers"},
                                                                {"canSpawnMoveOutside", outside}}})}});
    net["children"].push_back(rig);
    json cam = {{"name", "Cam"}, {"position", {0, 40, 0}}};
    return json::array({TrafficWorld::Ground(), net, cam});
}
}  // namespace

class Spawning : public TrafficWorld {
protected:
    LigtoFastTraffic* Mgr() { return Get<LigtoFastTraffic>("LightoFastTraffisys"); }
    std::vector<wf::GameObject*> Cars() { return Mgr()->Cars(); }
};

// Cars appear only on free waypoints, never two in one place, up to the limit; they fade in.
TEST_F(Spawning, FillsFreeWaypointsUpToTheLimit) {
    ASSERT_TRUE(Load(SpawnScene(8)));
    int most = 0;
    float closest = 1e9f, worstPlacement = 0.f;
    std::set<const wf::GameObject*> placed;
    for (int i = 0; i < Frames(20.f); ++i) {
        Step(1);
        auto cars = Cars();
        for (auto* c : cars)
            if (c->GetComponent<InstDestroyTraffic>()->fullInst && placed.insert(c).second) {
                worstPlacement = std::max(worstPlacement, Mgr()->DistanceToLane(c->transform()->position()));
                EXPECT_GT(c->transform()->up().y, 0.99f) << "placed upright";
            }
        most = std::max(most, int(cars.size()));
        EXPECT_LE(Mgr()->countCars, 8);
        EXPECT_EQ(Mgr()->countCars, int(cars.size()));
        for (size_t a = 0; a < cars.size(); ++a)
            for (size_t b = a + 1; b < cars.size(); ++b)
                if (cars[a]->GetComponent<InstDestroyTraffic>()->fullInst && cars[b]->GetComponent<InstDestroyTraffic>()->fullInst)
                    closest = std::min(closest, wf::Vector3::Distance(cars[a]->transform()->position(), cars[b]->transform()->position()));
    }
    EXPECT_EQ(most, 8);
    EXPECT_GT(closest, 4.f) << "no car inside another";
    EXPECT_LT(worstPlacement, 0.5f) << "placed on a lane";
    for (auto* c : Cars()) {
        auto* inst = c->GetComponent<InstDestroyTraffic>();
        EXPECT_TRUE(inst->fullInst);
        EXPECT_FLOAT_EQ(c->GetComponent<shaderAlpha>()->Alpha_, 1.f) << "faded in";
        EXPECT_GT(c->transform()->up().y, 0.97f);
    }
}

TEST_F(Spawning, ZeroLimitSpawnsNothing) {
    ASSERT_TRUE(Load(SpawnScene(0)));
    Step(Frames(5.f));
    EXPECT_TRUE(Cars().empty());
    EXPECT_EQ(Mgr()->countCars, 0);
}

// A stopped player only gets cars on lanes that run towards the rig centre.
TEST_F(Spawning, WithoutOutsideSpawnLanesRunTowardsTheCentre) {
    ASSERT_TRUE(Load(SpawnScene(6, 300.f, false)));
    Step(Frames(2.2f));
    auto cars = Cars();
    ASSERT_FALSE(cars.empty());
    for (auto* c : cars) {
        auto* tc = c->GetComponent<TrafficCar>();
        Vec3 here = tc->wayPoint->transform()->position();
        Vec3 p = c->GetComponent<InstDestroyTraffic>()->SP->position();
        EXPECT_LT(std::hypot(here.x, here.z), std::hypot(p.x, p.z)) << c->name();
    }
}

// Beyond the hide distance cars fade out and go, which frees their slots and waypoints.
TEST_F(Spawning, FarCarsFadeOutAndAreRemoved) {
    ASSERT_TRUE(Load(SpawnScene(6)));
    Step(Frames(8.f));
    ASSERT_EQ(int(Cars().size()), 6);
    // The camera leaves: no waypoint is near it any more.
    Find("Cam")->transform()->SetPosition({0, 40, 2000});
    bool sawFading = false;
    for (int i = 0; i < Frames(4.f); ++i) {
        Step(1);
        for (auto* c : Cars()) {
            float a = c->GetComponent<shaderAlpha>()->Alpha_;
            sawFading |= a > 0.f && a < 1.f;
        }
    }
    EXPECT_TRUE(sawFading);
    EXPECT_TRUE(Cars().empty());
    EXPECT_EQ(Mgr()->countCars, 0);
    int blocked = 0;
    for (auto* w : wf::FindObjectsOfType<Waypoint>(true)) blocked += w->disabledForSpawn;
    EXPECT_EQ(blocked, 0);
    // Back again: new cars come.
    Find("Cam")->transform()->SetPosition({0, 40, 0});
    Step(Frames(6.f));
    EXPECT_FALSE(Cars().empty());
}

// Switching traffic off removes every car within a frame, parks the rig and stops spawning;
// a new manager switches it on again.
TEST_F(Spawning, SetTraficRemovesAllAndStopsSpawning) {
    ASSERT_TRUE(Load(SpawnScene(6)));
    Step(Frames(8.f));
    ASSERT_FALSE(Cars().empty());
    wf::GameObject* m = wf::GameObject::Create("MissionContent");
    auto* st = m->AddComponent<SetTrafic>();
    (void)st;
    EXPECT_TRUE(LigtoFastTraffic::desibleSpawn);
    EXPECT_TRUE(LigtoFastTraffic::inMission);
    Step(1);
    EXPECT_TRUE(Cars().empty());
    EXPECT_EQ(Mgr()->countCars, 0);
    EXPECT_FLOAT_EQ(Find("LightoFastTraffisys/Checkers")->transform()->position().y, LigtoFastTraffic::kParkedY);
    Step(Frames(5.f));
    EXPECT_TRUE(Cars().empty());
    // Traffic back on (as a new flight scene does): spawning resumes with the next rig move.
    LigtoFastTraffic::desibleSpawn = false;
    Step(Frames(4.f));
    EXPECT_FALSE(Cars().empty());
}

// Two cars' spawn blockers on one waypoint: it stays blocked until both have gone.
TEST_F(Spawning, AWaypointNearTwoCarsStaysBlockedUntilBothLeave) {
    ASSERT_TRUE(Load(json::array({Network({Chain(1, {Way(1, 1, {0, 0.5f, 0}), Way(1, 2, {0, 0.5f, 40})})}),
                                  {{"name", "B1"}, {"position", {3, 0, 0}}, {"components", {{{"type", "wayDiabler"}}}}},
                                  {{"name", "B2"}, {"position", {-3, 0, 0}}, {"components", {{{"type", "wayDiabler"}}}}}})));
    auto* w = Get<Waypoint>("LightoFastTraffisys/Ways/w1/w1w1");
    Step(1);
    ASSERT_TRUE(w->disabledForSpawn);
    Get<wayDiabler>("B1")->EnablingWaypointsOnSpawn();
    Step(2);
    EXPECT_TRUE(w->disabledForSpawn) << "the other car is still there";
    Find("B2")->transform()->SetPosition({0, 0, 200});  // drives away
    Step(2);
    EXPECT_FALSE(w->disabledForSpawn);
}

// A manager's car wedged against something its front sensor does not see fades out and is
// replaced; cars queued behind the player's helicopter wait as long as it stays.
TEST_F(Spawning, AWedgedCarIsTakenOffButAQueueBehindThePlayerWaits) {
    json scene = SpawnScene(0);
    // Road 1 (x = -60): a wall across the east lane; road 2 (x = 0): the helicopter on it.
    scene.push_back(Block("Wall", 9, {-57.5f, 1.5f, -100}, {3, 3, 1}));
    scene.push_back(Block("Heli", 8, {2.5f, 1.5f, -100}, {3, 3, 1}));
    ASSERT_TRUE(Load(scene));
    Mgr()->maxCount = 3;
    wf::GameObject* wedged = Mgr()->InstantiateAiCar(0, 0, 8);     // z = -144, 44 m short of the wall
    wf::GameObject* first = Mgr()->InstantiateAiCar(0, 1, 8);      // the same on road 2, short of the helicopter
    wf::GameObject* second = Mgr()->InstantiateAiCar(0, 1, 5);     // and one behind it
    ASSERT_TRUE(wedged && first && second);
    Mgr()->maxCount = 0;  // no new cars
    const int before = TrafficCar::stuckRemoved;
    Step(Frames(40.f));
    auto cars = Cars();
    EXPECT_EQ(std::count(cars.begin(), cars.end(), wedged), 0) << "taken off";
    EXPECT_EQ(TrafficCar::stuckRemoved, before + 1);
    EXPECT_EQ(std::count(cars.begin(), cars.end(), first), 1);
    EXPECT_EQ(std::count(cars.begin(), cars.end(), second), 1);
    EXPECT_LT(first->transform()->position().z, -101.5f) << "waits short of the helicopter";
    EXPECT_LT(second->transform()->position().z, first->transform()->position().z - 4.f) << "queued behind it";
    EXPECT_EQ(Mgr()->countCars, 2);
}

// Two of the manager's cars nose to nose, each in the other's front sensor, never move
// again by themselves: one of them goes after about ringTime, counted as a ring, and the
// other drives on.
TEST_F(Spawning, CarsNoseToNoseLoseOneSoon) {
    ASSERT_TRUE(Load(SpawnScene(0)));
    Mgr()->maxCount = 2;
    wf::GameObject* a = Mgr()->InstantiateAiCar(0, 0, 8);   // road 1, east lane, z = -144, northwards
    wf::GameObject* b = Mgr()->InstantiateAiCar(0, 0, 30);  // further up the same lane
    ASSERT_TRUE(a && b);
    Mgr()->maxCount = 0;
    Step(3);
    ASSERT_TRUE(a->GetComponent<InstDestroyTraffic>()->fullInst && b->GetComponent<InstDestroyTraffic>()->fullInst);
    // Turn b round, 6.5 m in front of a.
    const Vec3 at = a->transform()->position() + Vec3(0, 0, 6.5f);
    b->transform()->SetPositionAndRotation(at, wf::Quaternion::Euler(0, 180, 0));
    auto* rb = b->GetComponent<wf::Rigidbody>();
    rb->SetPosition(at);
    rb->SetRotation(wf::Quaternion::Euler(0, 180, 0));
    rb->SetVelocity(Vec3(0.f));
    // (Turned round by hand to stand nose to nose: not to be taken off as a car pushed round.)
    b->GetComponent<TrafficCar>()->turnedTime = 1e9f;
    const int rings = TrafficCar::ringRemoved, stuck = TrafficCar::stuckRemoved;
    auto* tc = a->GetComponent<TrafficCar>();
    Step(Frames(tc->ringTime * 1.35f + 4.f));
    auto cars = Cars();
    EXPECT_EQ(cars.size(), 1u) << "one of them went";
    EXPECT_EQ(TrafficCar::ringRemoved, rings + 1);
    EXPECT_EQ(TrafficCar::stuckRemoved, stuck + 1);
    ASSERT_FALSE(cars.empty());
    const Vec3 from = cars[0]->transform()->position();
    Step(Frames(4.f));
    EXPECT_GT(wf::Vector3::Distance(cars[0]->transform()->position(), from), 3.f) << "the other one drives on";
}
