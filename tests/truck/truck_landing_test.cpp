// Landing on the moving truck: the real flatbed truck driven by its computer driver on a flat
// field, the real helicopter set down on its deck while it drives. The landing holds, is
// timed and wins 2 s later; facing backwards gives 3 stars; the truck reaching the end of its
// route loses the mission; the pad zone's slow mode lasts until the last collider has left.
#include <cmath>

#include "../flight/FlightFixture.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "game/core/OneMission.h"
#include "game/missions/TruckMain.h"
#include "game/screens/Write.h"
#include "game/traffic/AIMain.h"

using nlohmann::json;
using wf::Vec3;

namespace {
// Stands in for the mission manager: the game time of the win or the loss.
struct TruckEndProbe : public wf::Component {
    float wonAt = -1.f, lostAt = -1.f;
    void WinMission() { wonAt = wf::Time::time(); }
    void LostMission() { lostAt = wf::Time::time(); }
    static void Reflect(wf::TypeBuilder<TruckEndProbe>& t) {
        t.Method("WinMission", &TruckEndProbe::WinMission);
        t.Method("LostMission", &TruckEndProbe::LostMission);
    }
};
}  // namespace
WF_COMPONENT(TruckEndProbe)

namespace {
// The content as the generator writes it, on a flat field: the truck starts at z = -300
// heading +z towards its last checkpoint `routeEnd` metres on.
json Content(float routeEnd) {
    json mission = {{"name", "Mission"},
                    {"layer", 16},
                    {"components",
                     {{{"type", "TruckMain"},
                       {"myTruckPad", "./LandingTruck/PadMount"},
                       {"myCar", "./LandingTruck"},
                       {"ForcePositionCopter", "./AfterMission"},
                       {"CameraFirstPos", "./CamStation"}},
                      {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {6.5, 14, 10}}, {"center", {0, 7, 0}}}}}};
    json truck = {{"template", "cars/PadTruck"},
                  {"name", "LandingTruck"},
                  {"position", {40, 0.6, -300}},
                  {"components",
                   {{{"type", "AIMoveToPoint"}},
                    {{"type", "AIMain"}, {"firstCheck", "./Route/C1"}, {"modeCourse", 1}, {"waitBegin", 0}}}},
                  {"overrides", {{".", {{"CarAIControlLighto", {{"enabled", false}}}}}}}};
    json route = {{"name", "Route"},
                  {"children",
                   {{{"name", "C1"},
                     {"position", {40, 0.5, -300 + routeEnd}},
                     {"components", {{{"type", "AIChecks"}, {"minDistanceOK", 7}}}},
                     {"children", {{{"name", "P"}}}}}}}};
    return {{"name", "M6_Content"},
            {"children",
             {mission, truck, route, {{"name", "CamStation"}, {"position", {20, 9, -290}}},
              {{"name", "AfterMission"}, {"position", {5, 0.35, 5}}}}}};
}

class TruckLanding : public FlightFixture {
protected:
    TruckMain* mission = nullptr;
    AIMain* driver = nullptr;
    TruckEndProbe* end = nullptr;
    wf::Transform* mount = nullptr;
    OneMission record;

    void AddObjects(json& objects) override {
        objects.push_back({{"name", "Missions"}, {"components", {{{"type", "TruckEndProbe"}}}}});
    }
    void Launch(float routeEnd, float timeLimit) {
        record.Id = 6;
        record.Type = 36;
        record.star2 = timeLimit;
        Config::currentMISSION = &record;
        Config::Step = Config::stepInGame;
        Config::MissionStep = Config::mstepInGame;
        const wf::Prefab* p = wf::Resources::AddPrefab("mission/TruckLandingTest", Content(routeEnd));
        ASSERT_NE(wf::Instantiate(p), nullptr);
        wf::GameObject* m = wf::GameObject::Find("Mission");
        ASSERT_NE(m, nullptr);
        mission = m->GetComponent<TruckMain>();
        wf::GameObject* truck = wf::GameObject::Find("LandingTruck");
        ASSERT_NE(truck, nullptr);
        driver = truck->GetComponent<AIMain>();
        end = wf::GameObject::Find("Missions")->GetComponent<TruckEndProbe>();
        mount = truck->transform()->Find("PadMount");
        ASSERT_TRUE(mission && driver && end && mount);
        Step({0, 0, 0, 0});  // the content starts
        ASSERT_FALSE(mission->isFinnished) << "lost at " << end->lostAt;
    }
    wf::Rigidbody* TruckBody() const { return driver->GetComponent<wf::Rigidbody>(); }
    float TruckYaw() const { return driver->transform()->eulerAngles().y; }

