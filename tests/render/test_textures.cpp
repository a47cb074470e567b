// Texture mipmaps: the smaller levels are averaged on the CPU and uploaded with the image;
// a far surface must show the average of its texels, not one of them, nor black (which is
// what an incomplete chain of levels samples as).
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <filesystem>
#include <unistd.h>
#include <vector>
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "gl_fixture.h"

namespace {

struct HalfCase {
    const char* what;
    int w, h, channels;
    std::vector<uint8_t> src;
    int outW, outH;
    std::vector<uint8_t> want;
};

TEST(TextureLevels, EachTexelAveragesTheBlockItCovers) {
    const HalfCase cases[] = {
        {"2x2 grey to one texel, rounded", 2, 2, 1, {0, 1, 1, 1}, 1, 1, {1}},
        {"2x2 RGBA channel by channel", 2, 2, 4,
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0}, 1, 1, {128, 128, 128, 191}},
        {"4x2 halves each side", 4, 2, 1, {0, 0, 100, 100, 0, 0, 100, 100}, 2, 1, {0, 100}},
        {"a side of one keeps its column", 1, 4, 1, {0, 100, 200, 255}, 1, 2, {50, 228}},
        {"a row of one keeps its row", 4, 1, 1, {10, 20, 30, 40}, 2, 1, {15, 35}},
        {"an odd side leaves out its last texel", 3, 3, 1, {0, 40, 255, 80, 120, 255, 255, 255, 255}, 1, 1, {60}},
    };
    for (const HalfCase& c : cases) {
        int w = 0, h = 0;
        auto got = wf::HalfSizeLevel(c.src.data(), c.w, c.h, c.channels, w, h);
        EXPECT_EQ(w, c.outW) << c.what;
        EXPECT_EQ(h, c.outH) << c.what;
        EXPECT_EQ(got, c.want) << c.what;
    }
}

// A red and blue checkerboard, one texel a square.
std::shared_ptr<wf::Texture> Checker(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            const bool red = (x + y) % 2 == 0;
            p[0] = red ? 255 : 0;
            p[1] = 0;
            p[2] = red ? 0 : 255;
            p[3] = 255;
        }
    return std::make_shared<wf::Texture>(w, h, std::move(px), "checker");
}

TEST_F(GlFixture, FarTexturesShowTheAverageOfTheirTexels) {
    // Square and odd-sized images: 64 or 60 texels across a few pixels of the screen.
    for (auto [w, h] : {std::pair{64, 64}, std::pair{60, 36}}) {
        wf::Resources::Add<wf::Texture>("test/checker", Checker(w, h));
        ASSERT_TRUE(Load({{"objects", {CameraObject(), Box("Far", {0, 0, 60}, {{"texture", "test/checker"}}, {6, 6, 0.1})}}}));
        Snap();
        auto p = At(kW / 2, kH / 2);
        EXPECT_NEAR(p.r, 128, 24) << w << "x" << h;
        EXPECT_NEAR(p.b, 128, 24) << w << "x" << h;
        EXPECT_EQ(p.g, 0) << w << "x" << h;
    }
}

TEST_F(GlFixture, NearTexturesKeepTheirFullDetail) {
    // Close up, the base level is drawn: a texel covers many pixels, and near the middle of
    // each the colour is plain red or plain blue, never the average.
    wf::Resources::Add<wf::Texture>("test/checker", Checker(8, 8));
    ASSERT_TRUE(Load({{"objects", {CameraObject(), Box("Near", {0, 0, 3}, {{"texture", "test/checker"}}, {4, 4, 0.1})}}}));
    Snap();
    int pure = 0, all = 0;
    for (int y = kH / 2 - 30; y < kH / 2 + 30; y += 2)
        for (int x = kW / 2 - 30; x < kW / 2 + 30; x += 2, ++all) {
            auto p = At(x, y);
            if ((p.r > 200 && p.b < 55) || (p.b > 200 && p.r < 55)) ++pure;
        }
    EXPECT_GT(pure, all / 20);
}

