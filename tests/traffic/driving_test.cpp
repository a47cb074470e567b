// Traffic cars on small hand-made networks: route choice, speed percentages, the front
// sensor and give-way, on the real car physics.
#include <algorithm>
#include <cmath>
#include <set>
#include "TrafficWorld.h"
#include "game/traffic/InstDestroyTraffic.h"

using wf::Vec3;

namespace {
// A car stand-in for the route logic alone: a TrafficCar without a car under it.
json Walker(const std::string& name, int chain, int index, json extra = json::object()) {
    json tc = {{"type", "TrafficCar"}, {"wayHolder", "LightoFastTraffisys/Ways/w" + std::to_string(chain)},
               {"CurrentWayPoint", index}};
    for (auto it = extra.begin(); it != extra.end(); ++it) tc[it.key()] = it.value();
    return {{"name", name}, {"position", {500, 0, 500}}, {"components", json::array({tc})}};
}
}  // namespace

// Route choice, stepped by hand: the car is moved onto its target each time.
TEST_F(TrafficWorld, RouteChoiceAtChainEndsAndJunctions) {
    // Chain 1: four waypoints, the second a junction with one exit (chain 2's second
    // waypoint) whose own next waypoint is a junction back to chain 1.
    const std::string exitTo2 = "LightoFastTraffisys/Ways/w2/w2w2";
    const std::string exitTo1 = "LightoFastTraffisys/Ways/w1/w1w1";
    json c1 = Chain(1, {Way(1, 1, {0, 0, 0}), Way(1, 2, {0, 0, 20}, 100, {exitTo2}), Way(1, 3, {0, 0, 40}),
                        Way(1, 4, {0, 0, 60})});
    json c2 = Chain(2, {Way(2, 1, {50, 0, 0}), Way(2, 2, {50, 0, 20}), Way(2, 3, {50, 0, 40}, 100, {exitTo1}),
                        Way(2, 4, {50, 0, 60})});
    ASSERT_TRUE(Load({Network({c1, c2}), Walker("A", 1, 2), Walker("B", 1, 0)}));
    auto visit = [&](const char* name, int hops) {
        auto* tc = Get<TrafficCar>(name);
        std::vector<std::string> seen;
        for (int i = 0; i < hops; ++i) {
            Find(name)->transform()->SetPosition(tc->wayPoint->transform()->position());
            tc->changeWayPoint();
            seen.push_back(tc->wayPoint->gameObject()->name());
        }
        return seen;
    };
    // A starts on w1w3: its first choice is w1w4, then the chain wraps to w1w1.
    EXPECT_EQ(visit("A", 3), (std::vector<std::string>{"w1w1", "w1w2", "w2w3"}));
    // From the junction w1w2 the car went to the waypoint after the exit (w2w3), and at
    // w2w3, itself a junction, it goes straight on (no two turns in a row).
    EXPECT_EQ(visit("A", 2), (std::vector<std::string>{"w2w4", "w2w1"}));
    // B's first choice is made at start from w1w1.
    EXPECT_EQ(Get<TrafficCar>("B")->wayPoint->gameObject()->name(), "w1w2");
}

// A scripted path of two exits without looping: the scripted exits first, then random ones.
TEST_F(TrafficWorld, ScriptedPathThenRandomExits) {
    std::vector<json> w1, w2, w3;
    // Chain 1 is a junction at every waypoint with exits to chains 2 (index 0) and 3 (index 1);
    // chains 2 and 3 lead straight back to chain 1's first waypoint.
    const std::string to2 = "LightoFastTraffisys/Ways/w2/w2w1", to3 = "LightoFastTraffisys/Ways/w3/w3w1";
    json c1 = Chain(1, {Way(1, 1, {0, 0, 0}, 100, {to2, to3}), Way(1, 2, {0, 0, 10})});
    json c2 = Chain(2, {Way(2, 1, {10, 0, 0}), Way(2, 2, {10, 0, 10}), Way(2, 3, {10, 0, 20}, 100,
                                                                              {"LightoFastTraffisys/Ways/w1/w1w2"})});
    json c3 = Chain(3, {Way(3, 1, {20, 0, 0}), Way(3, 2, {20, 0, 10}), Way(3, 3, {20, 0, 20}, 100,
                                                                              {"LightoFastTraffisys/Ways/w1/w1w2"})});
    ASSERT_TRUE(Load({Network({c1, c2, c3}), Walker("A", 1, 1, {{"KnowPath", true}, {"path", {1, 0}}})}));
    auto* tc = Get<TrafficCar>("A");
    std::vector<std::string> chains;
    for (int i = 0; i < 40; ++i) {
        Find("A")->transform()->SetPosition(tc->wayPoint->transform()->position());
        tc->changeWayPoint();
        if (tc->TurnPointNow) chains.push_back(tc->wayHolder->gameObject()->name());
    }
    ASSERT_GE(chains.size(), 6u);
    // The first turn at chain 1's junction is scripted exit 1 (chain 3), the next exit 0 (chain 2).
    std::vector<std::string> fromJunction1;
    for (auto& c : chains)
        if (c != "w1") fromJunction1.push_back(c);
    ASSERT_GE(fromJunction1.size(), 4u);
    EXPECT_EQ(fromJunction1[0], "w3");
    EXPECT_EQ(fromJunction1[1], "w2");
    EXPECT_FALSE(tc->KnowPath);
    // Later ones are random: both exits show up.
    bool saw2 = false, saw3 = false;
    for (size_t i = 2; i < fromJunction1.size(); ++i) saw2 |= fromJunction1[i] == "w2", saw3 |= fromJunction1[i] == "w3";
    EXPECT_TRUE(saw2 && saw3);
}

