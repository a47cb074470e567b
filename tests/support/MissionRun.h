#pragma once
// Plays a mission through the game binary, headless, for the tests of the mission kinds: the
// trace is read back sample by sample and the stars stored in the run's own profile can be
// looked up afterwards. Header only; include it from any test folder.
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

namespace missionrun {

struct GameRun {
    std::vector<nlohmann::json> samples;  // "values" of each trace line
    std::filesystem::path profile;        // the run's own profile (remove it when done)
    std::string log;                      // what the binary printed
};

// Runs `wrenfield --headless <launch> --seconds T` (launch: "--mission 5 --pilot",
// "--mission-kind cow --pilot"...) at a fixed 0.02 s step, tracing every half second. `tag`
// keeps the files of parallel tests apart.
inline GameRun PlayLaunch(const std::string& launch, float seconds, const std::string& tag) {
    namespace fs = std::filesystem;
    GameRun r;
    const std::string base = "wf_run_" + tag + "_" + std::to_string(::getpid());
    r.profile = fs::temp_directory_path() / base;
    fs::remove_all(r.profile);
    const fs::path trace = fs::temp_directory_path() / (base + ".jsonl");
    r.log = trace.string() + ".log";
    const std::string cmd = std::string(WF_BINARY) + " --headless " + launch + " --seconds " + std::to_string(seconds) +
                            " --dt 0.02 --trace " + trace.string() + " --trace-every 0.5 --profile " +
                            r.profile.string() + " --log-level warn > " + r.log + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.contains("values")) r.samples.push_back(j["values"]);
    }
    fs::remove(trace);
    return r;
}

// Runs `wrenfield --headless --mission ID <args> --seconds T`, as PlayLaunch.
inline GameRun Play(int id, const std::string& args, float seconds, const std::string& tag) {
    return PlayLaunch("--mission " + std::to_string(id) + " " + args, seconds, tag + std::to_string(id));
}

// The stars stored for a mission in a profile.
inline int StoredStars(const std::filesystem::path& profile, int id) {
    wf::EngineOptions o;
    o.headless = true;
    o.profileDir = profile.string();
    wf::Engine::Init(o);
    const int stars = wf::Prefs::GetInt("mission_" + std::to_string(id), 0);
    wf::Engine::Shutdown();
    return stars;
}

}  // namespace missionrun
