#pragma once
// A headless engine per test, fed through the input feeders and run frame by frame.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "tests/support/HeadlessEngine.h"

struct InputFixture : ::testing::Test {
    void SetUp() override {
        wf::Engine::Init(wf::test::HeadlessOptions());
    }
    void TearDown() override { wf::Engine::Shutdown(); }
    void Frames(int n = 1, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) wf::Engine::Frame(dt);
    }
};
