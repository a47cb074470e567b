// The frame loop's call order, pinned by stored traces: a scripted keyboard flight over the
// first map and a mission flown by the pilot must give, bit for bit, the trace recorded in
// reference/. Anything that reorders callbacks (who gets Update first, a component called
// once too often or one frame late) moves a float somewhere and shows here.
//
// A change that is meant to alter the game (new published values, new behaviour on the maps)
// records new references with:  WF_UPDATE_REFERENCE=1 build/release/test_frameloop
//                                    --gtest_filter='ReferenceTrace*'
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace {
using wf::test::Slurp;

// A profile whose first-start lesson is already done, so the map opens in free flight.
void PrepareProfile(const fs::path& dir) {
    wf::EngineOptions o;
    o.headless = true;
    o.profileDir = dir.string();
    wf::Engine::Init(o);
    wf::Prefs::SetInt("tutorial", 0);
    wf::Prefs::Save();
    wf::Engine::Shutdown();
}

struct Case {
    const char* name;
    std::string args;
    const char* reference;
};

class ReferenceTrace : public ::testing::TestWithParam<Case> {};

TEST_P(ReferenceTrace, IsReproducedBitForBit) {
    const Case& k = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("wf_reftrace_" + std::string(k.name) + "_" +
                                                      std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path trace = dir / "trace.jsonl", log = dir / "log.txt";
    // Its own cache folder: a warm or cold asset cache must not change what is simulated.
    const std::string cmd = "XDG_CACHE_HOME=" + (dir / "cache").string() + " " + WF_BINARY + " --headless " + k.args +
                            " --trace " + trace.string() + " --trace-every 0.1 --profile " +
                            (dir / "profile").string() + " --log-level error > " + log.string() + " 2>&1";
    for (int run = 0; run < 2; ++run) {  // cold cache, then warm
        SCOPED_TRACE(run == 0 ? "cold cache" : "warm cache");
        fs::remove_all(dir / "profile");  // a run stores progress: each starts from a fresh one
        PrepareProfile(dir / "profile");
        const int rc = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd << "\n" << Slurp(log);
        const fs::path ref = fs::path(WF_TEST_DIR) / "reference" / k.reference;
        const std::string got = Slurp(trace);
        ASSERT_FALSE(got.empty());
        if (std::getenv("WF_UPDATE_REFERENCE") && run == 0) {
            std::ofstream(ref, std::ios::binary) << got;
            continue;
        }
        const std::string want = Slurp(ref);
        if (got == want) continue;
        // Name the first line that differs, so the frame where the order changed is easy to find.
        std::istringstream a(got), b(want);
        std::string la, lb;
        int line = 1;
        while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
        ADD_FAILURE() << k.reference << " differs from line " << line << "\n got: " << la.substr(0, 600)
                      << "\nwant: " << lb.substr(0, 600) << "\n(see the top of this file to record new references)";
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReferenceTrace,
    ::testing::Values(
        Case{"flight", "--scene FreeFlight1 --script " WF_TEST_DIR "/reference/flight.json", "flight_trace.jsonl"},
        Case{"mission5", "--mission 5 --pilot --seconds 30 --dt 0.02", "mission5_trace.jsonl"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
