// Frames per second of the renderer on the software rasteriser (or whatever GL the machine
// has), offscreen: a reference scene (terrain in chunks, 100 objects, 20 particle systems,
// HUD text) and the first flight map as the player sees it (the scene's own follow camera
// behind the helicopter, with the HUD), at 800x480 and 1280x720.
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>
#include <cstdlib>
#include <SDL.h>
#include <memory>
#include <nlohmann/json.hpp>
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/gui/GUI.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "game/view/ViewOption.h"
#include "game/core/MissionLaunch.h"

using nlohmann::json;

namespace {

// A flight HUD's worth of immediate-mode text: goal, score, speed and altitude lines.
class BenchHud : public wf::Component {
public:
    // Positions are fixed pixels that fit the smaller 800 x 480 screen: the radar box ends at x =
    // 780.
    void OnGUI() override {
        wf::GUI::Label(wf::Rect(20, 20, 400, 30), "Rescue the hikers on the ridge");
        wf::GUI::Label(wf::Rect(20, 50, 300, 30), "Score 1250   Time 02:31");
        wf::GUI::Label(wf::Rect(20, 80, 300, 30), "Speed 142 km/h   Altitude 87 m");
        wf::GUI::Box(wf::Rect(600, 20, 180, 120), "Radar");
    }
};

// Owns the window, the render device and the engine for one benchmark run. They come up in that
// order and go down in reverse, since the device needs the window's GL context and the engine's
// resources need the device.
struct Context {
    std::unique_ptr<wf::platform::Window> window;
    bool Open(int w, int h) {
        // Closing first lets the same Context be opened again at another size.
        Close();
        // SDL reads the hint when its video system starts, so it has to be set before the window
        // is opened.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        window = std::make_unique<wf::platform::Window>();
        wf::platform::WindowOptions o;
        o.width = w;
        o.height = h;
        o.hidden = true;
        // Waiting for a display refresh would cap the frame rate that is being measured.
        o.vsync = false;
        if (!window->Open(o) || !wf::RenderDevice::Create()) return false;
        wf::EngineOptions eo;
        eo.headless = true;
        eo.inMemoryPrefs = true;
        eo.screenWidth = w;
        eo.screenHeight = h;
        wf::Engine::Init(eo);
        return true;
    }
    void Close() {
        // The window pointer also marks whether there is anything to close, so a second call, such
        // as the one from the destructor, does nothing.
        if (!window) return;
        wf::Engine::Shutdown();
        wf::RenderDevice::Destroy();
        window->Close();
        window.reset();
    }
    // Runs on every way out of a benchmark, early returns included, so the next run can start its
    // own engine.
    ~Context() { Close(); }
};

// Describes the scene as JSON and leaves it to the scene loader to create the components by their
// type names, including the BenchHud defined above.
json ReferenceScene() {
    json objects = json::array();
    objects.push_back({{"name", "Main Camera"}, {"tag", "MainCamera"}, {"position", {0, 120, -160}}, {"rotation", {22, 0, 0}},
                       {"components", {{{"type", "Camera"}, {"farClip", 2500}}, {{"type", "FlareLayer"}}}}});
    objects.push_back({{"name", "Sun"}, {"rotation", {50, 30, 0}}, {"components", {{{"type", "Light"}, {"lightType", "directional"}}}}});
    // The corner at -2000 centres the 4000-unit terrain on the origin, under the props and the
    // camera.
    objects.push_back({{"name", "Terrain"}, {"position", {-2000, 0, -2000}},
                       {"components", {{{"type", "Terrain"}, {"size", {4000, 400, 4000}}, {"resolution", 513},
                                        {"baseHeight", 20}, {"noiseAmplitude", 60}, {"noiseScale", 800}}}}});
    const char* shapes[] = {"box", "sphere", "cylinder", "cone", "capsule", "torus", "wedge"};
    for (int i = 0; i < 100; ++i) {
        // Ten by ten props, 30 apart: x runs from -150 to 120 and z from 0 to 270, in front of the
        // camera at z = -160.
        float x = float((i % 10) - 5) * 30.f, z = float(i / 10) * 30.f;
        // Seven shapes, turning angles and a red value that rises from 0.3 to about 0.99 make
        // neighbouring props differ.
        objects.push_back({{"name", "Prop"}, {"position", {x, 70, z}}, {"rotation", {0, i * 17, 0}},
                           {"components", {{{"type", "MeshFilter"}, {"shape", shapes[i % 7]}, {"size", {6, 8, 6}}},
                                           {{"type", "MeshRenderer"}, {"color", {0.3f + 0.007f * i, 0.5f, 0.7f, 1}}}}}});
    }
    for (int i = 0; i < 20; ++i) {
        float x = float((i % 5) - 2) * 40.f, z = float(i / 5) * 60.f + 20.f;
        // Fire and smoke alternate and hold a similar number of particles once full: 60 a second
        // living 0.9 s on average is about 54, and 15 a second living 3.5 s is about 52.
        bool fire = i % 2 == 0;
        objects.push_back({{"name", fire ? "Fire" : "Smoke"}, {"position", {x, 72, z}},
                           {"components", {{{"type", "ParticleSystem"}, {"emissionRate", fire ? 60 : 15},
                                            {"startLifetime", fire ? json{0.6, 1.2} : json{3, 4}},
                                            {"startSize", fire ? json{1, 2} : json{2, 3}}, {"additive", fire},
                                            {"startColor", fire ? json{1, 0.5, 0.1, 1} : json{0.4, 0.4, 0.4, 0.5}},
                                            {"simulationSpace", "world"}}}}});
    }
    for (int i = 0; i < 10; ++i)
        objects.push_back({{"name", "Title"}, {"position", {(i - 5) * 30.f, 85, 60}},
                           {"components", {{{"type", "TextMesh"}, {"text", "Mission " + std::to_string(i + 1)}, {"characterSize", 4}}}}});
    objects.push_back({{"name", "HUD"}, {"components", {{{"type", "BenchHud"}}}}});
    return {{"name", "Reference"},
            {"settings", {{"render", {{"fog", {{"mode", "linear"}, {"start", 300}, {"end", 2200}, {"color", {0.7, 0.78, 0.86}}}}}}}},
            {"objects", objects}};
}

// WF_BENCH_SHOT=dir writes what each benchmark drew, to look at.
void MaybeShoot(const benchmark::State& state, const char* name) {
    // The benchmarks call this between warm-up and timed loop, so reading the pixels back is not
    // measured. The size in the file name keeps the resolutions apart.
    const char* dir = std::getenv("WF_BENCH_SHOT");
    if (!dir) return;
    int w = int(state.range(0)), h = int(state.range(1));
    std::vector<uint8_t> px;
    if (!wf::RenderDevice::Get()->ReadPixels(w, h, px)) return;
    std::string path = std::string(dir) + "/" + name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    // Four bytes per pixel, so a row is w * 4 bytes. The directory has to exist already, because
    // the PNG writer doesn't create it.
    stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4);
}

