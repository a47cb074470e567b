#pragma once
// A headless engine with a flat layer-9 ground and the real helicopter template, stepped one
// fixed step per frame with the stick values written just before each step.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"

// Reaches the private state of the flight component.
class HelicopterControllerProbe {
public:
    static float& hAltitude(HelicopterController& h) { return h.hAltitude; }
    static float& hStrafe(HelicopterController& h) { return h.hStrafe; }
    static float& baseGravity(HelicopterController& h) { return h.baseGravity; }
    static float& goalHeight(HelicopterController& h) { return h.goalHeight; }
    static void statusGround(HelicopterController& h, bool g) { h.statusGround(g); }
};

struct Sticks {
    float altitude = 0, forward = 0, strafe = 0, turn = 0;
};

class FlightFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;
    HelicopterController* heli = nullptr;
    wf::GameObject* player = nullptr;

    static nlohmann::json Ground(const std::string& name, wf::Vec3 pos, wf::Vec3 size) {
        return {{"name", name}, {"layer", 9}, {"position", {pos.x, pos.y, pos.z}},
                {"components", {{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}}}};
    }

    // Extra objects to put in the scene (walls...).
    virtual void AddObjects(nlohmann::json& objects) {}
    virtual wf::Vec3 StartPosition() { return {0.f, 0.f, 0.f}; }

    void SetUp() override {
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.seed = 7;
        wf::Engine::Init(o);
        Config::Step = 1;
        nlohmann::json objects = nlohmann::json::array();
        objects.push_back(Ground("Ground", {0, -0.5f, 0}, {2000, 1, 2000}));
        const wf::Vec3 p = StartPosition();
        objects.push_back({{"name", "Player"}, {"template", "heli/Heli1"}, {"position", {p.x, p.y, p.z}}});
        AddObjects(objects);
        nlohmann::json scene = {{"name", "FlightFixture"}, {"objects", objects}};
        ASSERT_TRUE(wf::SceneManager::LoadSceneFromJson(scene, "flight fixture"));
        player = wf::GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        heli = player->GetComponent<HelicopterController>();
        ASSERT_NE(heli, nullptr);
        wf::Engine::Frame(kDt);  // Start runs here
    }
    void TearDown() override { wf::Engine::Shutdown(); }

    void Step(const Sticks& s, int n = 1) {
        for (int i = 0; i < n; ++i) {
            heli->forceAltitude = s.altitude;
            heli->forceForward = s.forward;
            heli->forceStrafe = s.strafe;
            heli->forceRight = s.turn;
            wf::Engine::Frame(kDt);
        }
    }
    // Steps until `done` holds or `maxSteps` ran; returns the number of steps taken.
    template <class F>
    int StepUntil(const Sticks& s, F done, int maxSteps) {
        for (int i = 1; i <= maxSteps; ++i) {
            Step(s);
            if (done()) return i;
        }
        return -1;
    }
    float Height() const { return player->transform()->position().y; }
    wf::Rigidbody* Body() const { return heli->body(); }

    // Cold start to a stable hover at about `height` metres.
    void TakeOffTo(float height) {
        ASSERT_GT(StepUntil({1, 0, 0, 0}, [&] { return Height() >= height; }, 2000), 0);
        Step({0, 0, 0, 0}, 150);
    }
};
