// Tilt folding and neutral roll; the HUD layout table and its device caps.
#include "engine/core/Screen.h"
#include "fixture.h"
#include "game/controls/InputGyro.h"
#include "game/controls/ManageGUI.h"

using namespace wf;

TEST(Tilt, RawAnglesFoldWhenTheScreenFacesDown) {
    struct Case {
        Vec3 a;
        float pitchReal, rollReal;
    } cases[] = {
        {{0.2f, 0.5f, -0.8f}, 18.f, 45.f},    // screen up: no folding
        {{0.f, -0.5f, -0.8f}, 0.f, -45.f},
        {{0.f, 0.5f, 0.3f}, 0.f, 135.f},      // screen down past vertical
        {{0.f, -0.5f, 0.3f}, 0.f, -135.f},
        {{0.f, 0.f, 0.3f}, 0.f, 0.f},         // exactly level sideways: unchanged
    };
    Config::Step = Config::stepInGame;
    for (auto& k : cases) {
        InputGyro g;
        g.UpdateFrom(k.a);
        EXPECT_NEAR(g.pitchReal, k.pitchReal, 1e-3f);
        EXPECT_NEAR(g.rollReal, k.rollReal, 1e-3f);
    }
}

TEST(Tilt, NeutralRollFollowsTheReadyStepThenOnlyAReset) {
    InputGyro g;
    Config::Step = Config::stepInGameButNotReady;
    g.UpdateFrom({0.f, 0.4f, -0.9f});  // held at 36 degrees while the mission gets ready
    EXPECT_NEAR(g.defaultRoll, 36.f, 1e-3f);
    EXPECT_NEAR(g.roll, 0.f, 1e-5f);

    Config::Step = Config::stepInGame;
    g.UpdateFrom({0.f, 0.5f, -0.9f});  // 9 degrees past neutral
    EXPECT_NEAR(g.roll, 9.f / 26.f, 1e-4f);
    EXPECT_NEAR(g.defaultRoll, 36.f, 1e-3f);

    g.ResetRoll();  // pause menu: the current attitude becomes neutral on the next update
    g.UpdateFrom({0.f, 0.5f, -0.9f});
    EXPECT_NEAR(g.defaultRoll, 45.f, 1e-3f);
    EXPECT_NEAR(g.roll, 0.f, 1e-5f);
    EXPECT_FALSE(g.haveToSetDefaultRoll);
}

TEST(Tilt, OutputsSaturateAndRollWrapsAroundHalfTurn) {
    Config::Step = Config::stepInGame;
    struct Case {
        float defaultRoll;
        Vec3 a;
        float pitch, roll;
    } cases[] = {
        {0.f, {0.5f, 0.4f, -0.5f}, 1.f, 1.f},     // 45 and 36 degrees: both beyond full deflection
        {0.f, {-0.5f, -0.4f, -0.5f}, -1.f, -1.f},
        {0.f, {0.1f, 0.1f, -0.9f}, 9.f / 35.f, 9.f / 26.f},
        // Screen down: roll -135, minus a neutral of 170 is -305, brought back to +55: full
        // forward, where an unwrapped difference would give full backward.
        {170.f, {0.f, -0.5f, 0.5f}, 0.f, 1.f},
        {-170.f, {0.f, 0.5f, 0.5f}, 0.f, -1.f},
    };
    for (auto& k : cases) {
        InputGyro g;
        g.defaultRoll = k.defaultRoll;
        g.UpdateFrom(k.a);
        EXPECT_NEAR(g.pitch, k.pitch, 1e-4f);
        EXPECT_NEAR(g.roll, k.roll, 1e-4f);
    }
}

struct LayoutCase {
    const char* name;
    float W, H;
    bool tablet, mini, miniTablet;
    float dpi;
    float sizePad, oneBT, cameraX, pad8, padY8, pad32;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, SizesFollowTheDeviceClass) {
    const LayoutCase& k = GetParam();
    Config::ResetForTests();
    Config::WidthRatio = k.W;
    Config::HeightRatio = k.H;
    Config::Tablette = k.tablet;
    Config::Mini = k.mini;
    Config::MiniTablette = k.miniTablet;
    Config::screenDPI = k.dpi;
    Screen::Set(int(800 * k.W), int(480 * k.H), k.dpi);
    ManageGUI g;
    g.ComputeLayout();
    EXPECT_NEAR(g.size_Pad, k.sizePad, 1e-3f);
    EXPECT_NEAR(g.size_OneBTX, k.oneBT, 1e-3f);
    EXPECT_NEAR(g.size_CameraX, k.cameraX, 1e-3f);
    EXPECT_NEAR(g.pad_8, k.pad8, 1e-3f);
    EXPECT_NEAR(g.padY_8, k.padY8, 1e-3f);
    EXPECT_NEAR(g.pad_32, k.pad32, 1e-3f);
    // Derived values.
    EXPECT_NEAR(g.size_AccY, 1.27f * g.size_Pad, 1e-3f);
    EXPECT_NEAR(g.size_AccX, 0.62f * g.size_AccY, 1e-3f);
    EXPECT_EQ(g.rectPause, Rect(0, 0, g.size_CameraX, g.size_CameraX));
    EXPECT_EQ(g.rectCam, Rect(1.2f * g.size_CameraX, 0, g.size_CameraX, g.size_CameraX));
    EXPECT_NEAR(g.posXTool, 800 * k.W * 0.5f, 1e-2f);
    EXPECT_NEAR(g.size_ToolX, 1.2f * g.size_OneBTX, 1e-3f);
    EXPECT_NEAR(g.posYTool, 5.f * k.H, 1e-4f);
    Config::ResetForTests();
}

// Tablet at 164 dpi: c = 1.6, so the caps are 224 (pad), 113.6 (button), 80 (camera), 12.8 (8).
// padY_8 is not capped on tablets. Small tablet at 306 dpi: c = 1.6.
INSTANTIATE_TEST_SUITE_P(
    DeviceClasses, Layout,
    ::testing::Values(
        LayoutCase{"plain", 1.f, 1.f, false, false, false, 160, 203, 80, 60, 8, 8, 32},
        LayoutCase{"plain_x2", 2.f, 2.f, false, false, false, 160, 406, 160, 120, 16, 16, 64},
        LayoutCase{"tablet_capped", 2.4f, 2.4f, true, false, false, 164, 224, 113.6f, 80, 12.8f, 19.2f, 51.2f},
        LayoutCase{"tablet_under_cap", 1.f, 1.f, true, false, false, 164, 203, 80, 60, 8, 8, 32},
        LayoutCase{"small_tablet", 2.4f, 2.4f, false, false, true, 306, 304, 128, 96, 12.8f, 12.8f, 51.2f},
        LayoutCase{"small_screen", 0.8f, 0.8f, false, true, false, 200, 168, 64, 48, 6.4f, 6.4f, 16}),
    [](const auto& info) { return std::string(info.param.name); });
