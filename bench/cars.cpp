// Cost of computer-driven road vehicles: N cars of the four templates, each lapping its own
// ring of route points on flat ground, headless. Reports microseconds per fixed step.
#include <benchmark/benchmark.h>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using nlohmann::json;

namespace {
// The function-local static runs Init on the first call only. Google Benchmark enters
// BM_DrivenCars once per argument and again while it looks for an iteration count, and those runs
// all share the one engine.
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

// Lays the cars out on a square grid of 90-unit cells, ceil(sqrt(n)) cells a side. For n = 10 that
// is 4 a side, and the ground reaches (4 * 90 + 200) / 2 = 280 from the origin.
json Arena(int n) {
    const char* kinds[] = {"Car", "Van", "Truck", "Bus"};
    const float cell = 90.f, ring = 30.f;
    const int side = int(std::ceil(std::sqrt(float(n))));
    json objects = json::array();
    const float h = (side * cell + 200) / 2;
    objects.push_back({{"name", "Ground"},
                       {"layer", 9},
                       {"components", json::array({{{"type", "MeshCollider"},
                                                    {"vertices", {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}},
                                                    {"triangles", {0, 2, 1, 0, 3, 2}}}})}});
    for (int i = 0; i < n; ++i) {
        // The grid leans towards the negative side: with 4 columns the centres are at -180, -90, 0
        // and 90. The outermost ring then reaches -210, which the extra 200 in the ground size
        // still covers.
        float cx = (i % side - side / 2.f) * cell, cz = (i / side - side / 2.f) * cell;
        std::string id = std::to_string(i);
        json points = json::array();
        // Twelve points 30 degrees apart on a radius of 30 lie about 15.5 from each other, more
        // than the driver's changeDistance of 9.
        for (int k = 0; k < 12; ++k) {
            float a = 2.f * 3.14159265f * k / 12.f;
            points.push_back({{"name", "P" + std::to_string(k)},
                              {"position", {cx + ring * std::cos(a), 0.5, cz + ring * std::sin(a)}}});
        }
        // The driver refers to its cars by object name, so the id here must match the one on the
        // "Cars" object below.
        objects.push_back({{"name", "Loop" + id},
                           {"components", json::array({{{"type", "TrackLapDriver"}, {"cars", "Cars" + id}, {"changeDistance", 9}}})},
                           {"children", points}});
        // On the ring, heading along it (counter-clockwise seen from above is -x at angle 90).
        objects.push_back({{"name", "Cars" + id},
                           {"children", json::array({{{"name", "V"},
                                                      {"template", std::string("cars/") + kinds[i % 4]},
                                                      {"position", {cx + ring, 0, cz}},
                                                      {"rotation", {0, 0, 0}}}})}});
    }
    return {{"name", "CarBench"}, {"settings", json::object()}, {"objects", objects}};
}

void BM_DrivenCars(benchmark::State& state) {
    EnsureEngine();
    const int n = int(state.range(0));
    if (!wf::SceneManager::LoadSceneFromJson(Arena(n), "CarBench")) {
        state.SkipWithError("scene did not load");
        return;
    }
    const float dt = wf::Time::fixedDeltaTime();
    // Two simulated seconds run untimed. The frame time equals the fixed step, so one Frame call
    // stands for one step.
    for (int i = 0; i < int(2.f / dt); ++i) wf::Engine::Frame(dt);  // get them moving
    for (auto _ : state) wf::Engine::Frame(dt);
    state.counters["cars"] = n;
}
}  // namespace

BENCHMARK(BM_DrivenCars)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
