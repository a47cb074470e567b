#pragma once
// An engine with a real (offscreen) GL context: scenes from JSON, frames on demand, and the
// pixels of the last frame. One context for the whole test program; a fresh engine per test.
#include <gtest/gtest.h>
#include <SDL.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderDevice.h"

inline constexpr int kW = 160, kH = 100;

// A sea as the flight maps have it: a `shape` ("plane", or a thin "box") of `size` at height 0.
inline nlohmann::json SeaObject(const char* shape, nlohmann::json size) {
    return {{"name", "Water"},
            {"components",
             {{{"type", "MeshFilter"}, {"shape", shape}, {"size", std::move(size)}},
              {{"type", "MeshRenderer"},
               {"color", {0.1, 0.3, 0.5, 0.88}},
               {"transparent", true},
               {"water", true},
               {"texture", "world/water_normal"},
               {"textureScale", {0.02, 0.02}}}}}};
}

struct GlFixture : ::testing::Test {
    static inline std::unique_ptr<wf::platform::Window> window;
    static inline bool glOk = false;

    static void SetUpTestSuite() {
        if (window) return;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        window = std::make_unique<wf::platform::Window>();
        wf::platform::WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.hidden = true;
        o.vsync = false;
        glOk = window->Open(o) && wf::RenderDevice::Create();
    }

    void SetUp() override {
        ASSERT_TRUE(glOk) << "no offscreen GL context";
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.screenWidth = kW;
        o.screenHeight = kH;
        wf::Engine::Init(o);
    }
    void TearDown() override { wf::Engine::Shutdown(); }

    bool Load(const nlohmann::json& scene) { return wf::SceneManager::LoadSceneFromJson(scene, "test"); }
    void Frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) wf::Engine::Frame(dt);
    }
    // Renders one frame and keeps its pixels (top row first).
    void Snap() {
        Frames(1);
        ASSERT_TRUE(wf::RenderDevice::Get()->ReadPixels(kW, kH, pixels));
    }
    struct Px {
        int r, g, b;
    };
    Px At(int x, int y) const {
        const uint8_t* p = &pixels[(size_t(y) * kW + x) * 4];
        return {p[0], p[1], p[2]};
    }
    std::vector<uint8_t> pixels;

    // A camera at the origin looking along +Z over a black background.
    static nlohmann::json CameraObject(nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json cam = {{"type", "Camera"}, {"clearFlags", 2}, {"clearColor", {0, 0, 0, 1}}, {"farClip", 1000}};
        cam.update(extra);
        return {{"name", "Main Camera"}, {"tag", "MainCamera"}, {"components", {cam}}};
    }
    static nlohmann::json Box(const char* name, nlohmann::json pos, nlohmann::json renderer,
                              nlohmann::json size = {2, 2, 2}) {
        nlohmann::json r = {{"type", "MeshRenderer"}, {"unlit", true}};
        r.update(renderer);
        return {{"name", name},
                {"position", pos},
                {"components", {{{"type", "MeshFilter"}, {"shape", "box"}, {"size", size}}, r}}};
    }
};
