// The pursuit missions played through the game binary, headless: the built-in pilot wins each
// of them with the stars stored in the profile; left alone, the chased vehicle gets away and
// the mission is lost with the explanation.
#include <unistd.h>
#include <gtest/gtest.h>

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
    std::vector<json> samples;
    fs::path profile;
    std::string log;
};

GameRun Play(int id, bool pilot, float seconds, const std::string& tag) {
    GameRun r;
    const std::string base = "wf_pursuit_" + tag + std::to_string(id) + "_" + std::to_string(::getpid());
    r.profile = fs::temp_directory_path() / base;
    fs::remove_all(r.profile);
    const fs::path trace = fs::temp_directory_path() / (base + ".jsonl");
    r.log = trace.string() + ".log";
    const std::string cmd = std::string(WF_BINARY) + " --headless --mission " + std::to_string(id) +
                            (pilot ? " --pilot" : "") + " --seconds " + std::to_string(seconds) +
                            " --dt 0.02 --trace " + trace.string() + " --trace-every 0.5 --profile " +
                            r.profile.string() + " > " + r.log + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        json j = json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.contains("values")) r.samples.push_back(j["values"]);
    }
    fs::remove(trace);
    return r;
}

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int StoredStars(const fs::path& profile, int id) {
    wf::EngineOptions o;
    o.headless = true;
    o.profileDir = profile.string();
    wf::Engine::Init(o);
    const int stars = wf::Prefs::GetInt("mission_" + std::to_string(id), 0);
    wf::Engine::Shutdown();
    return stars;
}

struct Win {
    int id;
    float seconds;
    int minStars;
};
}  // namespace

class PilotWinsPursuit : public ::testing::TestWithParam<Win> {};

TEST_P(PilotWinsPursuit, WithStarsStoredInTheProfile) {
    const Win w = GetParam();
    GameRun r = Play(w.id, true, w.seconds, "pilot");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    bool won = false, arrived = false;
    int stars = 0;
    for (const json& v : r.samples) {
        if (v.value("mission.id", 0) != w.id) continue;
        arrived |= v.value("follow.arrived", false) && !v.value("follow.carOut", false);
        if (v.value("game.Step", 0) == 9) {
            won = true;
            stars = std::max(stars, v.value("mission.stars", 0));
        }
    }
    EXPECT_TRUE(arrived) << "the target went its whole route; see " << r.log;
    ASSERT_TRUE(won) << "see " << r.log;
    EXPECT_GE(stars, w.minStars);
    EXPECT_EQ(StoredStars(r.profile, w.id), stars);
    fs::remove_all(r.profile);
    fs::remove(r.log);
}

class PilotClearsTheRoad : public ::testing::TestWithParam<int> {};

TEST_P(PilotClearsTheRoad, EveryBlockWithStarsStored) {
    const int id = GetParam();
    GameRun r = Play(id, true, 120.f, "road");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    int count = 0, stars = 0;
    for (const json& v : r.samples) {
        if (v.value("mission.id", 0) != id) continue;
        count = std::max(count, v.value("demolition.count", 0));
        if (v.value("game.Step", 0) == 9) stars = std::max(stars, v.value("mission.stars", 0));
    }
    EXPECT_EQ(count, 9) << "see " << r.log;
    EXPECT_EQ(stars, 3) << "see " << r.log;
    EXPECT_EQ(StoredStars(r.profile, id), 3);
    fs::remove_all(r.profile);
    fs::remove(r.log);
}

INSTANTIATE_TEST_SUITE_P(RoadClearing, PilotClearsTheRoad, ::testing::Values(10, 24));

class PilotStopsTheEscape : public ::testing::TestWithParam<int> {};

TEST_P(PilotStopsTheEscape, WithStarsStored) {
    const int id = GetParam();
    GameRun r = Play(id, true, 100.f, "escape");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    int stopped = 0, stars = 0;
    for (const json& v : r.samples) {
        if (v.value("mission.id", 0) != id) continue;
        stopped = std::max(stopped, v.value("escape.stopped", 0));
        if (v.value("game.Step", 0) == 9) stars = std::max(stars, v.value("mission.stars", 0));
    }
    EXPECT_GE(stopped, 2) << "see " << r.log;
    EXPECT_GE(stars, 2) << "see " << r.log;
    EXPECT_EQ(StoredStars(r.profile, id), stars);
    fs::remove_all(r.profile);
    fs::remove(r.log);
}

INSTANTIATE_TEST_SUITE_P(RocketEscapes, PilotStopsTheEscape, ::testing::Values(17, 23, 30));

TEST(EscapeLeftAlone, EveryVehicleGetsAwayAndTheMissionIsLost) {
    GameRun r = Play(30, false, 80.f, "escidle");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    const json& last = r.samples.back();
    EXPECT_EQ(last.value("game.Step", 0), 6) << "see " << r.log;
    EXPECT_EQ(last.value("escape.accounted", 0), 3);
    EXPECT_EQ(last.value("escape.stopped", -1), 0);
    EXPECT_EQ(StoredStars(r.profile, 30), 0);
    fs::remove_all(r.profile);
    fs::remove(r.log);
}

INSTANTIATE_TEST_SUITE_P(Chases, PilotWinsPursuit,
                         ::testing::Values(Win{3, 130.f, 3}, Win{12, 130.f, 3}, Win{18, 130.f, 3},
                                           Win{21, 130.f, 3}),
                         [](const auto& info) { return "M" + std::to_string(info.param.id); });

TEST(PursuitLeftAlone, TheCarGetsAwayAndTheMissionIsLost) {
    GameRun r = Play(3, false, 30.f, "idle");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    // Measured from the end of the grace time; "--" (score -1) before that.
    EXPECT_EQ(r.samples.front().value("mission.score", 0.0), -1.0);
    int lostAt = -1;
    for (size_t k = 0; k < r.samples.size(); ++k)
        if (r.samples[k].value("game.Step", 0) == 6) {
            lostAt = int(k);
            break;
        }
    ASSERT_GE(lostAt, 0) << "see " << r.log;
    EXPECT_GE(r.samples[size_t(lostAt)].value("follow.max", 0.0), 70.0) << "lost just past the limit";
    EXPECT_EQ(StoredStars(r.profile, 3), 0);
    fs::remove_all(r.profile);
    fs::remove(r.log);
}
