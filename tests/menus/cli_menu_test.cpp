// The menu and the garage played through the real binary, headless, with stored progress in
// a profile folder that survives between runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <nlohmann/json.hpp>

#include "engine/core/Prefs.h"
#include "game/core/StartUp.h"
#include "game/menus/HeliLineup.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Output is thrown away, so callers judge a run by its exit status and by the trace file it
// leaves. std::system returns a wait status, not the exit code itself: on Linux code 2 arrives as
// 512, and WEXITSTATUS turns it back into 2.
int RunWf(const std::string& args) {
    std::string cmd = std::string(WF_BINARY) + " " + args + " >/dev/null 2>&1";
    return WEXITSTATUS(std::system(cmd.c_str()));
}

// Parses one JSON document per line. A trace file that can't be opened gives an empty vector,
// which is why the tests assert that the trace isn't empty before they touch front() or back(). A
// malformed line throws from json::parse and so fails the test.
std::vector<json> ReadTrace(const fs::path& p) {
    std::vector<json> out;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

struct CliMenu : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id and the test name together keep tests that run at the same time out of
        // each other's folders.
        dir = fs::temp_directory_path() / ("wf_climenu_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have been killed before TearDown, and its stored
        // progress would change the result.
        fs::remove_all(dir);
        fs::create_directories(dir / "profile");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    // Writes stored progress into the profile, as an earlier session would have.
    void Store(const std::function<void()>& writes) {
        // A failed ASSERT leaves Store, not the calling test: the writes are skipped, the failure
        // is recorded and the test goes on. The store is closed again before the game process
        // opens the same profile.
        ASSERT_TRUE(wf::Prefs::Open(P("profile/progress.db")));
        writes();
        wf::Prefs::Close();
    }
    // The plain auto return type makes a copy of the value, so the result stays valid after Close.
    template <class F> auto Read(F f) {
        wf::Prefs::Open(P("profile/progress.db"));
        auto v = f();
        wf::Prefs::Close();
        return v;
    }
    // The temporary stream is destroyed at the end of the statement, so the script is flushed and
    // closed before the game is started on it.
    void Script(const std::string& name, const json& events) { std::ofstream(P(name)) << json{{"events", events}}.dump(); }
    // Runs the game with a script; returns the trace.
    std::vector<json> Play(const std::string& scene, json events, const std::string& extra = "") {
        if (!events.is_array()) events = json::array({events});  // a braced single event is not a list
        Script("s.json", events);
        std::string args = "--headless --no-tutorial --profile " + P("profile") + " --script " + P("s.json") + " --trace " + P("t.jsonl") +
                           " --trace-every 0.25 " + extra;
        // Without --scene the game picks its own first scene, which is how the start on the menu
        // gets tested.
        if (!scene.empty()) args += " --scene " + scene;
        // EXPECT is needed here because the ASSERT macros return without a value and can't be used
        // in a function that returns one.
        EXPECT_EQ(RunWf(args), 0) << args;
        return ReadTrace(P("t.jsonl"));
    }
};

json Click(double t, const char* name) { return {{"t", t}, {"click", name}}; }
// Scripts given to Play end with this event. RunWf waits for the process, so without it the call
// would have nothing in the script to end it, and trace.back() is the state shortly before the
// quit.
json Quit(double t) { return {{"t", t}, {"quit", true}}; }
}  // namespace

TEST_F(CliMenu, GameOpensOnTheMenuAndGoFliesTheSelectedHelicopterOnMap1) {
    // Only the selection is stored, not an unlock for helicopter 4. The flight takes the number as
    // it stands.
    Store([] {
        wf::Prefs::SetInt("car", 4);
        wf::Prefs::SetInt("tutorial", 0);
    });
    // The card starts the map load and BtGo appears once that load is nearly done, so the script
    // leaves a second between the two clicks.
    auto trace = Play("", {Click(0.5, "BtPlay"), Click(1.0, "Map1Card"), Click(2.0, "BtGo"), Quit(4.0)});
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front()["scene"], "Menu");
    EXPECT_EQ(trace.front()["values"]["menu.panel"], "Menu");
    const json& last = trace.back();
    EXPECT_EQ(last["scene"], "FreeFlight1");
    EXPECT_EQ(last["values"]["player.car"], 4);
    // The expected speed is read from the line-up, so the test follows a change of tuning and
    // still notices a flight with another helicopter's values.
    EXPECT_FLOAT_EQ(last["values"]["player.maxspeed"].get<float>(),
                    HeliLineup::Get(4).tuning["HelicopterController"]["FORWARD_MAXSPEED"].get<float>());
}

