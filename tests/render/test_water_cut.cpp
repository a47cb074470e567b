// A sea plane under a whole map is cut to what can show over the land: the software
// rasteriser depth-tests every pixel a drawn triangle covers.
#include <gtest/gtest.h>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Mesh.h"
#include "engine/render/TerrainMesh.h"
#include "engine/terrain/Terrain.h"
#include "gl_fixture.h"

using nlohmann::json;
using wf::Mat4;
using wf::Vec3;
using wf::Vec4;

namespace {

// 33 x 33 samples 10 m apart (two cells of 16 quads a side), 10 m high, with a pond 5 m
// deep in the corner at the origin; the water at height 0.
struct Plateau {
    std::vector<float> heights;
    wf::TerrainSource src;
    Plateau() {
        const int res = 33;
        heights.assign(size_t(res) * res, 10.f);
        for (int z = 0; z <= 4; ++z)
            for (int x = 0; x <= 4; ++x) heights[size_t(z) * res + x] = -5.f;
        src.size = {320.f, 40.f, 320.f};
        src.resolution = res;
        src.heights = &heights;
    }
};

float WorldArea(const wf::Mesh& m, const Mat4& model) {
    float a = 0.f;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = Vec3(model * Vec4(m.vertices[m.indices[i + k]].position, 1.f));
        a += 0.5f * glm::length(glm::cross(p[1] - p[0], p[2] - p[0]));
    }
    return a;
}

// The sign of the first triangle's facing (up or down) in world space.
float Facing(const wf::Mesh& m, const Mat4& model, size_t tri) {
    Vec3 p[3];
    for (int k = 0; k < 3; ++k) p[k] = Vec3(model * Vec4(m.vertices[m.indices[tri * 3 + k]].position, 1.f));
    return glm::cross(p[1] - p[0], p[2] - p[0]).y;
}

}  // namespace

TEST(WaterCut, LeavesOutOnlyTheCellsWhereTheLandStandsClear) {
    Plateau t;
    auto plane = wf::MeshBuilder::SharedShape("plane", Vec3(1.f), Vec3(0.f), 1);
    struct Case {
        const char* what;
        Mat4 model;
    } cases[] = {
        {"plane reaching beyond the map", glm::translate(Mat4(1.f), {160, 0, 160}) * glm::scale(Mat4(1.f), {1000, 1, 1000})},
        {"plane turned a quarter", glm::translate(Mat4(1.f), {160, 0, 160}) * glm::rotate(Mat4(1.f), glm::radians(90.f), {0, 1, 0}) *
                                       glm::scale(Mat4(1.f), {1000, 1, 1000})},
    };
    for (const Case& c : cases) {
        auto cut = wf::WaterOverTerrain(t.src, Vec3(0.f), c.model);
        ASSERT_TRUE(cut) << c.what;
        // The pond's cell stays; the three dry cells (160 m a side) go.
        EXPECT_NEAR(WorldArea(*cut, c.model), 1000.f * 1000.f - 3.f * 160.f * 160.f, 1.f) << c.what;
        // Nothing is left over the dry cells, away from the pond's reach.
        for (const auto& v : cut->vertices) {
            Vec3 w(c.model * Vec4(v.position, 1.f));
            bool insideDry = w.x > 161.f && w.x < 319.f && w.z > 1.f && w.z < 319.f;
            EXPECT_FALSE(insideDry) << c.what << ": a corner at " << w.x << ", " << w.z;
        }
        // Faces the way the plane does (a flipped winding would be culled from above), and
        // keeps the plane's texture coordinates where it covers the same ground.
        for (size_t tri = 0; tri < cut->indices.size() / 3; ++tri)
            EXPECT_EQ(Facing(*cut, c.model, tri) > 0, Facing(*plane, c.model, 0) > 0) << c.what << " triangle " << tri;
        for (const auto& v : cut->vertices) {
            EXPECT_NEAR(v.uv.x, v.position.x + 0.5f, 1e-5f);
            EXPECT_NEAR(v.uv.y, v.position.z + 0.5f, 1e-5f);
        }
    }
}

TEST(WaterCut, KeepsThePlaneWhenNothingCanBeLeftOut) {
    Plateau t;
    const Mat4 plane = glm::translate(Mat4(1.f), {160, 0, 160}) * glm::scale(Mat4(1.f), {1000, 1, 1000});
    // Water above the whole plateau: every cell is wet.
    EXPECT_FALSE(wf::WaterOverTerrain(t.src, Vec3(0.f, -20.f, 0.f), plane));
    // A plane tilted or turned by other than quarter turns is not cut.
    Mat4 turned = glm::translate(Mat4(1.f), {160, 0, 160}) * glm::rotate(Mat4(1.f), glm::radians(30.f), {0, 1, 0}) *
                  glm::scale(Mat4(1.f), {1000, 1, 1000});
    EXPECT_FALSE(wf::WaterOverTerrain(t.src, Vec3(0.f), turned));
    Mat4 tilted = glm::translate(Mat4(1.f), {160, 0, 160}) * glm::rotate(Mat4(1.f), glm::radians(5.f), {1, 0, 0}) *
                  glm::scale(Mat4(1.f), {1000, 1, 1000});
    EXPECT_FALSE(wf::WaterOverTerrain(t.src, Vec3(0.f), tilted));
    // No heights: nothing to cut against.
    wf::TerrainSource none;
    EXPECT_FALSE(wf::WaterOverTerrain(none, Vec3(0.f), plane));
}

// As drawn: a pond in a plateau seen at a slant, with and without the cut, is the same picture.
TEST_F(GlFixture, CutWaterLooksLikeTheWholePlane) {
    auto scene = [](const char* shape) {
        json cam = {{"name", "Main Camera"},
                    {"tag", "MainCamera"},
                    {"position", {0, 150, -260}},
                    {"rotation", {35, 0, 0}},
                    {"components", {{{"type", "Camera"}, {"clearFlags", 2}, {"clearColor", {0, 0, 0, 1}}, {"farClip", 2000}}}}};
        json ground = {{"name", "Ground"},
                       {"position", {-160, -10, -160}},
                       {"components", {{{"type", "Terrain"}, {"size", {320, 40, 320}}, {"resolution", 65}, {"waterLevel", 10}}}}};
        return json{{"objects", {cam, ground, SeaObject(shape, {1200, 0.001, 1200})}}};
    };
    auto shape = [] {
        wf::Terrain* t = wf::Terrain::activeTerrain();
        ASSERT_NE(t, nullptr);
        const int res = 65;
        std::vector<float> h(size_t(res) * res, 14.f);
        for (int z = 0; z < res; ++z)
            for (int x = 0; x < res; ++x) {
                float dx = float(x - 32), dz = float(z - 24);
                if (dx * dx + dz * dz < 100.f) h[size_t(z) * res + x] = 4.f;  // the pond, 6 m deep
            }
        t->SetHeights(std::move(h), res);
    };
    // A box a millimetre thin draws the same top face, uncut.
    ASSERT_TRUE(Load(scene("box")));
    shape();
    Snap();
    std::vector<uint8_t> whole = pixels;
    ASSERT_TRUE(Load(scene("plane")));
    shape();
    Snap();
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        if (std::abs(pixels[i] - whole[i]) + std::abs(pixels[i + 1] - whole[i + 1]) + std::abs(pixels[i + 2] - whole[i + 2]) > 6)
            ++differing;
    EXPECT_LT(differing, int(pixels.size() / 4 / 500)) << "the cut water should look the same";
}
