#pragma once
// A headless engine per test with the game's global state reset, plus helpers that build the
// flight-scene objects the controls talk to.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/core/Config.h"

struct ControlsFixture : ::testing::Test {
    bool touch = false;
    int width = 800, height = 480;

    void SetUp() override { Start(); }
    void Start() {
        Config::ResetForTests();
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.touch = touch;
        o.screenWidth = width;
        o.screenHeight = height;
        wf::Engine::Init(o);
    }
    void TearDown() override {
        wf::Engine::Shutdown();
        Config::ResetForTests();
    }
    void Frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) wf::Engine::Frame(dt);
    }
    bool Load(const nlohmann::json& scene) { return wf::SceneManager::LoadSceneFromJson(scene, "controls-test"); }
};
