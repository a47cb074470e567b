/*
 * Runs each test in a freshly started headless engine and gives it the moves of a player. SetUp
 * clears the static state of the menu, the garage and the config, which outlives scenes and would
 * otherwise leak from one test into the next. A test stores its progress, calls Open, advances
 * time with Frames or Seconds in steps of 1/60 s, acts through Press and looks through Shown and
 * Text.
 */
#pragma once
// The real menu and garage scenes in a headless engine with in-memory storage.
#include <gtest/gtest.h>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/gui/UI.h"
#include "game/core/Config.h"
#include "game/core/ProgressCounts.h"
#include "game/menus/CamGarage.h"
#include "game/menus/HeliLineup.h"
#include "game/menus/Menu46.h"
#include "game/services/ServiceSettings.h"
#include "tests/support/HeadlessEngine.h"
#include "game/core/MissionLaunch.h"

struct MenuFixture : ::testing::Test {
    void SetUp() override {
        wf::Engine::Init(wf::test::HeadlessOptions());
        Config::ResetForTests();
        checkCompleteLevels::map1Complete = checkCompleteLevels::map2Complete = false;
        Menu46::loadingLevel.reset();
        Menu46::GoGarage = false;
        Menu46::mapNubmer = 0;
        CamGarage::clock = nullptr;
        HeliLineup::Reload();
        ServiceSettings::SetStatServerForTests("");
    }
    void TearDown() override {
        // A test may install a clock that captures its own local variables, so it must not outlive
        // the test.
        CamGarage::clock = nullptr;
        // A held map load is dropped while the engine still exists.
        Menu46::loadingLevel.reset();
        wf::Engine::Shutdown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) wf::Engine::Frame(1.f / 60.f);
    }
    // Adding 0.5 rounds to the nearest frame, so a product such as 191.99 gives 192 frames and not
    // 191.
    void Seconds(float s) { Frames(int(s * 60.f + 0.5f)); }
    bool Open(const std::string& scene) {
        MissionLaunch::noTutorial = true;  // the map without the first-start lesson
        if (!wf::SceneManager::LoadSceneNow(scene)) return false;
        Frames(2);
        return true;
    }
    std::string SceneName() const {
        auto* s = wf::SceneManager::GetActiveScene();
        return s ? s->name() : "";
    }
    // Presses a shown button (or flips a toggle) by object name, as a tap would.
    static void Press(const std::string& name) {
        wf::GameObject* go = wf::GameObject::Find(name);
        // A failure leaves Press but not the calling test.
        ASSERT_NE(go, nullptr) << name << " is not shown";
        if (auto* b = go->GetComponent<wf::UIButton>()) b->Press();
        else if (auto* t = go->GetComponent<wf::Toggle>()) t->SetIsOn(!t->isOn);
        else FAIL() << name << " is not a button";
    }
    static bool Shown(const std::string& name) { return wf::GameObject::Find(name) != nullptr; }
    static std::string Text(const std::string& name) {
        // Unlike Press and Shown, this also finds hidden objects, so a text can be read while its
        // panel is closed.
        wf::GameObject* go = wf::GameObject::FindIncludingInactive(name);
        auto* t = go ? go->GetComponent<wf::UIText>() : nullptr;
        return t ? t->text : "<none>";
    }
};
