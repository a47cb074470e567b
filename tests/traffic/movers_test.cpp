// The mission movers: checkpoint groups, the boat on the water and the computer-flown
// helicopter.
#include <cmath>
#include "TrafficWorld.h"
#include "game/traffic/AIMain.h"
#include "game/traffic/AiHelicopter.h"
#include "game/traffic/BoatMove.h"
#include "engine/physics/Physics.h"

using wf::Vec3;

namespace {
json Group(const std::string& name, Vec3 p, const std::string& next, std::vector<Vec3> markers = {}) {
    json g = {{"name", name}, {"position", {p.x, p.y, p.z}}, {"children", json::array()}};
    json c = {{"type", "AIChecks"}, {"minDistanceOK", 15}};
    if (!next.empty()) c["nextId"] = next;
    g["components"] = json::array({c});
    int i = 0;
    for (Vec3 m : markers) {
        Vec3 local = m - p;  // markers are given in world space
        g["children"].push_back({{"name", "m" + std::to_string(++i)}, {"position", {local.x, local.y, local.z}}});
    }
    return g;
}
json Sea() {
    return {{"name", "Water"},
            {"layer", 4},
            {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {3000, 8, 3000}},
                                         {"center", {0, -4, 0}}}})}};
}
}  // namespace

// Mode 1 takes the marker nearest the last goal, mode 0 any marker but the group's own
// position; a group with fewer than two entries yields the origin.
TEST_F(TrafficWorld, CheckpointGroupGoals) {
    ASSERT_TRUE(Load({Group("G", {100, 0, 0}, "Lone", {{100, 0, 50}, {150, 0, 0}, {60, 0, -30}}),
                      Group("Lone", {5, 5, 5}, "")}));
    auto* g = Get<AIChecks>("G");
    ASSERT_EQ(g->allPos.size(), 4u);
    struct Case {
        Vec3 last;
        Vec3 want;
    };
    for (const Case& c : {Case{{100, 0, 80}, {100, 0, 50}}, Case{{200, 9, 0}, {150, 0, 0}}, Case{{0, 0, -50}, {60, 0, -30}}}) {
        Vec3 got = g->getGoal(1, c.last);
        EXPECT_LT(wf::Vector3::Distance(got, c.want), 0.01f);
    }
    for (int i = 0; i < 50; ++i) EXPECT_GT(wf::Vector3::Distance(g->getGoal(0, {}), {100, 0, 0}), 1.f);
    EXPECT_EQ(Get<AIChecks>("Lone")->getGoal(1, {9, 9, 9}), Vec3(0.f));
}

// A boat runs its route of three groups on the water surface and finishes at the last.
TEST_F(TrafficWorld, BoatStaysOnTheWaterAndReachesItsCheckpoints) {
    json boat = {{"template", "movers/Boat"},
                 {"name", "B"},
                 {"position", {0, 2, 0}},
                 {"overrides", {{".", {{"BoatMove", {{"firstCheck", "C1"}, {"MAXSPEED", 12}, {"MAXTURN", 30}}}}}}}};
    ASSERT_TRUE(Load({Sea(), Group("C1", {0, 0, 150}, "C2"), Group("C2", {120, 0, 260}, "C3"), Group("C3", {250, 0, 200}, ""),
                      boat}));
    auto* b = Get<BoatMove>("B");
    float lo = 1e9f, hi = -1e9f;
    int t = 0;
    for (; t < Frames(120.f) && !b->isFinnish; ++t) {
        Step(1);
        if (t > Frames(2.f)) lo = std::min(lo, Pos("B").y), hi = std::max(hi, Pos("B").y);
    }
    EXPECT_TRUE(b->isFinnish) << "at " << Pos("B").x << ", " << Pos("B").z;
    EXPECT_NEAR(lo, 2.f, 0.2f);
    EXPECT_NEAR(hi, 2.f, 0.2f);
    Vec3 p = Pos("B");
    EXPECT_LT(std::hypot(p.x - 250.f, p.z - 200.f), 16.f);
    // Finished: it stays where it is.
    Step(Frames(3.f));
    EXPECT_LT(wf::Vector3::Distance(Pos("B"), p), 0.01f);
}

