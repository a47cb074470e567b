// Writes the picture of each flight map's mission start markers (docs/maps/MinimapN.png): a
// red cross per marker on a transparent 512-pixel square covering the 3000 m around the
// world origin, north up. Run after moving markers: build/release/gen_map [output folder]
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/view/MapGui.h"
#include "game/core/MissionLaunch.h"

using namespace wf;

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(WF_ASSET_DIR) / ".." / "docs" / "maps";
    fs::create_directories(out);
    int failures = 0;
    for (int map = 1; map <= 2; ++map) {
        EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.lang = "en";
        Engine::Init(o);
        const std::string scene = "FreeFlight" + std::to_string(map);
        MissionLaunch::noTutorial = true;  // the map without the first-start lesson
        if (!SceneManager::LoadSceneNow(scene)) {
            std::fprintf(stderr, "gen_map: scene %s could not be loaded\n", scene.c_str());
            Engine::Shutdown();
            return 1;
        }
        Engine::Frame(1.f / 60.f);
        GameObject* g = GameObject::Create("GenerateMap");
        auto* gen = g->AddComponent<GenerateMap>();
        gen->outputPath = (out / ("Minimap" + std::to_string(map) + ".png")).string();
        gen->Collect();
        if (gen->positions.empty() || !gen->Generate()) {
            std::fprintf(stderr, "gen_map: no picture for %s\n", scene.c_str());
            ++failures;
        } else {
            std::printf("%s: %zu markers -> %s\n", scene.c_str(), gen->positions.size(), gen->outputPath.c_str());
        }
        Engine::Shutdown();
    }
    return failures == 0 ? 0 : 1;
}
