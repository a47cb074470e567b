// The firefighting missions played through the game binary, headless: the built-in pilot fills
// the bucket, puts every fire out, takes the stars and lands on the pad, and the stars are
// stored in the profile; flown into the ground with the bucket, a mission is lost and nothing
// is stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/MissionRun.h"

namespace fs = std::filesystem;
using missionrun::GameRun;
using missionrun::Play;
using missionrun::StoredStars;
using nlohmann::json;

class PilotPutsOutTheFires : public ::testing::TestWithParam<int> {};

TEST_P(PilotPutsOutTheFires, AndWinsWithTheStarsStored) {
    const int id = GetParam();
    GameRun r = Play(id, "--pilot", 200.f, "firepilot");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    bool filled = false, poured = false, won = false;
    int fires = 0, stars = 0;
    for (const json& v : r.samples) {
        if (v.value("mission.id", 0) != id) continue;
        filled |= v.value("fire.water", 0.0) > 0.95;
        poured |= v.value("fire.releasing", false);
        fires = v.value("fire.count", fires);
        if (v.value("game.Step", 0) == 9) {
            won = true;
            EXPECT_EQ(v.value("fire.out", -1), fires) << "won only with every fire out";
            stars = std::max(stars, v.value("mission.stars", 0));
        }
    }
    EXPECT_TRUE(filled) << "see " << r.log;
    EXPECT_TRUE(poured);
    EXPECT_GE(fires, 2);
    ASSERT_TRUE(won) << "see " << r.log;
    EXPECT_EQ(stars, 3) << "both stars are on the way";
    EXPECT_EQ(StoredStars(r.profile, id), stars);
    fs::remove_all(r.profile);
}

INSTANTIATE_TEST_SUITE_P(Fires, PilotPutsOutTheFires, ::testing::Values(5, 14, 28, 38));

TEST(FireCrash, LosesTheMissionAndStoresNothing) {
    // Mission 14 from its start: the opening shot tapped away, a short climb (the bucket comes
    // out), then full forward at low height into the wood north of the crash site.
    const fs::path script = fs::temp_directory_path() / ("wf_fire_crash_" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream s(script);
        s << R"({"events": [{"t": 3, "tap": [400, 200], "hold": 0.1},
            {"t": 3.5, "key": "W", "down": true}, {"t": 7, "key": "W", "down": false},
            {"t": 7, "key": "UpArrow", "down": true}, {"t": 40, "key": "UpArrow", "down": false}]})";
    }
    GameRun r = Play(14, "--script " + script.string(), 40.f, "firecrash");
    fs::remove(script);
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    bool lost = false;
    for (const json& v : r.samples) {
        if (v.value("game.Step", 0) != 6) continue;
        lost = true;
        EXPECT_TRUE(v.value("heli.IsCrashing", false));
        EXPECT_FALSE(v.value("fire.releasing", true));
        EXPECT_EQ(v.value("mission.stars", -1), 0);
    }
    EXPECT_TRUE(lost) << "see " << r.log;
    EXPECT_EQ(StoredStars(r.profile, 14), 0);
    fs::remove_all(r.profile);
}