// The flown helicopter: through a route of points, then down onto the last one.
TEST_F(TrafficWorld, ComputerHelicopterFliesItsRouteAndLands) {
    json route = {{"name", "Route"},
                  {"children", json::array({{{"name", "P1"}, {"position", {0, 40, 120}}},
                                            {{"name", "P2"}, {"position", {120, 60, 140}}},
                                            {{"name", "Pad"}, {"position", {140, 0.2, 20}}}})}};
    json heli = {{"template", "movers/AiHelicopter"},
                 {"name", "AI"},
                 {"position", {0, 30, 0}},
                 {"components", json::array({{{"type", "AiRouteFlyer"}, {"route", "Route"}, {"reachDistance", 8},
                                              {"loop", false}, {"landAtEnd", true}}})}};
    ASSERT_TRUE(Load({Ground(), route, heli}));
    auto* f = Get<AiRouteFlyer>("AI");
    int reached = 0;
    for (int t = 0; t < Frames(150.f) && !f->landed; ++t) {
        Step(1);
        reached = std::max(reached, f->current);
    }
    EXPECT_EQ(reached, 2) << "passed both route points";
    ASSERT_TRUE(f->landed) << "at " << Pos("AI").x << ", " << Pos("AI").y << ", " << Pos("AI").z;
    Vec3 p = Pos("AI");
    EXPECT_LT(std::hypot(p.x - 140.f, p.z - 20.f), 6.f);
    EXPECT_LT(p.y, 1.5f);
}

// The U-turn: ends at (1 - cos 165°) x 90 degrees with 30 °/s left in the turn's direction;
// a second U-turn command while one runs is ignored.
TEST_F(TrafficWorld, HelicopterUturn) {
    json heli = {{"template", "movers/AiHelicopter"}, {"name", "AI"}, {"position", {0, 30, 0}}};
    ASSERT_TRUE(Load({heli}));
    auto* m = Get<AiMove>("AI");
    auto* p = Get<AiPhysique>("AI");
    const float yaw0 = Find("AI")->transform()->eulerAngles().y;
    m->Uturn(1);
    Step(3);
    m->Uturn(-1);
    EXPECT_EQ(p->makeDemiTour, 1);
    while (p->makeDemiTour != 0) Step(1);
    const float turned = wf::Mathf::DeltaAngle(yaw0, Find("AI")->transform()->eulerAngles().y);
    const float want = (1.f - std::cos(165.f * wf::Mathf::Deg2Rad)) * 90.f;  // 176.9
    EXPECT_NEAR(wf::Mathf::DeltaAngle(0.f, turned), wf::Mathf::DeltaAngle(0.f, want), 0.5f);
    EXPECT_NEAR(p->vitesseX, 30.f, 35.f * Dt() + 0.01f);
}
// The sea's collider is one box 9000 m across: a ray cast down onto it from anywhere over the
// map must hit its top, as the boats' probes do every step.

TEST_F(TrafficWorld, RaysDownOntoTheSeaBoxAlwaysHitItsTop) {
    json water = {{"name", "Water"},
                  {"layer", 4},
                  {"components", json::array({{{"type", "BoxCollider"}, {"size", {9000, 8, 9000}}, {"center", {0, -4, 0}},
                                               {"isTrigger", true}}})}};
    ASSERT_TRUE(Load({water}));
    int misses = 0, wrong = 0, rays = 0;
    std::string first;
    for (float x = -4400.f; x <= 4400.f; x += 37.3f)
        for (float z = -4400.f; z <= 4400.f; z += 41.9f) {
            ++rays;
            wf::RaycastHit hit;
            if (!wf::Physics::Raycast({x, 22.f, z}, wf::Vector3::down, hit, 50.f, 1 << 4, wf::QueryTriggerInteraction::Collide)) {
                if (misses++ == 0) first = std::to_string(x) + ", " + std::to_string(z);
            } else if (std::fabs(hit.point.y) > 0.05f) {
                ++wrong;
            }
        }
    EXPECT_EQ(misses, 0) << "of " << rays << ", first at " << first;
    EXPECT_EQ(wrong, 0);
}
