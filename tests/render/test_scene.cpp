// Drawing as a player sees it: the test scene through the real binary, and small scenes
// rendered in-process whose pixels we know.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "gl_fixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

TEST(RenderBinary, HeadlessScreenshotOfTheTestScene) {
    fs::path dir = fs::temp_directory_path() / ("wf_render_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path png = dir / "shot.png";
    std::string cmd = "SDL_VIDEODRIVER=offscreen " + std::string(WF_BINARY) +
                      " --headless --scene RenderTest --screen 320x192 --screenshot " + png.string() +
                      " --at 2 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    int w = 0, h = 0, n = 0;
    unsigned char* img = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 192);
    auto px = [&](int x, int y) {
        const unsigned char* p = img + (size_t(y) * w + x) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    std::set<int> colours;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            auto c = px(x, y);
            colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
        }
    EXPECT_GT(colours.size(), 100u) << "the frame looks blank";
    // The unlit red box sits on the camera's axis; green to its right (+X), blue to its left.
    auto centre = px(160, 96), right = px(210, 96), left = px(110, 96);
    EXPECT_GT(centre[0], 230);
    EXPECT_LT(centre[1] + centre[2], 40);
    EXPECT_GT(right[1], 230);
    EXPECT_LT(right[0] + right[2], 40);
    EXPECT_GT(left[2], 230);
    EXPECT_LT(left[0] + left[1], 40);
    // Sky above, lit grass below.
    auto top = px(160, 3), bottom = px(160, 186);
    EXPECT_GT(top[2], top[0] + 40);
    EXPECT_GT(bottom[1], bottom[0]);
    EXPECT_GT(bottom[1], bottom[2]);
    stbi_image_free(img);
    fs::remove_all(dir);
}

TEST(RenderBinary, PlainHeadlessRunsNeedNoDisplayOrGl) {
    // No display, no offscreen driver: the scene still runs (particles, text and all), nothing is drawn.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=none " + std::string(WF_BINARY) +
                      " --headless --scene RenderTest --seconds 1 > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(GlFixture, FogTurnsDistantSurfacesIntoTheFogColour) {
    struct Case {
        const char* mode;
        json fog;
        float distance;
        bool fogged;
    } cases[] = {
        {"linear far", {{"mode", "linear"}, {"start", 10}, {"end", 50}}, 80, true},
        {"linear near", {{"mode", "linear"}, {"start", 100}, {"end", 200}}, 20, false},
        {"exp far", {{"mode", "exp"}, {"density", 0.2}}, 80, true},
        {"exp near", {{"mode", "exp"}, {"density", 0.0001}}, 20, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.mode);
        json fog = c.fog;
        fog["color"] = {0, 0, 1};
        json scene = {{"settings", {{"render", {{"fog", fog}}}}},
                      {"objects", {CameraObject(), Box("Wall", {0, 0, c.distance}, {{"color", {1, 0, 0, 1}}}, {200, 200, 1})}}};
        ASSERT_TRUE(Load(scene));
        Snap();
        auto p = At(kW / 2, kH / 2);
        if (c.fogged) {
            EXPECT_LT(p.r, 10);
            EXPECT_GT(p.b, 245);
        } else {
            EXPECT_GT(p.r, 245);
            EXPECT_LT(p.b, 10);
        }
    }
}

