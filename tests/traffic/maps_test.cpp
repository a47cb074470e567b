// The movers on the real flight maps, headless: a car on a generated lane stops behind a
// blocker and goes on, pulls over when a road clearer comes; the boats cross the sea on
// the water; the computer-flown helicopter flies round its route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/AIMain.h"
#include "game/traffic/AiHelicopter.h"
#include "game/traffic/BoatMove.h"
#include "game/traffic/CarAIControlLighto.h"
#include "game/traffic/CarControllerLighto.h"
#include "game/traffic/InstDestroyTraffic.h"
#include "game/traffic/LigtoFastTraffic.h"
#include "game/traffic/TrafficCar.h"
#include "game/traffic/Waypoint.h"
#include "game/core/MissionLaunch.h"
#include "tests/traffic/TurningLoops.h"

using wf::Vec3;

namespace {
float Dt() { return wf::Time::fixedDeltaTime(); }
void Play(float seconds) {
    for (int i = 0, n = int(seconds / Dt() + 0.5f); i < n; ++i) wf::Engine::Frame(Dt());
}
float Across(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class OnMap : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.seed = 3;
        wf::Engine::Init(o);
        MissionLaunch::noTutorial = true;  // the map without the first-start lesson
        ASSERT_TRUE(wf::SceneManager::LoadSceneNow("FreeFlight" + std::to_string(GetParam())));
        wf::Engine::Frame(Dt());
        wf::GameObject* sys = wf::GameObject::Find("LightoFastTraffisys");
        ASSERT_NE(sys, nullptr);
        mgr = sys->GetComponent<LigtoFastTraffic>();
        ASSERT_NE(mgr, nullptr);
    }
    void TearDown() override {
        LigtoFastTraffic::ClearFlags();
        wf::Engine::Shutdown();
    }

    // The start of the longest run of plain full-speed waypoints (no junction, no bend)
    // on any lane at least 150 m from the player: chain and 0-based index.
    std::pair<Waypoints_Holder*, int> LongStraight() const {
        Vec3 player = wf::GameObject::Find("Player")->transform()->position();
        Waypoints_Holder* best = nullptr;
        int bestAt = 0, bestLen = 0;
        for (auto& h : mgr->wayholders) {
            const int n = h->Count();
            for (int i = 0; i < n; ++i) {
                int len = 0;
                while (len < n) {
                    Waypoint* w = h->At((i + len) % n);
                    if (!w->Turns.empty() || w->percentspeed < 100.f) break;
                    if (Across(w->transform()->position(), player) < 150.f) break;
                    ++len;
                }
                if (len > bestLen) best = h.get(), bestAt = i, bestLen = len;
            }
        }
        return {best, bestAt};
    }
    // A scripted traffic car (not the manager's) put on `h` at `index`, on the road.
    wf::GameObject* CarOnLane(Waypoints_Holder* h, int index, const std::string& kind = "traffic/Car") {
        Waypoint* w = h->At(index);
        Vec3 a = w->transform()->position(), b = h->At((index + 1) % h->Count())->transform()->position();
        Vec3 d = b - a;
        d.y = 0.f;
        wf::GameObject* car = wf::Instantiate(wf::Resources::LoadPrefab(kind), a, wf::Quaternion::LookRotation(d));
        car->GetComponent<TrafficCar>()->PlaceOnRoute(h, index);
        car->GetComponent<InstDestroyTraffic>()->SP = w->transform();
        return car;
    }
    static wf::GameObject* Box(const std::string& name, int layer, Vec3 at, bool trigger) {
        auto* g = wf::GameObject::Create(name);
        g->SetLayer(layer);
        g->transform()->SetPosition(at);
        g->AddComponent<wf::Rigidbody>()->isKinematic = true;
        auto* c = g->AddComponent<wf::BoxCollider>();
        c->SetSize({3, 2, 2});
        c->SetIsTrigger(trigger);
        return g;
    }
    // Horizontal distance from p to the lane `h` (its segments from waypoint to waypoint).
    static float FromLane(Waypoints_Holder* h, Vec3 p) {
        float best = 1e9f;
        for (int i = 0; i < h->Count(); ++i) {
            Vec3 a = h->At(i)->transform()->position(), b = h->At((i + 1) % h->Count())->transform()->position();
            a.y = b.y = p.y = 0.f;
            Vec3 ab = b - a;
            float t = wf::Mathf::Clamp01(wf::Vector3::Dot(p - a, ab) / std::max(1e-6f, wf::Vector3::Dot(ab, ab)));
            best = std::min(best, wf::Vector3::Distance(p, a + ab * t));
        }
        return best;
    }

