// The rocket pod and the road clearing: cooldown and reload, rocket speed and lifetime, an
// obstacle blown apart by a rocket counting once, and the grading by objects destroyed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Config.h"
#include "game/core/InitMissions.h"
#include "tests/pursuit/MissionEngine.h"
#include "game/missions/WeaponSystem.h"

using nlohmann::json;
using namespace wf;

namespace {
// Fires rockets from a four-tube pod at a breakable block and checks the pod's timing, the
// rocket's speed and life, and the score. The fixture loads pod, mission and block from JSON, and
// the tests call Launch, then step frames so that cooldowns, flight and impacts play out. Hits
// reach the tests through the shared Config score, which the mission turns into stars. Each test
// gets a newly started mission engine, so score and tubes do not carry over.
struct RocketFixture : ::testing::Test {
    WeaponSystem* pod = nullptr;
    DemolitionHeli* mission = nullptr;

    void SetUp() override {
        StartMissionEngine(10);  // 10: road clearing, 9 and 7
        auto slot = [](const char* n) { return json{{"name", n}}; };
        // The tubes are named by path from the scene root, so renaming the pod or a slot breaks
        // these references.
        json podObj = {{"name", "RocketPod"},
                       {"components",
                        {{{"type", "WeaponSystem"},
                          {"m1", "RocketPod/R1"},
                          {"m2", "RocketPod/R2"},
                          {"m3", "RocketPod/R3"},
                          {"m4", "RocketPod/R4"}}}},
                       {"children", {slot("R1"), slot("R2"), slot("R3"), slot("R4")}}};
        // The outer box is a 4 m trigger that takes the hit, while the child is a separate solid
        // body of 1 m. That split lets the block count as destroyed while its piece flies off.
        json block = {{"name", "Block"},
                      {"position", {0, 30, 40}},
                      {"components",
                       {{{"type", "DemolitionHeliOne"}},
                        {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 4, 4}}}}},
                      {"children",
                       {{{"name", "Piece"},
                         {"layer", 11},
                         {"components",
                          {{{"type", "Rigidbody"}, {"mass", 40}},
                           {{"type", "BoxCollider"}, {"size", {1, 1, 1}}}}}}}}};
        json scene = {{"name", "RocketTest"},
                      {"objects",
                       {{{"name", "PlayerLadder"}, {"position", {0, 30, 0}}},
                        {{"name", "Mission"}, {"components", {{{"type", "DemolitionHeli"}}}}},
                        podObj,
                        {{"name", "Obstacles"}, {"children", {block}}}}}};
        ASSERT_TRUE(SceneManager::LoadSceneFromJson(scene, "rocket-test"));
        pod = GameObject::Find("RocketPod")->GetComponent<WeaponSystem>();
        mission = GameObject::Find("Mission")->GetComponent<DemolitionHeli>();
        ASSERT_TRUE(pod && mission);
        // One frame passes before any test acts, so the components have had their first update.
        Frame();
    }
    void TearDown() override { StopMissionEngine(); }
    void Frame(float dt = 0.02f) { Engine::Frame(dt); }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 0.02f) Frame();
    }
    // Counts by tag across the scene, so it covers any rocket, whether the pod or a test made it.
    static int Rockets() { return int(GameObject::FindGameObjectsWithTag("Rocket").size()); }
};
}  // namespace

// Waits of 2.05 s just clear the 2 s cooldown. After the fourth shot the tubes are still empty at
// 1.0 s and full at 1.6 s, either side of the 1.5 s reload.
TEST_F(RocketFixture, CooldownKeepsTheRocketAndTheFourthShotReloads) {
    ASSERT_NE(pod->Launch(), nullptr);
    EXPECT_EQ(pod->Launch(), nullptr) << "2 s between shots";
    // currentM is the index of the next tube: 1 after the first shot, and back to 0 after the
    // fourth.
    EXPECT_EQ(pod->currentM, 1) << "a refused shot does not use a rocket";
    EXPECT_FALSE(pod->m1->activeSelf());
    EXPECT_TRUE(pod->m2->activeSelf());
    for (int k = 0; k < 3; ++k) {
        Run(2.05f);
        EXPECT_NE(pod->Launch(), nullptr) << k;
    }
    EXPECT_EQ(pod->currentM, 0);
    EXPECT_FALSE(pod->m4->activeSelf());
    Run(1.0f);
    EXPECT_FALSE(pod->m1->activeSelf()) << "reloaded 1.5 s after the fourth";
    Run(0.6f);
    for (auto* m : {pod->m1.get(), pod->m2.get(), pod->m3.get(), pod->m4.get()}) EXPECT_TRUE(m->activeSelf());
}