// An image loaded from a file is let go once the driver has it and read again from the
// file when something asks for its pixels; what was changed in memory is never let go.
struct TextureFile : GlFixture {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("wf_texture_" + std::to_string(getpid()) + ".png");
    void TearDown() override {
        std::filesystem::remove(path);
        GlFixture::TearDown();
    }
    // A 4x2 image, green with a red first texel of the top row.
    std::shared_ptr<wf::Texture> WriteAndLoad() {
        std::vector<uint8_t> px(4 * 2 * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = 0, px[i + 1] = 255, px[i + 2] = 0, px[i + 3] = 255;
        px[0] = 255, px[1] = 0;
        EXPECT_TRUE(stbi_write_png(path.c_str(), 4, 2, 4, px.data(), 4 * 4));
        auto t = wf::Texture::LoadFile(path.string(), "test/file");
        EXPECT_TRUE(t);
        return t;
    }
    void DrawWith(const std::shared_ptr<wf::Texture>& t) {
        wf::Resources::Add<wf::Texture>("test/file", t);
        ASSERT_TRUE(Load({{"objects", {CameraObject(), Box("Panel", {0, 0, 3}, {{"texture", "test/file"}}, {4, 4, 0.1})}}}));
        Snap();
    }
};

TEST_F(TextureFile, PixelsAreReadAgainFromTheFileAfterUpload) {
    auto t = WriteAndLoad();
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->holdsPixels());
    DrawWith(t);
    EXPECT_FALSE(t->holdsPixels());
    // Rows are kept bottom first: the file's top row is y = 1.
    EXPECT_EQ(t->GetPixel(0, 1).r, 1.f);
    EXPECT_EQ(t->GetPixel(1, 1).g, 1.f);
    EXPECT_EQ(t->pixels().size(), 4u * 2 * 4);
    EXPECT_EQ(t->width(), 4);
}

TEST_F(TextureFile, ChangedPixelsAreKeptThroughTheNextUpload) {
    auto t = WriteAndLoad();
    ASSERT_TRUE(t);
    DrawWith(t);
    t->SetPixel(3, 0, wf::Color(0, 0, 1, 1));
    t->Apply();
    Snap();
    EXPECT_TRUE(t->holdsPixels());
    EXPECT_EQ(t->GetPixel(3, 0).b, 1.f);
    EXPECT_EQ(t->GetPixel(0, 1).r, 1.f);
}

TEST_F(TextureFile, AFileGoneSinceLoadingGivesWhiteOfTheSameSize) {
    auto t = WriteAndLoad();
    ASSERT_TRUE(t);
    DrawWith(t);
    std::filesystem::remove(path);
    wf::Color c = t->GetPixel(0, 1);
    EXPECT_EQ(c.r, 1.f);
    EXPECT_EQ(c.g, 1.f);
    EXPECT_EQ(c.b, 1.f);
    EXPECT_EQ(t->pixels().size(), 4u * 2 * 4);
    // A re-upload (as after a new context) still has an image of the size it had.
    t->Apply();
    Snap();
    EXPECT_EQ(t->width(), 4);
    EXPECT_EQ(t->height(), 2);
}

TEST_F(TextureFile, AnImageMadeAgainIsMadeOnceAndMustKeepItsSize) {
    // Made in memory (as 3D text and glyph pages are) and able to make itself again.
    for (int madeSize : {2 * 2 * 4, 3 * 4}) {
        auto t = std::make_shared<wf::Texture>(2, 2, std::vector<uint8_t>(2 * 2 * 4, 200), "made");
        int calls = 0;
        t->LetGoAfterUpload([&calls, madeSize](std::vector<uint8_t>& out) {
            ++calls;
            out.assign(size_t(madeSize), 100);
            return true;
        });
        DrawWith(t);
        EXPECT_FALSE(t->holdsPixels());
        const bool sameSize = madeSize == 2 * 2 * 4;
        // The right size is taken as it is; a wrong one is refused for white.
        EXPECT_NEAR(t->GetPixel(1, 1).r, sameSize ? 100 / 255.f : 1.f, 1e-6f) << madeSize;
        EXPECT_NEAR(t->GetPixel(0, 0).g, sameSize ? 100 / 255.f : 1.f, 1e-6f) << madeSize;
        EXPECT_EQ(calls, 1) << madeSize;
        EXPECT_EQ(t->pixels().size(), 2u * 2 * 4);
    }
}

}  // namespace