// On real physics: the car laps its chain, its top speed follows the waypoint percentages,
// and it stays on the lane.
TEST_F(TrafficWorld, CarFollowsItsChainAtTheWaypointSpeeds) {
    std::vector<json> ways = Loop(1, 120, 160, 12);
    // The long west side (waypoints heading north) at half speed.
    for (auto& w : ways) {
        float x = w["position"][0].get<float>();
        if (x < -59.f) w["components"][0]["percentspeed"] = 50;
    }
    ASSERT_TRUE(Load({Ground(), Network({Chain(1, ways)}), Car("C", {-60, 0.3f, -70}, 0, 1, 1)}));
    auto* tc = Get<TrafficCar>("C");
    auto* car = Get<CarControllerLighto>("C");
    ASSERT_NE(tc, nullptr);
    const float base = tc->maxSpeed;
    EXPECT_FLOAT_EQ(base, 25.f);
    float worstLane = 0.f, fastWest = 0.f, fastEast = 0.f;
    int lastIndex = tc->CurrentWayPoint, advanced = 0;
    for (int i = 0; i < Frames(60.f); ++i) {
        Step(1);
        Vec3 p = Pos("C");
        // Distance to the rectangle's outline.
        float dx = std::fabs(std::fabs(p.x) - 60.f), dz = std::fabs(std::fabs(p.z) - 80.f);
        float off = std::fabs(p.x) <= 60.f && std::fabs(p.z) <= 80.f ? std::min(dx, dz)
                                                                     : std::max(std::fabs(p.x) - 60.f, std::fabs(p.z) - 80.f);
        if (i > Frames(3.f)) worstLane = std::max(worstLane, off);
        if (p.x < -55.f && std::fabs(p.z) < 50.f) fastWest = std::max(fastWest, car->CurrentSpeed());
        if (p.x > 55.f && std::fabs(p.z) < 50.f) fastEast = std::max(fastEast, car->CurrentSpeed());
        if (tc->CurrentWayPoint != lastIndex) ++advanced, lastIndex = tc->CurrentWayPoint;
    }
    const int n = tc->wayHolder->Count();
    EXPECT_GE(advanced, n) << "a whole lap in a minute";
    EXPECT_LT(worstLane, 4.5f) << "stays near its lane, corners included";
    EXPECT_LE(fastWest, base * 0.5f * 1.08f) << "half speed on the slow side";
    EXPECT_GT(fastEast, fastWest + 2.f) << "faster where the road allows";
}

// A junction with one exit: the car leaves its chain for the other one.
TEST_F(TrafficWorld, CarTakesTheJunctionExit) {
    // Chain 1 heads north along x = 0; at z = 60 its junction sends cars east on chain 2
    // (heading east along z = 80).
    std::vector<json> c1, c2;
    for (int k = 0; k < 6; ++k) c1.push_back(Way(1, k + 1, {0, 0.5f, -60.f + 24.f * k}, 100,
                                                 k == 5 ? std::vector<std::string>{"LightoFastTraffisys/Ways/w2/w2w1"}
                                                        : std::vector<std::string>{}));
    for (int k = 0; k < 15; ++k) c2.push_back(Way(2, k + 1, {12.f + 20.f * k, 0.5f, 80.f}, 100, {}, 90));
    ASSERT_TRUE(Load({Ground(), Network({Chain(1, c1), Chain(2, c2)}), Car("C", {0, 0.3f, -70}, 0, 1, 0)}));
    Step(Frames(20.f));
    auto* tc = Get<TrafficCar>("C");
    EXPECT_EQ(tc->wayHolder->gameObject()->name(), "w2");
    Vec3 p = Pos("C");
    EXPECT_GT(p.x, 40.f);
    EXPECT_NEAR(p.z, 80.f, 4.f);
}

