// The magnet missions played through the game binary, headless: the built-in pilot wins each
// of them and their stars are stored in the profile; the cow airlift, outside the catalogue,
// is won from --mission-kind and stores nothing.
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
struct GameRun {
    int rc = -1;
    std::vector<json> samples;  // "values" of each trace line
    fs::path profile;
    std::string log;
};

GameRun Play(const std::string& args, float seconds, const std::string& tag) {
    GameRun r;
    const std::string base = "wf_magnet_" + tag + "_" + std::to_string(::getpid());
    r.profile = fs::temp_directory_path() / base;
    fs::remove_all(r.profile);
    const fs::path trace = fs::temp_directory_path() / (base + ".jsonl");
    r.log = trace.string() + ".log";
    const std::string cmd = std::string(WF_BINARY) + " --headless " + args + " --seconds " + std::to_string(seconds) +
                            " --dt 0.02 --trace " + trace.string() + " --trace-every 0.5 --profile " +
                            r.profile.string() + " --log-level warn > " + r.log + " 2>&1";
    const int rc = std::system(cmd.c_str());
    r.rc = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        json j = json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.contains("values")) r.samples.push_back(j["values"]);
    }
    fs::remove(trace);
    return r;
}

// The stored keys of a profile, as the game reads them.
int StoredInt(const fs::path& profile, const std::string& key) {
    wf::EngineOptions o;
    o.headless = true;
    o.profileDir = profile.string();
    wf::Engine::Init(o);
    const int v = wf::Prefs::HasKey(key) ? wf::Prefs::GetInt(key, 0) : -1;
    wf::Engine::Shutdown();
    return v;
}

// The first sample in which the mission `id` was won, or null.
const json* WinOf(const GameRun& r, int id) {
    for (const json& v : r.samples)
        if (v.value("game.Step", 0) == 9 && v.value("mission.id", 0) == id) return &v;
    return nullptr;
}

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

struct MagnetWin {
    int id;
    int loads;
    const char* what;
    int minStars;  // the containers must all stay upright for the third
};

class PilotWinsMagnetMission : public ::testing::TestWithParam<MagnetWin> {};

TEST_P(PilotWinsMagnetMission, WithStarsStoredInTheProfile) {
    const MagnetWin m = GetParam();
    GameRun r = Play("--mission " + std::to_string(m.id) + " --pilot", 400.f, std::to_string(m.id));
    ASSERT_EQ(r.rc, 0) << "see " << r.log;
    const json* win = WinOf(r, m.id);
    ASSERT_NE(win, nullptr) << m.what << ": not won; see " << r.log;
    EXPECT_EQ((*win)["mission.delivered"], m.loads);
    const int stars = (*win)["mission.stars"];
    EXPECT_GE(stars, m.minStars) << "a careful run keeps the loads upright and takes stars on the way; see " << r.log;
    EXPECT_EQ(StoredInt(r.profile, "mission_" + std::to_string(m.id)), stars);
    fs::remove_all(r.profile);
    fs::remove(r.log);
}

INSTANTIATE_TEST_SUITE_P(Missions, PilotWinsMagnetMission,
                         ::testing::Values(MagnetWin{7, 1, "Transport Wreck", 2}, MagnetWin{31, 1, "Forest cleaning", 2},
                                           MagnetWin{34, 1, "Army help", 2}, MagnetWin{13, 3, "Unload Boat", 3},
                                           MagnetWin{32, 3, "Cargo Drop", 3}),
                         [](const auto& info) { return "Mission" + std::to_string(info.param.id); });

TEST(CliMagnet, TheCowAirliftIsWonFromTheCommandLineAndStoresNothing) {
    GameRun r = Play("--mission-kind cow --pilot", 200.f, "cow");
    ASSERT_EQ(r.rc, 0) << "see " << r.log;
    ASSERT_FALSE(r.samples.empty());
    EXPECT_EQ(r.samples.front().value("game.MissionStep", 0), 2) << "launched at once";
    const json* win = WinOf(r, 0);  // a kind's record has no catalogue Id
    ASSERT_NE(win, nullptr) << "see " << r.log;
    EXPECT_GE((*win)["mission.stars"].get<int>(), 1);
    // Outside the catalogue: no result, no entry count, no star total.
    EXPECT_EQ(StoredInt(r.profile, "mission_0"), -1);
    EXPECT_EQ(StoredInt(r.profile, "MissionEnter0"), -1);
    EXPECT_LE(StoredInt(r.profile, "stars"), 0);
    fs::remove_all(r.profile);
    fs::remove(r.log);
}

TEST(CliMagnet, UnknownKindsAreRefused) {
    GameRun r = Play("--mission-kind horse", 1.f, "horse");
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(Read(r.log).find("cow"), std::string::npos) << Read(r.log);
    fs::remove_all(r.profile);
    fs::remove(r.log);
}

TEST(CliMagnet, LeftAloneTheShipIsNotUnloaded) {
    // Without a pilot the containers stay on the ship: no delivery, no end, no stored result.
    GameRun r = Play("--mission 13", 30.f, "idle");
    ASSERT_EQ(r.rc, 0) << "see " << r.log;
    ASSERT_FALSE(r.samples.empty());
    const json& last = r.samples.back();
    EXPECT_EQ(last.value("mission.delivered", -1), 0);
    EXPECT_EQ(last.value("game.MissionStep", 0), 2);
    EXPECT_EQ(StoredInt(r.profile, "mission_13"), -1);
    fs::remove_all(r.profile);
    fs::remove(r.log);
}
