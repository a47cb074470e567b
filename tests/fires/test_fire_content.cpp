// The fire missions shipped with the maps still fit their maps as they are built today: every
// fire stands on what is under it (a roof, a road, the ground), the bucket's water is deep and
// open, the stars float clear of the scenery and the pad is on dry, clear ground. A map change
// that moves a house or a shore fails here; tools/gen_fires writes the templates again.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/terrain/Terrain.h"
#include "game/core/Config.h"
#include "game/core/LandingSpot.h"
#include "game/core/MissionLaunch.h"

using namespace wf;
using nlohmann::json;

namespace {
Vec3 V(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }
const json* Child(const json& obj, const std::string& name) {
    const auto it = obj.find("children");
    if (it == obj.end()) return nullptr;
    for (const json& c : *it)
        if (c.value("name", "") == name) return &c;
    return nullptr;
}
float Surface(float x, float z) {
    RaycastHit hit;
    if (Physics::Raycast({x, 600.f, z}, {0.f, -1.f, 0.f}, hit, 1200.f, 1 << 9, QueryTriggerInteraction::Ignore))
        return hit.point.y;
    return Terrain::activeTerrain()->WorldHeight(x, z);
}
}  // namespace

TEST(FireContent, EveryFireMissionFitsItsMap) {
    const struct {
        int id;
        const char* scene;
    } missions[] = {{5, "FreeFlight1"}, {14, "FreeFlight1"}, {28, "FreeFlight2"}, {38, "FreeFlight2"}};
    std::string loaded;
    for (const auto& m : missions) {
        SCOPED_TRACE("mission " + std::to_string(m.id));
        if (loaded != m.scene) {
            if (!loaded.empty()) Engine::Shutdown();
            Config::ResetForTests();
            EngineOptions o;
            o.headless = true;
            o.inMemoryPrefs = true;
            o.lang = "en";
            Engine::Init(o);
            MissionLaunch::noTutorial = true;  // the map without the first-start lesson
            ASSERT_TRUE(SceneManager::LoadSceneNow(m.scene));
            for (int i = 0; i < 3; ++i) Engine::Frame(1.f / 60.f);
            loaded = m.scene;
        }
        std::ifstream f(std::string(WF_ASSET_DIR) + "/templates/mission/M" + std::to_string(m.id) + "_Content.json");
        const json tpl = json::parse(f, nullptr, false);
        ASSERT_FALSE(tpl.is_discarded());
        const json& root = tpl["root"];
        const json* mission = Child(root, "Mission");
        ASSERT_NE(mission, nullptr);
        const json* fires = Child(*mission, "AllFire");
        ASSERT_NE(fires, nullptr);
        ASSERT_GE(fires->value("children", json::array()).size(), 2u);
        for (const json& fire : (*fires)["children"]) {
            const Vec3 p = V(fire["position"]);
            EXPECT_NEAR(p.y, Surface(p.x, p.z), 0.5f) << fire.value("name", "") << " floats or is buried";
        }
        Terrain* t = Terrain::activeTerrain();
        const float water = t->transform()->position().y + t->waterLevel;
        const Vec3 w = V((*Child(*mission, "WaterMark"))["position"]);
        EXPECT_NEAR(w.y, water, 0.01f);
        for (float dx : {-6.f, 0.f, 6.f})
            for (float dz : {-6.f, 0.f, 6.f})
                EXPECT_LT(Surface(w.x + dx, w.z + dz), water - 2.5f) << "the bucket needs deep, open water";
        for (const char* star : {"Star1", "Star2"}) {
            const json* s = Child(*mission, star);
            ASSERT_NE(s, nullptr);
            EXPECT_FALSE(Physics::CheckSphere(V((*s)["position"]), 6.f, 1 << 9, QueryTriggerInteraction::Ignore))
                << star << " is in the scenery";
        }
        const Vec3 pad = V((*Child(root, "EndMission"))["position"]);
        EXPECT_GT(pad.y, water + 1.f);
        EXPECT_FALSE(LandingSpot::Cluttered(pad.x, pad.y, pad.z, 5.f)) << "the pad has room for the rotor";
    }
    Engine::Shutdown();
}
