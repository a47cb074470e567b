#pragma once
// A headless engine per test: in-memory storage, a fresh scene, frames on demand. Override
// Options() for other engine options.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "tests/support/HeadlessEngine.h"

struct EngineFixture : ::testing::Test {
    virtual wf::EngineOptions Options() const { return wf::test::HeadlessOptions(); }
    void SetUp() override { wf::Engine::Init(Options()); }
    void TearDown() override { wf::Engine::Shutdown(); }
    void Frames(int n, float dt = 1.f / 60.f) { wf::test::Frames(n, dt); }
    void RunSeconds(float s, float dt = 1.f / 60.f) { wf::test::RunSeconds(s, dt); }
    bool Load(const nlohmann::json& scene) { return wf::SceneManager::LoadSceneFromJson(scene, "test"); }
};
