// The 2D overlay over the 3D view, and text in the world.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <filesystem>
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/gui/DrawList.h"
#include "engine/render/Effects.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "gl_fixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Shared by the test and the probe: the test loads it before the scene and lets go of it after the
// last capture, because the queued quad carries only a raw pointer.
std::shared_ptr<wf::Texture> gCorners;

// Puts known quads into the overlay during the GUI pass.
class OverlayProbe : public wf::Component {
public:
    // Appends four quads that don't overlap, so each pixel sampled later is decided by one quad or
    // by the background. Rects are x, y, width, height with y growing downwards: the image covers
    // x 80 to 120 and y 10 to 50.
    void OnGUI() override {
        auto& dl = wf::GuiDrawList();
        wf::DrawQuad red;
        red.rect = wf::Rect(10, 10, 40, 30);
        red.color = wf::Color(1, 0, 0, 1);
        dl.quads.push_back(red);
        wf::DrawQuad img;
        img.source = wf::QuadSource::Texture;
        img.texture = gCorners.get();
        img.rect = wf::Rect(80, 10, 40, 40);
        dl.quads.push_back(img);
        wf::DrawQuad clipped;
        clipped.rect = wf::Rect(10, 60, 100, 30);
        clipped.color = wf::Color(1, 1, 0, 1);
        // Keeps only x 10 to 30 of a quad reaching x 110, so x = 15 shows yellow while x = 50,
        // still inside the rect, stays black.
        clipped.clip = wf::Rect(10, 60, 20, 30);
        dl.quads.push_back(clipped);
        wf::DrawQuad half;
        half.rect = wf::Rect(130, 60, 20, 20);
        half.color = wf::Color(1, 1, 1, 0.5f);
        dl.quads.push_back(half);
    }
};
}  // namespace
WF_COMPONENT(OverlayProbe)

TEST_F(GlFixture, OverlayQuadsLandWherePlacedWithTexturesUpright) {
    // A 2x2 image file: red, green on the top row; blue, white below.
    fs::path dir = fs::temp_directory_path() / ("wf_overlay_" + std::to_string(::getpid()));
    // The process id in the name keeps concurrent runs out of each other's files.
    fs::create_directories(dir);
    uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(stbi_write_png((dir / "corners.png").string().c_str(), 2, 2, 4, px, 8));
    gCorners = wf::Texture::LoadFile((dir / "corners.png").string(), "corners");
    ASSERT_NE(gCorners, nullptr);
    // Stretched to 40x40, each texel becomes a flat 20x20 block, so samples 5 pixels in from the
    // corners meet pure colours, not blends.
    gCorners->filter = wf::Texture::Filter::Nearest;
    json probe = {{"name", "Probe"}, {"components", {{{"type", "OverlayProbe"}}}}};
    ASSERT_TRUE(Load({{"objects", {CameraObject(), probe}}}));
    Snap();
    // The tolerance of 7 per channel absorbs rounding, such as 0.5 * 255 = 127.5 for the
    // half-transparent quad.
    auto is = [](Px p, int r, int g, int b) { return std::abs(p.r - r) < 8 && std::abs(p.g - g) < 8 && std::abs(p.b - b) < 8; };
    EXPECT_TRUE(is(At(20, 20), 255, 0, 0));
    // In the gap between the red quad, which ends at x = 50, and the image, which starts at x =
    // 80.
    EXPECT_TRUE(is(At(60, 20), 0, 0, 0));
    EXPECT_TRUE(is(At(85, 15), 255, 0, 0));     // top-left of the image at the top-left
    EXPECT_TRUE(is(At(115, 15), 0, 255, 0));
    EXPECT_TRUE(is(At(85, 45), 0, 0, 255));
    EXPECT_TRUE(is(At(115, 45), 255, 255, 255));
    EXPECT_TRUE(is(At(15, 70), 255, 255, 0));   // inside the clip
    EXPECT_TRUE(is(At(50, 70), 0, 0, 0));       // cut off
    EXPECT_TRUE(is(At(140, 70), 128, 128, 128));  // half-transparent white over black
    gCorners.reset();
    fs::remove_all(dir);
}

TEST_F(GlFixture, TextMeshDrawsItsTextInTheWorld) {
    json sign = {{"name", "Sign"}, {"position", {0, 0, 10}},
                 {"components", {{{"type", "TextMesh"}, {"text", "HELIPAD"}, {"characterSize", 2}, {"color", {0, 1, 0, 1}}}}}};
    ASSERT_TRUE(Load({{"objects", {CameraObject(), sign}}}));
    Snap();
    // The extremes start inverted so that the first lit pixel sets both.
    int lit = 0, minX = kW, maxX = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (At(x, y).g > 100) {
                ++lit;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    // A blank frame would pass the centring check below, as (kW + 0) / 2 is exactly the middle;
    // this count catches it.
    EXPECT_GT(lit, 40);
    // Centred on the object (anchor middle_center), wider than tall.
    EXPECT_NEAR((minX + maxX) / 2, kW / 2, 4);
    EXPECT_GT(maxX - minX, 30);
    // Hidden with its renderer.
    wf::GameObject::Find("Sign")->GetComponent<wf::TextMesh>()->SetEnabled(false);
    Snap();
    lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) lit += At(x, y).g > 100;
    EXPECT_EQ(lit, 0);
}

namespace {
// A one-pixel white line down the overlay at an odd column.
class HairlineProbe : public wf::Component {
public:
    void OnGUI() override {
        wf::DrawQuad line;
        line.rect = wf::Rect(81, 0, 1, float(kH));
        line.color = wf::Color(1, 1, 1, 1);
        wf::GuiDrawList().quads.push_back(line);
    }
};
}  // namespace
WF_COMPONENT(HairlineProbe)

TEST_F(GlFixture, OverlayStaysSharpWhenTheViewIsDrawnAtReducedResolution) {
    json probe = {{"name", "Probe"}, {"components", {{{"type", "HairlineProbe"}}}}};
    // A red box behind the line fills the view, so that the scaled 3D view shows under it.
    ASSERT_TRUE(Load({{"objects", {CameraObject({{"orthographic", true}, {"orthographicSize", 5}}),
                                   Box("Back", {0, 0, 5}, {{"color", {1, 0, 0, 1}}}, {40, 40, 1}), probe}}}));
    for (float scale : {1.f, 0.5f}) {
        wf::RenderSystem::SetResolutionScale(scale);
        Snap();
        for (int y : {5, kH / 2, kH - 5}) {
            // Exactly one column of white, red right beside it: the overlay was not stretched.
            EXPECT_GT(At(81, y).g, 250) << scale << " " << y;
            EXPECT_LT(At(80, y).g, 5) << scale << " " << y;
            EXPECT_LT(At(82, y).g, 5) << scale << " " << y;
            EXPECT_GT(At(80, y).r, 250) << scale << " " << y;
        }
    }
    wf::RenderSystem::SetResolutionScale(1.f);
}