TEST_F(GlFixture, VisibilityFollowsRendererObjectLayerAndDistance) {
    json cam = CameraObject({{"cullingMask", ~(1 << 5)}, {"layerCullDistances", json::array()}});
    std::vector<float> cull(32, 0.f);
    cull[7] = 30.f;
    cam["components"][0]["layerCullDistances"] = cull;
    json near = Box("Near", {0, 0, 10}, {{"color", {1, 1, 1, 1}}});
    ASSERT_TRUE(Load({{"objects", {cam, near}}}));
    Snap();
    EXPECT_GT(At(kW / 2, kH / 2).r, 250);

    auto* go = wf::GameObject::Find("Near");
    ASSERT_NE(go, nullptr);
    auto* r = go->GetComponent<wf::MeshRenderer>();
    r->SetEnabled(false);  // renderer hidden
    Snap();
    EXPECT_EQ(At(kW / 2, kH / 2).r, 0);
    r->SetEnabled(true);
    go->SetActive(false);  // object inactive
    Snap();
    EXPECT_EQ(At(kW / 2, kH / 2).r, 0);
    go->SetActive(true);
    go->SetLayer(5);  // not in the culling mask
    Snap();
    EXPECT_EQ(At(kW / 2, kH / 2).r, 0);
    go->SetLayer(7);  // layer limited to 30 m
    Snap();
    EXPECT_GT(At(kW / 2, kH / 2).r, 250);
    go->transform()->SetPosition({0, 0, 40});
    Snap();
    EXPECT_EQ(At(kW / 2, kH / 2).r, 0);
}

TEST_F(GlFixture, AnimatedTextureOffsetMovesTheImage) {
    // A 2x1 texture, red on the left and green on the right, stretched over a box face.
    auto tex = std::make_shared<wf::Texture>(2, 1, std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}, "halves");
    tex->filter = wf::Texture::Filter::Nearest;
    wf::Resources::Add<wf::Texture>("test/halves", tex);
    ASSERT_TRUE(Load({{"objects", {CameraObject(), Box("Panel", {0, 0, 3}, {{"texture", "test/halves"}}, {4, 4, 0.1})}}}));
    Snap();
    // The face towards the camera is the box's -Z face: u grows with +X there or mirrored;
    // what matters is that half the panel is each colour and an offset of 0.5 swaps them.
    auto l0 = At(kW / 2 - 20, kH / 2), r0 = At(kW / 2 + 20, kH / 2);
    EXPECT_NE(l0.r > 128, r0.r > 128);
    auto* r = wf::GameObject::Find("Panel")->GetComponent<wf::MeshRenderer>();
    r->material()->SetTextureOffset("_MainTex", {0.5f, 0.f});
    Snap();
    auto l1 = At(kW / 2 - 20, kH / 2), r1 = At(kW / 2 + 20, kH / 2);
    EXPECT_EQ(l1.r > 128, r0.r > 128);
    EXPECT_EQ(r1.r > 128, l0.r > 128);
}

TEST_F(GlFixture, TransparentColoursBlendOverWhatIsBehind) {
    json back = Box("Back", {0, 0, 20}, {{"color", {0, 0, 1, 1}}}, {50, 50, 1});
    json glass = Box("Glass", {0, 0, 5}, {{"color", {1, 0, 0, 0.5}}, {"transparent", true}}, {50, 50, 0.1});
    ASSERT_TRUE(Load({{"objects", {CameraObject(), back, glass}}}));
    Snap();
    auto p = At(kW / 2, kH / 2);
    EXPECT_NEAR(p.r, 128, 6);
    EXPECT_NEAR(p.b, 128, 6);
}

