#pragma once
// A small headless world for the traffic tests: flat ground, hand-made waypoint chains and
// cars from the traffic templates.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/CarAIControlLighto.h"
#include "game/traffic/CarControllerLighto.h"
#include "game/traffic/LigtoFastTraffic.h"
#include "game/traffic/TrafficCar.h"
#include "game/traffic/Waypoint.h"

using nlohmann::json;

class TrafficWorld : public ::testing::Test {
public:
    void SetUp() override {
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.seed = 5;
        wf::Engine::Init(o);
        LigtoFastTraffic::ClearFlags();
    }
    void TearDown() override {
        LigtoFastTraffic::ClearFlags();
        wf::Engine::Shutdown();
    }

    static json Ground(float size = 1200.f) {
        float h = size / 2;
        return {{"name", "Ground"},
                {"layer", 9},
                {"components",
                 json::array({{{"type", "MeshCollider"},
                               {"vertices", {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}},
                               {"triangles", {0, 2, 1, 0, 3, 2}}}})}};
    }
    // A solid kinematic box on `layer` (a crate, a wall, a stand-in for the helicopter).
    static json Block(const std::string& name, int layer, wf::Vec3 p, wf::Vec3 size = {3, 2, 2}) {
        return {{"name", name},
                {"layer", layer},
                {"position", {p.x, p.y, p.z}},
                {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}},
                                            {{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}})}};
    }
    // One waypoint of chain `chain` (1-based), numbered `id` (1-based).
    static json Way(int chain, int id, wf::Vec3 p, float pct = 100.f, std::vector<std::string> turns = {}, float yaw = 0.f) {
        json w = {{"type", "Waypoint"}, {"holderId", chain}, {"id", id}, {"percentspeed", pct}};
        if (!turns.empty()) w["Turns"] = turns;
        return {{"name", "w" + std::to_string(chain) + "w" + std::to_string(id)},
                {"position", {p.x, p.y, p.z}},
                {"rotation", {0, yaw, 0}},
                {"components", json::array({w})}};
    }
    static json Chain(int n, std::vector<json> ways) {
        return {{"name", "w" + std::to_string(n)},
                {"components", json::array({{{"type", "Waypoints_Holder"}}})},
                {"children", ways}};
    }
    // Waypoints every `step` metres round a rectangle of w x h centred on the origin,
    // clockwise seen from above (right-hand traffic, a square of right turns).
    static std::vector<json> Loop(int chain, float w, float h, float step, float pct = 100.f) {
        std::vector<wf::Vec3> corners = {{-w / 2, 0.5f, -h / 2}, {-w / 2, 0.5f, h / 2}, {w / 2, 0.5f, h / 2}, {w / 2, 0.5f, -h / 2}};
        std::vector<json> out;
        int id = 0;
        for (int c = 0; c < 4; ++c) {
            wf::Vec3 a = corners[size_t(c)], b = corners[size_t((c + 1) % 4)];
            int n = int(wf::Vector3::Distance(a, b) / step);
            // Each waypoint faces the next, as the generated networks do (the drivers slow
            // down for the difference between their heading and the waypoint's).
            for (int k = 0; k < n; ++k) {
                float yaw = k == 0 ? (c * 90.f - 45.f) : c * 90.f;
                out.push_back(Way(chain, ++id, a + (b - a) * (float(k) / n), pct, {}, yaw));
            }
        }
        return out;
    }
    // The traffic manager "LightoFastTraffisys" with the given chains under "Ways".
    static json Network(std::vector<json> chains, json mgr = json::object()) {
        json m = {{"type", "LigtoFastTraffic"}, {"aiCarInst", {"traffic/Car"}}, {"carsParent", "LightoFastTraffisys/Cars"}};
        for (auto it = mgr.begin(); it != mgr.end(); ++it) m[it.key()] = it.value();
        return {{"name", "LightoFastTraffisys"},
                {"components", json::array({m})},
                {"children", json::array({{{"name", "Ways"}, {"children", chains}}, {{"name", "Cars"}}})}};
    }
    // A traffic car placed by hand on chain `chain` (1-based) at waypoint index `index`.
    static json Car(const std::string& name, wf::Vec3 pos, float yaw, int chain, int index, json traffic = json::object(),
                    const std::string& tmpl = "traffic/Car") {
        json tc = {{"wayHolder", "LightoFastTraffisys/Ways/w" + std::to_string(chain)}, {"CurrentWayPoint", index}};
        for (auto it = traffic.begin(); it != traffic.end(); ++it) tc[it.key()] = it.value();
        return {{"name", name},
                {"template", tmpl},
                {"position", {pos.x, pos.y, pos.z}},
                {"rotation", {0, yaw, 0}},
                {"overrides",
                 {{".",
                   {{"TrafficCar", tc},
                    {"CarAIControlLighto", {{"lateralWanderDistance", 0}, {"accelWanderAmount", 0}}},
                    {"shaderAlpha", {{"Alpha_", 1}, {"firstWait", false}}}}}}}};
    }

    bool Load(json objects) {
        json scene = {{"name", "TrafficTest"}, {"settings", json::object()}, {"objects", std::move(objects)}};
        bool ok = wf::SceneManager::LoadSceneFromJson(scene, "TrafficTest");
        Step(1);
        return ok;
    }
    static float Dt() { return wf::Time::fixedDeltaTime(); }
    static void Step(int frames) {
        for (int i = 0; i < frames; ++i) wf::Engine::Frame(Dt());
    }
    static int Frames(float seconds) { return int(seconds / Dt() + 0.5f); }
    static wf::GameObject* Find(const std::string& path) { return wf::GameObject::Find(path); }
    template <class T> static T* Get(const std::string& path) {
        wf::GameObject* g = Find(path);
        return g ? g->GetComponent<T>() : nullptr;
    }
    static wf::Vec3 Pos(const std::string& path) { return Find(path)->transform()->position(); }
};
