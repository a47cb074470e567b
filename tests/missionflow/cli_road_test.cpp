// A player's road through a mission, played on the game binary, headless, with the keyboard,
// the Back key, taps and button clicks of a script: pause, crash, lose screen, retry, abort,
// landing in a marker and Go, win and continue. Each road is checked as the sequence of
// states and screens the trace went through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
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
    std::vector<std::string> road;  // distinct states in order: "Step/MissionStep[ panel]"
    std::vector<double> since;      // when each of them began
    std::vector<json> at;           // the trace values as each of them began
    json last;                      // the last trace values
    fs::path profile;
    std::string log;
};

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One state of the road. Step 5 (the frame before the first flight input) is folded into 1.
std::string StateOf(const json& v) {
    int step = v.value("game.Step", -1);
    if (step == 5) step = 1;
    std::string s = std::to_string(step) + "/" + std::to_string(v.value("game.MissionStep", -1));
    const std::string shown = v.value("screens.shown", std::string());
    if (!shown.empty()) s += " " + shown;
    return s;
}

GameRun Play(const std::string& tag, const std::string& args, const std::string& events, bool keepProfile = false) {
    GameRun r;
    const std::string base = "wf_road_" + tag + "_" + std::to_string(::getpid());
    r.profile = fs::temp_directory_path() / (base + "_profile");
    if (!keepProfile) fs::remove_all(r.profile);
    const fs::path script = fs::temp_directory_path() / (base + ".json");
    const fs::path trace = fs::temp_directory_path() / (base + ".jsonl");
    r.log = (fs::temp_directory_path() / (base + ".log")).string();
    std::string scriptArg;
    if (!events.empty()) {
        std::ofstream(script) << R"({"events": [)" << events << "]}";
        scriptArg = " --script " + script.string();
    }
    const std::string cmd = std::string(WF_BINARY) + " --headless " + args + scriptArg + " --trace " + trace.string() +
                            " --trace-every 0.25 --profile " + r.profile.string() + " > " + r.log + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << Read(r.log);
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        const json j = json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("values") || !j["values"].contains("game.MissionStep")) continue;
        r.last = j["values"];
        const std::string s = StateOf(r.last);
        if (r.road.empty() || r.road.back() != s) {
            r.road.push_back(s);
            r.since.push_back(j.value("t", 0.0));
            r.at.push_back(r.last);
        }
    }
    fs::remove(script);
    fs::remove(trace);
    return r;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : " -> ") + x;
    return s;
}

// Reads stored values of a profile the way the game does.
struct Stored {
    float lastX = 0, lastZ = 0;
    int stars4 = 0, total = 0;
};
Stored ReadProfile(const fs::path& profile) {
    wf::EngineOptions o;
    o.headless = true;
    o.profileDir = profile.string();
    wf::Engine::Init(o);
    Stored s{wf::Prefs::GetFloat("lastposx1", NAN), wf::Prefs::GetFloat("lastposz1", NAN),
             wf::Prefs::GetInt("mission_4", 0), wf::Prefs::GetInt("stars", 0)};
    wf::Engine::Shutdown();
    return s;
}

// Take off, climb, nudge forward with a small right turn, set down: from the return point of
// marker 4 (15 m in front of it) this lands in the marker.
const char* kHopIntoMarker4 =
    R"({"t": 5, "key": "W", "down": true}, {"t": 7.5, "key": "W", "down": false},
       {"t": 7.5, "key": "UpArrow", "down": true}, {"t": 8.2, "key": "UpArrow", "down": false},
       {"t": 7.5, "key": "RightArrow", "down": true}, {"t": 8.0, "key": "RightArrow", "down": false},
       {"t": 10, "key": "S", "down": true}, {"t": 15, "key": "S", "down": false})";

// Climb, then dive nose down at full speed into the hillside: a hard impact.
const char* kDiveIntoTheGround =
    R"({"t": 1, "key": "W", "down": true}, {"t": 5, "key": "W", "down": false},
       {"t": 5, "key": "UpArrow", "down": true}, {"t": 5, "key": "S", "down": true},
       {"t": 8.5, "key": "UpArrow", "down": false}, {"t": 8.5, "key": "S", "down": false})";

const char* kPauseThenAbort = R"({"t": 3, "press": "Escape", "hold": 0.1}, {"t": 4, "click": "Abort"})";

enum class Ends { Flying, AtReturnPoint, InMission, OnLoseScreen };

struct Road {
    const char* name;
    std::string events;
    std::vector<std::string> road;  // expected states, in order
    Ends ends;
};

std::string Cat(std::initializer_list<std::string> parts) {
    std::string s;
    for (const auto& p : parts) s += (s.empty() ? "" : ", ") + p;
    return s;
}

