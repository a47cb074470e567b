// Device classes and the 800 x 480 virtual screen.
#include <gtest/gtest.h>

#include "game/core/Config.h"
#include "game/core/StartUp.h"

namespace {
struct ScreenCase {
    int w, h;
    float dpi;
    bool tablet, miniTablet, mini;
    float fictifW, fictifH, widthRatio, heightRatio;
};
}  // namespace

TEST(StartUpScreen, DeviceClassAndVirtualScreen) {
    const ScreenCase cases[] = {
        // 1920 / 440 = 4.36 in: small tablet; 16:9 keeps the width at 800.
        {1920, 1080, 440.f, false, true, false, 800.f, 450.f, 2.4f, 2.4f},
        // Portrait report of the same screen: same result.
        {1080, 1920, 440.f, false, true, false, 800.f, 450.f, 2.4f, 2.4f},
        // 2340 x 1080: wider than 1.82, height stays 480.
        {2340, 1080, 480.f, false, true, false, 1040.f, 480.f, 2.25f, 2.25f},
        // Large tablet: 2048 / 264 = 7.8 in.
        {2048, 1536, 264.f, true, false, false, 800.f, 600.f, 2.56f, 2.56f},
        // Phone at high density: 1280 / 320 = 4.0 counts as a small tablet (>= 4.0).
        {1280, 720, 320.f, false, true, false, 800.f, 450.f, 1.6f, 1.6f},
        // Below 4 inches across: no class.
        {1280, 720, 400.f, false, false, false, 800.f, 450.f, 1.6f, 1.6f},
        // Density 0 leaves the tablet flags clear.
        {2560, 1600, 0.f, false, false, false, 800.f, 500.f, 3.2f, 3.2f},
        // Small screens.
        {640, 480, 160.f, false, false, true, 800.f, 600.f, 0.8f, 0.8f},
        {699, 400, 160.f, false, false, true, 800.f, 800.f * 400.f / 699.f, 699.f / 800.f, 400.f / (800.f * 400.f / 699.f)},
        {700, 420, 160.f, false, false, false, 800.f, 480.f, 0.875f, 0.875f},
        {800, 480, 160.f, false, false, false, 800.f, 480.f, 1.f, 1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " @" << c.dpi);
        StartUp::ClassifyScreen(c.w, c.h, c.dpi);
        EXPECT_EQ(Config::Tablette, c.tablet);
        EXPECT_EQ(Config::MiniTablette, c.miniTablet);
        EXPECT_EQ(Config::Mini, c.mini);
        EXPECT_NEAR(Config::FictifWidth, c.fictifW, 1e-3f);
        EXPECT_NEAR(Config::FictifHeight, c.fictifH, 1e-3f);
        EXPECT_NEAR(Config::WidthRatio, c.widthRatio, 1e-4f);
        EXPECT_NEAR(Config::HeightRatio, c.heightRatio, 1e-4f);
        EXPECT_NEAR(Config::HeightRealRatio, std::min(c.w, c.h) / 480.f, 1e-4f);
        EXPECT_FLOAT_EQ(Config::screenDPI, c.dpi);
    }
}