// The front sensor: stop behind an obstacle, drive on once it is gone; two obstacles keep
// the car stopped until both have left; the player's helicopter in front gets a horn.
TEST_F(TrafficWorld, FrontSensorStopsHonksAndReleases) {
    std::vector<json> c1;
    for (int k = 0; k < 30; ++k) c1.push_back(Way(1, k + 1, {0, 0.5f, -100.f + 15.f * k}));
    ASSERT_TRUE(Load({Ground(), Network({Chain(1, c1)}), Car("C", {0, 0.3f, -100}, 0, 1, 1),
                      Block("Crate", 10, {0, 1, -40}), Block("Crate2", 10, {0, 1, -37}),
                      Block("Heli", 8, {0, 1.5f, 400})}));
    auto* car = Get<CarControllerLighto>("C");
    auto* checker = Find("C/AIChecker")->GetComponent<AIChecker>();
    Step(Frames(15.f));
    EXPECT_LT(std::fabs(car->CurrentSpeed()), 0.3f);
    EXPECT_LT(Pos("C").z, -43.f) << "stopped short of the crates";
    EXPECT_GT(Pos("C").z, -60.f) << "after driving up to them";
    EXPECT_EQ(checker->count, 2);
    // One crate goes: still stopped.
    wf::DestroyImmediate(Find("Crate"));
    Step(Frames(3.f));
    EXPECT_LT(std::fabs(car->CurrentSpeed()), 0.3f);
    // The other too: drives on.
    wf::DestroyImmediate(Find("Crate2"));
    Step(Frames(6.f));
    EXPECT_GT(car->CurrentSpeed(), 5.f);
    EXPECT_EQ(checker->beeps(), 0);
    // The helicopter ahead: stops and honks once while it stays.
    Find("Heli")->transform()->SetPosition(Pos("C") + Vec3(0, 1.5f, 30.f));
    Step(Frames(10.f));
    EXPECT_LT(std::fabs(car->CurrentSpeed()), 0.5f);
    EXPECT_EQ(checker->beeps(), 1);
}

// Give way: a road clearer touching the car's trigger sends it 8 m to its right, stopped.
TEST_F(TrafficWorld, GiveWayPullsOverToTheRightAndStops) {
    std::vector<json> c1;
    for (int k = 0; k < 40; ++k) c1.push_back(Way(1, k + 1, {0, 0.5f, -100.f + 15.f * k}));
    json clearer = {{"name", "Clearer"},
                    {"layer", 22},
                    {"position", {0, 1, 300}},
                    {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}},
                                                {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 2}}})}};
    ASSERT_TRUE(Load({Ground(), Network({Chain(1, c1)}), Car("C", {0, 0.3f, -100}, 0, 1, 1), clearer}));
    Step(Frames(6.f));
    ASSERT_GT(Get<CarControllerLighto>("C")->CurrentSpeed(), 5.f);
    const Vec3 at = Pos("C");
    Find("Clearer")->transform()->SetPosition(at + Vec3(0, 0, -3));
    Step(2);
    EXPECT_FALSE(Get<TrafficCar>("C")->enabled());
    Step(Frames(12.f));
    auto* ai = Get<CarAIControlLighto>("C");
    EXPECT_FALSE(ai->driving);
    EXPECT_LT(std::fabs(Get<CarControllerLighto>("C")->CurrentSpeed()), 0.3f);
    EXPECT_GT(Pos("C").x, 5.f) << "pulled over to the right (+x when heading north)";
    EXPECT_LT(Pos("C").x, 11.f);
}

// A waypoint the car has driven past, close by and beyond the waypoint's own line, counts as
// reached (a long vehicle that went wide of it would circle it otherwise); one it has not
// crossed, or one far behind, does not.
TEST_F(TrafficWorld, AWaypointDrivenPastCountsAsReached) {
    struct Case {
        Vec3 at;
        float yaw;
        bool reached;
    };
    for (const Case& c : {Case{{8, 0.5f, -2}, 0, true}, Case{{8, 0.5f, -2}, 180, false}, Case{{0, 0.5f, -30}, 0, false},
                          Case{{3, 0.5f, 10}, 0, false}}) {
        std::vector<json> ways = {Way(1, 1, {0, 0.5f, -50}), Way(1, 2, c.at, 100, {}, c.yaw), Way(1, 3, {0, 0.5f, 40}),
                                  Way(1, 4, {0, 0.5f, 80})};
        ASSERT_TRUE(Load({Ground(), Network({Chain(1, ways)}), Car("C", {0, 0.3f, 0}, 0, 1, 0)}));
        Step(2);
        EXPECT_EQ(Get<TrafficCar>("C")->CurrentWayPoint, c.reached ? 2 : 1) << c.at.x << ", " << c.at.z << " facing " << c.yaw;
        wf::Engine::Shutdown();
        SetUp();
    }
}

