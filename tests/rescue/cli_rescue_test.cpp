// The winch rescues played through the game binary, headless: the built-in pilot flies each of
// them from the marker to the pad and the stars are stored in the profile; a helicopter that
// never comes leaves the person waiting, with nothing stored.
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
#include "tests/support/MissionRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
using missionrun::GameRun;
using missionrun::StoredStars;

GameRun Play(int id, bool pilot, float seconds, const std::string& tag) {
    return missionrun::Play(id, pilot ? "--pilot" : "", seconds, "rescue_" + tag);
}
}  // namespace

class PilotWinsRescue : public ::testing::TestWithParam<int> {};

TEST_P(PilotWinsRescue, FromMarkerToPadWithStarsStored) {
    const int id = GetParam();
    GameRun r = Play(id, true, 175.f, "pilot");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    // The rescue went through its steps in order: out, slowed, held over the person, home.
    std::vector<int> steps;
    int stars = 0;
    bool won = false;
    for (const json& v : r.samples) {
        if (v.value("mission.id", 0) != id) continue;
        const int s = v.value("rescue.step", -1);
        if (s >= 0 && (steps.empty() || steps.back() != s)) steps.push_back(s);
        if (v.value("game.Step", 0) == 9) {
            won = true;
            stars = v.value("mission.stars", 0);
            break;
        }
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 5, 6})) << "see " << r.log;
    ASSERT_TRUE(won) << "see " << r.log;
    EXPECT_EQ(stars, 3) << "both stars taken on the way";
    EXPECT_EQ(StoredStars(r.profile, id), stars);
    fs::remove_all(r.profile);
}

INSTANTIATE_TEST_SUITE_P(Rescues, PilotWinsRescue, ::testing::Values(2, 15, 16, 26, 29));

// The storm rescues' gusts and updrafts are drawn from the seed: won, with both stars, well
// inside the time whatever the draw.
struct StormRun {
    int id, seed;
};
class PilotWinsStormRescue : public ::testing::TestWithParam<StormRun> {};

TEST_P(PilotWinsStormRescue, WhateverTheSeed) {
    const StormRun s = GetParam();
    GameRun r = missionrun::Play(s.id, "--pilot --seed " + std::to_string(s.seed), 175.f,
                                 "rescue_seed" + std::to_string(s.seed) + "_");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    int stars = 0;
    for (const json& v : r.samples)
        if (v.value("mission.id", 0) == s.id && v.value("game.Step", 0) == 9) {
            stars = v.value("mission.stars", 0);
            break;
        }
    EXPECT_EQ(stars, 3) << "see " << r.log;
    EXPECT_EQ(StoredStars(r.profile, s.id), stars);
    fs::remove_all(r.profile);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PilotWinsStormRescue,
                         ::testing::Values(StormRun{16, 2}, StormRun{16, 3}, StormRun{29, 2}, StormRun{29, 3}),
                         [](const auto& info) {
                             return "M" + std::to_string(info.param.id) + "_seed" + std::to_string(info.param.seed);
                         });

TEST(RescueLeftAlone, ThePersonWaitsAndNothingIsStored) {
    GameRun r = Play(15, false, 30.f, "idle");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    const json& last = r.samples.back();
    EXPECT_EQ(last.value("game.Step", 0), 1);
    EXPECT_EQ(last.value("game.MissionStep", 0), 2);
    EXPECT_EQ(last.value("rescue.step", -1), 1);  // the intro ended by itself; the marker waits
    EXPECT_EQ(StoredStars(r.profile, 15), 0);
    fs::remove_all(r.profile);
}
