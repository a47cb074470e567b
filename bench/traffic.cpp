// Town traffic on the real flight maps, headless: the player's map with its network, the
// traffic manager and N live cars. Reports the cost of one fixed step (one frame at the
// fixed delta) and, for a minute of spawning and removal, the worst frame.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/traffic/InstDestroyTraffic.h"
#include "game/traffic/LigtoFastTraffic.h"
#include "game/core/MissionLaunch.h"

namespace {
// CPU time of this thread in microseconds: a frame's own cost, without the time the thread
// spent preempted on a busy machine.
double ThreadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) * 1e-3;
}

void EnsureEngine() {
    static bool started = [] {
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        wf::Engine::Init(o);
        return true;
    }();
    (void)started;
}

LigtoFastTraffic* LoadMap(const std::string& scene, int limit) {
    MissionLaunch::noTutorial = true;  // the map without the first-start lesson
    if (!wf::SceneManager::LoadSceneNow(scene)) return nullptr;
    wf::Engine::Frame(wf::Time::fixedDeltaTime());
    wf::GameObject* sys = wf::GameObject::Find("LightoFastTraffisys");
    auto* mgr = sys ? sys->GetComponent<LigtoFastTraffic>() : nullptr;
    if (mgr) {
        mgr->maxCount = limit;
        mgr->RepiatTime = 0.5f;  // fill up quickly
    }
    return mgr;
}

// One fixed step with the map's traffic around the player at its limit (the maps use 30),
// or with 10 / 50 / 200 live cars.
void BM_TrafficStep(benchmark::State& state) {
    EnsureEngine();
    const int n = int(state.range(0));
    const std::string scene = "FreeFlight" + std::to_string(state.range(1));
    LigtoFastTraffic* mgr = LoadMap(scene, n);
    if (!mgr) {
        state.SkipWithError("no traffic in the scene");
        return;
    }
    const float dt = wf::Time::fixedDeltaTime();
    for (int i = 0; i < int(90.f / dt) && mgr->countCars < n; ++i) wf::Engine::Frame(dt);
    // Keep them: nothing is removed while the step is measured.
    mgr->hideDistance = 1e9f;
    for (wf::GameObject* c : mgr->Cars())
        if (auto* inst = c->GetComponent<InstDestroyTraffic>()) inst->hideDistance = 1e9f;
    for (auto _ : state) wf::Engine::Frame(dt);
    state.counters["cars"] = mgr->countCars;
}

// A minute of free flight time over the town with spawning and removal going on: the
// worst frame (at the fixed delta, one physics step each) by the clock and in CPU time,
// and the mean; with the car limit at 0, the same minute without traffic.
void BM_TrafficWorstFrame(benchmark::State& state) {
    EnsureEngine();
    const std::string scene = "FreeFlight" + std::to_string(state.range(0));
    for (auto _ : state) {
        LigtoFastTraffic* mgr = LoadMap(scene, int(state.range(1)));
        if (!mgr) {
            state.SkipWithError("no traffic in the scene");
            return;
        }
        mgr->RepiatTime = 2.f;
        const float dt = wf::Time::fixedDeltaTime();
        double worst = 0, worstCpu = 0, total = 0;
        const int frames = int(60.f / dt);
        for (int i = 0; i < frames; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            const double c0 = ThreadCpuUs();
            wf::Engine::Frame(dt);
            worstCpu = std::max(worstCpu, ThreadCpuUs() - c0);
            double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, us);
            total += us;
        }
        state.counters["worst_us"] = worst;
        state.counters["worst_cpu_us"] = worstCpu;
        state.counters["mean_us"] = total / frames;
        state.counters["cars"] = mgr->countCars;
    }
}
}  // namespace

BENCHMARK(BM_TrafficStep)
    ->Args({30, 1})
    ->Args({30, 2})
    ->Args({10, 1})
    ->Args({50, 1})
    ->Args({200, 1})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);
// Map, car limit: the maps' 30, and 0 for the same minute without traffic.
BENCHMARK(BM_TrafficWorstFrame)
    ->Args({1, 30})
    ->Args({2, 30})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
