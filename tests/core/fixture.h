/*
 * Brings the engine up before a test and shuts it down after; in between, time moves only when the
 * test asks for frames.
 */
#pragma once
// A headless engine per test: in-memory storage, a fresh scene, frames on demand.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

struct EngineFixture : ::testing::Test {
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
    // Rounds to whole frames: 0.45 s at 1/60 s gives 27.
    void RunSeconds(float s, float dt = 1.f / 60.f) { Frames(int(s / dt + 0.5f), dt); }
    bool Load(const nlohmann::json& scene) { return wf::SceneManager::LoadSceneFromJson(scene, "test"); }
};
