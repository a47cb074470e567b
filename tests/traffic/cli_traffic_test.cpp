// Town traffic through the game binary, as a user runs it headless: three minutes of free
// flight on each map with traffic around the player, with a few seeds; over the whole run no
// car leaves the road or ends up inside another, and the town keeps moving (no junction where
// the cars wait for each other for good).
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

class CliTraffic : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(CliTraffic, TrafficStaysOnTheRoadsAndKeepsMoving) {
    namespace fs = std::filesystem;
    const std::string scene = std::get<0>(GetParam());
    const std::string seed = std::to_string(std::get<1>(GetParam()));
    const fs::path dir = fs::temp_directory_path() / ("wf_cli_traffic_" + scene + "_" + seed + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string trace = (dir / "trace.jsonl").string();
    const std::string cmd = std::string(WF_BINARY) + " --headless --no-tutorial --scene " + scene + " --seconds 180 --seed " + seed + " --trace " + trace +
                            " --trace-every 1 --profile " + (dir / "profile").string() + " --log-level warn > " + trace +
                            ".log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(trace);
    std::string line;
    int samples = 0, most = 0, offroad = 0, overlaps = 0;
    double offroadAt = 0.0;
    float longestStop = 0.f, movingShare = 0.f;
    int shared = 0;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("values") || !j["values"].contains("traffic.cars")) continue;
        const auto& v = j["values"];
        ++samples;
        most = std::max(most, v.value("traffic.cars", 0));
        // On the road from the first sample to the last.
        if (v.value("traffic.offroad", 0) > offroad) offroad = v.value("traffic.offroad", 0), offroadAt = j.value("t", 0.0);
        overlaps = std::max(overlaps, v.value("traffic.overlaps", 0));
        longestStop = std::max(longestStop, v.value("traffic.longestStop", 0.f));
        if (j.value("t", 0.0) > 60.0 && v.value("traffic.cars", 0) > 0)
            movingShare += float(v.value("traffic.moving", 0)) / float(v.value("traffic.cars", 1)), ++shared;
    }
    ASSERT_GT(samples, 50) << "see " << trace << ".log";
    EXPECT_GE(most, 10) << "traffic came";
    EXPECT_EQ(offroad, 0) << "cars off the road at " << offroadAt << " s (WF_TRAFFIC_DEBUG=1 logs them)";
    EXPECT_EQ(overlaps, 0);
    // Queues at the busy junctions near the start come and go; a town that has stopped has
    // cars standing for minutes and next to none moving.
    EXPECT_LT(longestStop, 90.f) << "a car stood that long";
    ASSERT_GT(shared, 0);
    EXPECT_GT(movingShare / float(shared), 0.25f) << "share of the cars moving, on average after the first minute";
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(BothMaps, CliTraffic,
                         ::testing::Combine(::testing::Values("FreeFlight1", "FreeFlight2"), ::testing::Values(1, 2, 3)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_seed" + std::to_string(std::get<1>(info.param));
                         });
