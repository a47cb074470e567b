// What the renderer keeps in memory: copies that the driver already has are let go and made
// again when a new context needs them, and surfaces that differ only in what their vertices
// do share one shader program, each still drawn as it should be.
#include <unistd.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include "engine/core/AssetCache.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Effects.h"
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

// The linked programs kept on disk: a second device loads them instead of compiling, a
// damaged file is reported and built again, and the picture is the same every time.
struct ProgramCache : GlFixture {
    std::filesystem::path dir;
    std::string savedCache;
    void SetUp() override {
        GlFixture::SetUp();
        dir = std::filesystem::temp_directory_path() / ("wf_programs_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        if (const char* c = std::getenv("XDG_CACHE_HOME")) savedCache = c;
        ::setenv("XDG_CACHE_HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        if (savedCache.empty()) ::unsetenv("XDG_CACHE_HOME");
        else ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
        std::filesystem::remove_all(dir);
        GlFixture::TearDown();
    }
    // A fresh device draws a lit, textured box; returns how many programs it compiled.
    unsigned Draw() {
        const unsigned before = wf::gl::Work().programsCompiled;
        wf::RenderDevice::Destroy();
        EXPECT_TRUE(wf::RenderDevice::Create());
        json scene = {{"objects", {CameraObject({{"clearFlags", 1}}), Box("Crate", {0, 0, 5}, {{"unlit", false}, {"texture", "world/roof"}})}}};
        EXPECT_TRUE(Load(scene));
        Snap();
        return wf::gl::Work().programsCompiled - before;
    }
    std::vector<std::filesystem::path> Stored() const {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(dir / "wrenfield", ec))
            if (e.path().filename().string().rfind("program-", 0) == 0) out.push_back(e.path());
        return out;
    }
};

TEST_F(ProgramCache, ASecondStartLoadsItsProgramsAndADamagedOneIsBuiltAgain) {
    EXPECT_GE(Draw(), 3u);  // the GUI's, the box's and the sky's
    const std::vector<uint8_t> first = pixels;
    const auto files = Stored();
    ASSERT_EQ(files.size(), 3u);

    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(pixels, first);

    // Damaged files are refused, not trusted: one cut short, one with a flipped byte, and
    // one whole as a cache file but holding what is no binary of this driver.
    std::filesystem::resize_file(files[0], 20);
    {
        std::fstream f(files[1], std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.put('\x5a');
    }
    {
        std::fstream f(files[2], std::ios::in | std::ios::out | std::ios::binary);
        char header[32];
        f.read(header, sizeof header);
        std::string payload(4, '\0');
        payload += std::string(200, '\x33');
        const uint64_t size = payload.size(), hash = wf::AssetCache::Hash(payload);
        std::memcpy(header + 16, &size, 8);
        std::memcpy(header + 24, &hash, 8);
        f.seekp(0);
        f.write(header, sizeof header);
        f.write(payload.data(), std::streamsize(payload.size()));
        f.close();
        std::filesystem::resize_file(files[2], sizeof header + payload.size());
    }
    EXPECT_EQ(Draw(), 3u);
    EXPECT_EQ(pixels, first);
    // Stored anew: the next device loads them again.
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(pixels, first);
}

// 3D text in one colour keeps one byte a pixel; text with colour tags keeps its colours, also
// when the same sign changes from one to the other.
TEST_F(GlFixture, WhiteTextKeepsItsCoverageOnlyAndColouredTextItsColours) {
    json sign = {{"name", "Sign"}, {"position", {0, 0, 10}},
                 {"components", {{{"type", "TextMesh"}, {"text", "HELIPAD"}, {"characterSize", 3}, {"faceCamera", false}}}}};
    ASSERT_TRUE(Load({{"objects", {CameraObject(), sign}}}));
    auto* text = wf::GameObject::Find("Sign")->GetComponent<wf::TextMesh>();
    auto count = [&](auto pred) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += pred(At(x, y));
        return n;
    };
    auto white = [](Px p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    auto red = [](Px p) { return p.r > 200 && p.g < 60 && p.b < 60; };
    Snap();
    wf::Vec2 size;
    ASSERT_TRUE(text->textTexture(size));
    EXPECT_TRUE(text->textTexture(size)->alphaOnly());
    const int whitePixels = count(white);
    EXPECT_GT(whitePixels, 40);

    text->text = "<color=#ff0000>HELIPAD</color>";
    Snap();
    EXPECT_FALSE(text->textTexture(size)->alphaOnly());
    EXPECT_GT(count(red), whitePixels / 2);
    EXPECT_EQ(count(white), 0);

    text->text = "HELIPAD";
    Snap();
    EXPECT_EQ(count(white), whitePixels);
    EXPECT_EQ(count(red), 0);
}