    LigtoFastTraffic* mgr = nullptr;
};
}  // namespace

// On a generated lane: drives, stops behind a crate on the road, drives on once it is
// gone; then a road clearer behind it sends it to the side of the road, stopped.
TEST_P(OnMap, CarOnALaneStopsForABlockerAndGivesWay) {
    mgr->maxCount = 0;  // the roads to itself
    auto [h, at] = LongStraight();
    ASSERT_NE(h, nullptr);
    wf::GameObject* car = CarOnLane(h, at);
    auto* ctl = car->GetComponent<CarControllerLighto>();
    Play(6.f);
    ASSERT_GT(ctl->CurrentSpeed(), 4.f) << "drives off along " << h->gameObject()->name();
    ASSERT_LT(FromLane(h, car->transform()->position()), 3.f);

    // A crate on the lane 30 m ahead.
    const Vec3 fwd = car->transform()->forward();
    wf::GameObject* crate = Box("Crate", 10, car->transform()->position() + fwd * 30.f + Vec3(0, 1, 0), false);
    const Vec3 cratePos = crate->transform()->position();
    Play(10.f);
    EXPECT_LT(std::fabs(ctl->CurrentSpeed()), 0.3f) << "stopped";
    EXPECT_GT(Across(car->transform()->position(), cratePos), 2.5f) << "short of the crate";
    EXPECT_FALSE(car->GetComponent<TrafficCar>()->stuck()) << "a scripted car is never taken off";
    wf::DestroyImmediate(crate);
    Play(6.f);
    EXPECT_GT(ctl->CurrentSpeed(), 4.f) << "drives on";
    EXPECT_LT(FromLane(h, car->transform()->position()), 3.f);

    // Give way.
    const Vec3 before = car->transform()->position();
    wf::GameObject* clearer = Box("Clearer", 22, before - car->transform()->forward() * 3.f + Vec3(0, 1, 0), true);
    Play(0.1f);
    wf::DestroyImmediate(clearer);
    Play(12.f);
    EXPECT_FALSE(car->GetComponent<CarAIControlLighto>()->driving);
    EXPECT_LT(std::fabs(ctl->CurrentSpeed()), 0.3f);
    EXPECT_GT(FromLane(h, car->transform()->position()), 4.f) << "pulled over off the lane";
    EXPECT_GT(car->transform()->up().y, 0.9f);
}