const std::vector<Road>& Roads() {
    static const std::vector<Road> roads = {
        {"PauseThenAbort", Cat({kPauseThenAbort, R"({"t": 7, "quit": true})"}),
         {"1/2", "3/2 PauseUI", "1/0"}, Ends::AtReturnPoint},
        {"PauseThenRetryThenGo",
         R"({"t": 3, "press": "Escape", "hold": 0.1}, {"t": 4, "click": "RetryMission"},
            {"t": 6, "click": "BtGo"}, {"t": 8, "quit": true})",
         {"1/2", "3/2 PauseUI", "8/1 LoadingUI", "1/2"}, Ends::InMission},
        {"CrashThenRetryThenGo",
         Cat({kDiveIntoTheGround, R"({"t": 12, "click": "Retry"}, {"t": 14, "click": "BtGo"}, {"t": 16, "quit": true})"}),
         {"1/2", "6/2", "6/2 LostUI", "8/1 LoadingUI", "1/2"}, Ends::InMission},
        {"CrashThenAbort", Cat({kDiveIntoTheGround, R"({"t": 12, "click": "Abort"}, {"t": 15, "quit": true})"}),
         {"1/2", "6/2", "6/2 LostUI", "1/0"}, Ends::AtReturnPoint},
        // Back on the lose screen does not pause; the screen stays until a button is taken.
        {"CrashThenBackKeepsTheLoseScreen",
         Cat({kDiveIntoTheGround, R"({"t": 12, "press": "Escape", "hold": 0.1}, {"t": 14, "quit": true})"}),
         {"1/2", "6/2", "6/2 LostUI"}, Ends::OnLoseScreen},
        // Back at the return point, the player flies into the marker, lands, reads the loading
        // screen and taps Go.
        {"LandInTheMarkerThenTapGo",
         Cat({kPauseThenAbort, kHopIntoMarker4, R"({"t": 19, "tap": [400, 432], "hold": 0.1}, {"t": 22, "quit": true})"}),
         {"1/2", "3/2 PauseUI", "1/0", "8/1", "8/1 LoadingUI", "1/2"}, Ends::InMission},
        // Back on the loading screen: free flight again where the helicopter landed, and the
        // marker does not fire again while the helicopter is still in it.
        {"LandInTheMarkerThenBack",
         Cat({kPauseThenAbort, kHopIntoMarker4, R"({"t": 17, "press": "Escape", "hold": 0.1}, {"t": 21, "quit": true})"}),
         {"1/2", "3/2 PauseUI", "1/0", "8/1", "8/1 LoadingUI", "1/0"}, Ends::Flying},
    };
    return roads;
}

class PlayerRoad : public ::testing::TestWithParam<Road> {};
}  // namespace

// Every road starts in the first ring course, launched as if Go had been pressed in its marker.
TEST_P(PlayerRoad, GoesThroughTheScreensInOrder) {
    const Road& road = GetParam();
    GameRun r = Play(road.name, "--mission 4", road.events);
    ASSERT_FALSE(r.road.empty()) << Read(r.log);
    EXPECT_EQ(Joined(r.road), Joined(road.road)) << "see " << r.log;
    const json& v = r.last;
    switch (road.ends) {
        case Ends::InMission:
            EXPECT_EQ(v.value("mission.id", 0), 4);
            EXPECT_FALSE(v.value("heli.IsCrashing", true)) << "the helicopter is repaired for the new try";
            EXPECT_EQ(v.value("course.rings", -1), 0) << "a new try starts with a fresh course";
            break;
        case Ends::AtReturnPoint: {
            EXPECT_EQ(v.value("mission.id", -1), 0);
            EXPECT_FALSE(v.value("heli.IsCrashing", true));
            const Stored s = ReadProfile(r.profile);
            EXPECT_NEAR(v.value("heli.x", 0.f), s.lastX, 0.5f) << "back at the stored return point";
            EXPECT_NEAR(v.value("heli.z", 0.f), s.lastZ, 0.5f);
            break;
        }
        case Ends::Flying: EXPECT_EQ(v.value("mission.id", -1), 0); break;
        case Ends::OnLoseScreen: EXPECT_TRUE(v.value("heli.IsCrashing", false)); break;
    }
    fs::remove_all(r.profile);
    fs::remove(r.log);
}

INSTANTIATE_TEST_SUITE_P(Mission4, PlayerRoad, ::testing::ValuesIn(Roads()),
                         [](const ::testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

// The pilot wins the course and takes Continue: free flight again where the course ended, the
// stars stored and lit on the marker; the next start of the map shows them lit too.
TEST(PlayerRoadWin, ContinueThenTheStarsAreLitInTheNextRun) {
    GameRun won = Play("win", "--mission 4 --pilot --seconds 100", "");
    ASSERT_FALSE(won.road.empty()) << Read(won.log);
    size_t win = 0;
    while (win < won.road.size() && won.road[win].rfind("9/3", 0) != 0) ++win;
    ASSERT_LT(win, won.road.size()) << "never won: " << Joined(won.road) << "; see " << won.log;
    size_t free = win;
    while (free < won.road.size() && won.road[free].rfind("9/3", 0) == 0) ++free;
    ASSERT_LT(free, won.road.size()) << "Continue was never taken; see " << won.log;
    EXPECT_EQ(won.road[free], "1/0") << Joined(won.road);
    // Left on the end pad, the helicopter stands clear of the start marker: free flight lasts
    // until the pilot flies off to a marker again (it takes off and lands first).
    if (free + 1 < won.road.size()) { EXPECT_GT(won.since[free + 1] - won.since[free], 3.0) << Joined(won.road); }
    const Stored s = ReadProfile(won.profile);
    EXPECT_GE(s.stars4, 1);
    EXPECT_EQ(s.total, s.stars4);
    EXPECT_EQ(won.at[free].value("markers.stars", -1), s.stars4) << "the marker shows the new result after Continue";

    GameRun later = Play("win", "--scene FreeFlight1 --no-tutorial --seconds 2", "", true);
    EXPECT_EQ(later.last.value("markers.stars", -1), s.stars4) << "see " << later.log;
    EXPECT_EQ(later.last.value("progress.stars", -1), s.total);
    fs::remove_all(won.profile);
    fs::remove(won.log);
    fs::remove(later.log);
}