// A T-junction: a car going straight north and an oncoming car turning left across its lane
// into the side road arrive together. They take the junction one after the other instead of
// meeting in the middle (where, nose to nose, each in the other's front sensor, they would
// wait for each other for good).
TEST_F(TrafficWorld, OncomingCarsTakeAJunctionInTurn) {
    const std::string root = "LightoFastTraffisys/Ways/";
    std::vector<json> north, south, east;
    const float zs[] = {-70, -58, -46, -34, -22, -10, 10, 22, 34, 46};
    for (int i = 0; i < 10; ++i) {
        std::vector<std::string> turns;
        if (i == 5) turns = {root + "w1/w1w7"};  // straight on
        north.push_back(Way(1, i + 1, {2.5f, 0.5f, zs[i]}, i == 5 ? 45.f : 100.f, turns, 0.f));
    }
    for (int i = 0; i < 10; ++i) {
        std::vector<std::string> turns;
        if (i == 5) turns = {root + "w3/w3w1"};  // left into the side road
        south.push_back(Way(2, i + 1, {-2.5f, 0.5f, -zs[i]}, i == 5 ? 45.f : 100.f, turns, 180.f));
    }
    for (int i = 0; i < 6; ++i) east.push_back(Way(3, i + 1, {10.f + 12.f * float(i), 0.5f, -2.5f}, 100.f, {}, 90.f));
    // The straight car a little behind, so that it arrives while the other one turns.
    for (float behind : {0.f, 4.f, 8.f, 12.f}) {
    SCOPED_TRACE("north car " + std::to_string(behind) + " m behind");
    ASSERT_TRUE(Load({Ground(), Network({Chain(1, north), Chain(2, south), Chain(3, east)}, {{"maxCount", 0}}),
                      Car("North", {2.5f, 0.6f, -52.f - behind}, 0.f, 1, 2), Car("South", {-2.5f, 0.6f, 52.f}, 180.f, 2, 2)}));
    bool northThrough = false, southThrough = false;
    float closest = 1e9f;
    for (int i = 0; i < Frames(45.f) && !(northThrough && southThrough); ++i) {
        Step(1);
        const Vec3 n = Pos("North"), s = Pos("South");
        closest = std::min(closest, std::hypot(n.x - s.x, n.z - s.z));
        northThrough |= n.z > 30.f && std::fabs(n.x - 2.5f) < 2.5f;
        southThrough |= s.x > 30.f && std::fabs(s.z + 2.5f) < 2.5f;
    }
    EXPECT_TRUE(northThrough) << "north car at " << Pos("North").x << ", " << Pos("North").z;
    EXPECT_TRUE(southThrough) << "turning car at " << Pos("South").x << ", " << Pos("South").z;
    // Together they pass within 3-5 m of each other, one braking hard in the other's way.
    EXPECT_GT(closest, 4.5f) << "one waited for the other";
    for (const char* c : {"North", "South"}) {
        EXPECT_FALSE(Get<TrafficCar>(c)->waitingAtJunction()) << c;
        EXPECT_FALSE(Get<TrafficCar>(c)->crossingJunction()) << c << " left the junction";
    }
    }
}