TEST_F(CliMenu, SecondMapIsOpenToANewPlayer) {
    // Nothing is stored first, so the profile folder is empty, as it is for a new player.
    auto trace = Play("", {Click(0.5, "BtPlay"), Click(1.0, "Map2Card"), Click(2.0, "BtGo"), Quit(4.0)});
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back()["scene"], "FreeFlight2");
}

TEST_F(CliMenu, GarageSpendsStarsOnlyWhenThereAreEnoughAndKeepsTheChoiceAcrossRuns) {
    // Too few: the toast, nothing bought.
    Store([] { wf::Prefs::SetInt("stars", 10); });
    // A fresh profile shows helicopter 1, so three Next clicks lead to 4. They are 0.4 apart
    // because a click during the change from one helicopter to the next is ignored.
    const json browse = {Click(0.5, "BtGarage"), Click(1.0, "BtNext"), Click(1.4, "BtNext"), Click(1.8, "BtNext"),
                         Click(2.6, "BtStars")};
    json events = browse;
    events.push_back(Quit(3.5));
    Play("", events);
    EXPECT_EQ(Read([] { return wf::Prefs::GetInt("stars"); }), 10);
    EXPECT_EQ(Read([] { return wf::Prefs::GetInt(HeliLineup::UnlockKey("car4")); }), 0);
    EXPECT_EQ(Read([] { return wf::Prefs::GetInt("car"); }), 3);  // the last unlocked one shown

    // Enough: bought, selected, then painted red on the colour wheel (lower-left corner).
    // The garage opens on the selection (3), one step before the one to buy.
    Store([] { wf::Prefs::SetInt("stars", 20); });
    events = {Click(0.5, "BtGarage"), Click(1.0, "BtNext"), Click(1.8, "BtStars")};
    // The tap comes after the purchase, so the paint goes to helicopter 4 and is stored under its
    // own key.
    events.push_back(json{{"t", 2.4}, {"tap", json::array({199, 380})}, {"hold", 0.1}});
    events.push_back(Quit(3.0));
    auto trace = Play("", events);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back()["scene"], "Garage");
    // Helicopter 4 costs 15 stars: 20 - 15 = 5.
    EXPECT_EQ(Read([] { return wf::Prefs::GetInt("stars"); }), 5);
    EXPECT_EQ(Read([] { return wf::Prefs::GetInt("car"); }), 4);
    EXPECT_NEAR(Read([] { return wf::Prefs::GetFloat("color-car4-r"); }), 1.f, 1e-3f);
    // Green gets a wider margin than red because close to the rim the wheel still mixes in a
    // little white.
    EXPECT_NEAR(Read([] { return wf::Prefs::GetFloat("color-g"); }), 0.f, 0.05f);

    // A restart with the same profile shows the choice.
    trace = Play("Garage", {Quit(1.0)});
    ASSERT_FALSE(trace.empty());
    // The selection and the helicopter on display are separate values. They agree here because 4
    // is owned; for a locked one they differ, as in the time lock test.
    EXPECT_EQ(trace.back()["values"]["garage.car"], 4);
    EXPECT_EQ(trace.back()["values"]["garage.shown"], 4);
    EXPECT_EQ(trace.back()["values"]["garage.stars"], 5);
}

