#pragma once
// One way for tests and benchmarks to run the real engine without a window.
//
//   wf::test::HeadlessEngine engine;                 // headless, storage in memory
//   wf::test::HeadlessEngine engine(opts);           // or with options of one's own
//   engine.RunSeconds(2.f);
//
// The engine stops when the object goes out of scope, so a failed ASSERT that leaves a test
// early still shuts it down and the next test starts on a clean engine. For a fixture, derive
// from EngineFixture (tests/core/fixture.h).
#include "engine/core/Engine.h"

namespace wf::test {

// Headless, in-memory storage, the engine's other defaults (800x480, seed 1).
inline EngineOptions HeadlessOptions() {
    EngineOptions o;
    o.headless = true;
    o.inMemoryPrefs = true;
    return o;
}

inline void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) Engine::Frame(dt);
}
inline void RunSeconds(float s, float dt = 1.f / 60.f) { Frames(int(s / dt + 0.5f), dt); }

class HeadlessEngine {
public:
    explicit HeadlessEngine(const EngineOptions& o = HeadlessOptions()) { Engine::Init(o); }
    ~HeadlessEngine() { Engine::Shutdown(); }
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    void Frames(int n, float dt = 1.f / 60.f) { test::Frames(n, dt); }
    void RunSeconds(float s, float dt = 1.f / 60.f) { test::RunSeconds(s, dt); }
};

}  // namespace wf::test