    // Flies up, lets the truck get going, then puts the helicopter just over the deck at the
    // truck's speed, facing `yawOffset` degrees off the truck's heading, and lets it sink.
    void SetDown(float yawOffset) {
        TakeOffTo(8.f);
        ASSERT_GT(StepUntil({0, 0, 0, 0}, [&] { return glm::length(TruckBody()->velocity()) > 8.f; }, 1500), 0)
            << "the truck drives off";
        player->transform()->SetPosition(mount->position() + Vec3(0, 0.6f, 0));
        player->transform()->SetRotation(glm::angleAxis(glm::radians(TruckYaw() + yawOffset), Vec3(0, 1, 0)));
        Body()->SetVelocity(TruckBody()->velocity());
        ASSERT_GT(StepUntil({-0.6f, 0, 0, 0}, [&] { return heli->IsOnGround || heli->IsCrashing; }, 300), 0);
        ASSERT_FALSE(heli->IsCrashing);
    }
};
}  // namespace

TEST_F(TruckLanding, LandingOnTheDrivingTruckHoldsAndWinsTwoSecondsLater) {
    Launch(1500.f, 35.f);
    SetDown(0.f);
    EXPECT_TRUE(mission->SlowMode) << "over the deck the speed is capped";
    EXPECT_FLOAT_EQ(heli->FORWARD_MAXSPEED, 15.f);
    // The landing is taken at the first contact frame on the deck while on the ground.
    ASSERT_GT(StepUntil({0, 0, 0, 0}, [&] { return mission->isFinnished; }, 10), 0);
    const float landedAt = wf::Time::time();
    const double t = std::nearbyint(mission->mytime * 10.0) / 10.0;
    EXPECT_EQ(Config::winNbStar, t <= 35.0 ? 2 : 1);
    EXPECT_EQ(Config::winScore, TruckMain::PlainTenths(mission->mytime));
    EXPECT_TRUE(driver->isFinnish) << "the truck is stopped";
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_STOP) << "the engine stopped at the touchdown";
    EXPECT_EQ(Config::ForcePositionCopter, Vec3(5, 0.35f, 5));
    // The truck brakes to a stop with the helicopter on its deck; the win comes 2 s on.
    ASSERT_GT(StepUntil({0, 0, 0, 0}, [&] { return end->wonAt >= 0.f; }, 200), 0);
    EXPECT_NEAR(end->wonAt - landedAt, 2.f, 0.05f);
    EXPECT_LT(end->lostAt, 0.f);
    const Vec3 onDeck = glm::inverse(driver->transform()->rotation()) * (player->transform()->position() - mount->position());
    EXPECT_LT(std::fabs(onDeck.x), 1.6f) << "still on the deck";
    EXPECT_LT(std::fabs(onDeck.z), 3.7f) << "still on the deck";
    EXPECT_TRUE(heli->IsOnGround);
    EXPECT_FALSE(heli->IsCrashing);
}

TEST_F(TruckLanding, StarsFromTheHeadingAtTheLandingAndTheTime) {
    struct Case {
        const char* what;
        float yawOffset, timeLimit;
        int stars;
    } cases[] = {
        {"backwards after the time limit", 180.f, 1.f, 3},
        {"110 degrees off counts as backwards", 110.f, 1.f, 3},
        {"95 degrees off is not backwards", 95.f, 1.f, 1},
        {"forwards within the limit", 0.f, 120.f, 2},
    };
    bool first = true;
    for (const Case& c : cases) {
        if (!first) TearDown(), SetUp();
        first = false;
        Launch(1500.f, c.timeLimit);
        SetDown(c.yawOffset);
        ASSERT_GT(StepUntil({0, 0, 0, 0}, [&] { return mission->isFinnished; }, 10), 0) << c.what;
        EXPECT_EQ(Config::winNbStar, c.stars) << c.what;
        EXPECT_EQ(Config::currentScore2 != 0, c.stars == 3) << c.what;
    }
}

