// The ring courses played through the game binary, headless: the built-in pilot wins each of
// them and the stars are stored in the profile; left alone, a course has no failure of its own
// and its clock runs on past the star time.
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
struct GameRun {
    std::vector<json> samples;  // "values" of each trace line
    fs::path profile;
    std::string log;
};

GameRun Play(int id, bool pilot, float seconds, const std::string& tag) {
    GameRun r;
    const std::string base = "wf_course_" + tag + std::to_string(id) + "_" + std::to_string(::getpid());
    r.profile = fs::temp_directory_path() / base;
    fs::remove_all(r.profile);
    const fs::path trace = fs::temp_directory_path() / (base + ".jsonl");
    r.log = trace.string() + ".log";
    const std::string cmd = std::string(WF_BINARY) + " --headless --mission " + std::to_string(id) +
                            (pilot ? " --pilot" : "") + " --seconds " + std::to_string(seconds) +
                            " --dt 0.02 --trace " + trace.string() + " --trace-every 0.5 --profile " +
                            r.profile.string() + " --log-level warn > " + r.log + " 2>&1";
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

int StoredStars(const fs::path& profile, int id) {
    wf::EngineOptions o;
    o.headless = true;
    o.profileDir = profile.string();
    wf::Engine::Init(o);
    const int stars = wf::Prefs::GetInt("mission_" + std::to_string(id), 0);
    wf::Engine::Shutdown();
    return stars;
}

int MaxOf(const GameRun& r, const char* key) {
    int best = 0;
    for (const json& v : r.samples)
        if (v.contains(key) && v[key].is_number()) best = std::max(best, v[key].get<int>());
    return best;
}
}  // namespace

class PilotWinsCourse : public ::testing::TestWithParam<int> {};

TEST_P(PilotWinsCourse, WithStarsStoredInTheProfile) {
    const int id = GetParam();
    GameRun r = Play(id, true, 100.f, "pilot");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    EXPECT_EQ(MaxOf(r, "course.rings"), 8) << "see " << r.log;
    // The win screen came up with the stars of the run.
    bool won = false;
    for (const json& v : r.samples) won |= v.value("game.Step", 0) == 9 && v.value("mission.id", 0) == id;
    EXPECT_TRUE(won) << "see " << r.log;
    const int stars = MaxOf(r, "mission.stars");
    EXPECT_GE(stars, 2) << "a clean, quick run makes the star time";
    EXPECT_EQ(StoredStars(r.profile, id), stars);
    fs::remove_all(r.profile);
}

INSTANTIATE_TEST_SUITE_P(Courses, PilotWinsCourse, ::testing::Values(4, 8, 19, 27, 37));

TEST(CourseLeftAlone, HasNoFailureOfItsOwnAndItsClockRunsOn) {
    GameRun r = Play(8, false, 45.f, "idle");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    const json& last = r.samples.back();
    EXPECT_EQ(last.value("game.Step", 0), 1);         // still flying: no lose screen
    EXPECT_EQ(last.value("game.MissionStep", 0), 2);  // the mission still runs
    EXPECT_EQ(last.value("course.rings", -1), 0);
    EXPECT_GT(std::stod(last.value("course.time", std::string("0"))), 40.0);  // past the 37 s of the stars
    EXPECT_EQ(StoredStars(r.profile, 8), 0);
    fs::remove_all(r.profile);
}
