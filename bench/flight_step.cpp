// Cost of the player helicopter's fixed step: the flight model, its ground ray and the
// physics step of its compound body, hovering or cruising over FreeFlight1 with the camera
// following. One benchmark iteration is one 0.02 s frame (one fixed step).
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "tests/support/HeadlessEngine.h"
#include "game/core/MissionLaunch.h"

static void BM_HelicopterFrame(benchmark::State& state) {
    wf::Log::SetLevel(wf::LogLevel::Off);
    wf::test::HeadlessEngine engine;
    MissionLaunch::noTutorial = true;  // the map without the first-start lesson
    wf::SceneManager::LoadSceneNow("FreeFlight1");
    wf::Engine::Frame(0.02f);
    auto* heli = wf::GameObject::Find("Player")->GetComponent<HelicopterController>();
    heli->transform()->SetPosition(heli->transform()->position() + wf::Vec3(0, 150, 0));
    heli->StartAir();
    Config::Step = Config::stepInGame;
    const bool cruise = state.range(0) == 1;
    for (auto _ : state) {
        heli->forceForward = cruise ? 1.f : 0.f;
        heli->forceRight = cruise ? 0.2f : 0.f;
        wf::Engine::Frame(0.02f);
    }
    state.counters["speed"] = heli->SpeedTotal;
    state.counters["ground"] = heli->IsOnGround;
    state.counters["height"] = heli->GroundDistance;
    wf::Log::SetLevel(wf::LogLevel::Info);
}
BENCHMARK(BM_HelicopterFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