TEST_F(GlFixture, LitSurfacesFollowTheSunAndSpotLights) {
    // A white lit wall facing the camera (-Z). Sun from behind the camera lights it; with the
    // sun turned away only ambient light remains; a spot light pointing at it brightens it.
    json sun = {{"name", "Sun"}, {"rotation", {0, 0, 0}},
                {"components", {{{"type", "Light"}, {"lightType", "directional"}, {"intensity", 1}}}}};
    json wall = {{"name", "Wall"}, {"position", {0, 0, 10}},
                 {"components", {{{"type", "MeshFilter"}, {"shape", "box"}, {"size", {40, 40, 1}}},
                                 {{"type", "MeshRenderer"}, {"color", {1, 1, 1, 1}}}}}};
    json scene = {{"settings", {{"render", {{"ambient", {0.2, 0.2, 0.2}}}}}}, {"objects", {CameraObject(), sun, wall}}};
    ASSERT_TRUE(Load(scene));
    Snap();
    int lit = At(kW / 2, kH / 2).g;
    EXPECT_GT(lit, 240);
    wf::GameObject::Find("Sun")->transform()->SetEulerAngles({0, 180, 0});
    Snap();
    int ambient = At(kW / 2, kH / 2).g;
    EXPECT_NEAR(ambient, 51, 6);
    auto* spot = wf::GameObject::Create("Spot");
    auto* l = spot->AddComponent<wf::Light>();
    l->SetType(wf::LightType::Spot);
    l->color = wf::Color(1, 0, 0, 1);
    l->intensity = 1;
    l->range = 30;
    l->spotAngle = 20;
    Snap();
    auto c = At(kW / 2, kH / 2), edge = At(2, 2);
    EXPECT_GT(c.r, c.g + 60);  // red light in the middle of the beam
    EXPECT_NEAR(edge.r, edge.g, 6);  // outside the cone
}

TEST_F(GlFixture, ParticlesAndFlaresAreDrawn) {
    json fire = {{"name", "Fire"}, {"position", {0, -1, 8}},
                 {"components", {{{"type", "ParticleSystem"}, {"emissionRate", 200}, {"startSpeed", {1, 1}},
                                  {"startSize", {1, 1}}, {"startColor", {1, 0.5, 0, 1}}, {"additive", true}}}}};
    json glow = {{"name", "Glow"}, {"position", {-3, 2, 10}},
                 {"components", {{{"type", "LensFlare"}, {"color", {0, 1, 0, 1}}, {"brightness", 4}}}}};
    ASSERT_TRUE(Load({{"objects", {CameraObject(), fire, glow}}}));
    Frames(30);
    Snap();
    int orange = 0, green = 0, bestG = 0, bx = 0, by = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            auto p = At(x, y);
            if (p.r > 100 && p.b < 40) ++orange;
            if (p.g > 60 && p.r < 40) ++green;
            if (p.r < 40 && p.g > bestG) bestG = p.g, bx = x, by = y;
        }
    EXPECT_GT(orange, 50);
    EXPECT_GT(green, 10);
    // The flare's centre is left of and above the middle of the screen, where (-3, 2, 10) projects.
    int ex = kW / 2 - int(3.f / 10.f / 0.57735f / 1.6f * kW / 2), ey = kH / 2 - int(2.f / 10.f / 0.57735f * kH / 2);
    EXPECT_GT(bestG, 100);
    EXPECT_NEAR(bx, ex, 3);
    EXPECT_NEAR(by, ey, 3);
    // Turning the camera's flare layer off hides it; brightness 0 too.
    auto* cam = wf::GameObject::Find("Main Camera");
    cam->AddComponent<wf::FlareLayer>()->SetEnabled(false);
    Snap();
    green = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (At(x, y).g > 60 && At(x, y).r < 40) ++green;
    EXPECT_EQ(green, 0);
}

TEST_F(GlFixture, MissingTexturesAndBadSettingsFallBackSafely) {
    wf::Log::ClearLastError();
    json scene = {{"settings", {{"render", {{"fog", {{"mode", "purple"}}}, {"ambient", "bright"}}}}},
                  {"objects", {CameraObject(), Box("Crate", {0, 0, 5}, {{"texture", "no/such/texture"}, {"color", {1, 1, 0, 1}}})}}};
    ASSERT_TRUE(Load(scene));
    Snap();
    EXPECT_FALSE(wf::Log::LastError().empty());
    // Drawn untextured in its colour.
    auto p = At(kW / 2, kH / 2);
    EXPECT_GT(p.r, 245);
    EXPECT_GT(p.g, 245);
    EXPECT_LT(p.b, 10);
}

