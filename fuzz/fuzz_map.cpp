// Map layout files: the same file shapes the terrain (its "features") and lays out the
// scenery (roads, bridges, towns, forests, pads, props, places).
#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool rooted = false;
    if (!rooted) {
        rooted = true;
        fuzz::QuietEngine();
        // The map file is read by name below the asset folder: give the run one of its own.
        wf::Resources::SetAssetRoot(fuzz::Scratch());
    }
    fuzz::WriteFile(fuzz::Scratch() / "world" / "fuzz.json", data, size);
    const nlohmann::json scene = {
        {"name", "FuzzMap"},
        {"objects",
         {{{"name", "Terrain"},
           {"components",
            {{{"type", "Terrain"}, {"resolution", 33}, {"size", {400, 60, 400}}, {"featureFiles", {"world/fuzz.json"}}}}}},
          {{"name", "Map"}, {"components", {{{"type", "MapBuilder"}, {"layout", "world/fuzz.json"}, {"treeDensity", 0.2}}}}}}}};
    wf::SceneManager::LoadSceneFromJson(scene, "fuzz");
    wf::SceneManager::LoadSceneFromJson(nlohmann::json{{"name", "empty"}, {"objects", nlohmann::json::array()}}, "fuzz");
    return 0;
}
