// Rocket escapes: every way a vehicle is accounted for (stopped by a rocket, stuck or in the
// water, escaped at the end of its route), the end once all are accounted for, the grading,
// and the loss when none was stopped.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Config.h"
#include "game/core/InitMissions.h"
#include "tests/pursuit/MissionEngine.h"
#include "game/missions/NoEscapeRocket.h"
#include "game/traffic/AIMain.h"

using nlohmann::json;
using namespace wf;

namespace {
// A manager that records how the mission ended.
struct EndProbe : public Component {
    int won = 0, lost = 0;
    void WinMission() { ++won; }
    void LostMission() { ++lost; }
    static void Reflect(TypeBuilder<EndProbe>& t) {
        t.Method("WinMission", &EndProbe::WinMission);
        t.Method("LostMission", &EndProbe::LostMission);
    }
};
WF_COMPONENT(EndProbe)

struct EscapeFixture : ::testing::Test {
    NoEscapeRocket* mission = nullptr;
    EndProbe* end = nullptr;
    AIMain* cars[3] = {};

    void SetUp() override {
        StartMissionEngine(23);  // 23: three cars, 3 and 2
        json objects = {{{"name", "Missions"}, {"components", {{{"type", "EndProbe"}}}}},
                        {{"name", "Mission"}, {"components", {{{"type", "NoEscapeRocket"}, {"SingleMode", true}}}}}};
        for (int k = 0; k < 3; ++k)
            objects.push_back({{"name", "Car" + std::to_string(k)},
                               {"position", {k * 10, 0, 0}},
                               {"components",
                                {{{"type", "Rigidbody"}, {"mass", 1000}, {"useGravity", false}},
                                 {{"type", "BoxCollider"}, {"size", {2, 1.5, 4}}},
                                 {{"type", "AIMain"}, {"WaitPlayerStart", false}},
                                 {{"type", "NoEscapeOne"}}}}});
        ASSERT_TRUE(SceneManager::LoadSceneFromJson({{"name", "EscapeTest"}, {"objects", objects}}, "escape-test"));
        mission = GameObject::Find("Mission")->GetComponent<NoEscapeRocket>();
        end = GameObject::Find("Missions")->GetComponent<EndProbe>();
        for (int k = 0; k < 3; ++k) cars[k] = GameObject::Find("Car" + std::to_string(k))->GetComponent<AIMain>();
        Engine::Frame(0.02f);
    }
    void TearDown() override { StopMissionEngine(); }
};
}  // namespace

TEST_F(EscapeFixture, AllAccountedForEndsTheMissionGradedByThoseStopped) {
    // Each case: which of the three cars are stopped (true) or escape (false), in order.
    struct Case {
        bool stopped[3];
        int won, lost, stars;
    } cases[] = {
        {{true, true, true}, 1, 0, 3},
        {{true, false, true}, 1, 0, 2},
        {{false, true, false}, 1, 0, 1},
        {{false, false, false}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Config::currentScore = Config::currentScore2 = 0;
        Config::winNbStar = 0;
        Config::Step = Config::stepInGame;
        end->won = end->lost = 0;
        mission->Start();  // a fresh run of the same content
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(end->won + end->lost, 0) << "not before every car is accounted for";
            if (c.stopped[k]) mission->isOUT(false);
            else mission->finishOK();
        }
        EXPECT_EQ(end->won, c.won);
        EXPECT_EQ(end->lost, c.lost);
        if (c.won) EXPECT_EQ(Config::winNbStar, c.stars);
    }
}

TEST_F(EscapeFixture, EventsOutsideTheFlyingStateAreIgnored) {
    Config::Step = Config::stepPause;
    mission->isOUT(false);
    mission->finishOK();
    EXPECT_EQ(Config::currentScore2, 0.f);
    Config::Step = Config::stepInGame;
    mission->isOUT(false);
    EXPECT_EQ(Config::currentScore, 1.f);
}

TEST_F(EscapeFixture, EveryWayADriverIsDestroyedCountsItOnceAsStopped) {
    // A rocket reaching the car.
    GameObject* rocket = GameObject::Create("Rocket");
    rocket->SetLayer(8);
    rocket->SetTag("Rocket");
    auto* one = cars[0]->GetComponent<NoEscapeOne>();
    one->OnTriggerEnter(nullptr);
    EXPECT_FALSE(one->isDead);
    Collision hit;
    hit.gameObject = rocket;
    one->OnCollisionEnter(hit);
    EXPECT_TRUE(one->isDead);
    EXPECT_TRUE(cars[0]->isFinnish) << "the driver is gone";
    one->OnCollisionEnter(hit);
    EXPECT_EQ(Config::currentScore, 1.f) << "a second rocket does not count it again";
    // Stuck or fallen into the water: the driver destroys itself.
    cars[1]->CarDestroy();
    EXPECT_EQ(Config::currentScore, 2.f);
    // A destroyed car that would still reach the end does not drive there any more.
    cars[0]->Update();
    EXPECT_EQ(Config::currentScore2, 2.f);
    // The last one gets away: all accounted for, two stopped.
    mission->finishOK();
    EXPECT_EQ(end->won, 1);
    EXPECT_EQ(Config::winNbStar, 2);
}
