#pragma once
// A small headless world for the road vehicle tests: flat ground (layer 9), optional
// slopes, cars built from the shipped templates, and helpers to step the simulation.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/CarAIControlLighto.h"
#include "game/traffic/CarControllerLighto.h"
#include "game/traffic/TrackLapDriver.h"
#include "game/traffic/WheelLighto.h"

using nlohmann::json;

class CarWorld : public ::testing::Test {
protected:
    void SetUp() override {
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.seed = 11;
        wf::Engine::Init(o);
    }
    void TearDown() override { wf::Engine::Shutdown(); }

    // Flat ground as two triangles: ray casts onto large boxes are not exact enough for
    // wheels (centimetres of error on a few hundred metres).
    static json Ground(float size = 800.f) {
        float h = size / 2;
        return {{"name", "Ground"},
                {"layer", 9},
                {"components",
                 json::array({{{"type", "MeshCollider"},
                               {"vertices", {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}},
                               {"triangles", {0, 2, 1, 0, 3, 2}}}})}};
    }
    // A slope rising along +z from (0, 0, z0), `length` metres long, `deg` steep, ending in a
    // flat top.
    static json Slope(float z0, float length, float deg, float width = 14.f) {
        float a = deg * wf::Mathf::Deg2Rad;
        float dz = length * std::cos(a), dh = length * std::sin(a);
        float thick = 1.f;
        float cz = z0 + dz / 2 + std::sin(a) * thick / 2;
        float cy = dh / 2 - std::cos(a) * thick / 2;
        json ramp = {{"name", "Ramp"},
                     {"layer", 9},
                     {"position", {0, cy, cz}},
                     {"rotation", {-deg, 0, 0}},
                     {"components", json::array({{{"type", "BoxCollider"}, {"size", {width, thick, length}}}})}};
        json top = {{"name", "Top"},
                    {"layer", 9},
                    {"position", {0, dh / 2, z0 + dz + 50}},
                    {"components", json::array({{{"type", "BoxCollider"}, {"size", {width, dh, 100}}}})}};
        return json::array({ramp, top});
    }
    // A vehicle from its template, with optional per-component overrides
    // ({"." : {"CarAIControlLighto": {...}}}).
    static json Vehicle(const std::string& name, const std::string& tmpl, wf::Vec3 pos, float yaw,
                        json overrides = json::object()) {
        json o = {{"name", name},
                  {"template", "cars/" + tmpl},
                  {"position", {pos.x, pos.y, pos.z}},
                  {"rotation", {0, yaw, 0}}};
        if (!overrides.empty()) o["overrides"] = overrides;
        return o;
    }
    static json Marker(const std::string& name, wf::Vec3 pos, float yaw = 0.f) {
        return {{"name", name}, {"position", {pos.x, pos.y, pos.z}}, {"rotation", {0, yaw, 0}}};
    }
    // The driver without its random wander, for repeatable runs.
    static json Steady(json ai = json::object()) {
        ai["lateralWanderDistance"] = 0;
        ai["accelWanderAmount"] = 0;
        return json{{".", {{"CarAIControlLighto", ai}}}};
    }

    bool Load(json objects) {
        json scene = {{"name", "CarTest"}, {"settings", json::object()}, {"objects", std::move(objects)}};
        bool ok = wf::SceneManager::LoadSceneFromJson(scene, "CarTest");
        Step(1);
        return ok;
    }
    bool LoadScene(const std::string& name) {
        bool ok = wf::SceneManager::LoadSceneNow(name);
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
    static float Speed(const std::string& path) {
        return wf::Vector3::Magnitude(Get<wf::Rigidbody>(path)->velocity());
    }
};
