// The sea and the sky as drawn: water fades into the beach instead of cutting it along the
// terrain's triangles, the horizon takes the fog's colour, and the clouds drift.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/terrain/Terrain.h"
#include "gl_fixture.h"

using nlohmann::json;

namespace {

// A beach seen from straight above: the ground rises gently along +x out of the water
// (2 m deep at the left edge, 2 m dry at the right), the waterline through the middle.
json Beach(bool withWater) {
    json cam = {{"name", "Main Camera"},
                {"tag", "MainCamera"},
                {"position", {0, 120, 0}},
                {"rotation", {90, 0, 0}},
                {"components", {{{"type", "Camera"}, {"clearFlags", 2}, {"clearColor", {0, 0, 0, 1}}, {"farClip", 1000}}}}};
    json ground = {{"name", "Ground"},
                   {"position", {-100, -10, -100}},
                   {"components", {{{"type", "Terrain"}, {"size", {200, 40, 200}}, {"resolution", 65}, {"waterLevel", 10}}}}};
    json objects = {cam, ground};
    if (withWater) objects.push_back(SeaObject("plane", {400, 1, 400}));
    return {{"objects", objects}};
}

void ShapeBeach() {
    wf::Terrain* t = wf::Terrain::activeTerrain();
    ASSERT_NE(t, nullptr);
    const int res = 65;
    std::vector<float> h(size_t(res) * res);
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x) h[size_t(z) * res + x] = 8.f + 4.f * float(x) / float(res - 1);
    t->SetHeights(std::move(h), res);
}

}  // namespace

TEST_F(GlFixture, WaterFadesIntoTheBeachWithoutAHardEdge) {
    ASSERT_TRUE(Load(Beach(false)));
    ShapeBeach();
    Snap();
    std::vector<uint8_t> dry = pixels;
    ASSERT_TRUE(Load(Beach(true)));
    ShapeBeach();
    Snap();
    // How much the water changes each pixel of the middle row, from the dry side seawards.
    const int y = kH / 2;
    auto change = [&](int x) {
        const uint8_t* a = &dry[(size_t(y) * kW + x) * 4];
        const uint8_t* b = &pixels[(size_t(y) * kW + x) * 4];
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    };
    int first = -1, strongest = 0;
    for (int x = kW - 1; x >= 0; --x) {
        int c = change(x);
        if (first < 0 && c > 6) first = x;
        strongest = std::max(strongest, c);
    }
    ASSERT_GE(first, 0) << "no water drawn";
    EXPECT_GT(strongest, 80) << "the sea should be plainly water further out";
    // At the waterline the water is all but clear: a plain plane would start at its full
    // opacity and draw the jagged line where it cuts the ground's triangles.
    EXPECT_LT(change(first), 40);
    EXPECT_LT(first, kW * 3 / 4) << "water over dry land";
    EXPECT_GT(first, kW / 4) << "the shallows should show the ground";
}

TEST_F(GlFixture, HorizonTakesTheFogColourAndCloudsDrift) {
    json render = {{"fog", {{"mode", "linear"}, {"color", {0.9, 0.3, 0.2}}, {"start", 10}, {"end", 100}}},
                   {"sky", {{"top", {0.1, 0.3, 0.9}}, {"horizon", {0.5, 0.7, 1.0}}, {"clouds", "world/clouds"}, {"cloudCover", 1},
                            {"cloudWind", {0.05, 0.0}}}}};
    json cam = CameraObject({{"clearFlags", 1}, {"fieldOfView", 90}});
    cam["rotation"] = {-30, 0, 0};  // the horizon in the lower part of the view
    ASSERT_TRUE(Load({{"settings", {{"render", render}}}, {"objects", {cam}}}));
    Snap();
    // Pitch -30 with a 90 degree view: the horizon lies at tan(30) / tan(45) below the centre.
    int horizonRow = int(kH / 2 + std::tan(30.f * 3.14159265f / 180.f) * kH / 2) - 1;
    auto h = At(kW / 2, horizonRow);
    EXPECT_NEAR(h.r, 230, 20);
    EXPECT_NEAR(h.g, 77, 20);
    EXPECT_NEAR(h.b, 51, 20);
    // Overhead: clouds break up the sky, and a few seconds later they have moved on.
    std::vector<uint8_t> before = pixels;
    int lo = 255, hi = 0;
    for (int x = 0; x < kW; ++x) {
        int v = At(x, 2).b;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GT(hi - lo, 20) << "an even sky: no clouds";
    Frames(120, 1.f / 30.f);
    Snap();
    long moved = 0;
    for (int y = 0; y < kH / 3; ++y)
        for (int x = 0; x < kW; ++x) {
            size_t i = (size_t(y) * kW + x) * 4;
            moved += std::abs(int(before[i + 2]) - int(pixels[i + 2])) > 8;
        }
    EXPECT_GT(moved, kW * kH / 3 / 10) << "the clouds stand still";
}
