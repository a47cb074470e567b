// The flying lesson through the game binary: a first start of a flight map on a fresh profile
// launches it at once and marks it done, so the next start is free flight; a mission asked for
// on the command line is never replaced by it.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Starts the game as a separate process and judges it by what it leaves behind: the trace, which
// RunGame returns as a list of "values" objects in time order, and the profile, which Stored
// reads. The profile directory is the one thing that links runs, so passing the same path again
// plays a second start and FreshProfile plays a first one. Stored opens the profile with an engine
// inside the test process, after the game has exited. The log stays on disk so that failure
// messages can point to it.
std::vector<json> RunGame(const std::string& args, const fs::path& profile, const std::string& tag, std::string& log) {
    // The process id keeps test processes running side by side apart; the tag does the same for
    // runs within one process.
    const fs::path trace = fs::temp_directory_path() / ("wf_tutorial_" + tag + "_" + std::to_string(::getpid()) + ".jsonl");
    log = trace.string() + ".log";
    const std::string cmd = std::string(WF_BINARY) + " --headless " + args + " --dt 0.02 --trace " + trace.string() +
                            " --trace-every 0.5 --profile " + profile.string() + " --log-level warn > " + log + " 2>&1";
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failure the caller still gets whatever was traced.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<json> out;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions turned off, a line that is not valid JSON, such as one cut short, comes
        // back as discarded and is skipped.
        json j = json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.contains("values")) out.push_back(j["values"]);
    }
    fs::remove(trace);
    return out;
}

// A missing key gives the fallback, so pass a value that differs from the expected one to prove
// that something was written. Shutdown comes before the return so that the next call can start the
// engine anew.
int Stored(const fs::path& profile, const std::string& key, int fallback) {
    wf::EngineOptions o;
    o.headless = true;
    o.profileDir = profile.string();
    wf::Engine::Init(o);
    const int v = wf::Prefs::GetInt(key, fallback);
    wf::Engine::Shutdown();
    return v;
}

// Clears leftovers and returns the path without creating the directory, so the game meets a
// profile that does not exist yet.
fs::path FreshProfile(const std::string& tag) {
    const fs::path p = fs::temp_directory_path() / ("wf_tutorial_profile_" + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(p);
    return p;
}
}  // namespace

TEST(FirstStart, LaunchesTheLessonOnceAndNeverAgain) {
    const fs::path profile = FreshProfile("first");
    std::string log;
    auto first = RunGame("--scene FreeFlight1 --seconds 3", profile, "first", log);
    ASSERT_FALSE(first.empty()) << "see " << log;
    for (const json& v : first) EXPECT_NE(v.value("game.Step", -1), 8) << "at once, without the loading screen";
    EXPECT_EQ(first.back().value("mission.id", -1), 1);
    // MissionStep tells the two outcomes apart throughout these tests: 2 with a mission or lesson
    // running, 0 in free flight.
    EXPECT_EQ(first.back().value("game.MissionStep", -1), 2);
    EXPECT_EQ(first.back().value("tutorial.step", -1), 0);
    // The fallback is 1, so a 0 can only come from the profile itself.
    EXPECT_EQ(Stored(profile, "tutorial", 1), 0) << "done as soon as it started";

    auto second = RunGame("--scene FreeFlight1 --seconds 3", profile, "second", log);
    ASSERT_FALSE(second.empty()) << "see " << log;
    EXPECT_EQ(second.back().value("game.MissionStep", -1), 0) << "free flight the second time; see " << log;
    // Still the same profile, but the other map: one shared flag covers both lessons.
    auto other = RunGame("--scene FreeFlight2 --seconds 3", profile, "other", log);
    ASSERT_FALSE(other.empty()) << "see " << log;
    EXPECT_EQ(other.back().value("game.MissionStep", -1), 0) << "done for both maps";
    fs::remove_all(profile);
}

TEST(FirstStart, TheSecondMapStartsItsOwnLesson) {
    const fs::path profile = FreshProfile("map2");
    std::string log;
    auto run = RunGame("--scene FreeFlight2 --seconds 2", profile, "map2", log);
    ASSERT_FALSE(run.empty()) << "see " << log;
    // Each map has its own lesson mission: 41 here, 1 on FreeFlight1.
    EXPECT_EQ(run.back().value("mission.id", -1), 41) << "see " << log;
    EXPECT_EQ(run.back().value("game.MissionStep", -1), 2);
    fs::remove_all(profile);
}

TEST(FirstStart, AMissionAskedForOrNoTutorialIsNotReplacedAndStoresNothing) {
    // Two ways round the lesson, each on an emptied profile: a mission by number, which must run
    // as asked, and the switch that turns the lesson off, which must end in free flight.
    for (const char* args : {"--mission 5 --seconds 2", "--scene FreeFlight2 --no-tutorial --seconds 2"}) {
        SCOPED_TRACE(args);
        const fs::path profile = FreshProfile("asked");
        std::string log;
        auto run = RunGame(args, profile, "asked", log);
        ASSERT_FALSE(run.empty()) << "see " << log;
        const bool mission = std::string(args).find("--mission") != std::string::npos;
        EXPECT_EQ(run.back().value("game.MissionStep", -1), mission ? 2 : 0) << "see " << log;
        if (mission) {
            EXPECT_EQ(run.back().value("mission.id", -1), 5);
        }
        EXPECT_EQ(Stored(profile, "tutorial", 1), 1) << "the lesson is still to be played";
        fs::remove_all(profile);
    }
}
