// Map layout files: the same file shapes the terrain (its "features") and lays out the
// scenery (roads, bridges, towns, forests, pads, props, places). Both are built on objects
// added to a standing scene and removed again, as loading a whole scene per input would
// spend the run creating physics worlds. One frame after each input lets the engine forget
// the destroyed objects (their pending starts), as the game's own frames do; without it the
// run grew by ~100 KB an input and ended out of memory.
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/terrain/Terrain.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzz::QuietEngine();
        // The map file is read by name below the asset folder: give the run one of its own.
        wf::Resources::SetAssetRoot(fuzz::Scratch());
        wf::SceneManager::LoadSceneFromJson(nlohmann::json{{"name", "FuzzMap"}, {"objects", nlohmann::json::array()}}, "fuzz");
    }
    fuzz::WriteFile(fuzz::Scratch() / "world" / "fuzz.json", data, size);
    wf::GameObject* ground = wf::GameObject::Create("Terrain");
    ground->AddComponentFromJson(
        {{"type", "Terrain"}, {"resolution", 33}, {"size", {400, 60, 400}}, {"featureFiles", {"world/fuzz.json"}}}, "fuzz");
    if (auto* t = ground->GetComponent<wf::Terrain>()) t->EnsureGenerated();
    wf::GameObject* map = wf::GameObject::Create("Map");
    map->AddComponentFromJson({{"type", "MapBuilder"}, {"layout", "world/fuzz.json"}, {"treeDensity", 0.2}}, "fuzz");
    wf::DestroyImmediate(map);
    wf::DestroyImmediate(ground);
    wf::Engine::Frame(0.02f);
    return 0;
}