TEST_F(CliMenu, TimeLockCountsDownFromTheStoredFirstLaunch) {
    // The lock lasts 48 h = 172800 s. A first launch 172700 s ago leaves 100 s.
    const double first = StartUp::SecondsSince2010() - 172800.0 + 100.0;  // 100 s left
    Store([first] { wf::Prefs::SetString("secfirstlaunch", std::to_string(first)); });
    json events = json::array();
    // Five clicks, at 0.5, 0.9, 1.3, 1.7 and 2.1, lead from helicopter 1 to 6.
    for (int i = 0; i < 5; ++i) events.push_back(Click(0.5 + 0.4 * i, "BtNext"));
    events.push_back(Quit(4.0));
    auto trace = Play("Garage", events);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back()["values"]["garage.shown"], 6);
    const double left = trace.back()["values"]["garage.timeLeft"].get<double>();
    // The stored moment is compared with the running clock, so start-up and the scripted seconds
    // eat into the 100 s. The lower bound allows 10 s for that.
    EXPECT_GT(left, 90.0);
    EXPECT_LE(left, 100.0);
    EXPECT_EQ(trace.back()["values"]["garage.car"], 3);  // still the previous choice
}

TEST_F(CliMenu, BackFromTheGarageReturnsToTheMenu) {
    auto trace = Play("Garage", {Click(0.5, "BtBack"), Quit(1.5)});
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back()["scene"], "Menu");
}

TEST_F(CliMenu, ClickOnAWidgetThatIsNotShownIsReportedNotFatal) {
    // BtGo exists but stays hidden until a map has loaded, while the other name belongs to no
    // widget. Play also checks that the exit code is still 0.
    auto trace = Play("", {Click(0.5, "BtGo"), Click(0.6, "NoSuchButton"), Quit(1.0)});
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back()["scene"], "Menu");
    // A click target that is a number makes the script itself invalid, which ends with code 2.
    // RunWf is called directly because Play expects 0.
    Script("bad.json", {{{"t", 0.5}, {"click", 3}}});
    EXPECT_EQ(RunWf("--headless --profile " + P("profile") + " --script " + P("bad.json")), 2);
}

TEST_F(CliMenu, EveryHelicopterTakesOffClimbsAndLands) {
    // Helicopter numbers start at 1. The rounds share one profile, and each overwrites the
    // selection of the one before.
    for (int n = 1; n <= HeliLineup::Count(); ++n) {
        SCOPED_TRACE("helicopter " + std::to_string(n));
        Store([n] {
            wf::Prefs::SetInt("car", n);
            wf::Prefs::SetInt("tutorial", 0);
        });
        // Full lift runs from 0.5 to 4.0, the pad rests for a second, then -0.6 brings the
        // helicopter down. The quit at 16 leaves 11 seconds for the landing.
        auto trace = Play("FlightTest", {{{"t", 0.5}, {"action", "LeftPad"}, {"value", {0, 1}}},
                                         {{"t", 4.0}, {"action", "LeftPad"}, {"value", {0, 0}}},
                                         {{"t", 5.0}, {"action", "LeftPad"}, {"value", {0, -0.6}}},
                                         Quit(16.0)});
        ASSERT_FALSE(trace.empty());
        double top = 0;
        bool crashed = false, flew = false;
        for (const json& s : trace) {
            const json& v = s["values"];
            // This check has to come first: operator[] on a const json needs the key to exist.
            if (!v.contains("heli.height")) continue;
            top = std::max(top, v["heli.height"].get<double>());
            // Both flags latch, so one sample is enough to set them. The defaults make a missing
            // key count as not crashed and on the ground, so it raises neither flag.
            crashed = crashed || v.value("heli.IsCrashing", false);
            flew = flew || !v.value("heli.IsOnGround", true);
        }
        EXPECT_EQ(trace.back()["values"]["player.car"], n);
        EXPECT_TRUE(flew);
        EXPECT_GT(top, 8.0);
        EXPECT_FALSE(crashed);
        // Here the default is false, so a last sample without the key fails instead of passing as
        // landed.
        EXPECT_TRUE(trace.back()["values"].value("heli.IsOnGround", false));
    }
}
