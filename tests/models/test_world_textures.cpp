// The world's surface textures (gen_world_textures): they decode, they tile without a seam,
// the wave normals are unit vectors pointing up, and what is committed is what the tool
// makes today.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace {

fs::path Assets() { return fs::path(WF_TEST_DIR).parent_path().parent_path() / "assets"; }

using wf::test::Slurp;

struct Img {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    float at(int x, int y, int c) const { return px[(size_t(y) * w + x) * 4 + c] / 255.f; }
};

Img Load(const fs::path& p) {
    Img im;
    int n = 0;
    unsigned char* d = stbi_load(p.string().c_str(), &im.w, &im.h, &n, 4);
    if (!d) return {};
    im.px.assign(d, d + size_t(im.w) * im.h * 4);
    stbi_image_free(d);
    return im;
}

// Mean colour difference between the columns across the wrap (last to first), and the
// largest such difference between neighbouring columns inside the image; the same for rows.
struct Seams {
    float wrapX, insideX, wrapY, insideY;
};
Seams Measure(const Img& im) {
    auto colDiff = [&](int x0, int x1) {
        double s = 0;
        for (int y = 0; y < im.h; ++y)
            for (int c = 0; c < 4; ++c) s += std::abs(im.at(x0, y, c) - im.at(x1, y, c));
        return float(s / im.h);
    };
    auto rowDiff = [&](int y0, int y1) {
        double s = 0;
        for (int x = 0; x < im.w; ++x)
            for (int c = 0; c < 4; ++c) s += std::abs(im.at(x, y0, c) - im.at(x, y1, c));
        return float(s / im.w);
    };
    Seams s{colDiff(im.w - 1, 0), 0, rowDiff(im.h - 1, 0), 0};
    for (int x = 0; x + 1 < im.w; ++x) s.insideX = std::max(s.insideX, colDiff(x, x + 1));
    for (int y = 0; y + 1 < im.h; ++y) s.insideY = std::max(s.insideY, rowDiff(y, y + 1));
    return s;
}

}  // namespace

TEST(WorldTextures, TileSeamlesslyAndMatchTheCommittedFiles) {
    fs::path dir = fs::temp_directory_path() / ("wf_worldtex_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::path tool = fs::path(WF_BINARY).parent_path() / "gen_world_textures";
    ASSERT_EQ(std::system((tool.string() + " " + dir.string() + " > /dev/null").c_str()), 0);
    const char* names[] = {"water_normal", "clouds", "terrain_detail", "facade", "roof", "road"};
    for (const char* n : names) {
        SCOPED_TRACE(n);
        fs::path gen = dir / "world" / (std::string(n) + ".png");
        Img im = Load(gen);
        ASSERT_GT(im.w, 0) << "does not decode";
        // A texture laid side by side shows no edge: the step over the wrap is no bigger
        // than the steps between neighbours inside (a noise that does not tile jumps by
        // several times more).
        Seams s = Measure(im);
        EXPECT_LE(s.wrapX, s.insideX * 1.25f + 0.01f);
        EXPECT_LE(s.wrapY, s.insideY * 1.25f + 0.01f);
        fs::path committed = Assets() / "textures" / "world" / (std::string(n) + ".png");
        ASSERT_TRUE(fs::exists(committed)) << "generated but not committed";
        EXPECT_EQ(Slurp(gen), Slurp(committed)) << "differs: run gen_world_textures and commit";
    }
    // Wave normals: unit length (to 8-bit rounding), never pointing down or flat.
    Img water = Load(dir / "world" / "water_normal.png");
    ASSERT_GT(water.w, 0);
    float worst = 0, lowestUp = 1;
    for (int y = 0; y < water.h; ++y)
        for (int x = 0; x < water.w; ++x) {
            float nx = water.at(x, y, 0) * 2 - 1, ny = water.at(x, y, 1) * 2 - 1, nz = water.at(x, y, 2) * 2 - 1;
            worst = std::max(worst, std::abs(std::sqrt(nx * nx + ny * ny + nz * nz) - 1.f));
            lowestUp = std::min(lowestUp, nz);
        }
    EXPECT_LT(worst, 0.03f);
    EXPECT_GT(lowestUp, 0.3f);
    // Clouds: open sky and thick cover both present.
    Img clouds = Load(dir / "world" / "clouds.png");
    ASSERT_GT(clouds.w, 0);
    int clear = 0, thick = 0;
    for (int i = 0; i < clouds.w * clouds.h; ++i) {
        clear += clouds.px[size_t(i) * 4 + 3] < 20;
        thick += clouds.px[size_t(i) * 4 + 3] > 200;
    }
    EXPECT_GT(clear, clouds.w * clouds.h / 10);
    EXPECT_GT(thick, clouds.w * clouds.h / 20);
    fs::remove_all(dir);
}
