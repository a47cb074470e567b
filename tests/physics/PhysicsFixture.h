/*
 * Gives each test a real engine without a window, running an empty scene at a fixed step of 0.02
 * s. Set-up starts the engine and loads the scene, and tear-down shuts it down, so pointers from
 * the helpers must not be kept beyond a test. A test builds its bodies with the helpers, then
 * advances the world with Step or StepSeconds before it checks the result. EventLog can be added
 * to an object to record the collision and trigger callbacks that arrive during those steps.
 */
#pragma once
// A small headless world for the physics tests: the real engine, an empty scene, and
// helpers to build bodies and step fixed frames.
#include <unistd.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/terrain/Terrain.h"

namespace wf::test {

// Counts what a collider's object receives.
class EventLog : public Component {
public:
    int enter = 0, stay = 0, exit = 0;
    int tEnter = 0, tStay = 0, tExit = 0;
    // Order of the callbacks by short name; the trigger ones start with a t. Collision stays are
    // counted but not listed here.
    std::vector<std::string> seq;
    Collision lastEnter;
    // Set on trigger enter and exit, not on stay. It is a raw pointer, so it says nothing about
    // whether the collider still exists.
    Collider* lastTrigger = nullptr;
    // Makes the object destroy itself from inside the callback, to exercise removal while contacts
    // are being reported.
    bool destroySelfOnEnter = false;
    void OnCollisionEnter(const Collision& c) override {
        ++enter;
        lastEnter = c;
        seq.push_back("enter");
        // Comes last, after the event has been recorded.
        if (destroySelfOnEnter) Destroy(gameObject());
    }
    void OnCollisionStay(const Collision&) override { ++stay; }
    void OnCollisionExit(const Collision&) override {
        ++exit;
        seq.push_back("exit");
    }
    void OnTriggerEnter(Collider* c) override {
        ++tEnter;
        lastTrigger = c;
        seq.push_back("tenter");
    }
    void OnTriggerStay(Collider*) override {
        ++tStay;
        // A run of stays is listed once, so the sequence does not depend on how many steps the
        // overlap lasted: enter, 50 stays and exit read tenter, tstay, texit.
        if (seq.empty() || seq.back() != "tstay") seq.push_back("tstay");
    }
    void OnTriggerExit(Collider* c) override {
        ++tExit;
        lastTrigger = c;
        seq.push_back("texit");
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { StartEngine(); }
    void TearDown() override { Engine::Shutdown(); }

    // The argument is JSON text for the scene's physics settings; the default empty object sets
    // none. Malformed text makes the parser throw.
    void StartEngine(const std::string& settings = "{}") {
        EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        // The process id keeps test processes that run at the same time out of each other's
        // profile directory.
        o.profileDir = (std::filesystem::temp_directory_path() / ("wf_physics_test_" + std::to_string(::getpid()))).string();
        Engine::Init(o);
        Time::SetFixedDeltaTime(0.02f);
        nlohmann::json scene = {{"name", "PhysicsTest"},
                                {"settings", {{"physics", nlohmann::json::parse(settings)}}},
                                {"objects", nlohmann::json::array()}};
        ASSERT_TRUE(SceneManager::LoadSceneFromJson(scene));
    }

    // One engine frame of exactly one fixed step.
    void Step(int n = 1) {
        // The frame time equals the fixed step, so no remainder builds up between frames.
        for (int i = 0; i < n; ++i) Engine::Frame(Time::fixedDeltaTime());
    }
    // Rounds to the nearest step, so a quotient just under a whole number loses nothing: 0.5 s
    // gives 25 steps. Less than half a step gives none.
    void StepSeconds(float s) { Step(int(std::lround(s / Time::fixedDeltaTime()))); }

    GameObject* Object(const std::string& name, Vec3 pos, int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->SetLayer(layer);
        return go;
    }
    // Without a Rigidbody the box is static.
    GameObject* StaticBox(const std::string& name, Vec3 pos, Vec3 size, int layer = 0) {
        GameObject* go = Object(name, pos, layer);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }
    Rigidbody* DynamicBox(const std::string& name, Vec3 pos, Vec3 size, float mass = 1.f, int layer = 0) {
        GameObject* go = Object(name, pos, layer);
        go->AddComponent<BoxCollider>()->SetSize(size);
        Rigidbody* rb = go->AddComponent<Rigidbody>();
        rb->mass = mass;
        return rb;
    }
    Rigidbody* DynamicSphere(const std::string& name, Vec3 pos, float radius, float mass = 1.f, int layer = 0) {
        GameObject* go = Object(name, pos, layer);
        go->AddComponent<SphereCollider>()->SetRadius(radius);
        Rigidbody* rb = go->AddComponent<Rigidbody>();
        rb->mass = mass;
        return rb;
    }
    // A terrain whose corner is at `corner`, heights from f(x, z) in local metres.
    Terrain* MakeTerrain(Vec3 corner, float size, int res, float (*f)(float, float), int layer = 9) {
        GameObject* go = Object("Terrain", corner, layer);
        Terrain* t = go->AddComponent<Terrain>();
        t->size = Vec3(size, 100.f, size);
        std::vector<float> h(size_t(res) * size_t(res));
        // res samples span res - 1 gaps, so 33 samples over 80 m are 2.5 m apart. res must be at
        // least 2, or this divides by zero.
        float sp = size / float(res - 1);
        // Heights are stored row by row along z, with x running fastest.
        for (int z = 0; z < res; ++z)
            for (int x = 0; x < res; ++x) h[size_t(z) * size_t(res) + size_t(x)] = f(float(x) * sp, float(z) * sp);
        t->SetHeights(std::move(h), res);
        go->AddComponent<TerrainCollider>();
        return t;
    }
};

}  // namespace wf::test
