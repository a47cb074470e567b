// The test track through the game binary, as a user runs it headless: every car laps and
// the published values say so.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

// Runs the game in a child process, then reads its trace line by line and judges each car by the
// last sample that holds Car1's lap count.
TEST(CliTestTrack, CarsDriveLapsHeadless) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("wf_cli_track_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string trace = (dir / "trace.jsonl").string();
    const std::string cmd = std::string(WF_BINARY) + " --headless --scene TestTrack --dt 0.02 --seconds 90 --trace " +
                            trace + " --trace-every 1 --profile " + (dir / "profile").string() +
                            " --log-level warn > " + trace + ".log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(trace);
    std::string line;
    nlohmann::json last;
    int samples = 0;
    while (std::getline(in, line)) {
        // With exceptions off, a malformed line comes back discarded and is skipped below.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("values") || !j["values"].contains("track.Car1.laps")) continue;
        last = j["values"];
        ++samples;
    }
    ASSERT_GT(samples, 60) << "see " << trace << ".log";
    for (const char* car : {"Car1", "Van1", "Truck1", "Bus1"}) {
        SCOPED_TRACE(car);
        const std::string k = std::string("track.") + car;
        // A missing key yields 0 here, or -1 for the gear, so a car that published nothing fails.
        EXPECT_GE(last.value(k + ".laps", 0), 1);
        EXPECT_GT(last.value(k + ".speed", 0.0), 2.0);
        EXPECT_GE(last.value(k + ".gear", -1), 1);
    }
}
