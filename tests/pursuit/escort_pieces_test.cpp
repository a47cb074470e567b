// The small pieces of the chase, escort and road-clearing scenes: a car knocked aside by a
// mission vehicle goes limp for good (and only during a mission), the escort's line stops its
// car, a car keeps on another's tail, a decorative star goes when the helicopter flies through
// it, and the objects of the road clearing by touch count once each.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Config.h"
#include "game/missions/FollowCar.h"
#include "game/missions/WeaponSystem.h"
#include "game/traffic/CarAIControlLighto.h"
#include "game/traffic/CarControllerLighto.h"
#include "game/traffic/LigtoFastTraffic.h"
#include "tests/pursuit/MissionEngine.h"

using nlohmann::json;
using namespace wf;

namespace {
struct PiecesFixture : ::testing::Test {
    // Separate from SetUp because each test brings its own objects. The frame afterwards lets the
    // new components run before the test looks at them.
    void Load(json objects) {
        ASSERT_TRUE(SceneManager::LoadSceneFromJson({{"name", "PiecesTest"}, {"objects", objects}}, "pieces-test"));
        Engine::Frame(0.02f);
    }
    void SetUp() override { StartMissionEngine(3); }
    void TearDown() override {
        // The traffic flags are static and outlive the engine. Without clearing them, a test that
        // sets inMission would change how the next one starts.
        LigtoFastTraffic::ClearFlags();
        StopMissionEngine();
    }
    // Builds a car with a body, a box and both driving components; whatever a test passes in extra
    // is added after these. Gravity is off because the scenes have no ground.
    static json Car(const std::string& name, Vec3 at, json extra = json::array()) {
        json comps = {{{"type", "Rigidbody"}, {"mass", 1200}, {"useGravity", false}},
                      {{"type", "BoxCollider"}, {"size", {1.8, 1.2, 4.2}}},
                      {{"type", "CarControllerLighto"}},
                      {{"type", "CarAIControlLighto"}}};
        for (auto& e : extra) comps.push_back(e);
        return {{"name", name}, {"position", {at.x, at.y, at.z}}, {"components", comps}};
    }
};
}  // namespace

TEST_F(PiecesFixture, AKnockedCarGoesLimpAndIsPushedAwayFromTheHitter) {
    // Must be set before the scene is loaded: outside a mission a traffic car loses its DumpAway,
    // and there would be nothing left to test.
    LigtoFastTraffic::inMission = true;
    json hitter = Car("Getaway", {0, 0, 0});
    // The tag is what sets this car apart from the bystander, which is built in the same way but
    // has no tag.
    hitter["tag"] = "missionAI";
    json traffic = Car("Traffic", {0, 0, 10}, json::array({{{"type", "DumpAway"}, {"torque", 2}, {"force", 7},
                                                            {"side", 1}, {"isTrafficCar", true}}}));
    Load({hitter, traffic, Car("Bystander", {20, 0, 0})});
    GameObject* car = GameObject::Find("Traffic");
    auto* dump = car->GetComponent<DumpAway>();
    ASSERT_NE(dump, nullptr) << "kept during a mission";
    // Hit by the bystander first: it is not a mission vehicle, nothing happens.
    Collision c;
    c.gameObject = GameObject::Find("Bystander");
    dump->OnCollisionEnter(c);
    EXPECT_EQ(car->GetComponent<Rigidbody>()->mass, 1200.f);
    c.gameObject = GameObject::Find("Getaway");
    dump->OnCollisionEnter(c);
    auto* rb = car->GetComponent<Rigidbody>();
    // The mass falls from 1200 to 1, and both driving components are switched off, so the car no
    // longer steers against the push.
    EXPECT_EQ(rb->mass, 1.f);
    EXPECT_FALSE(car->GetComponent<CarAIControlLighto>()->enabled());
    EXPECT_FALSE(car->GetComponent<CarControllerLighto>()->enabled());
    // Pushed along the hitter's way (+z) and to its right (+x).
    EXPECT_GT(rb->velocity().z, 1.f);
    EXPECT_GT(rb->velocity().x, 1.f);
}

TEST_F(PiecesFixture, OutsideAMissionTrafficCarsAreNotKnockedAside) {
    LigtoFastTraffic::inMission = false;
    Load({Car("Traffic", {0, 0, 10}, json::array({{{"type", "DumpAway"}}}))});
    // A second frame after the one in Load, so that a removal requested during the first has taken
    // effect. Only the component goes; the car itself stays in the scene.
    Engine::Frame(0.02f);
    EXPECT_EQ(GameObject::Find("Traffic")->GetComponent<DumpAway>(), nullptr);
}

