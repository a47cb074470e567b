#pragma once
// Content generators that read a flight map: a quiet headless engine with the map loaded,
// opened again only when the next design is on the other map.
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/core/MissionLaunch.h"

namespace tools {

class MapSession {
public:
    explicit MapSession(const char* tool) : tool_(tool) {}
    ~MapSession() {
        if (!loaded_.empty()) wf::Engine::Shutdown();
    }
    // Makes `scene` the loaded map; false (with a message) when it cannot be loaded.
    bool Open(const std::string& scene) {
        if (loaded_ == scene) return true;
        if (!loaded_.empty()) wf::Engine::Shutdown();
        loaded_.clear();
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.lang = "en";
        wf::Engine::Init(o);
        MissionLaunch::noTutorial = true;  // the map as it is, without the first-start lesson
        if (!wf::SceneManager::LoadSceneNow(scene)) {
            std::fprintf(stderr, "%s: scene %s could not be loaded\n", tool_, scene.c_str());
            wf::Engine::Shutdown();
            return false;
        }
        for (int i = 0; i < 3; ++i) wf::Engine::Frame(1.f / 60.f);
        loaded_ = scene;
        return true;
    }

private:
    const char* tool_;
    std::string loaded_;
};

}  // namespace tools
