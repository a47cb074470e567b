/*
 * Brings up an engine before each test and shuts it down after, while the test itself loads scenes
 * from JSON and moves time on by hand, 1/60 s a frame by default.
 */
#pragma once
// A headless engine per test with in-memory storage.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

struct ProgressFixture : ::testing::Test {
    void SetUp() override {
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        wf::Engine::Init(o);
    }
    void TearDown() override { wf::Engine::Shutdown(); }
    void Frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) wf::Engine::Frame(dt);
    }
    bool Load(const nlohmann::json& scene) { return wf::SceneManager::LoadSceneFromJson(scene, "test"); }
};
