// The frame log the frame-rate benchmark reads: per frame the time, its split between the
// game and the swap, and what the frame built or uploaded.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "engine/platform/FrameTimes.h"

using wf::platform::FrameTimes;

namespace {
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}
}  // namespace

TEST(FrameLog, EachFrameGetsItsOwnShareOfTheWork) {
    FrameTimes ft;
    // The first swap only starts the clock; what loading did is nobody's frame.
    ft.Presented(10.0, 0.0, 0.004, {12, 30, 80}, 5.0);
    ft.Presented(10.020, 0.02, 0.015, {12, 30, 80}, 5.030);
    ft.Presented(10.070, 0.04, 0.010, {14, 31, 80}, 5.110);
    ASSERT_EQ(ft.samples().size(), 2u);
    EXPECT_NEAR(ft.samples()[0].ms, 20.0, 1e-6);
    EXPECT_NEAR(ft.samples()[0].swapMs, 15.0, 1e-6);
    EXPECT_EQ(ft.samples()[0].work.programs, 0u);
    EXPECT_EQ(ft.samples()[1].work.programs, 2u);
    EXPECT_EQ(ft.samples()[1].work.textureUploads, 1u);
    EXPECT_EQ(ft.samples()[1].work.meshUploads, 0u);

    auto path = (std::filesystem::temp_directory_path() / "wf_frame_log_test.txt").string();
    ASSERT_TRUE(ft.Write(path, 1234));
    auto lines = Lines(path);
    std::remove(path.c_str());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0][0], '#');
    // The benchmark reads game time and frame time as the first two columns, as before.
    std::istringstream second(lines[2]);
    double t, ms, cpu, swap;
    unsigned programs, textures, meshes;
    double processCpu;
    second >> t >> ms >> cpu >> swap >> programs >> textures >> meshes >> processCpu;
    ASSERT_FALSE(second.fail()) << lines[2];
    EXPECT_NEAR(t, 0.04, 1e-4);
    EXPECT_NEAR(ms, 50.0, 1e-3);
    EXPECT_NEAR(cpu, 40.0, 1e-3);
    EXPECT_NEAR(swap, 10.0, 1e-3);
    EXPECT_EQ(programs, 2u);
    EXPECT_EQ(textures, 1u);
    EXPECT_EQ(meshes, 0u);
    EXPECT_NEAR(processCpu, 80.0, 1e-3);  // two threads busy for most of the 50 ms
    EXPECT_EQ(lines[3], "# peak_rss_kib 1234");
}