// Every turning loop at a road's end, driven by the longest vehicles: a bus and a truck
// put on the lane a few waypoints before each loop they can take go round it and back
// along the road, never farther from the lane than a car's centre may be (the trace's "off
// the road"), and never left standing. A loop too tight for one (a small loop between the
// houses at the end of a town street) is kept out of its routes: it fades out when it is
// spawned on the way there. (They used to swing 5-7 m wide of loops tighter than they can
// turn, over the verge and into the trees, or crawl to them at walking pace.)
TEST_P(OnMap, LongVehiclesTurnInEveryLoop) {
    mgr->maxCount = 0;
    struct Loop {
        Waypoints_Holder* h;
        int first;
    };
    std::vector<Loop> loops;
    for (auto& h : mgr->wayholders) {
        const int n = h->Count();
        for (int i = 0; i < n; ++i)
            if (turningloops::InLoop(h.get(), i) && !turningloops::InLoop(h.get(), (i + n - 1) % n))
                loops.push_back({h.get(), i});
    }
    ASSERT_GE(loops.size(), 8u);
    // A few waypoints before the loop, after the last junction before it.
    auto startOf = [](const Loop& l) {
        const int n = l.h->Count();
        int at = l.first;
        for (int k = 0; k < 3 && l.h->At((at - 1 + n) % n)->Turns.empty(); ++k) at = (at - 1 + n) % n;
        return at;
    };
    // In batches of loops far apart, so that the cars do not meet at a junction on the way.
    std::vector<std::vector<Loop>> batches;
    for (const Loop& l : loops) {
        const Vec3 p = l.h->At(l.first)->transform()->position();
        auto apart = [&](const std::vector<Loop>& b) {
            for (const Loop& o : b)
                if (Across(o.h->At(o.first)->transform()->position(), p) < 150.f) return false;
            return true;
        };
        auto it = std::find_if(batches.begin(), batches.end(), apart);
        if (it == batches.end()) batches.push_back({l});
        else it->push_back(l);
    }
    for (const char* kind : {"traffic/Bus", "traffic/Truck", "traffic/Car", "traffic/Van"}) {
        size_t taken = 0;
        for (const auto& batch : batches) {
            std::vector<wf::GameObject*> cars;
            std::vector<Loop> on;
            for (const Loop& l : batch) {
                wf::GameObject* car = CarOnLane(l.h, startOf(l), kind);
                if (car->GetComponent<TrafficCar>()->CanDriveAhead(l.h, startOf(l))) {
                    cars.push_back(car);
                    on.push_back(l);
                } else {
                    wf::DestroyImmediate(car);
                }
            }
            taken += on.size();
            std::vector<float> worst(cars.size(), 0.f);
            std::vector<bool> round(cars.size(), false), gone(cars.size(), false);
            for (int s = 0; s < 45 * 4; ++s) {
                Play(0.25f);
                for (size_t i = 0; i < cars.size(); ++i) {
                    // Round: heading for a waypoint of the lane back; gone on beyond it.
                    const Loop& l = on[i];
                    auto* tc = cars[i]->GetComponent<TrafficCar>();
                    for (int k = 6; k < 8; ++k) round[i] = round[i] || tc->wayPoint.get() == l.h->At((l.first + k) % l.h->Count());
                    gone[i] = gone[i] || tc->wayHolder.get() != l.h || tc->wayPoint.get() == l.h->At((l.first + 8) % l.h->Count());
                    if (!gone[i]) worst[i] = std::max(worst[i], mgr->DistanceToLane(cars[i]->transform()->position()));
                }
            }
            for (size_t i = 0; i < cars.size(); ++i) {
                const std::string where = std::string(kind) + " round the loop at " + on[i].h->At(on[i].first)->gameObject()->name();
                EXPECT_LE(worst[i], LigtoFastTraffic::kOffroad) << where;
                EXPECT_TRUE(round[i] || gone[i]) << where << ": not round";
            }
            for (auto* c : cars) wf::DestroyImmediate(c);
            Play(0.1f);
        }
        // Cars and vans turn in every loop; the bus and the truck in the big ones.
        if (std::string(kind) == "traffic/Car" || std::string(kind) == "traffic/Van") EXPECT_EQ(taken, loops.size()) << kind;
        else EXPECT_GE(taken * 3, loops.size()) << kind << ": a third of the loops are big enough for it";
    }
}

// The map's boats: over a minute and a half on the sea, always over water deeper than a
// metre and floating on it, each through several checkpoints of its route.
TEST_P(OnMap, BoatsCrossTheSeaOnTheWater) {
    std::vector<BoatMove*> boats = wf::FindObjectsOfType<BoatMove>(false);
    ASSERT_GE(boats.size(), 1u);
    const float sea = wf::GameObject::Find("Water")->transform()->position().y;
    std::vector<int> checks(boats.size(), 0);
    std::vector<AIChecks*> last(boats.size(), nullptr);
    std::vector<Vec3> start;
    for (auto* b : boats) start.push_back(b->transform()->position());
    for (int s = 0; s < 90; ++s) {
        Play(1.f);
        for (size_t i = 0; i < boats.size(); ++i) {
            Vec3 p = boats[i]->transform()->position();
            // The ground under the boat (its own hull is on the ground layer too).
            float bottom = -1e9f;
            for (const wf::RaycastHit& h : wf::Physics::RaycastAll(p + Vec3(0, 20, 0), wf::Vector3::down, 200.f, 1 << 9))
                if (h.collider->transform()->root() != boats[i]->transform()->root()) bottom = std::max(bottom, h.point.y);
            ASSERT_LT(bottom, sea - 1.f) << boats[i]->gameObject()->name() << " over land at " << p.x << ", " << p.z;
            if (s > 3) { EXPECT_NEAR(p.y, sea + 2.f, 0.3f) << "floats on the surface"; }
            if (boats[i]->currentCheck.get() != last[i]) ++checks[i], last[i] = boats[i]->currentCheck.get();
        }
    }
    for (size_t i = 0; i < boats.size(); ++i) {
        EXPECT_GE(checks[i], 4) << boats[i]->gameObject()->name() << " passes its checkpoints";
        EXPECT_FALSE(boats[i]->isFinnish) << "the sea route is a loop";
        EXPECT_GT(Across(boats[i]->transform()->position(), start[i]), 100.f);
    }
}

