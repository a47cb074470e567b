// The follow rules: the distance measure, the grading by the largest distance, and a car
// chase played in a small scene (grace time, the loss past the limit, the arrival and the pad).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/core/InitMissions.h"
#include "tests/pursuit/MissionEngine.h"
#include "game/missions/FollowCar.h"
#include "game/traffic/AIMain.h"
#include "tests/support/HeadlessEngine.h"

using nlohmann::json;
using namespace wf;

// Exercises the follow rules first as plain functions fed from tables, then as a played chase. The
// fixture builds a helicopter, a car and a hidden pad; its tests move the car by hand, step
// frames, and read the outcome from the chase, the driver and the shared Config values. Because
// Config is static, the table tests reset it before and after use, while the fixture brackets each
// test with its own engine start and stop. The last test stands apart and draws route forks many
// times.
TEST(FollowMeasure, WholeMetresOfHorizontalDistanceOverOneAndAHalf) {
    struct Case {
        Vec3 a, b;
        // The floor comes before the division: 3.9 m gives 3 / 1.5 = 2, where dividing first would
        // give 2.6.
        float measure;
    } cases[] = {
        {{0, 0, 0}, {3.9f, 0, 0}, 2.f},          // floor(3.9) / 1.5
        {{0, 50, 0}, {3, -20, 0}, 2.f},          // height does not count
        {{10, 0, 10}, {10, 0, 10}, 0.f},
        {{0, 0, 0}, {30, 0, 40}, 50.f / 1.5f},  // 50 m
        {{0, 0, 0}, {-74.9f, 0, 0}, 74.f / 1.5f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(FollowMeasure(c.a, c.b), c.measure) << c.b.x;
}

// Both limits are inclusive and fractions count: 25 still earns three stars, 25.1 drops to two,
// and anything above 40 leaves one.
TEST(FollowStars, SmallestLargestDistanceGradesBest) {
    Config::ResetForTests();
    InitMissions::setAllMissions();
    // The pointer goes into the AllMissions table, so the table must be filled first. The index is
    // one less than the Id, which the assertion confirms before any limit is relied on.
    Config::currentMISSION = &Config::AllMissions[11];  // mission 12: 25 and 40
    ASSERT_EQ(Config::currentMISSION->Id, 12);
    struct Case {
        float max;
        int stars;
    } cases[] = {{0.f, 3}, {25.f, 3}, {25.1f, 2}, {40.f, 2}, {40.1f, 1}, {200.f, 1}};
    for (const Case& c : cases) EXPECT_EQ(FollowStars(c.max), c.stars) << c.max;
    Config::ResetForTests();
}

// Unlike FollowStars, the fraction is dropped before comparing: 35.9 becomes 35 and keeps three
// stars, while 36 is the first value to lose one.
TEST(BoatChasingStars, TheLargestDistanceIsTruncatedToWholeMetres) {
    Config::ResetForTests();
    InitMissions::setAllMissions();
    Config::currentMISSION = &Config::AllMissions[24];  // mission 25: 35 and 50
    ASSERT_EQ(Config::currentMISSION->Id, 25);
    struct Case {
        float max;
        int stars;
    } cases[] = {{35.9f, 3}, {36.f, 2}, {50.9f, 2}, {51.f, 1}};
    for (const Case& c : cases) EXPECT_EQ(BoatChasing::Stars(c.max), c.stars) << c.max;
    Config::ResetForTests();
}

namespace {
// A helicopter "Player", a car with a driver and its route, the chase and its hidden pad.
struct ChaseFixture : ::testing::Test {
    // These pointers are borrowed from the loaded scene and are looked up again for every test.
    FollowCar* follow = nullptr;
    Transform* player = nullptr;
    Transform* car = nullptr;
    AIMain* driver = nullptr;
    GameObject* pad = nullptr;

    void SetUp() override {
        StartMissionEngine(3);  // 3: star limits 35 and 50
        // DistanceFailed is in units of the measure, not metres: 40 corresponds to 60 whole
        // metres, since 60 / 1.5 = 40.
        json content = {
            {"name", "Content"},
            {"children",
             {{{"name", "Mission"},
               {"components",
                {{{"type", "FollowCar"},
                  {"DistanceFailed", 40},
                  {"aiCar", "Content/Car"},
                  {"waitBegin", 1.0},
                  {"activeAfter", true},
                  {"landPad", "Content/EndMission"}}}}},
              {{"name", "Car"}, {"position", {0, 0, 10}}, {"components", {{{"type", "AIMain"}}}}},
              {{"name", "EndMission"},
               {"components", {{{"type", "Clignote"}, {"isWarning", false}}, {{"type", "EndMission"}}}}}}}};
        // The player hovers 20 m up and the car starts 10 m ahead, so the opening measure is 10 /
        // 1.5 = 6.7, far below the limit.
        json scene = {{"name", "ChaseTest"},
                      {"objects", {{{"name", "Player"}, {"position", {0, 20, 0}}}, content}}};
        ASSERT_TRUE(SceneManager::LoadSceneFromJson(scene, "chase-test"));
        follow = GameObject::Find("Content/Mission")->GetComponent<FollowCar>();
        player = GameObject::Find("Player")->transform();
        car = GameObject::Find("Content/Car")->transform();
        driver = car->gameObject()->GetComponent<AIMain>();
        // The pad stays inactive until the car arrives, so this lookup has to include inactive
        // objects.
        pad = GameObject::FindIncludingInactive("Content/EndMission");
        ASSERT_TRUE(follow && player && car && driver && pad);
        Frame();
    }
    void TearDown() override { StopMissionEngine(); }
    void Frame(float dt = 0.05f) { Engine::Frame(dt); }
    // Steps of 0.05 s are summed in floating point, so a run may take one frame more than the
    // exact quotient. The waits in the tests therefore keep clear of the thresholds.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f) Frame();
    }
};
}  // namespace

// With the fixture's first frame, about 0.85 s have passed at the first check, inside the 1 s
// grace time; the next run brings it to about 1.25 s, and 30 m then measures 30 / 1.5 = 20.
TEST_F(ChaseFixture, NothingIsMeasuredDuringTheGraceTime) {
    EXPECT_FALSE(pad->activeSelf()) << "the pad shows only when the car has arrived";
    car->SetPosition(Vec3(0, 0, 500));  // far past the limit, but still in the grace time
    Run(0.8f);
    EXPECT_EQ(Config::currentScore, -1.f) << "shown as \"--\"";
    EXPECT_FALSE(follow->isFinnish);
    car->SetPosition(Vec3(0, 0, 30));
    Run(0.4f);
    EXPECT_FLOAT_EQ(Config::currentScore, 20.f);
    EXPECT_EQ(Config::winScore, "20.0");
}

// 60.9 m floors to 60 and measures exactly 40, which is allowed; 62 m measures 41.3 and loses. The
// initial run gets past the grace time, without which neither distance would count.
TEST_F(ChaseFixture, ExactlyTheLimitHoldsAndOnePastItLoses) {
    Run(1.2f);
    car->SetPosition(Vec3(60.9f, 0, 0));  // measures 40: kept
    Run(0.2f);
    EXPECT_FALSE(follow->isFinnish);
    EXPECT_FLOAT_EQ(follow->maxDistance, 40.f);
    car->SetPosition(Vec3(62.f, 0, 0));  // 41.3
    Run(0.2f);
    EXPECT_TRUE(follow->isFinnish);
    EXPECT_TRUE(driver->isFinnish) << "the car is stopped";
    EXPECT_FLOAT_EQ(follow->maxDistance, 40.f) << "the losing distance does not grade";
    EXPECT_FALSE(pad->activeSelf());
}

TEST_F(ChaseFixture, ArrivalGradesByTheLargestDistanceAndMakesThePadLive) {
    Run(1.2f);
    car->SetPosition(Vec3(0, 0, 60));  // 40: two stars for mission 3
    Run(0.2f);
    // Coming back to 5 m, a measure of 3.3, shows that the grade uses the largest distance: the
    // last one would have earned three stars.
    car->SetPosition(Vec3(0, 0, 5));
    Run(0.2f);
    // The test plays the driver's part by raising its flag, and the chase must notice this on a
    // later frame.
    driver->isFinnish = true;  // the car reached the end of its route
    Run(0.5f);
    EXPECT_TRUE(follow->isFinnish);
    EXPECT_FALSE(pad->activeSelf()) << "0.8 s after the arrival";
    // Brings the wait to about 1 s, past the 0.8 s delay that the previous check fell short of.
    Run(0.5f);
    EXPECT_TRUE(pad->activeSelf());
    EXPECT_TRUE(pad->GetComponent<Clignote>()->isWarning) << "the pad takes the landing";
    EXPECT_EQ(Config::winNbStar, 2);
    EXPECT_EQ(Config::winScore, "40.0");
}

TEST_F(ChaseFixture, HittingTheCarLoses) {
    Run(1.2f);
    follow->CollisionAi();
    EXPECT_TRUE(follow->isFinnish);
    EXPECT_TRUE(driver->isFinnish);
    // Repeats the arrival signal after the loss; the full second that follows exceeds the pad's
    // delay, so a late win would show.
    driver->isFinnish = true;
    Run(1.f);
    EXPECT_FALSE(pad->activeSelf()) << "no win after a hit";
}

TEST(FollowMeCopterRoute, AForkTakesEverySuccessorSometimes) {
    wf::test::HeadlessEngine engine;
    int seen[3] = {0, 0, 0};
    // An even choice gives about 100 draws per branch, so the bound of 50 tolerates chance yet
    // catches a branch that is neglected.
    for (int k = 0; k < 300; ++k) ++seen[FollowMeCopter::PickNext(3)];
    for (int n : seen) EXPECT_GT(n, 50);
    EXPECT_EQ(FollowMeCopter::PickNext(1), 0u);
}