// The timed loop shared by both benchmarks. It expects an open Context, a loaded scene and warm-up
// frames already run.
void RunFrames(benchmark::State& state) {
    int64_t tris = 0, draws = 0;
    for (auto _ : state) {
        wf::Engine::Frame(1.f / 60.f);
        // GL calls may return before the drawing is done. Waiting here charges each frame's
        // rendering to its own iteration instead of timing only the submission.
        glFinish();
        // Overwritten each frame, so the counters report the last frame and not a sum.
        tris = wf::RenderSystem::LastStats().triangles;
        draws = wf::RenderSystem::LastStats().drawCalls;
    }
    // kIsRate divides the iteration count by the elapsed time. UseRealTime at the registration
    // makes that wall time, which is what a frame rate needs.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = double(tris);
    state.counters["draws"] = double(draws);
}

void BM_ReferenceScene(benchmark::State& state) {
    Context ctx;
    if (!ctx.Open(int(state.range(0)), int(state.range(1)))) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    wf::SceneManager::LoadSceneFromJson(ReferenceScene(), "reference");
    for (int i = 0; i < 30; ++i) wf::Engine::Frame(1.f / 60.f);  // particles fill up, meshes upload
    MaybeShoot(state, "reference");
    RunFrames(state);
}

void BM_FlightMap1(benchmark::State& state) {
    Context ctx;
    float scale = state.range(2) > 0 ? float(state.range(2)) / 100.f : 1.f;
    if (!ctx.Open(int(state.range(0)), int(state.range(1)))) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    MissionLaunch::noTutorial = true;  // the map without the first-start lesson
    if (!wf::SceneManager::LoadSceneNow("FreeFlight1")) {
        state.SkipWithError("FreeFlight1 did not load");
        return;
    }
    // Without a camera of its own the scene is seen from 120 m up, looking a little down.
    if (!wf::Camera::main()) {
        auto* go = wf::GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        auto* cam = go->AddComponent<wf::Camera>();
        cam->farClip = 2500;
        go->transform()->SetPosition({0, 120, -300});
        go->transform()->SetEulerAngles({12, 20, 0});
        // No helicopter to keep inside the map: the red edge warning would stay up.
        if (auto* edge = wf::GameObject::FindIncludingInactive("MapLimit/EdgeWarning")) edge->SetActive(false);
    }
    wf::Engine::Frame(1.f / 60.f);  // the quality level sets its own scale when the map starts
    wf::RenderSystem::SetResolutionScale(scale);
    for (int i = 0; i < 9; ++i) wf::Engine::Frame(1.f / 60.f);
    MaybeShoot(state, scale < 1.f ? "map1_scaled" : "map1");
    RunFrames(state);
}

