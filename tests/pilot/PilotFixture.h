#pragma once
// A headless engine with the real helicopter, flown by the pilot's manoeuvres through the input
// actions only: each frame the manoeuvre reads the scene, its sticks go to the action overrides,
// and the frame runs. Either a small test field (flat ground, a hill, a raised pad) or a real map.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "game/controls/Pilot.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/core/MissionLaunch.h"

// What happened during one manoeuvre.
struct FlightLog {
    float seconds = -1.f;         // time to Done, -1 when it timed out
    float minClearance = 1e9f;    // lowest height of the helicopter above the ground under it, in the air
    bool crashed = false;
    float maxHorizontalSpeed = 0.f;
};

class PilotFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 1.f / 60.f;
    wf::GameObject* player = nullptr;
    HelicopterController* heli = nullptr;
    std::unique_ptr<ScenePilotWorld> world;
    std::unique_ptr<ActionPilotInput> input;
    // Called every frame before it runs (wind, moving targets).
    std::function<void()> eachFrame;

    static nlohmann::json Box(const std::string& name, wf::Vec3 pos, wf::Vec3 size, int layer = 9) {
        return {{"name", name}, {"layer", layer}, {"position", {pos.x, pos.y, pos.z}},
                {"components", {{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}}}};
    }

    void StartEngine(uint32_t seed = 3) {
        Config::ResetForTests();
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.seed = seed;
        o.lang = "en";
        wf::Engine::Init(o);
    }
    // The test field: flat ground at 0, a 60 m hill block across x = 200, a 10 m platform.
    void StartField(wf::Vec3 start = {0.f, 0.f, 0.f}) {
        StartEngine();
        Config::Step = Config::stepInGame;
        nlohmann::json objects = nlohmann::json::array();
        objects.push_back(Box("Ground", {0, -0.5f, 0}, {4000, 1, 4000}));
        objects.push_back(Box("Hill", {200, 30, 0}, {40, 60, 400}));
        objects.push_back(Box("Platform", {-100, 5, 100}, {16, 10, 16}));
        objects.push_back({{"name", "Player"}, {"template", "heli/Heli1"}, {"position", {start.x, start.y, start.z}}});
        ASSERT_TRUE(wf::SceneManager::LoadSceneFromJson({{"name", "PilotField"}, {"objects", objects}}, "pilot field"));
        Attach();
    }
    void StartMap(const std::string& scene) {
        StartEngine();
        MissionLaunch::noTutorial = true;  // the map without the first-start lesson
        ASSERT_TRUE(wf::SceneManager::LoadSceneNow(scene));
        Frames(2);
        Attach();
    }
    void Attach() {
        wf::Engine::Frame(kDt);
        player = wf::GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        heli = player->GetComponent<HelicopterController>();
        ASSERT_NE(heli, nullptr);
        world = std::make_unique<ScenePilotWorld>();
        input = std::make_unique<ActionPilotInput>();
    }
    void TearDown() override {
        if (input) input->Release();
        input.reset();
        world.reset();
        wf::Engine::Shutdown();
        Config::ResetForTests();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) wf::Engine::Frame(kDt);
    }

    // Flies `m` until done or `maxSeconds` pass.
    FlightLog Fly(Manoeuvre& m, float maxSeconds) {
        FlightLog log;
        const float start = wf::Time::unscaledTime();
        for (int i = 0; i < int(maxSeconds / kDt); ++i) {
            const PilotView v = world->View();
            if (!v.onGround) log.minClearance = std::min(log.minClearance, v.position.y - world->GroundHeight(v.position.x, v.position.z));
            log.maxHorizontalSpeed = std::max(log.maxHorizontalSpeed, v.HorizontalSpeed());
            log.crashed = log.crashed || v.crashing;
            PilotSticks s;
            const PilotStatus st = m.Step(v, *world, s);
            s.Limit();
            input->SetSticks(s);
            if (st == PilotStatus::Done) {
                log.seconds = wf::Time::unscaledTime() - start;
                return log;
            }
            if (eachFrame) eachFrame();
            wf::Engine::Frame(kDt);
        }
        return log;
    }
    // Keeps flying `m` for `seconds` whatever it says; calls `check` every frame.
    void Keep(Manoeuvre& m, float seconds, const std::function<void(const PilotView&)>& check) {
        for (int i = 0; i < int(seconds / kDt); ++i) {
            const PilotView v = world->View();
            check(v);
            PilotSticks s;
            m.Step(v, *world, s);
            s.Limit();
            input->SetSticks(s);
            if (eachFrame) eachFrame();
            wf::Engine::Frame(kDt);
        }
    }
    wf::Vec3 Pos() const { return player->transform()->position(); }
};