TEST_F(TruckLanding, TheTruckReachingTheEndLosesTheMission) {
    Launch(60.f, 35.f);
    ASSERT_GT(StepUntil({0, 0, 0, 0}, [&] { return end->lostAt >= 0.f; }, 1500), 0) << "the truck arrives";
    EXPECT_TRUE(driver->isFinnish);
    EXPECT_TRUE(mission->isFinnished);
    EXPECT_LT(end->wonAt, 0.f);
    // Nothing more happens after the loss.
    Step({0, 0, 0, 0}, 100);
    EXPECT_LT(end->wonAt, 0.f);
}

TEST_F(TruckLanding, ASkidBrushingTheDeckInTheAirIsNoLanding) {
    Launch(1500.f, 35.f);
    TakeOffTo(6.f);
    wf::Collider* skid = wf::GameObject::Find("Player/SkidL")->GetComponent<wf::Collider>();
    ASSERT_FALSE(heli->IsOnGround);
    mission->PadContact(skid);
    EXPECT_FALSE(mission->isFinnished);
    Step({0, 0, 0, 0}, 150);
    EXPECT_LT(end->wonAt, 0.f);
}

TEST_F(TruckLanding, SlowModeLastsUntilTheLastColliderLeavesTheZone) {
    Launch(1500.f, 35.f);
    wf::Collider* skid = wf::GameObject::Find("Player/SkidL")->GetComponent<wf::Collider>();
    wf::Collider* body = wf::GameObject::Find("Player/BodyCol")->GetComponent<wf::Collider>();
    ASSERT_TRUE(skid && body);
    const float full = heli->FORWARD_MAXSPEED;
    mission->OnTriggerEnter(skid);
    mission->OnTriggerEnter(body);
    EXPECT_TRUE(mission->SlowMode);
    EXPECT_FLOAT_EQ(heli->FORWARD_MAXSPEED, 15.f);
    EXPECT_FLOAT_EQ(heli->backwardMaxSpeed(), 15.f) << "flying backwards at the full 15";
    EXPECT_TRUE(heli->ForceStopEngine);
    mission->OnTriggerExit(skid);
    EXPECT_TRUE(mission->SlowMode) << "one collider is still inside";
    mission->OnTriggerExit(body);
    EXPECT_FALSE(mission->SlowMode);
    EXPECT_FLOAT_EQ(heli->FORWARD_MAXSPEED, full);
    EXPECT_TRUE(heli->ForceStopEngine) << "the engine-stop request is not withdrawn";
    // Something that is not the helicopter changes nothing.
    wf::Collider* deck = driver->transform()->Find("PadDeck")->gameObject()->GetComponent<wf::Collider>();
    mission->OnTriggerEnter(deck);
    EXPECT_FALSE(mission->SlowMode);
}

TEST(TruckRules, BackwardsThresholdAndPlainTimes) {
    struct Heading {
        float heli, vehicle;
        bool backwards;
    } headings[] = {
        {0, 0, false}, {180, 0, true}, {100, 0, false}, {100.5f, 0, true}, {350, 100, true},
        {10, 280, false}, {-170, 10, true}, {5, 260, true},
    };
    for (const Heading& h : headings)
        EXPECT_EQ(TruckMain::FacesBackwards(h.heli, h.vehicle), h.backwards) << h.heli << " vs " << h.vehicle;
    struct Time {
        double t;
        const char* shown;
    } times[] = {{12.3, "12.3"}, {12.0, "12"}, {7.96, "8"}, {0.0, "0"}, {35.04, "35"}};
    for (const Time& t : times) EXPECT_EQ(TruckMain::PlainTenths(t.t), t.shown) << t.t;
    // Rounded to tenths first (a tie to the even tenth), then compared with the limit.
    EXPECT_EQ(TruckMain::LandingStars(35.0, false, 35.f), 2);
    EXPECT_EQ(TruckMain::LandingStars(35.1, false, 35.f), 1);
    EXPECT_EQ(TruckMain::LandingStars(99.0, true, 35.f), 3);
}