TEST_F(RocketFixture, RocketStartsAtTheHelicoptersSpeedAndExplodesAfterFourSeconds) {
    struct Case {
        bool car;
        float heli, top;
    } cases[] = {{false, 0.f, 30.f}, {false, 20.f, 50.f}, {true, 20.f, 80.f}};
    for (const Case& c : cases) {
        GameObject* g = Instantiate(Resources::LoadPrefab("fx/Rocket"), Vec3(0, 200, 0), Quat(1, 0, 0, 0));
        Rocket* r = g->GetComponent<Rocket>();
        // The doubling has to come before SetInit, which adds the helicopter's speed to the top
        // speed: 30 x 2 + 20 = 80, whereas doubling afterwards would give 100.
        if (c.car) r->MAX_VITESSE *= 2.f;
        r->SetInit(c.heli);
        EXPECT_FLOAT_EQ(r->vitesseZ, c.heli);
        EXPECT_FLOAT_EQ(r->MAX_VITESSE, c.top);
        // Each trial rocket is removed and a frame run, so that none is left to upset the rocket
        // count further down.
        Destroy(g);
        Frame();
    }
    // Fired up into the empty sky: gone by itself after 4 s, leaving an explosion.
    pod->transform()->SetRotation(Quaternion::Euler(-90.f, 0.f, 0.f));
    pod->Target = nullptr;
    GameObject* g = pod->Launch();
    ASSERT_NE(g, nullptr);
    // The rocket itself is turned too, so its climb does not depend on the heading Launch gave it.
    g->transform()->SetRotation(Quaternion::Euler(-90.f, 0.f, 0.f));
    // The checks fall at about 3.8 s and 4.2 s, bracketing the 4 s lifetime.
    Run(3.8f);
    EXPECT_EQ(Rockets(), 1);
    Run(0.4f);
    EXPECT_EQ(Rockets(), 0);
    EXPECT_NE(GameObject::Find("RocketExplosion"), nullptr);
}

TEST_F(RocketFixture, AnObstacleBlownApartCountsOnce) {
    auto* block = GameObject::Find("Obstacles/Block")->GetComponent<DemolitionHeliOne>();
    auto* piece = GameObject::Find("Obstacles/Block/Piece")->GetComponent<Rigidbody>();
    EXPECT_TRUE(piece->isKinematic) << "standing until hit";
    // Two rockets at the block from the pod, 40 m down +z.
    pod->Launch();
    // Waits out the cooldown; without it the second Launch would return null and only one rocket
    // would fly.
    Run(2.05f);
    pod->Launch();
    Run(2.5f);
    EXPECT_TRUE(block->isDead);
    EXPECT_FALSE(piece->isKinematic) << "the pieces fly";
    // The score counts obstacles, not hits, so two rockets at one block still make 1.
    EXPECT_EQ(Config::currentScore, 1.f);
}

// Here more is better, the reverse of the distance missions: 9 or more gives three stars, 7 or 8
// two, fewer one. The score is written directly and MissionOK called by hand, so no rocket has to
// fly.
TEST_F(RocketFixture, StarsFromTheObjectsDestroyed) {
    struct Case {
        int destroyed, stars;
    } cases[] = {{9, 3}, {8, 2}, {7, 2}, {6, 1}, {0, 1}};
    for (const Case& c : cases) {
        Config::currentScore = float(c.destroyed);
        mission->MissionOK();
        EXPECT_EQ(Config::winNbStar, c.stars) << c.destroyed;
    }
}