// The places the frame budget is measured at on both flight maps, seen from the air as a
// player flying over them would: the town, the coast and a forest, and the sky above the
// start. Each is "X,H,Z,YAW,PITCH" for --view (H above the ground).
struct MapView {
    const char* scene;
    const char* name;
    ViewOption::Pose pose;
};
const MapView kViews[] = {
    {"FreeFlight1", "town", {{260.f, 70.f, -560.f}, 0.f, 16.f}},
    {"FreeFlight1", "coast", {{-124.f, 45.f, -700.f}, 180.f, 12.f}},
    {"FreeFlight1", "forest", {{-248.f, 60.f, 330.f}, 0.f, 14.f}},
    {"FreeFlight1", "sky", {{0.f, 25.f, -40.f}, 20.f, -12.f}},
    {"FreeFlight2", "town", {{0.f, 70.f, -650.f}, 0.f, 16.f}},
    {"FreeFlight2", "coast", {{-380.f, 45.f, -186.f}, 270.f, 12.f}},
    {"FreeFlight2", "forest", {{174.f, 60.f, -186.f}, 90.f, 14.f}},
    {"FreeFlight2", "sky", {{0.f, 25.f, -40.f}, 20.f, -12.f}},
};

// One of the views above at 800x480, with the HUD and the helicopter as the scene has them.
void BM_MapView(benchmark::State& state) {
    const MapView& v = kViews[state.range(2)];
    Context ctx;
    if (!ctx.Open(int(state.range(0)), int(state.range(1)))) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    MissionLaunch::noTutorial = true;  // the map without the first-start lesson
    if (!wf::SceneManager::LoadSceneNow(v.scene)) {
        state.SkipWithError("the map did not load");
        return;
    }
    ViewOption::Set(v.pose);
    for (int i = 0; i < 90; ++i) wf::Engine::Frame(1.f / 60.f);  // culling refresh, uploads
    MaybeShoot(state, (std::string(v.scene) + "_" + v.name).c_str());
    RunFrames(state);
    ViewOption::Set(std::nullopt);
    state.SetLabel(std::string(v.scene) + " " + v.name);
}

}  // namespace

// Registers the type under the name that the HUD object in ReferenceScene asks for.
WF_COMPONENT(BenchHud)

BENCHMARK(BM_ReferenceScene)->Args({800, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
// Third argument: the 3D view's resolution in percent of the screen's.
BENCHMARK(BM_MapView)->ArgsProduct({{800}, {480}, {0, 1, 2, 3, 4, 5, 6, 7}})->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FlightMap1)->Args({800, 480, 100})->Args({1280, 720, 100})->Args({1280, 720, 75})->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
