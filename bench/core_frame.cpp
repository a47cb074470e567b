// Cost of one engine frame on a full flight map, headless (no renderer, no audio).
#include <benchmark/benchmark.h>
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/core/MissionLaunch.h"
#include "game/traffic/LigtoFastTraffic.h"
#include "game/core/MissionLaunch.h"

static void BM_FlightMapFrame(benchmark::State& state) {
    wf::Log::SetLevel(wf::LogLevel::Off);
    wf::EngineOptions o;
    o.inMemoryPrefs = true;
    wf::Engine::Init(o);
    MissionLaunch::noTutorial = true;  // the map without the first-start lesson
    wf::SceneManager::LoadSceneNow(state.range(0) == 1 ? "FreeFlight1" : "FreeFlight2");
    for (int i = 0; i < 10; ++i) wf::Engine::Frame(1.f / 60.f);
    for (auto _ : state) wf::Engine::Frame(1.f / 60.f);
    state.counters["components"] = double(wf::SceneManager::GetActiveScene()->components().size());
    wf::Engine::Shutdown();
    wf::Log::SetLevel(wf::LogLevel::Info);
}
BENCHMARK(BM_FlightMapFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same frame in free flight with the town traffic held at none.
static void BM_FlightMapFrameNoTraffic(benchmark::State& state) {
    wf::Log::SetLevel(wf::LogLevel::Off);
    wf::EngineOptions o;
    o.inMemoryPrefs = true;
    wf::Engine::Init(o);
    MissionLaunch::noTutorial = true;  // free flight, not the first-start lesson
    wf::SceneManager::LoadSceneNow(state.range(0) == 1 ? "FreeFlight1" : "FreeFlight2");
    if (wf::GameObject* sys = wf::GameObject::Find("LightoFastTraffisys"))
        if (auto* mgr = sys->GetComponent<LigtoFastTraffic>()) mgr->maxCount = 0;
    for (int i = 0; i < 10; ++i) wf::Engine::Frame(1.f / 60.f);
    for (auto _ : state) wf::Engine::Frame(1.f / 60.f);
    wf::Engine::Shutdown();
    wf::Log::SetLevel(wf::LogLevel::Info);
}
BENCHMARK(BM_FlightMapFrameNoTraffic)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

static void BM_FlightMapLoad(benchmark::State& state) {
    wf::Log::SetLevel(wf::LogLevel::Off);
    wf::EngineOptions o;
    o.inMemoryPrefs = true;
    wf::Engine::Init(o);
    MissionLaunch::noTutorial = true;  // the map without the first-start lesson
    for (auto _ : state) wf::SceneManager::LoadSceneNow("FreeFlight1");
    wf::Engine::Shutdown();
    wf::Log::SetLevel(wf::LogLevel::Info);
}
BENCHMARK(BM_FlightMapLoad)->Unit(benchmark::kMillisecond);