TEST_F(PiecesFixture, TheEscortLineStopsItsCarAndAFollowerKeepsOnItsTarget) {
    json follower = Car("Police", {0, 0, -20});
    json lead = Car("Lead", {0, 0, 0});
    Load({lead, follower,
          {{"name", "Follow"},
           {"components", {{{"type", "followAICar"}, {"aicontrol", "Police"}, {"targetAi", "Lead"}}}}},
          {{"name", "Line"},
           {"position", {0, 0, 200}},
           {"components",
            {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {10, 4, 10}}},
             {{"type", "FinishEscort"}, {"aicar", "Police"}}}}}});
    auto* police = GameObject::Find("Police")->GetComponent<CarAIControlLighto>();
    // Switched on by hand, so that the false at the end can only come from the line.
    police->driving = true;
    Engine::Frame(0.02f);
    EXPECT_EQ(police->target.get(), GameObject::Find("Lead")->transform());
    // Called directly because the line lies at z = 200 and the police car starts at z = -20, too
    // far to get there in these few frames. The call passes no collider: the line stops the car
    // named in its aicar entry, not the one that enters.
    GameObject::Find("Line")->GetComponent<FinishEscort>()->OnTriggerEnter(nullptr);
    EXPECT_FALSE(police->driving);
}

TEST_F(PiecesFixture, AConvoyStarGoesOnlyWhenTheHelicopterFliesThroughIt) {
    Load({{{"name", "Star"},
           {"components", {{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 3}}, {{"type", "convoyStar"}}}}},
          {{"name", "Car"}, {"layer", 10}, {"components", {{{"type", "BoxCollider"}}}}},
          {{"name", "Heli"}, {"layer", 8}, {"components", {{{"type", "BoxCollider"}}}}}});
    auto* star = GameObject::Find("Star")->GetComponent<convoyStar>();
    // Layer 10 stands for a car and layer 8 for the helicopter. The car goes first, as the star
    // must survive it to be tested a second time.
    star->OnTriggerEnter(GameObject::Find("Car")->GetComponent<Collider>());
    Engine::Frame(0.02f);
    ASSERT_NE(GameObject::Find("Star"), nullptr);
    star->OnTriggerEnter(GameObject::Find("Heli")->GetComponent<Collider>());
    // The star is looked for only after another frame, which gives its removal time to take
    // effect.
    Engine::Frame(0.02f);
    EXPECT_EQ(GameObject::Find("Star"), nullptr);
}

TEST_F(PiecesFixture, TouchClearingCountsEachObjectOnceAndGradesByTheCount) {
    // Mission 10's thresholds: 9 objects for three stars, 7 for two.
    StopMissionEngine();
    // SetUp has already started mission 3, so the engine is stopped and started again to grade by
    // the thresholds of mission 10.
    StartMissionEngine(10);
    json objects = {{{"name", "Missions"}}, {{"name", "Mission"}, {"components", {{{"type", "DemolitionCount"}}}}}};
    for (int k = 0; k < 9; ++k)
        objects.push_back({{"name", "Junk" + std::to_string(k)},
                           {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}}, {{"type", "DemolitionOne"}}}}});
    objects.push_back({{"name", "Heli"}, {"layer", 8}, {"components", {{{"type", "BoxCollider"}}}}});
    objects.push_back({{"name", "Car"}, {"layer", 10}, {"components", {{{"type", "BoxCollider"}}}}});
    Load(objects);
    auto* heli = GameObject::Find("Heli")->GetComponent<Collider>();
    auto* car = GameObject::Find("Car")->GetComponent<Collider>();
    auto* main = GameObject::Find("Mission")->GetComponent<DemolitionCount>();
    struct Case {
        int touched, stars;
    } cases[] = {{9, 3}, {8, 2}, {7, 2}, {6, 1}, {0, 1}};
    for (const Case& c : cases) {
        Config::currentScore = 0;
        // The nine objects are used again in each case. Clearing isDead, together with the score
        // above, makes them countable again without loading a new scene.
        for (int k = 0; k < 9; ++k) GameObject::Find("Junk" + std::to_string(k))->GetComponent<DemolitionOne>()->isDead = false;
        for (int k = 0; k < 9; ++k) {
            auto* one = GameObject::Find("Junk" + std::to_string(k))->GetComponent<DemolitionOne>();
            one->OnTriggerEnter(car);  // only the helicopter clears
            // Each touched object is hit twice by the helicopter. With 8 touched that makes 16
            // calls, but the score must be 8, which is below 9 and at least 7 and so gives two
            // stars.
            if (k < c.touched) one->OnTriggerEnter(heli), one->OnTriggerEnter(heli);
        }
        EXPECT_EQ(Config::currentScore, float(c.touched)) << "each object once";
        // Called directly, so a run with objects left over is graded too. Even 0 touched gives one
        // star, because this call stands for a mission already completed.
        main->MissionOK();
        EXPECT_EQ(Config::winNbStar, c.stars) << c.touched;
        // The score is held as a float but shown as a whole number, so 8 must read "8" without
        // decimals.
        EXPECT_EQ(Config::winScore, std::to_string(c.touched));
    }
}
