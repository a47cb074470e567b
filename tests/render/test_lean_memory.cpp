// What the renderer keeps in memory: copies that the driver already has are let go and made
// again when a new context needs them, and surfaces that differ only in what their vertices
// do share one shader program, each still drawn as it should be.
#include <gtest/gtest.h>
#include <cstdlib>
#include "engine/core/GameObject.h"
#include "engine/render/Gl.h"
#include "engine/render/TerrainMesh.h"
#include "engine/terrain/Terrain.h"
#include "gl_fixture.h"

using nlohmann::json;

namespace {

// Rolling ground seen at a slant from above its middle.
json Hills() {
    json cam = {{"name", "Main Camera"},
                {"tag", "MainCamera"},
                {"position", {0, 60, -80}},
                {"rotation", {30, 0, 0}},
                {"components", {{{"type", "Camera"}, {"clearFlags", 2}, {"clearColor", {0, 0, 0, 1}}, {"farClip", 1000}}}}};
    json ground = {{"name", "Ground"},
                   {"position", {-100, -10, -100}},
                   {"components", {{{"type", "Terrain"}, {"size", {200, 40, 200}}, {"resolution", 65}}}}};
    return {{"objects", {cam, ground}}};
}

void ShapeHills() {
    wf::Terrain* t = wf::Terrain::activeTerrain();
    ASSERT_NE(t, nullptr);
    const int res = 65;
    std::vector<float> h(size_t(res) * res);
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x) h[size_t(z) * res + x] = 10.f + 6.f * std::sin(x * 0.3f) * std::cos(z * 0.2f);
    t->SetHeights(std::move(h), res);
}

}  // namespace

TEST_F(GlFixture, TerrainChunksLetGoOfTheirVerticesAndMakeThemAgainForANewContext) {
    // The mesh itself: complete until the driver has it, then only its count and bounds.
    std::vector<float> heights(size_t(17) * 17);
    for (size_t i = 0; i < heights.size(); ++i) heights[i] = float(i % 7);
    wf::TerrainSource src;
    src.size = {64.f, 10.f, 64.f};
    src.resolution = 17;
    src.heights = &heights;
    wf::TerrainMesh tm;
    tm.Build(src);
    ASSERT_FALSE(tm.empty());
    wf::Mesh& m = tm.LevelMesh(tm.chunks()[0], 0);
    const size_t indices = m.indices.size();
    const wf::Bounds bounds = m.bounds();
    ASSERT_GT(indices, 0u);
    m.Bind();
    EXPECT_FALSE(m.holdsData());
    EXPECT_EQ(m.indexCount(), indices);
    EXPECT_EQ(m.bounds().max, bounds.max);

    // As drawn: the same picture before and after the context is made again.
    ASSERT_TRUE(Load(Hills()));
    ShapeHills();
    Snap();
    const std::vector<uint8_t> before = pixels;
    int ground = 0;
    for (size_t i = 0; i < before.size(); i += 4) ground += before[i + 1] > 20;
    ASSERT_GT(ground, kW * kH / 3) << "the hills should fill much of the view";
    wf::RenderDevice::Destroy();
    ASSERT_TRUE(wf::RenderDevice::Create());
    Snap();
    EXPECT_EQ(pixels, before);
}

TEST_F(GlFixture, SurfacesThatDifferOnlyInTheirVerticesShareAProgram) {
    // Side by side: unlit, lit, vertex-coloured, additive, and two copies drawn as instances.
    json sun = {{"name", "Sun"}, {"rotation", {0, 0, 0}},
                {"components", {{{"type", "Light"}, {"lightType", "directional"}, {"intensity", 1}}}}};
    auto box = [](const char* name, float x, json renderer) {
        json r = {{"type", "MeshRenderer"}};
        r.update(renderer);
        return json{{"name", name}, {"position", {x, 0, 12}},
                    {"components", {{{"type", "MeshFilter"}, {"shape", "box"}, {"size", {2, 2, 2}}}, r}}};
    };
    json objects = {CameraObject(), sun,
                    box("Unlit", -6, {{"unlit", true}, {"color", {0.2, 0.6, 0.4, 1}}}),
                    box("Lit", -3, {{"color", {1, 1, 1, 1}}}),
                    box("Painted", 0, {{"vertexColors", true}, {"color", {0.5, 0.5, 0.5, 1}}}),
                    box("Glow", 3, {{"unlit", true}, {"additive", true}, {"transparent", true}, {"color", {0.8, 0.2, 0.1, 1}}}),
                    box("PropA", 6, {{"unlit", true}, {"color", {0.9, 0.9, 0.1, 1}}}),
                    box("PropB", 6.001f, {{"unlit", true}, {"color", {0.9, 0.9, 0.1, 1}}})};
    json scene = {{"settings", {{"render", {{"ambient", {0.2, 0.2, 0.2}}}}}}, {"objects", objects}};
    ASSERT_TRUE(Load(scene));
    // A fresh device: no programs from earlier tests.
    wf::RenderDevice::Destroy();
    ASSERT_TRUE(wf::RenderDevice::Create());
    const unsigned programsBefore = wf::gl::Work().programs;
    Snap();
    // One surface program for all of them (the sky is not drawn over a clear colour).
    EXPECT_EQ(wf::gl::Work().programs - programsBefore, 1u);
    auto column = [&](float x) { return int(kW / 2 + x / 11.f / 0.57735f / 1.6f * kW / 2); };
    auto unlit = At(column(-6), kH / 2);
    EXPECT_NEAR(unlit.r, 51, 2);
    EXPECT_NEAR(unlit.g, 153, 2);
    EXPECT_NEAR(unlit.b, 102, 2);
    EXPECT_GT(At(column(-3), kH / 2).g, 240);  // the sun from behind the camera
    auto painted = At(column(0), kH / 2);       // white vertices, lit: half grey and more
    EXPECT_GT(painted.g, 110);
    auto glow = At(column(3), kH / 2);  // added to the black background
    EXPECT_NEAR(glow.r, 204, 3);
    EXPECT_NEAR(glow.g, 51, 3);
    auto prop = At(column(6), kH / 2);
    EXPECT_NEAR(prop.r, 230, 2);
    EXPECT_NEAR(prop.b, 26, 2);
}
