// --pilot through the game binary, headless, on both flight maps, read back from --trace.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace {
// Holds one run's trace path, the "values" object of each usable trace line in file order, and the
// raw status from std::system. That status is not the plain exit code (on Linux, exit code 1 reads
// as 256), so compare it only with 0.
struct GameRun {
    std::string trace;
    std::vector<nlohmann::json> values;
    int exitCode = -1;
};

// Blocks until the game ends, then reads the trace back. The directory is wiped first, so a second
// call with the same tag in this process deletes the earlier run's trace.
GameRun RunGame(const std::string& tag, const std::string& args) {
    GameRun r;
    const fs::path dir = fs::temp_directory_path() / ("wf_pilot_" + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    r.trace = (dir / "trace.jsonl").string();
    const std::string cmd = std::string(WF_BINARY) + " --headless --no-tutorial " + args + " --trace " + r.trace + " --profile " +
                            (dir / "profile").string() + " --log-level warn > " + (dir / "log.txt").string() + " 2>&1";
    r.exitCode = std::system(cmd.c_str());
    std::ifstream in(r.trace);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions off, a malformed line gives a discarded value and is skipped instead of
        // ending the test.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.contains("values")) r.values.push_back(j["values"]);
    }
    return r;
}

using wf::test::Slurp;

}  // namespace

// On each map the pilot flies from the start pad to the nearest mission marker and lands in it,
// which opens that mission's loading screen; it says in the trace what it does.
TEST(CliPilot, FliesToTheNearestMarkerAndLandsInIt) {
    for (const char* scene : {"FreeFlight1", "FreeFlight2"}) {
        SCOPED_TRACE(scene);
        GameRun r = RunGame(scene, std::string("--scene ") + scene + " --pilot --seconds 40");
        ASSERT_EQ(r.exitCode, 0);
        ASSERT_GT(r.values.size(), 300u);
        bool flew = false, crashed = false;
        std::string target, targetAtLoading;
        int loadingId = 0;
        for (auto& v : r.values) {
            // The defaults are the uneventful answers, so a frame lacking these keys counts
            // neither as flight nor as a crash.
            flew = flew || !v.value("heli.IsOnGround", true);
            crashed = crashed || v.value("heli.IsCrashing", false);
            if (v.value("pilot.routine", "") == "FreeFlight") {
                EXPECT_TRUE(v.contains("pilot.manoeuvre"));
                EXPECT_TRUE(v.contains("pilot.distance"));
                target = v.value("pilot.target", "");
            }
            // Latches the first non-zero mission id; while it is still 0, the next frame at this
            // step tries again.
            if (v.value("game.Step", 0) == 8 && loadingId == 0) {
                loadingId = v.value("mission.id", 0);
                targetAtLoading = target;  // a mission without content sends it on to the next marker
            }
        }
        EXPECT_TRUE(flew);
        EXPECT_FALSE(crashed);
        // rfind from position 0 is a prefix test. It must stop the test on failure, because the
        // number is parsed from character 6 on: "Marker12" gives 12.
        ASSERT_EQ(targetAtLoading.rfind("Marker", 0), 0u) << targetAtLoading;
        EXPECT_EQ(loadingId, std::stoi(targetAtLoading.substr(6))) << "the marker it flew to opened its mission";
    }
}

TEST(CliPilot, OffUnlessAskedAndTheSameSeedGivesTheSameRun) {
    GameRun idle = RunGame("idle", "--scene FreeFlight1 --seconds 10");
    ASSERT_EQ(idle.exitCode, 0);
    ASSERT_FALSE(idle.values.empty());
    for (auto& v : idle.values) {
        EXPECT_FALSE(v.contains("pilot.routine"));
        // The contains check comes first because operator[] would insert a null for a missing key,
        // and get<bool> throws on null.
        if (v.contains("heli.IsOnGround")) { EXPECT_TRUE(v["heli.IsOnGround"].get<bool>()); }
    }
    // Different tags keep both traces on disk until they are compared.
    GameRun a = RunGame("seed_a", "--scene FreeFlight2 --pilot --seconds 15 --seed 5");
    GameRun b = RunGame("seed_b", "--scene FreeFlight2 --pilot --seconds 15 --seed 5");
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    EXPECT_EQ(Slurp(a.trace), Slurp(b.trace));
}
