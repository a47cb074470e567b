// --mission through the game binary: bad numbers are refused, a good one opens its map and
// launches the mission (or says why it cannot and stays in free flight).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/MissionRun.h"

namespace fs = std::filesystem;

namespace {
std::string Tmp(const std::string& what) {
    return (fs::temp_directory_path() / ("wf_cli_mission_" + what + "_" + std::to_string(::getpid()))).string();
}
int RunGame(const std::string& args, const std::string& log, const std::string& env = "") {
    const std::string cmd = (env.empty() ? "" : env + " ") + std::string(WF_BINARY) + " --headless " + args + " > " +
                            log + " 2>&1";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(CliMission, RefusesNumbersOutsideTheCatalogue) {
    const std::string log = Tmp("bad.log");
    for (const char* bad : {"0", "42", "-3", "four", "4x"}) {
        EXPECT_EQ(RunGame(std::string("--mission ") + bad, log), 2) << bad;
        EXPECT_NE(Read(log).find("--mission needs a mission number from 1 to 41"), std::string::npos) << bad;
    }
    EXPECT_EQ(RunGame("--mission", log), 2);
    fs::remove(log);
}

static nlohmann::json LastTraceLine(const std::string& trace) {
    std::ifstream in(trace);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    return nlohmann::json::parse(last);
}

// The game's assets seen through links, with one file left out.
static std::string AssetsWithout(const std::string& what, const fs::path& left_out) {
    const fs::path real = WF_ASSET_DIR, dir = Tmp("assets_" + what);
    fs::remove_all(dir);
    fs::path from = real, to = dir;
    // Down the path of the file left out, each folder is real and holds links to the rest.
    for (const fs::path& part : left_out) {
        fs::create_directories(to);
        for (const auto& e : fs::directory_iterator(from))
            if (e.path().filename() != part) fs::create_symlink(e.path(), to / e.path().filename());
        from /= part;
        to /= part;
    }
    return dir.string();
}

TEST(CliMission, OpensTheMissionsMapAndLaunchesIt) {
    // Mission 22 lives on the second map.
    const std::string profile = Tmp("profile"), trace = Tmp("trace.jsonl"), log = Tmp("run.log");
    fs::remove_all(profile);
    ASSERT_EQ(RunGame("--mission 22 --seconds 2 --profile " + profile + " --trace " + trace, log), 0) << Read(log);
    const auto j = LastTraceLine(trace);
    EXPECT_EQ(j["scene"], "FreeFlight2");
    const auto& v = j["values"];
    EXPECT_EQ(v["game.MissionStep"], 2);
    EXPECT_EQ(v["mission.id"], 22);
    EXPECT_EQ(v["progress.stars"], 0);
    EXPECT_TRUE(v.contains("mission.stars") && v.contains("mission.score"));
    fs::remove_all(profile);
    fs::remove(trace);
    fs::remove(log);
}

TEST(CliMission, WithoutItsContentTheMissionSaysSoAndFlightGoesOn) {
    const std::string assets = AssetsWithout("no22", "templates/mission/M22_Content.json");
    const std::string profile = Tmp("nc_profile"), trace = Tmp("nc_trace.jsonl"), log = Tmp("nc_run.log");
    fs::remove_all(profile);
    ASSERT_EQ(RunGame("--mission 22 --seconds 2 --profile " + profile + " --trace " + trace,
                      log, "WRENFIELD_ASSETS=" + assets),
              0)
        << Read(log);
    const auto j = LastTraceLine(trace);
    EXPECT_EQ(j["scene"], "FreeFlight2");
    const auto& v = j["values"];
    EXPECT_EQ(v["game.MissionStep"], 0);
    EXPECT_EQ(v["mission.id"], 0);
    const std::string out = Read(log);
    EXPECT_NE(out.find("mission/M22_Content"), std::string::npos) << "the error names the missing template";
    fs::remove_all(profile);
    fs::remove(trace);
    fs::remove(log);
    fs::remove_all(assets);
}

TEST(CliMission, KeyboardFlightLandsInTheTrainingMarkerAndGoIsTaken) {
    // From the helipad: climb, turn towards the training field's marker, fly there, set down,
    // then tap Go on the loading screen.
    const std::string profile = Tmp("kbd_profile"), trace = Tmp("kbd.jsonl"), log = Tmp("kbd.log");
    fs::remove_all(profile);
    ASSERT_EQ(RunGame("--scene FreeFlight1 --no-tutorial --script " WF_TEST_DIR "/land_in_marker.json --trace-every 0.25 --profile " +
                          profile + " --trace " + trace,
                      log),
              0)
        << Read(log);
    std::ifstream in(trace);
    std::string line;
    double landedAt = -1, goAt = -1;
    int afterGo = -1;
    while (std::getline(in, line)) {
        const auto j = nlohmann::json::parse(line);
        const auto& v = j["values"];
        if (!v.contains("game.MissionStep")) continue;
        const double t = j["t"];
        if (landedAt < 0 && v["game.Step"] == 8) {
            landedAt = t;
            EXPECT_EQ(v["game.MissionStep"], 1);
            EXPECT_EQ(v["mission.id"], 1);
            EXPECT_TRUE(v["heli.IsOnGround"].get<bool>());
        }
        if (landedAt > 0 && goAt < 0 && v["game.Step"] != 8) {
            goAt = t;
            afterGo = v["game.MissionStep"];
        }
    }
    ASSERT_GT(landedAt, 10.0) << "never landed in the marker; see " << log;
    EXPECT_LT(landedAt, 21.0);
    ASSERT_GT(goAt, 21.4) << "the loading screen stays until Go is tapped";
    if (afterGo != 2) {
        // The training mission has no content in this build: said so, and free flight again.
        EXPECT_EQ(afterGo, 0);
        EXPECT_NE(Read(log).find("template \"mission/M1_Content\" not found); back to free flight"), std::string::npos);
    }
    fs::remove_all(profile);
    fs::remove(trace);
    fs::remove(log);
}

// Each mission won by the built-in pilot, headless, through the game binary: the stars it
// reached are stored in the run's profile.
namespace {
struct PilotWin {
    int id;
    float seconds;
    int stars;
};
}  // namespace

class PilotWinsMission : public ::testing::TestWithParam<PilotWin> {};

TEST_P(PilotWinsMission, StarsStoredInTheProfile) {
    const PilotWin w = GetParam();
    missionrun::GameRun r = missionrun::Play(w.id, "--pilot", w.seconds, "cli_pilot");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    int stars = 0;
    for (const nlohmann::json& v : r.samples)
        if (v.value("mission.id", 0) == w.id && v.value("game.Step", 0) == 9)
            stars = std::max(stars, v.value("mission.stars", 0));
    EXPECT_EQ(stars, w.stars) << "see " << r.log;
    EXPECT_EQ(missionrun::StoredStars(r.profile, w.id), stars);
    fs::remove_all(r.profile);
    fs::remove(r.log);
}

// Landing on the moving truck (6, 35) and boat (11, 22): backwards, so 3 stars.
INSTANTIATE_TEST_SUITE_P(MovingPad, PilotWinsMission,
                         ::testing::Values(PilotWin{6, 120.f, 3}, PilotWin{11, 120.f, 3}, PilotWin{22, 120.f, 3},
                                           PilotWin{35, 120.f, 3}),
                         [](const auto& info) { return "M" + std::to_string(info.param.id); });

TEST(CliMission, TheTruckLeftAloneReachesTheEndAndTheMissionIsLost) {
    missionrun::GameRun r = missionrun::Play(6, "", 170.f, "cli_truck_idle");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    int lostAt = -1;
    for (size_t i = 0; i < r.samples.size(); ++i)
        if (lostAt < 0 && r.samples[i].value("game.Step", 0) == 6) lostAt = int(i);
    ASSERT_GE(lostAt, 0) << "see " << r.log;
    EXPECT_GT(lostAt * 0.5f, 60.f) << "not before the truck has driven its road";
    EXPECT_EQ(missionrun::StoredStars(r.profile, 6), 0);
    fs::remove_all(r.profile);
    fs::remove(r.log);
}

// The two flying lessons, won by the built-in pilot: it follows the coaching (two taps through
// the welcome, then each control as it is asked for), takes the course's two stars, flies the
// rings and lands on the pad; the stars are stored.
class PilotWinsTheLesson : public ::testing::TestWithParam<int> {};

TEST_P(PilotWinsTheLesson, WithThreeStarsStored) {
    const int id = GetParam();
    missionrun::GameRun r = missionrun::Play(id, "--pilot", 150.f, "lesson");
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    int lastStep = 0, stars = 0;
    for (const nlohmann::json& v : r.samples) {
        if (v.value("mission.id", 0) != id) continue;
        lastStep = std::max(lastStep, v.value("tutorial.step", 0));
        if (v.value("game.Step", 0) == 9) {
            stars = v.value("mission.stars", 0);
            break;
        }
    }
    EXPECT_GE(lastStep, 4) << "the coaching went on while the course was flown; see " << r.log;
    EXPECT_EQ(stars, 3) << "see " << r.log;
    // The second map's lesson keeps its stars in the first one's record.
    EXPECT_EQ(missionrun::StoredStars(r.profile, 1), stars);
    if (id == 41) {
        EXPECT_EQ(missionrun::StoredStars(r.profile, 41), 0);
    }
    fs::remove_all(r.profile);
}

INSTANTIATE_TEST_SUITE_P(Tutorials, PilotWinsTheLesson, ::testing::Values(1, 41));
// The built-in pilot wins missions and the kinds outside the catalogue through the binary,
// headless; a catalogue mission's stars are stored in the run's profile, a kind stores none.
namespace {
struct PilotRun {
    const char* args;  // "--mission N" or "--mission-kind K"
    int id;            // catalogue id, 0 for a kind
    float seconds;
    int stars;
};
void PrintTo(const PilotRun& r, std::ostream* o) { *o << r.args; }
}  // namespace

class PilotWinsFromTheCommandLine : public ::testing::TestWithParam<PilotRun> {};

TEST_P(PilotWinsFromTheCommandLine, WithItsStars) {
    const PilotRun r = GetParam();
    std::string tag = r.args;
    for (char& ch : tag)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    const std::string profile = Tmp("pilot" + tag), trace = Tmp("pilot" + tag + ".jsonl"), log = Tmp("pilot" + tag + ".log");
    fs::remove_all(profile);
    ASSERT_EQ(RunGame(std::string(r.args) + " --pilot --no-tutorial --seconds " + std::to_string(r.seconds) +
                          " --dt 0.02 --trace-every 0.5 --log-level warn --profile " + profile + " --trace " + trace,
                      log),
              0)
        << Read(log);
    std::ifstream in(trace);
    std::string line;
    int stars = 0;
    bool won = false;
    while (std::getline(in, line)) {
        const auto v = nlohmann::json::parse(line)["values"];
        if (v.value("game.Step", 0) == 9 && !won) {
            won = true;
            stars = v.value("mission.stars", 0);
        }
    }
    EXPECT_TRUE(won) << "see " << log;
    EXPECT_EQ(stars, r.stars) << "see " << log;
    const int stored = missionrun::StoredStars(profile, r.id);
    EXPECT_EQ(stored, r.id ? r.stars : 0);
    if (won) {
        fs::remove(log);
        fs::remove(trace);
    }
    fs::remove_all(profile);
}

INSTANTIATE_TEST_SUITE_P(Escapes, PilotWinsFromTheCommandLine,
                         ::testing::Values(PilotRun{"--mission 20", 20, 120.f, 3},
                                           PilotRun{"--mission-kind bridge", 0, 60.f, 3},
                                           PilotRun{"--mission-kind pushoff", 0, 80.f, 3},
                                           PilotRun{"--mission-kind touchclear", 0, 140.f, 3}));
