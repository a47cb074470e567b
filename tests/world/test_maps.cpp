// The two flight maps hold a place for every mission, with the ground where the missions
// need it: water where boats and buckets go, flat pads, a high landable summit.
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/terrain/Terrain.h"
#include "game/world/MapBuilder.h"
#include "tests/support/HeadlessEngine.h"
#include "game/core/MissionLaunch.h"

using namespace wf;

struct MapCase {
    const char* scene;
    int firstMission, lastMission;
};

class Maps : public ::testing::TestWithParam<MapCase> {
protected:
    void SetUp() override {
        EngineOptions o;
        o.inMemoryPrefs = true;
        Engine::Init(o);
        MissionLaunch::noTutorial = true;  // the map without the first-start lesson
        ASSERT_TRUE(SceneManager::LoadSceneNow(GetParam().scene));
        Engine::Frame(1.f / 60.f);
        terrain = Terrain::activeTerrain();
        builder = GameObject::Find("World")->GetComponent<MapBuilder>();
    }
    void TearDown() override { Engine::Shutdown(); }
    float Ground(const nlohmann::json& p) { return terrain->WorldHeight(p[0].get<float>(), p[2].get<float>()); }
    Terrain* terrain = nullptr;
    MapBuilder* builder = nullptr;
};

TEST_P(Maps, EveryMissionHasAPlace) {
    ASSERT_NE(terrain, nullptr);
    ASSERT_NE(builder, nullptr);
    const auto& places = builder->places();
    for (int m = GetParam().firstMission; m <= GetParam().lastMission; ++m) {
        std::string prefix = "M" + std::to_string(m) + "_";
        bool found = false;
        for (auto it = places.begin(); it != places.end(); ++it)
            if (it.key().rfind(prefix, 0) == 0) found = true;
        EXPECT_TRUE(found) << "no place for mission " << m;
    }
    EXPECT_EQ(places["bonusStars"].size(), 10u);
    EXPECT_NE(GameObject::Find("World/WorldPlaces/Start"), nullptr);
}

TEST_P(Maps, GroundFitsTheMissions) {
    const auto& p = builder->places();
    // The start is a dry flat pad; the map rises at its rim; there is sea somewhere.
    float start = Ground(p["Start"]);
    EXPECT_GT(start, 5.f);
    for (float dx : {-20.f, 20.f})
        EXPECT_NEAR(terrain->WorldHeight(dx, 0), start, 0.5f);
    EXPECT_GT(terrain->WorldHeight(1480, 0), terrain->WorldHeight(1200, 0) + 20.f);  // the rim beyond the edge
    bool sea = false;
    for (float x = -1200; x <= 1200 && !sea; x += 50)
        for (float z = -1200; z <= 1200 && !sea; z += 50) sea = terrain->WorldHeight(x, z) < -5.f;
    EXPECT_TRUE(sea);
    // The summit is high, and flat enough to land on.
    std::string summit = GetParam().firstMission == 1 ? "M9_Summit" : "M33_Summit";
    float top = Ground(p[summit]);
    EXPECT_GT(top, 300.f);
    float x = p[summit][0], z = p[summit][2];
    for (float d : {-8.f, 8.f}) {
        EXPECT_NEAR(terrain->WorldHeight(x + d, z), top, 2.f);
        EXPECT_NEAR(terrain->WorldHeight(x, z + d), top, 2.f);
    }
}

// Cars drive on and off every bridge: along the road across each end, the solid surface
// has no step a car's body could catch on (the deck stands above the ground there).
TEST_P(Maps, BridgeEndsHaveNoStep) {
    ASSERT_NE(builder, nullptr);
    auto text = Resources::LoadText(builder->layout);
    ASSERT_TRUE(text);
    const auto layout = nlohmann::json::parse(*text);
    if (!layout.contains("bridges")) GTEST_SKIP() << "no bridges on this map";
    for (const auto& b : layout["bridges"]) {
        const Vec2 a(b["from"][0].get<float>(), b["from"][1].get<float>()), c(b["to"][0].get<float>(), b["to"][1].get<float>());
        const Vec2 along = glm::normalize(c - a), side(along.y, -along.x);
        for (int e = 0; e < 2; ++e) {
            const Vec2 end = e == 0 ? a : c, out = e == 0 ? -along : along;
            // An end standing high over water or a gully is no road end.
            RaycastHit below;
            const Vec2 beyond = end + out * 4.f;
            ASSERT_TRUE(Physics::Raycast({end.x, 500.f, end.y}, {0, -1, 0}, below, 1000.f, 1 << 9));
            if (below.point.y - terrain->WorldHeight(beyond.x, beyond.y) > 1.5f) continue;
            for (float lateral : {-2.f, 0.f, 2.f}) {
                SCOPED_TRACE(b.value("name", "?") + (e == 0 ? " start" : " end") + " at " + std::to_string(lateral));
                float last = 0.f, worst = 0.f;
                for (float s = -2.f; s <= 5.f; s += 0.25f) {
                    const Vec2 p = end + out * s + side * lateral;
                    RaycastHit hit;
                    ASSERT_TRUE(Physics::Raycast({p.x, 500.f, p.y}, {0, -1, 0}, hit, 1000.f, 1 << 9,
                                                 QueryTriggerInteraction::Ignore));
                    if (s > -2.f) worst = std::max(worst, std::fabs(hit.point.y - last));
                    last = hit.point.y;
                }
                EXPECT_LT(worst, 0.1f) << "a step of " << worst << " m";
            }
        }
    }
}

