// The ring courses played through the game binary, headless: the built-in pilot wins each of
// them and the stars are stored in the profile; left alone, a course has no failure of its own
// and its clock runs on past the star time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/MissionRun.h"

namespace fs = std::filesystem;
using missionrun::GameRun;
using missionrun::StoredStars;
using nlohmann::json;

namespace {
GameRun Play(int id, bool pilot, float seconds, const std::string& tag) {
    return missionrun::Play(id, pilot ? "--pilot" : "", seconds, "course_" + tag);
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
