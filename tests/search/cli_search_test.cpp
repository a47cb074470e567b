// The night searches played through the game binary, headless: the built-in pilot sweeps the
// searchlight until the hidden target is captured, the mission is won and its stars stored.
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
// One finished run: samples holds the "values" object of the trace lines that parsed, in file
// order. The profile folder is left on disk, because the test still reads the stored stars from it
// and deletes it itself.
struct GameRun {
    std::vector<json> samples;
    fs::path profile;
    std::string log;
};

GameRun Play(int id, float seconds) {
    GameRun r;
    // The mission and process ids in the name keep test processes that run side by side out of
    // each other's files.
    const std::string base = "wf_search_" + std::to_string(id) + "_" + std::to_string(::getpid());
    r.profile = fs::temp_directory_path() / base;
    // A folder left by an earlier process with the same id could already hold stars, which would
    // blur what this run stored.
    fs::remove_all(r.profile);
    const fs::path trace = fs::temp_directory_path() / (base + ".jsonl");
    r.log = trace.string() + ".log";
    const std::string cmd = std::string(WF_BINARY) + " --headless --mission " + std::to_string(id) +
                            " --pilot --seconds " + std::to_string(seconds) + " --dt 0.02 --trace " + trace.string() +
                            " --trace-every 0.5 --profile " + r.profile.string() + " --log-level warn > " + r.log +
                            " 2>&1";
    // An ASSERT macro needs a void function, so a failing run is only recorded here and the trace
    // is still read.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions turned off, a malformed line gives a discarded value and is skipped, so
        // a half-written last line doesn't end the test.
        json j = json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.contains("values")) r.samples.push_back(j["values"]);
    }
    fs::remove(trace);
    return r;
}

// Reads the stars back through a separate engine in this process, once the game process has
// exited; a missing key counts as 0 stars.
int StoredStars(const fs::path& profile, int id) {
    wf::EngineOptions o;
    o.headless = true;
    o.profileDir = profile.string();
    wf::Engine::Init(o);
    const int stars = wf::Prefs::GetInt("mission_" + std::to_string(id), 0);
    wf::Engine::Shutdown();
    return stars;
}
}  // namespace

class PilotWinsNightSearch : public ::testing::TestWithParam<int> {};

TEST_P(PilotWinsNightSearch, CapturesTheTargetWithStarsStored) {
    const int id = GetParam();
    GameRun r = Play(id, 60.f);
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    bool areaFirst = false, won = false;
    int stars = 0;
    for (const json& v : r.samples) {
        if (v.value("mission.id", 0) != id) continue;
        // The gauge only ever moves once the search area was reached.
        if (v.value("capture.gauge", 0) > 0) areaFirst = v.value("capture.found", false);
        if (v.value("game.Step", 0) == 9) {
            won = true;
            // Later samples overwrite this, so the last winning sample is the one compared with
            // the store.
            stars = v.value("mission.stars", 0);
        }
    }
    EXPECT_TRUE(areaFirst) << "see " << r.log;
    ASSERT_TRUE(won) << "see " << r.log;
    EXPECT_GE(stars, 2) << "a search flown straight to the area makes the star time";
    EXPECT_EQ(StoredStars(r.profile, id), stars);
    fs::remove_all(r.profile);
}

INSTANTIATE_TEST_SUITE_P(NightSearches, PilotWinsNightSearch, ::testing::Values(36, 39));