// The helicopter circling the town: round its points, well above the ground.
TEST_P(OnMap, ComputerHelicopterFliesRoundItsRoute) {
    wf::GameObject* ai = wf::GameObject::Find("AI");
    ASSERT_NE(ai, nullptr);
    auto* flyer = ai->GetComponent<AiRouteFlyer>();
    ASSERT_NE(flyer, nullptr);
    int reached = 0, lastPoint = flyer->current;
    float lowest = 1e9f;
    for (int s = 0; s < 120; ++s) {
        Play(1.f);
        if (flyer->current != lastPoint) ++reached, lastPoint = flyer->current;
        Vec3 p = ai->transform()->position();
        wf::RaycastHit hit;
        if (wf::Physics::Raycast(p, wf::Vector3::down, hit, 500.f, 1 << 9)) lowest = std::min(lowest, hit.distance);
    }
    EXPECT_GE(reached, 4) << "points reached in two minutes";
    EXPECT_GT(lowest, 20.f) << "clear of the ground and the roofs";
    EXPECT_FALSE(flyer->landed);
}

// The car accident of the map's firefighting mission: traffic coming up the lane stops
// behind the burning wreck instead of driving through it, and no car is spawned inside it.
TEST_P(OnMap, TrafficStopsBehindTheBurningWreck) {
    mgr->maxCount = 0;
    const std::string content = GetParam() == 1 ? "mission/M14_Content" : "mission/M28_Content";
    wf::GameObject* mission = wf::Instantiate(wf::Resources::LoadPrefab(content), Vec3(0.f), wf::Quaternion::identity());
    ASSERT_NE(mission, nullptr) << content;
    Play(0.1f);
    wf::Transform* wreck = mission->transform()->Find("Mission/AllFire/Fire1/Car");
    ASSERT_NE(wreck, nullptr);
    const Vec3 at = wreck->position();
    // The lane through the wreck: its nearest waypoint, and a car five waypoints back.
    Waypoints_Holder* lane = nullptr;
    int index = 0;
    float nearest = 1e9f;
    for (auto& h : mgr->wayholders)
        for (int i = 0; i < h->Count(); ++i)
            if (float d = Across(h->At(i)->transform()->position(), at); d < nearest) nearest = d, lane = h.get(), index = i;
    ASSERT_LT(nearest, 4.f) << "the wreck stands on a lane";
    EXPECT_TRUE(lane->At(index)->disabledForSpawn) << "no spawning inside the wreck";
    wf::GameObject* car = CarOnLane(lane, (index - 5 + lane->Count()) % lane->Count());
    float closest = 1e9f;
    for (int s = 0; s < 25 * 10; ++s) {
        Play(0.1f);
        closest = std::min(closest, Across(car->transform()->position(), at));
    }
    EXPECT_GT(closest, 2.5f) << "never inside the wreck";
    const Vec3 along = lane->At((index + 1) % lane->Count())->transform()->position() - lane->At(index)->transform()->position();
    EXPECT_LT(wf::Vector3::Dot(car->transform()->position() - at, along), 0.f) << "still behind it";
    EXPECT_LT(std::fabs(car->GetComponent<CarControllerLighto>()->CurrentSpeed()), 0.3f) << "and waits there";
    // Cleared away with the mission: the lane is free for spawning again.
    wf::DestroyImmediate(car);
    wf::DestroyImmediate(mission);
    Play(0.1f);
    EXPECT_FALSE(lane->At(index)->disabledForSpawn);
}

INSTANTIATE_TEST_SUITE_P(BothMaps, OnMap, ::testing::Values(1, 2));