static std::string CaseName(const ::testing::TestParamInfo<MapCase>& i) { return i.param.scene; }
INSTANTIATE_TEST_SUITE_P(BothMaps, Maps,
                         ::testing::Values(MapCase{"FreeFlight1", 1, 20}, MapCase{"FreeFlight2", 21, 41}), CaseName);

TEST(MapOne, WaterNearTheFireAndTheCrashSite) {
    wf::test::HeadlessEngine engine;
    MissionLaunch::noTutorial = true;  // the map without the first-start lesson
    ASSERT_TRUE(SceneManager::LoadSceneNow("FreeFlight1"));
    Terrain* t = Terrain::activeTerrain();
    ASSERT_NE(t, nullptr);
    EXPECT_LT(t->WorldHeight(-434, 322), -2.f);  // the lake by the temple
    EXPECT_GT(t->WorldHeight(-589, 471), 40.f);  // the temple hill
    EXPECT_LT(t->WorldHeight(-409, 93), -2.f);  // the river under the highway bridge
    EXPECT_LT(t->WorldHeight(558, -930), -5.f);  // deep water at the harbour
}

// Layouts that asked for scenery without end: a town whose step is nothing (it never left its
// first row), a town so far away that a step no longer changes the position, a forest of a
// billion trees, a road and a bridge across the solar system, a seed no integer holds. Each
// is refused with a message naming it (or clamped); the rest of the layout is built.
TEST(MapLayout, EndlessSceneryIsRefusedAndTheRestBuilt) {
    wf::test::HeadlessEngine engine;
    const auto before = Resources::AssetRoot();
    const auto root = std::filesystem::temp_directory_path() / ("wf_layout_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "world");
    {
        std::ofstream f(root / "world" / "bad.json");
        f << R"({"towns": [{"name": "Nowhere", "center": [0, 0], "extent": [50, 50], "block": -12, "street": 12},
                           {"name": "Everywhere", "center": [0, 0], "extent": [1e30, 50]},
                           {"name": "Far away", "center": [0, -4e28], "extent": [124, 93]},
                           {"name": "Seeded", "center": [0, 0], "extent": [0, 0], "seed": 2e109}],
                "forests": [{"center": [0, 0], "radius": 50, "count": 1e9}],
                "features": [{"kind": "road", "name": "Far", "points": [[0, 0], [1e30, 0]]}],
                "bridges": [{"name": "Long", "from": [0, 0], "to": [0, 1e30]}],
                "pads": [{"name": "Pad", "pos": [10, 10]}]})";
    }
    Resources::SetAssetRoot(root);
    Log::ClearLastError();
    const bool loaded = SceneManager::LoadSceneFromJson(
        {{"name", "Layout"}, {"objects", {{{"name", "World"}, {"components", {{{"type", "MapBuilder"}, {"layout", "world/bad.json"}}}}}}}},
        "test");
    Resources::SetAssetRoot(before);
    std::filesystem::remove_all(root);
    ASSERT_TRUE(loaded);
    EXPECT_NE(Log::LastError().find("world/bad.json"), std::string::npos) << Log::LastError();
    auto* builder = GameObject::Find("World")->GetComponent<MapBuilder>();
    ASSERT_NE(builder, nullptr);
    EXPECT_GT(builder->builtObjects(), 0);      // the pad
    EXPECT_LT(builder->builtObjects(), 1000);  // and not much else
}
