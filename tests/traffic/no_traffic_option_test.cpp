// --no-traffic through the game binary: a minute of free flight on each map with and
// without the option; without it the town fills with cars, with it none ever comes.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// The most cars live at once over a minute of headless free flight.
int MostCars(const std::string& scene, const std::string& extra) {
    const fs::path dir = fs::temp_directory_path() / ("wf_no_traffic_" + scene + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string trace = (dir / "trace.jsonl").string();
    const std::string cmd = std::string(WF_BINARY) + " --headless --no-tutorial " + extra + " --scene " + scene +
                            " --seconds 60 --trace " + trace + " --trace-every 1 --profile " +
                            (dir / "profile").string() + " --log-level warn > " + trace + ".log 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        ADD_FAILURE() << cmd;
        return -1;
    }
    std::ifstream in(trace);
    std::string line;
    int most = 0, samples = 0;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("values") || !j["values"].contains("traffic.cars")) continue;
        ++samples;
        most = std::max(most, j["values"].value("traffic.cars", 0));
    }
    EXPECT_GT(samples, 20) << "see " << trace << ".log";
    fs::remove_all(dir);
    return most;
}

class NoTrafficOption : public ::testing::TestWithParam<const char*> {};

TEST_P(NoTrafficOption, KeepsTheTownEmptyForTheWholeRun) {
    EXPECT_GE(MostCars(GetParam(), ""), 10) << "without the option the town has traffic";
    EXPECT_EQ(MostCars(GetParam(), "--no-traffic"), 0);
}

INSTANTIATE_TEST_SUITE_P(Maps, NoTrafficOption, ::testing::Values("FreeFlight1", "FreeFlight2"));

}  // namespace
