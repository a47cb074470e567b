// The ring courses shipped with the maps: each content template is flyable on its map as the
// map is built today (rings clear of terrain, buildings, trees and water, open legs, makeable
// turns, a star time within a player's reach), and its rings make one chain to the pad.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/core/Config.h"
#include "game/core/LandingSpot.h"
#include "game/missions/CourseLayout.h"
#include "game/core/MissionLaunch.h"

using namespace wf;
using nlohmann::json;

namespace {
json ReadTemplate(int id) {
    std::ifstream f(std::string(WF_ASSET_DIR) + "/templates/mission/M" + std::to_string(id) + "_Content.json");
    return json::parse(f, nullptr, false);
}
}  // namespace

TEST(CourseLayout, EveryCourseTemplateIsFlyableOnItsMap) {
    std::string loaded;
    for (const course::Design& d : course::Designs()) {
        SCOPED_TRACE("mission " + std::to_string(d.id));
        if (loaded != d.scene) {
            if (!loaded.empty()) Engine::Shutdown();
            Config::ResetForTests();
            EngineOptions o;
            o.headless = true;
            o.inMemoryPrefs = true;
            o.lang = "en";
            Engine::Init(o);
            MissionLaunch::noTutorial = true;  // the map without the first-start lesson
            ASSERT_TRUE(SceneManager::LoadSceneNow(d.scene));
            for (int i = 0; i < 3; ++i) Engine::Frame(1.f / 60.f);
            loaded = d.scene;
            // Every start marker of the map has room for the rotor (the radio mast on the
            // valley's hill once stood in marker 4).
            GameObject* missions = GameObject::FindIncludingInactive("Missions");
            ASSERT_NE(missions, nullptr);
            int markers = 0;
            for (Transform* m : missions->transform()->children()) {
                if (!m->gameObject()->GetComponent<LandingSpot>()) continue;
                ++markers;
                const Vec3 p = m->position();
                EXPECT_FALSE(LandingSpot::Cluttered(p.x, p.y, p.z, 5.f)) << m->gameObject()->name() << " at " << p.x
                                                                          << ", " << p.z;
            }
            EXPECT_GE(markers, 20);
        }
        const json tpl = ReadTemplate(d.id);
        ASSERT_FALSE(tpl.is_discarded());
        course::Layout l = course::FromTemplate(tpl);
        ASSERT_GE(l.rings.size(), 6u);
        l.start = course::StartOf(d);
        const course::Report r = course::Check(l, course::StarTime(d.id));
        for (const std::string& p : r.problems) ADD_FAILURE() << p;
        EXPECT_GT(r.pathLength, 300.f);  // a course, not a hop

        // One chain: each ring names the next, the last none; the main component starts at ring 1.
        const json& mission = tpl["root"]["children"][0];
        ASSERT_EQ(mission["name"], "Mission");
        EXPECT_EQ(mission["components"][0]["firstCheck"], "./Mission/Ring1");
        const json& rings = mission["children"];
        for (size_t i = 0; i < rings.size(); ++i) {
            const json& warn = rings[i]["components"][3];
            ASSERT_EQ(warn["type"], "CheckWarn");
            if (i + 1 < rings.size()) EXPECT_EQ(warn.value("nextCheck", ""), "./Mission/Ring" + std::to_string(i + 2));
            else EXPECT_FALSE(warn.contains("nextCheck"));
        }
    }
    Engine::Shutdown();
    Config::ResetForTests();
}
