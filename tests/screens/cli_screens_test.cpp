// The pause screen in the real flight map through the game binary: Escape opens it over the
// map's own mission manager, a tap at the respawn button's place respawns at a marker and
// closes it, Escape and a tap on Resume pause and resume again.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

TEST(CliScreens, PauseRespawnAndResumeByTapsOnTheFlightMap) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("wf_cli_screens_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string trace = (dir / "trace.jsonl").string();
    const std::string cmd = std::string(WF_BINARY) + " --headless --scene FreeFlight1 --no-tutorial --script " WF_TEST_DIR
                            "/pause_script.json --trace " + trace + " --trace-every 0.5 --profile " +
                            (dir / "profile").string() + " --log-level warn > " + trace + ".log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::map<int, nlohmann::json> at;  // by half seconds
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("values")) continue;
        at[int(j["t"].get<double>() * 2 + 0.5)] = j["values"];
    }
    ASSERT_TRUE(at.count(11)) << "see " << trace << ".log";
    auto step = [&](int half) { return at[half].value("game.Step", -1); };
    auto shown = [&](int half) { return at[half].value("screens.shown", std::string("?")); };
    // Escape at 2 s: paused, the pause panel up.
    EXPECT_EQ(step(5), 3);
    EXPECT_EQ(shown(5), "PauseUI");
    // Respawn (or abort, in the tutorial) tapped at 3 s: flying again in free flight, at a marker.
    EXPECT_NE(step(7), 3);
    EXPECT_EQ(shown(7), "");
    EXPECT_EQ(at[7].value("game.MissionStep", -1), 0);
    // Escape at 4 s, Resume tapped at 5 s.
    EXPECT_EQ(step(9), 3);
    EXPECT_EQ(shown(9), "PauseUI");
    EXPECT_EQ(step(11), 1);
    EXPECT_EQ(shown(11), "");
}
