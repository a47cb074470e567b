// Scene and template JSON: a scene loaded from the input, and the input as a template that
// is instantiated into it (templates may include other templates by name).
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    wf::SceneManager::LoadSceneFromJson(j, "fuzz");
    if (j.is_object()) {
        wf::Resources::AddPrefab("fuzz/Input", j);
        if (const wf::Prefab* p = wf::Resources::LoadPrefab("fuzz/Input"))
            wf::Instantiate(p, wf::Vec3(0, 0, 0), wf::Quaternion::identity());
    }
    wf::Engine::Frame(1.f / 60.f);
    wf::SceneManager::LoadSceneFromJson(nlohmann::json{{"name", "empty"}, {"objects", nlohmann::json::array()}}, "fuzz");
    return 0;
}
