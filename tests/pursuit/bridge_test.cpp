// The kinds outside the catalogue: the bridge crossing (each car touched counts once, the
// landing grades by the cars touched, falling under the deck loses once) and the push-off
// (the gangsters left alone get across and the mission is lost), both from the command line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/core/Config.h"
#include "game/missions/DodgeMain.h"
#include "game/traffic/AIMain.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using nlohmann::json;
using namespace wf;

namespace {
// The record lives in the fixture because Config::currentMISSION points at it for the whole test.
// TearDown therefore stops the engine first and then resets Config, before the record goes away
// with the fixture.
struct BridgeFixture : ::testing::Test {
    DodgeMain* dodge = nullptr;
    AIMain* cars[2] = {};
    OneMission record;

    void SetUp() override {
        Config::ResetForTests();
        EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        Engine::Init(o);
        record.Type = Config::typeDodge;
        // Both thresholds are upper limits here, since fewer touches are better: none touched
        // gives three stars, up to two touched give two.
        record.star3 = 0;
        record.star2 = 2;
        Config::currentMISSION = &record;
        Config::Step = Config::stepInGame;
        Config::MissionStep = Config::mstepInGame;
        json objects = {{{"name", "Mission"}, {"components", {{{"type", "DodgeMain"}}}}},
                        {{"name", "Car0"}, {"components", {{{"type", "AIMain"}, {"WaitPlayerStart", true}}}}},
                        {{"name", "Car1"}, {"components", {{{"type", "AIMain"}, {"WaitPlayerStart", true}}}}}};
        ASSERT_TRUE(SceneManager::LoadSceneFromJson({{"name", "BridgeTest"}, {"objects", objects}}, "bridge-test"));
        dodge = GameObject::Find("Mission")->GetComponent<DodgeMain>();
        cars[0] = GameObject::Find("Car0")->GetComponent<AIMain>();
        cars[1] = GameObject::Find("Car1")->GetComponent<AIMain>();
        Engine::Frame(0.02f);
    }
    void TearDown() override {
        Engine::Shutdown();
        Config::ResetForTests();
    }
};
}  // namespace

TEST_F(BridgeFixture, EachCarTouchedCountsOnce) {
    // The handler is called directly instead of driving bodies into each other, so the same car
    // can be reported twice in a row. The second report must leave the score at 1.
    dodge->CollisionAi(cars[0]);
    dodge->CollisionAi(cars[0]);
    Engine::Frame(0.02f);
    EXPECT_EQ(Config::currentScore, 1.f);
    // The second car has not been touched before, so only the pause can keep it off the list,
    // which must still hold just the first car.
    Config::Step = Config::stepPause;
    dodge->CollisionAi(cars[1]);
    EXPECT_EQ(dodge->aicars.size(), 1u) << "ignored while paused";
}

TEST_F(BridgeFixture, FewerCarsTouchedGradeBetter) {
    struct Case {
        int touched, stars;
    } cases[] = {{0, 3}, {1, 2}, {2, 2}, {3, 1}};
    for (const Case& c : cases) EXPECT_EQ(DodgeMain::Stars(c.touched), c.stars) << c.touched;
    dodge->CollisionAi(cars[0]);
    // One touched car is over the three-star limit of 0 but within the two-star limit of 2, hence
    // two stars.
    dodge->MissionOK();
    EXPECT_EQ(Config::winNbStar, 2);
    EXPECT_EQ(Config::winScore, "1");
    // The first outcome stands: a loss reported after MissionOK must not set failed. The next test
    // checks the opposite order.
    dodge->MissionFailed();
    EXPECT_FALSE(dodge->failed) << "no loss after the landing";
}

TEST_F(BridgeFixture, FallingUnderTheDeckLosesOnce) {
    dodge->MissionFailed();
    EXPECT_TRUE(dodge->failed);
    dodge->MissionOK();
    EXPECT_FALSE(dodge->isFinish) << "no win after the fall";
}

TEST(BridgeKind, LaunchesFromTheCommandLine) {
    const std::string base = "bridge_kind";
    // The process id in both names keeps test processes running at the same time from sharing a
    // trace or a profile.
    const auto trace = std::filesystem::temp_directory_path() / ("wf_" + base + std::to_string(::getpid()) + ".jsonl");
    const auto profile = std::filesystem::temp_directory_path() / ("wf_" + base + std::to_string(::getpid()));
    const std::string cmd = std::string(WF_BINARY) + " --headless --mission-kind bridge --seconds 3 --trace " +
                            trace.string() + " --trace-every 1 --profile " + profile.string() + " --log-level warn";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(trace);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    // Only the last trace line is judged, as the state after three seconds. If the trace is empty,
    // the parse throws and the test fails.
    const auto v = json::parse(last)["values"];
    EXPECT_EQ(v["game.MissionStep"], 2);
    EXPECT_EQ(v["dodge.touched"], 0);
    std::filesystem::remove(trace);
    std::filesystem::remove_all(profile);
}

TEST(PushOffKind, LeftAloneTheGangstersCrossAndTheMissionIsLost) {
    const auto trace = std::filesystem::temp_directory_path() / ("wf_pushoff_" + std::to_string(::getpid()) + ".jsonl");
    const auto profile = std::filesystem::temp_directory_path() / ("wf_pushoff_" + std::to_string(::getpid()));
    const std::string cmd = std::string(WF_BINARY) + " --headless --mission-kind pushoff --seconds 95 --dt 0.02 --trace " +
                            trace.string() + " --trace-every 1 --profile " + profile.string() + " --log-level warn";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(trace);
    std::string line;
    bool running = false;
    // Kept outside the loop, so after it this holds the final sample, which the checks on the
    // outcome read.
    json last;
    while (std::getline(in, line)) {
        last = json::parse(line)["values"];
        // Latched over the run because the final sample is already in the lost state. Both steps
        // must match in the same sample; the fallback of 0 keeps a sample without these values
        // from counting.
        running |= last.value("game.MissionStep", 0) == 2 && last.value("game.Step", 0) == 1;
    }
    EXPECT_TRUE(running);
    EXPECT_EQ(last.value("escape.accounted", 0), 3) << "all three got across";
    // The fallback is -1 because 0 is the expected value: a missing entry would otherwise pass as
    // "none stopped".
    EXPECT_EQ(last.value("escape.stopped", -1), 0);
    EXPECT_EQ(last.value("game.Step", 0), 6) << "lost";
    std::filesystem::remove(trace);
    std::filesystem::remove_all(profile);
}
