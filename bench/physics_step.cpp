// One fixed physics step on a 1 km x 1 km heightfield with a player-like compound body and
// 10 / 50 / 200 wheeled cars driving around (all awake).
//   build/release/bench_physics_step
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/terrain/Terrain.h"
#include "tests/support/HeadlessEngine.h"
#include "game/core/MissionLaunch.h"

using namespace wf;

namespace {

void BuildWorld(int cars) {
    // Terrain: 1000 m square, 513 samples a side (about 2 m spacing), gentle rolling hills.
    GameObject* tg = GameObject::Create("Terrain");
    tg->SetLayer(9);
    tg->transform()->SetPosition({-500, 0, -500});
    Terrain* t = tg->AddComponent<Terrain>();
    t->size = Vec3(1000, 100, 1000);
    const int res = 513;
    std::vector<float> h(size_t(res) * res);
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x)
            h[size_t(z) * res + x] = 10.f + 4.f * std::sin(float(x) * 0.02f) * std::cos(float(z) * 0.017f);
    t->SetHeights(std::move(h), res);
    tg->AddComponent<TerrainCollider>();

    // The player: a compound of body, skids and rotor, hovering under a lift force.
    GameObject* heli = GameObject::Create("Player");
    heli->SetLayer(8);
    heli->transform()->SetPosition({0, 40, 0});
    Rigidbody* rb = heli->AddComponent<Rigidbody>();
    rb->mass = 300;
    rb->drag = 0.5f;
    rb->constraints = FreezeRotationX | FreezeRotationZ;
    const Vec3 parts[3][2] = {{{0, 0, 0}, {1.6f, 1.4f, 4}}, {{0, -1, 0}, {2, 0.2f, 3}}, {{0, 1, 0}, {8, 0.1f, 0.4f}}};
    for (auto& p : parts) {
        GameObject* c = GameObject::Create("Part");
        c->SetLayer(8);
        c->transform()->SetParent(heli->transform(), false);
        c->transform()->SetLocalPosition(p[0]);
        c->AddComponent<BoxCollider>()->SetSize(p[1]);
    }

    for (int i = 0; i < cars; ++i) {
        float a = float(i) / float(cars) * 6.283f;
        float rad = 60.f + float(i % 7) * 25.f;
        Vec3 pos(std::cos(a) * rad, 16.f, std::sin(a) * rad);
        GameObject* car = GameObject::Create("Car");
        car->transform()->SetPosition(pos);
        car->transform()->SetRotation(Quaternion::Euler(0, -a * 57.3f, 0));
        car->AddComponent<BoxCollider>()->SetSize({1.8f, 0.6f, 4.f});
        Rigidbody* cb = car->AddComponent<Rigidbody>();
        cb->mass = 1000;
        cb->SetCenterOfMass({0, -0.2f, 0});
        const Vec3 at[4] = {{-0.85f, -0.2f, 1.4f}, {0.85f, -0.2f, 1.4f}, {-0.85f, -0.2f, -1.4f}, {0.85f, -0.2f, -1.4f}};
        for (int w = 0; w < 4; ++w) {
            GameObject* wg = GameObject::Create("Wheel");
            wg->transform()->SetParent(car->transform(), false);
            wg->transform()->SetLocalPosition(at[w]);
            auto* wc = wg->AddComponent<WheelCollider>();
            wc->radius = 0.35f;
            wc->suspensionDistance = 0.25f;
            if (w >= 2) wc->motorTorque = 300.f;
            else wc->steerAngle = 12.f;  // drive in circles, staying on the map
        }
    }
}

void BM_PhysicsStep(benchmark::State& state) {
    Log::SetLevel(LogLevel::Off);
    wf::test::HeadlessEngine engine;
    nlohmann::json scene = {{"name", "Bench"}, {"objects", nlohmann::json::array()}};
    SceneManager::LoadSceneFromJson(scene);
    BuildWorld(int(state.range(0)));
    Rigidbody* player = GameObject::Find("Player")->GetComponent<Rigidbody>();
    const float dt = 0.02f;
    for (int i = 0; i < 100; ++i) Physics::Simulate(dt);  // settle on the springs
    int n = 0;
    for (auto _ : state) {
        player->AddForce({0, 9.81f, 0}, ForceMode::Acceleration);
        player->AddTorque({0, 0.5f * std::sin(float(n++) * 0.01f), 0}, ForceMode::Acceleration);
        Physics::Simulate(dt);
    }
    state.counters["cars"] = double(state.range(0));
    // Sanity of the scene after the run: the cars are still on their wheels and driving.
    int upright = 0, count = 0;
    double speed = 0;
    for (GameObject* g : SceneManager::GetActiveScene()->GetRootGameObjects())
        if (g->name() == "Car") {
            ++count;
            upright += g->transform()->up().y > 0.9f;
            speed += glm::length(g->GetComponent<Rigidbody>()->velocity());
        }
    if (count) {
        state.counters["upright"] = double(upright) / count;
        state.counters["speed"] = speed / count;
    }
    Log::SetLevel(LogLevel::Info);
}

}  // namespace

BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// One physics step on the real flight map (its terrain and every scenery collider).
static void BM_PhysicsStepFlightMap(benchmark::State& state) {
    Log::SetLevel(LogLevel::Off);
    wf::test::HeadlessEngine engine;
    MissionLaunch::noTutorial = true;  // the map without the first-start lesson
    SceneManager::LoadSceneNow("FreeFlight1");
    for (int i = 0; i < 10; ++i) Engine::Frame(0.02f);
    for (auto _ : state) Physics::Simulate(0.02f);
    size_t colliders = 0;
    Engine::ForEachComponent([&](Component* c) { colliders += dynamic_cast<Collider*>(c) != nullptr; });
    state.counters["colliders"] = double(colliders);
    Log::SetLevel(LogLevel::Info);
}
BENCHMARK(BM_PhysicsStepFlightMap)->Unit(benchmark::kMicrosecond);
