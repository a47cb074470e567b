// The self-hiding toast and the end-pad blinker, on real objects and engine time.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gui/UI.h"
#include "game/core/Config.h"
#include "game/core/Toast.h"
#include "game/core/Clignote.h"
#include "tests/support/HeadlessEngine.h"

using nlohmann::json;

namespace {
class SharedComponents : public ::testing::Test {
protected:
    void SetUp() override {
        Config::ResetForTests();
        wf::Engine::Init(wf::test::HeadlessOptions());
        json objects = json::array();
        objects.push_back({{"name", "ToastPanel"},
                           {"components", {{{"type", "Toast"}}}},
                           {"children", {{{"name", "Text"}, {"components", {{{"type", "UIText"}}}}}}}});
        objects.push_back({{"name", "EndPad"},
                           {"components", {{{"type", "MeshFilter"}, {"shape", "box"}},
                                           {{"type", "MeshRenderer"}},
                                           {{"type", "Clignote"}, {"colorWarn", {1, 0, 0, 1}}}}}});
        ASSERT_TRUE(wf::SceneManager::LoadSceneFromJson({{"name", "Shared"}, {"objects", objects}}, "shared"));
    }
    void TearDown() override {
        wf::Engine::Shutdown();
        Config::ResetForTests();
    }
    void Run(float seconds) {
        for (int i = 0, n = int(seconds / 0.02f + 0.5f); i < n; ++i) wf::Engine::Frame(0.02f);
    }
};
}  // namespace

TEST_F(SharedComponents, ToastHidesFourSecondsAfterTheLastShow) {
    ASSERT_NE(Config::myToast, nullptr) << "registers itself when created";
    Toast* t = Config::myToast;
    EXPECT_FALSE(t->gameObject()->activeSelf());
    t->showToast("Hello");
    EXPECT_TRUE(t->gameObject()->activeSelf());
    EXPECT_EQ(t->text(), "Hello");
    auto* text = t->gameObject()->GetComponentInChildren<wf::UIText>(true);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Hello");
    Run(3.f);
    t->showToast("Again");  // restarts the timer while shown
    Run(3.5f);
    EXPECT_TRUE(t->gameObject()->activeSelf());
    Run(0.6f);
    EXPECT_FALSE(t->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(t->count, 0.f);
}

TEST_F(SharedComponents, BlinkIsOneSecondWarningThenPointSixWhite) {
    wf::Engine::Frame(0.02f);  // Start: the first step shows the warning colour
    auto* c = wf::GameObject::Find("EndPad")->GetComponent<Clignote>();
    ASSERT_NE(c, nullptr);
    const wf::Color red(1, 0, 0, 1), white = wf::Color::White();
    EXPECT_EQ(c->currentColor(), red);
    Run(0.9f);
    EXPECT_EQ(c->currentColor(), red);
    Run(0.2f);  // 1.1 s
    EXPECT_EQ(c->currentColor(), white);
    Run(0.4f);  // 1.5 s
    EXPECT_EQ(c->currentColor(), white);
    Run(0.2f);  // 1.7 s: warning again
    EXPECT_EQ(c->currentColor(), red);
    // Switching off during the warning phase: white at once, and the pending step is inert.
    c->setWarning(false);
    EXPECT_EQ(c->currentColor(), white);
    Run(3.f);
    EXPECT_EQ(c->currentColor(), white);
    EXPECT_FALSE(c->isWarning);
    // Back on: the blink resumes at once from the phase it was left in (white for 0.6 s,
    // since it was switched off while showing the warning colour).
    c->setWarning(true);
    EXPECT_EQ(c->currentColor(), white);
    Run(0.7f);
    EXPECT_EQ(c->currentColor(), red);
}