// A long vehicle does not take an exit tighter than its turning circle (it would swing
// across the other lanes and wedge itself in the junction); a car takes either.
TEST_F(TrafficWorld, ABusKeepsToTheExitsItCanTurnInto) {
    const std::string root = "LightoFastTraffisys/Ways/";
    json c1 = Chain(1, {Way(1, 1, {0, 0.5f, 0}), Way(1, 2, {0, 0.5f, 12}),
                        Way(1, 3, {0, 0.5f, 24}, 45, {root + "w1/w1w4", root + "w2/w2w1"}), Way(1, 4, {0, 0.5f, 36}),
                        Way(1, 5, {0, 0.5f, 48})});
    // The second exit doubles back to the right: an arc of about 4.5 m radius.
    json c2 = Chain(2, {Way(2, 1, {6, 0.5f, 26}, 30, {}, 120), Way(2, 2, {9, 0.5f, 22}, 30, {}, 180),
                        Way(2, 3, {9, 0.5f, 10}, 100, {}, 180)});
    ASSERT_TRUE(Load({Ground(), Network({c1, c2}, {{"maxCount", 0}}), Car("Bus", {0, 0.6f, -30}, 0, 1, 0, {}, "traffic/Bus"),
                      Car("Car", {-30, 0.6f, -30}, 0, 1, 0)}));
    auto* junction = Find(root + "w1/w1w3")->GetComponent<Waypoint>();
    EXPECT_GT(TrafficCar::ExitRadius(junction, 0), 1000.f) << "straight on";
    EXPECT_NEAR(TrafficCar::ExitRadius(junction, 1), 4.6f, 0.3f);
    auto exits = [&](const char* name) {
        auto* tc = Get<TrafficCar>(name);
        std::set<std::string> seen;
        for (int i = 0; i < 40; ++i) {
            tc->PlaceOnRoute(Get<Waypoints_Holder>(root + "w1"), 1);
            Find(name)->transform()->SetPosition(tc->wayPoint->transform()->position());
            tc->changeWayPoint();
            seen.insert(tc->wayHolder->gameObject()->name());
        }
        return seen;
    };
    EXPECT_GT(Get<TrafficCar>("Bus")->TurningRadius(), 6.f);
    EXPECT_LT(Get<TrafficCar>("Car")->TurningRadius(), 4.5f);
    EXPECT_EQ(exits("Bus"), (std::set<std::string>{"w1"}));
    EXPECT_EQ(exits("Car"), (std::set<std::string>{"w1", "w2"}));
}

// A car whose way across is taken rolls up to its line and stands there, its nose
// junctionStop short of the junction waypoint: neither in the mouth of the junction, where
// the turning car sweeps, nor stopped far back where it asked.
TEST_F(TrafficWorld, ACarWaitingForItsWayStandsAtItsLine) {
    const std::string root = "LightoFastTraffisys/Ways/";
    std::vector<json> north, south, east;
    const float zs[] = {-70, -58, -46, -34, -22, -10, 10, 22, 34, 46};
    for (int i = 0; i < 10; ++i)
        north.push_back(Way(1, i + 1, {2.5f, 0.5f, zs[i]}, i == 5 ? 45.f : 100.f,
                            i == 5 ? std::vector<std::string>{root + "w1/w1w7"} : std::vector<std::string>{}, 0.f));
    for (int i = 0; i < 10; ++i)
        south.push_back(Way(2, i + 1, {-2.5f, 0.5f, -zs[i]}, i == 5 ? 45.f : 100.f,
                            i == 5 ? std::vector<std::string>{root + "w3/w3w1"} : std::vector<std::string>{}, 180.f));
    for (int i = 0; i < 6; ++i) east.push_back(Way(3, i + 1, {10.f + 12.f * float(i), 0.5f, -2.5f}, 100.f, {}, 90.f));
    // The turning car is at the junction first; the straight one comes up while it turns.
    int cases = 0;
    for (float start : {-50.f, -45.f, -40.f, -35.f}) {
    SCOPED_TRACE("north car from z = " + std::to_string(start));
    ASSERT_TRUE(Load({Ground(), Network({Chain(1, north), Chain(2, south), Chain(3, east)}, {{"maxCount", 0}}),
                      Car("North", {2.5f, 0.6f, start}, 0.f, 1, start < -46.f ? 2 : 3), Car("South", {-2.5f, 0.6f, 30.f}, 180.f, 2, 4)}));
    auto* car = Get<TrafficCar>("North");
    const float junctionZ = -10.f;
    float waited = 0.f, nearest = 1e9f, lastNose = 1e9f;
    for (int i = 0; i < Frames(30.f) && Pos("North").z < 20.f; ++i) {
        Step(1);
        if (!car->waitingAtJunction()) continue;
        waited += Dt();
        // The car's nose: its centre plus half its length (probes at its ends).
        const float nose = junctionZ - (Pos("North").z + 2.5f);
        nearest = std::min(nearest, nose);
        lastNose = nose;
    }
    EXPECT_GT(Pos("North").z, 20.f) << "it went across";
    if (waited < 1.f) continue;
    ++cases;
    EXPECT_GT(nearest, car->junctionStop - 1.5f) << "it kept out of the junction";
    EXPECT_LT(lastNose, car->junctionStop + 2.5f) << "and stood at its line, not where it asked";
    }
    EXPECT_GT(cases, 0) << "in none of the cases did the north car have to wait";
}
