// Ditching on the real maps: coming down into the sea, deep or shallow, is a water crash that
// reaches the mission manager once, and the wreck and its flying parts come down and settle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/Terrain.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/core/MissionLaunch.h"

using namespace wf;

namespace {
struct DitchCase {
    const char* scene;
    float minDepth, maxDepth;  // of the sea floor under the ditching point, metres
    const char* name;
};

class Ditch : public ::testing::TestWithParam<DitchCase> {
protected:
    void SetUp() override {
        EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.seed = 3;
        Engine::Init(o);
        MissionLaunch::noTutorial = true;  // the map without the first-start lesson
        ASSERT_TRUE(SceneManager::LoadSceneNow(GetParam().scene));
        for (int i = 0; i < 90; ++i) Engine::Frame(kDt);  // start-up creates "Player"; the controls come up
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        heli = player->GetComponent<HelicopterController>();
        ASSERT_NE(heli, nullptr);
        terrain = Terrain::activeTerrain();
        ASSERT_NE(terrain, nullptr);
    }
    void TearDown() override { Engine::Shutdown(); }

    // A point of open water whose floor lies between the case's depths, with the same kind
    // of water all around it (so the wreck drifting a little stays over it).
    bool FindWater(float& x, float& z) {
        const float sea = 0.f;  // both maps' water surface
        for (float r = 0.f; r < 1500.f; r += 8.f)
            for (float a = 0.f; a < 6.2831853f; a += 0.05f) {
                const float px = std::cos(a) * r, pz = std::sin(a) * r;
                bool ok = true;
                for (float dx : {-2.f, 0.f, 2.f})
                    for (float dz : {-2.f, 0.f, 2.f}) {
                        const float d = sea - terrain->WorldHeight(px + dx, pz + dz);
                        ok = ok && d >= GetParam().minDepth && d <= GetParam().maxDepth;
                    }
                if (ok) {
                    x = px;
                    z = pz;
                    return true;
                }
            }
        return false;
    }

    static constexpr float kDt = 1.f / 60.f;
    GameObject* player = nullptr;
    HelicopterController* heli = nullptr;
    Terrain* terrain = nullptr;
};
}  // namespace

TEST_P(Ditch, EndsInTheWaterCrashAndTheWreckSettles) {
    float x = 0, z = 0;
    ASSERT_TRUE(FindWater(x, z)) << "no " << GetParam().name << " water on " << GetParam().scene;
    player->transform()->SetPosition(Vec3(x, 12.f, z));
    heli->StartAir();
    int steps = 0;
    while (!heli->IsCrashing && steps++ < 60 * 20) {
        heli->forceAltitude = -1.f;  // come straight down
        Engine::Frame(kDt);
    }
    ASSERT_TRUE(heli->IsCrashing) << "never crashed; height " << player->transform()->position().y;
    EXPECT_TRUE(heli->CrashWater);
    EXPECT_EQ(Config::Step, Config::stepFinFailed) << "the loss reached the mission manager";

    // Watch the wreck and its parts for a while: once the splash is over nothing climbs and
    // everything comes to rest at or under the surface.
    float highest = -1e9f;
    for (int i = 0; i < 60 * 8; ++i) {
        Engine::Frame(kDt);
        if (i < 60 * 2) continue;  // the parts are blown off upwards at first
        for (auto& d : heli->debris())
            if (d) highest = std::max(highest, d->transform()->position().y);
    }
    EXPECT_TRUE(heli->IsCrashing) << "the wreck waits for the lose screen";
    const Rigidbody* body = heli->body();
    ASSERT_NE(body, nullptr);
    EXPECT_LT(player->transform()->position().y, 1.5f);
    EXPECT_LT(body->velocity().y, 0.2f) << "the wreck stays down (it may still sink)";
    EXPECT_LT(glm::length(body->angularVelocity()), 0.5f) << "and has stopped tumbling";
    if (GetParam().maxDepth < 5.f) { EXPECT_LT(glm::length(body->velocity()), 0.3f) << "on the sea floor it lies still"; }
    EXPECT_LT(highest, 8.f) << "parts fell back";
    for (auto& d : heli->debris()) {
        if (!d) continue;
        EXPECT_LT(d->transform()->position().y, 4.f) << d->name();
        if (const Rigidbody* rb = d->GetComponent<Rigidbody>()) { EXPECT_LT(rb->velocity().y, 0.5f) << d->name(); }
    }
}

INSTANTIATE_TEST_SUITE_P(BothMaps, Ditch,
                         ::testing::Values(DitchCase{"FreeFlight1", 0.3f, 3.f, "shallow"},
                                           DitchCase{"FreeFlight1", 12.f, 200.f, "deep"},
                                           DitchCase{"FreeFlight2", 0.3f, 3.f, "shallow"},
                                           DitchCase{"FreeFlight2", 12.f, 200.f, "deep"}),
                         [](const auto& info) {
                             return std::string(info.param.scene) + "_" + info.param.name;
                         });
