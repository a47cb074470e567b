// The real flight maps: the instruments are there, find the helicopter and the layout, and
// show once the controls come up after the scene's start.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gui/DrawList.h"
#include "engine/render/Texture.h"
#include "game/core/Config.h"
#include "game/view/ToolBoard.h"
#include "game/view/ToolSpeed.h"
#include "tests/support/HeadlessEngine.h"
#include "game/core/MissionLaunch.h"

namespace {
// Looks through the quads of the latest frame, so a Frame has to run first. Quads without a
// texture are skipped before their name is read.
bool Drawn(const std::string& texture) {
    for (const wf::DrawQuad& q : wf::GuiDrawList().quads)
        if (q.texture && q.texture->name() == texture) return true;
    return false;
}
}  // namespace

class InstrumentMapTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Config is shared static state that outlives a test, so it is reset on both sides: before
        // the engine starts, and again after it has shut down.
        Config::ResetForTests();
        wf::Engine::Init(wf::test::HeadlessOptions());
    }
    void TearDown() override {
        wf::Engine::Shutdown();
        Config::ResetForTests();
    }
};

TEST_P(InstrumentMapTest, InstrumentsShowWithTheControls) {
    MissionLaunch::noTutorial = true;  // the map without the first-start lesson
    ASSERT_TRUE(wf::SceneManager::LoadSceneNow(GetParam()));
    wf::Engine::Frame(1.f / 60.f);
    ASSERT_NE(wf::GameObject::Find("Player"), nullptr) << GetParam() << " places no helicopter";
    bool shown = false;
    // Waits at most 600 frames, ten seconds of game time, and stops at the first frame where the
    // controls are up and the dial is really drawn.
    for (int i = 0; i < 600 && !shown; ++i) {
        wf::Engine::Frame(1.f / 60.f);
        shown = Config::showGUI && Drawn("gauge/speed");
    }
    ASSERT_TRUE(shown) << "no speedometer once the controls are up";
    for (const char* t : {"gauge/board", "gauge/altimeter", "gauge/horizon_bg", "gauge/horizon_fg", "gauge/needle",
                          "gauge/needle_small", "gauge/jauge_frame", "gauge/jauge_fuel", "gauge/icon_speed"})
        EXPECT_TRUE(Drawn(t)) << t;
    auto boards = wf::FindObjectsOfType<ToolBoard>();
    ASSERT_EQ(boards.size(), 1u);
    // The test does not connect these references, so the board must have found the helicopter and
    // the layout by itself in the loaded map.
    EXPECT_TRUE(boards[0]->myAircraft && boards[0]->myGui);
    EXPECT_FALSE(boards[0]->msgSpeed.empty());
    auto dials = wf::FindObjectsOfType<ToolSpeed>();
    ASSERT_EQ(dials.size(), 1u);
    EXPECT_GT(dials[0]->rectInit.width, 0.f);

    // They go away with the controls (pause, mission loading).
    wf::GameObject* controls = wf::GameObject::FindIncludingInactive("AllControls");
    ASSERT_NE(controls, nullptr);
    controls->SetActive(false);
    // The draw list still holds the previous picture until another frame is run.
    wf::Engine::Frame(1.f / 60.f);
    EXPECT_FALSE(Drawn("gauge/speed"));
}

// The values are the scene names handed to LoadSceneNow; a further map is covered by adding its
// name.
INSTANTIATE_TEST_SUITE_P(BothMaps, InstrumentMapTest, ::testing::Values("FreeFlight1", "FreeFlight2"));
