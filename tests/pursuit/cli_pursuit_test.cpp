// The pursuit missions played through the game binary, headless: the built-in pilot wins each
// of them with the stars stored in the profile; left alone, the chased vehicle gets away and
// the mission is lost with the explanation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/MissionRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
using missionrun::GameRun;
using missionrun::StoredStars;

// Without the pilot the option string is empty, so nothing is at the controls. The tag becomes
// part of the name of the run and tells the runs of this file apart.
GameRun Play(int id, bool pilot, float seconds, const std::string& tag) {
    return missionrun::Play(id, pilot ? "--pilot" : "", seconds, "pursuit_" + tag);
}

// One row of the chase table: the mission, how long the run may take and the fewest stars
// accepted.
struct Win {
    int id;
    float seconds;
    int minStars;
};
}  // namespace

class PilotWinsPursuit : public ::testing::TestWithParam<Win> {};

// The whole run is scanned, not just its end, because the arrival, the knocked cars, the stopped
// escort and the win show up at different moments.
TEST_P(PilotWinsPursuit, WithStarsStoredInTheProfile) {
    const Win w = GetParam();
    GameRun r = Play(w.id, true, w.seconds, "pilot");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    bool won = false, arrived = false, escortStopped = false;
    int stars = 0, knocked = 0;
    for (const json& v : r.samples) {
        // Samples without a mission read as id 0 and are skipped like those of another mission, so
        // their values cannot leak into the result.
        if (v.value("mission.id", 0) != w.id) continue;
        // Both conditions must hold in one sample: an arrival while the car is out does not count.
        // Once seen, it stays set.
        arrived |= v.value("follow.arrived", false) && !v.value("follow.carOut", false);
        // The highest value is kept, so the check does not depend on what the counter reads at the
        // end of the run.
        knocked = std::max(knocked, v.value("chase.knocked", 0));
        escortStopped |= v.value("escort.stopped", false);
        // Step 9 is what these tests take as the win. The stars are read only there, and the
        // highest value seen is kept.
        if (v.value("game.Step", 0) == 9) {
            won = true;
            stars = std::max(stars, v.value("mission.stars", 0));
        }
    }
    EXPECT_TRUE(arrived) << "the target went its whole route; see " << r.log;
    if (w.id == 3) {
        // The getaway car knocks both parked cars aside; the police car behind it stops at the line.
        EXPECT_EQ(knocked, 2) << "see " << r.log;
        EXPECT_TRUE(escortStopped) << "see " << r.log;
    }
    // The route checks above come first so that they are reported even when the mission is not
    // won. A failure here leaves the test before the clean-up, so the profile and the log remain
    // for reading.
    ASSERT_TRUE(won) << "see " << r.log;
    EXPECT_GE(stars, w.minStars);
    // Compared with the stars seen during the run, not with the minimum, so a profile that stores
    // another grade fails.
    EXPECT_EQ(StoredStars(r.profile, w.id), stars);
    fs::remove_all(r.profile);
    fs::remove(r.log);
}

class PilotClearsTheRoad : public ::testing::TestWithParam<int> {};

// Both missions must reach exactly nine blocks and three stars, during the run and in the profile.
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

// Looser than the road test: two stopped vehicles and two stars are enough, but the profile must
// hold exactly the grade that was shown.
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
    // The final sample is enough, as the loss is expected to be the state the run ends in. The
    // check for samples above must come first, since back() needs at least one.
    const json& last = r.samples.back();
    EXPECT_EQ(last.value("game.Step", 0), 6) << "see " << r.log;
    EXPECT_EQ(last.value("escape.accounted", 0), 3);
    EXPECT_EQ(last.value("escape.stopped", -1), 0);
    EXPECT_EQ(StoredStars(r.profile, 30), 0);
    fs::remove_all(r.profile);
    fs::remove(r.log);
}

// Each row asks for three stars within 130 seconds. The last argument names the tests after the
// mission, so the first one ends in M3.
INSTANTIATE_TEST_SUITE_P(Chases, PilotWinsPursuit,
                         ::testing::Values(Win{3, 130.f, 3}, Win{12, 130.f, 3}, Win{18, 130.f, 3},
                                           Win{21, 130.f, 3}, Win{25, 130.f, 3}, Win{40, 130.f, 3}),
                         [](const auto& info) { return "M" + std::to_string(info.param.id); });

// The Village chase takes its bends the same way whatever the seed draws elsewhere.
class PilotWinsVillageChase : public ::testing::TestWithParam<int> {};

TEST_P(PilotWinsVillageChase, WhateverTheSeed) {
    const int seed = GetParam();
    // Calls the shared helper directly because the local Play cannot pass a seed. The seed is also
    // in the tag, which gives each seed a run name of its own.
    GameRun r = missionrun::Play(21, "--pilot --seed " + std::to_string(seed), 130.f, "pursuit_seed" + std::to_string(seed) + "_");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    int stars = 0;
    for (const json& v : r.samples)
        if (v.value("mission.id", 0) == 21 && v.value("game.Step", 0) == 9) stars = std::max(stars, v.value("mission.stars", 0));
    EXPECT_EQ(stars, 3) << "see " << r.log;
    fs::remove_all(r.profile);
    fs::remove(r.log);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PilotWinsVillageChase, ::testing::Values(2, 3));

TEST(PursuitLeftAlone, TheCarGetsAwayAndTheMissionIsLost) {
    GameRun r = Play(3, false, 30.f, "idle");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    // Measured from the end of the grace time; "--" (score -1) before that.
    EXPECT_EQ(r.samples.front().value("mission.score", 0.0), -1.0);
    // -1 means no lost sample was found. The search stops at the first one, so follow.max is read
    // when the loss first appears and not after the distance could have grown further.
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
