/*
 * Builds a small flight scene in code and exposes the instruments' results and the frame's draw
 * list, so that tests can check what would be shown without a window. Init() starts the engine,
 * sets the scale ratios and loads a skin; Build() then loads the scene, fetches the components and
 * runs one frame. Stored preferences and Config values must be seeded between the two calls. After
 * that a test writes to the helicopter, calls Frame() and looks at the strings, the rectangles or
 * the quads. Config is static state shared by all tests, so it is reset on both sides of each one.
 */
#pragma once
// A headless flight HUD: the layout component, a still "Player" whose published speed and
// ground distance the test writes, and the five instruments with the game's textures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/gui/DrawList.h"
#include "engine/gui/GUIStyle.h"
#include "engine/render/Texture.h"
#include "game/controls/ManageGUI.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/view/ToolAltitude.h"
#include "game/view/ToolBoard.h"
#include "game/view/ToolBottom.h"
#include "game/view/ToolHorizontal.h"
#include "game/view/ToolSpeed.h"

struct InstrumentsFixture : ::testing::Test {
    // Read by Init(), so a fixture that wants another screen size has to set them before calling
    // it.
    int width = 800, height = 480;
    // Written into the scene by Build(), so changing it afterwards has no effect.
    std::string language = "English";
    // This and the pointers below belong to the scene: null until Build() has run, and stale once
    // the engine is shut down.
    HelicopterController* heli = nullptr;
    wf::GameObject* player = nullptr;
    ToolBoard* board = nullptr;
    ToolBottom* bottom = nullptr;
    ToolSpeed* speed = nullptr;
    ToolAltitude* altitude = nullptr;
    ToolHorizontal* horizon = nullptr;
    ManageGUI* gui = nullptr;
    std::shared_ptr<wf::GUISkin> skin;  // a fresh game skin per test

    void SetUp() override { Init(); }
    // Kept apart from SetUp() so that a derived fixture can change the size first, and a test can
    // start over after calling TearDown() itself.
    void Init() {
        Config::ResetForTests();
        wf::EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.screenWidth = width;
        o.screenHeight = height;
        wf::Engine::Init(o);
        // Scale from the virtual screen the layout is written for to the real one. It must be set
        // before Build(), where the instruments compute their rectangles.
        Config::WidthRatio = float(width) / Config::FictifWidth;
        Config::HeightRatio = float(height) / Config::FictifHeight;
        skin = wf::GUISkin::Load("MainGui");
        ASSERT_NE(skin, nullptr);
        // Config gets only a raw pointer; `skin` is what keeps the object alive.
        Config::guiskin = skin.get();
    }
    void TearDown() override {
        // The skin is released last, because Config::guiskin may point to it until Config is
        // reset.
        wf::Engine::Shutdown();
        Config::ResetForTests();
        skin.reset();
    }

    // Builds the scene (call after seeding storage or Config) and runs the first frame.
    void Build() {
        using nlohmann::json;
        json instruments = {
            {"name", "Instruments"},
            {"components",
             {{{"type", "ToolBoard"},
               {"JaugeWater", "gauge/jauge_frame"},
               {"JaugeFill", "gauge/jauge_fuel"},
               {"SpeedTxt", "gauge/icon_speed"},
               {"DistTxt", "gauge/icon_distance"}},
              {{"type", "ToolBottom"}, {"board", "gauge/board"}},
              {{"type", "ToolSpeed"}, {"tacho_texture", "gauge/speed"}, {"needleTexture", "gauge/needle"}},
              {{"type", "ToolHorizontal"}, {"bgImage", "gauge/horizon_fg"}, {"fgImage", "gauge/horizon_bg"}},
              {{"type", "ToolAltitude"}, {"altimeter", "gauge/altimeter"}, {"smallneedletexture", "gauge/needle_small"}}}}};
        // The body is kinematic and without gravity so that it stays put, and the controller is
        // disabled so that it does not overwrite the speed and ground distance written by the
        // tests.
        json scene = {
            {"name", "InstrumentsTest"},
            {"objects",
             {{{"name", "Localization"}, {"components", {{{"type", "FPLocalization"}, {"forceLanguage", language}}}}},
              {{"template", "controls/GuiControl"}},
              {{"name", "Player"},
               {"components",
                {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                 {{"type", "HelicopterController"}, {"enabled", false}}}}},
              instruments}}};
        // A failed ASSERT in here leaves Build() only, not the test that called it.
        ASSERT_TRUE(wf::SceneManager::LoadSceneFromJson(scene, "instruments-test"));
        player = wf::GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        heli = player->GetComponent<HelicopterController>();
        wf::GameObject* i = wf::GameObject::Find("Instruments");
        ASSERT_NE(i, nullptr);
        board = i->GetComponent<ToolBoard>();
        bottom = i->GetComponent<ToolBottom>();
        speed = i->GetComponent<ToolSpeed>();
        altitude = i->GetComponent<ToolAltitude>();
        horizon = i->GetComponent<ToolHorizontal>();
        gui = wf::GameObject::Find("GuiControl")->GetComponent<ManageGUI>();
        ASSERT_TRUE(heli && board && bottom && speed && altitude && horizon && gui);
        // Runs one frame so that texts, rectangles and quads exist when Build() returns.
        Frame();
    }
    void Frame(float dt = 1.f / 60.f) { wf::Engine::Frame(dt); }

    // Quads of this frame drawn with a texture of that resource name.
    static std::vector<const wf::DrawQuad*> QuadsOf(const std::string& texture) {
        // The pointers refer to elements of the live draw list, so use them before the next
        // Frame().
        std::vector<const wf::DrawQuad*> out;
        for (const wf::DrawQuad& q : wf::GuiDrawList().quads)
            if (q.texture && q.texture->name() == texture) out.push_back(&q);
        return out;
    }
    // Position of the first quad with that texture, or -1 if there is none. Quads are drawn in
    // list order, so a lower index lies behind a higher one.
    static int IndexOf(const std::string& texture) {
        const auto& qs = wf::GuiDrawList().quads;
        for (size_t k = 0; k < qs.size(); ++k)
            if (qs[k].texture && qs[k].texture->name() == texture) return int(k);
        return -1;
    }
};