TEST_F(GlFixture, CamerasDrawInDepthOrderEachInsideItsRect) {
    // The main view with a red wall; a second camera (drawn later) fills the top-right
    // quarter with green and leaves the rest of the screen alone.
    json corner = {{"name", "Corner"},
                   {"components", {{{"type", "Camera"}, {"clearFlags", 2}, {"clearColor", {0, 1, 0, 1}}, {"depth", 1},
                                    {"rect", {0.5, 0.5, 0.5, 0.5}}, {"cullingMask", 0}}}}};
    ASSERT_TRUE(Load({{"objects", {CameraObject(), Box("Wall", {0, 0, 10}, {{"color", {1, 0, 0, 1}}}, {100, 100, 1}), corner}}}));
    Snap();
    auto tr = At(kW * 3 / 4, kH / 4), bl = At(kW / 4, kH * 3 / 4);
    EXPECT_GT(tr.g, 250);
    EXPECT_LT(tr.r, 5);
    EXPECT_GT(bl.r, 250);
    EXPECT_LT(bl.g, 5);
    // Swapping the order puts the main view on top of the corner.
    wf::GameObject::Find("Corner")->GetComponent<wf::Camera>()->depth = -1;
    Snap();
    EXPECT_GT(At(kW * 3 / 4, kH / 4).r, 250);
}

TEST_F(GlFixture, ReducedResolutionViewIsStretchedToTheWholeScreen) {
    // A box covering the left half of the view, drawn at half resolution.
    ASSERT_TRUE(Load({{"objects", {CameraObject({{"orthographic", true}, {"orthographicSize", 5}}),
                                   Box("Left", {-4, 0, 5}, {{"color", {1, 0, 0, 1}}}, {8, 20, 1})}}}));
    wf::RenderSystem::SetResolutionScale(0.5f);
    Snap();
    // Ortho half-width is 5 * 1.6 = 8 m: the box spans x in [-8, 0], the left half of the screen.
    EXPECT_GT(At(kW / 4, kH / 2).r, 250);
    EXPECT_GT(At(2, 2).r, 250);
    EXPECT_LT(At(kW * 3 / 4, kH / 2).r, 5);
    EXPECT_LT(At(kW - 3, kH - 3).r, 5);
    wf::RenderSystem::SetResolutionScale(1.f);
    Snap();
    EXPECT_GT(At(kW / 4, kH / 2).r, 250);
    EXPECT_LT(At(kW * 3 / 4, kH / 2).r, 5);
}

TEST(SceneScale, LargeWindowsStayWithinThePixelBudgetHeadlessRunsDoNot) {
    struct Case {
        float scale, budget;
        int w, h;
        bool windowed;
        float expected;
    } cases[] = {
        {1.f, 480000.f, 800, 480, true, 1.f},          // within the budget: full resolution
        {1.f, 480000.f, 1280, 720, true, 0.7217f},     // sqrt(480000 / 921600)
        {1.f, 480000.f, 1280, 720, false, 1.f},        // headless: the same picture every time
        {1.f, 480000.f, 3840, 2160, true, 0.5f},       // never below half
        {0.8f, 480000.f, 800, 480, true, 0.8f},        // the level's own scale is lower still
        {0.6f, 172800.f, 1280, 720, true, 0.5f},
        {1.f, 0.f, 1920, 1080, true, 1.f},             // no budget
    };
    for (const Case& c : cases) {
        wf::RenderSystem::SetResolutionScale(c.scale);
        wf::RenderSystem::SetPixelBudget(c.budget);
        EXPECT_NEAR(wf::RenderSystem::SceneScale(c.w, c.h, c.windowed), c.expected, 1e-3)
            << c.w << "x" << c.h << " scale " << c.scale << " budget " << c.budget << (c.windowed ? " windowed" : "");
    }
    wf::RenderSystem::SetResolutionScale(1.f);
    wf::RenderSystem::SetPixelBudget(0.f);
}
