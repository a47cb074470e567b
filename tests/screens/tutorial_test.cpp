// The flying lesson on a small scene: the helicopter's flight model on a stand-in whose sticks
// the test moves through the input actions, the course's object with the lesson, the text
// layer and the camera.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "tests/core/fixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/missions/CheckMain.h"
#include "game/screens/Tutorial.h"
#include "game/screens/Write.h"
#include "game/view/ToolBoard.h"

using namespace wf;
using nlohmann::json;

namespace {

constexpr float kDt = 1.f / 50.f;

json Scene() {
    json player = {{"name", "Player"},
                   {"layer", 8},
                   {"position", {0, 0.5, -100}},
                   {"components",
                    {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                     {{"type", "BoxCollider"}, {"size", {2, 2, 4}}},
                     {{"type", "HelicopterController"}}}}};
    json ring = {{"name", "Ring1"},
                 {"position", {0, 20, 0}},
                 {"components", {{{"type", "BoxCollider"}, {"size", {12, 12, 2}}, {"isTrigger", true}}, {{"type", "CheckWarn"}}}}};
    json mission = {{"name", "Mission"},
                    {"components",
                     {{{"type", "CheckMain"}, {"firstCheck", "Content/Mission/Ring1"}},
                      {{"type", "Tutorial"}, {"ForceHeliPos", "Content/Mission/ForceHeliPos"}}}},
                    {"children", {ring, {{"name", "ForceHeliPos"}, {"position", {0, 20, -40}}}}}};
    return {{"name", "TutorialRules"},
            {"objects",
             {{{"name", "Localization"}, {"components", {{{"type", "FPLocalization"}}}}},
              player,
              {{"name", "Main Camera"}, {"components", {{{"type", "Write"}}, {{"type", "CameraMove"}}}}},
              {{"name", "Content"}, {"children", {mission}}}}}};
}

// What the player does with the sticks while a step runs.
struct Sticks {
    float altitudeFrom = -1.f;  // seconds into the step the altitude stick is pushed (-1: never)
    float strafe = 0.f, forward = 0.f, turn = 0.f;
};

EngineOptions English() {
    EngineOptions o = test::HeadlessOptions();
    o.lang = "en";
    return o;
}

struct TutorialFixture : EngineFixture {
    OneMission record;
    Tutorial* lesson = nullptr;
    HelicopterController* heli = nullptr;
    Write* write = nullptr;
    EngineOptions Options() const override { return English(); }
    void SetUp() override {
        Config::ResetForTests();
        EngineFixture::SetUp();
        record.Id = 1;
        record.Type = Config::typeTutorial;
        record.star3 = 2;
        record.star2 = 1;
        Config::currentMISSION = &record;
        Config::missionTutorial = true;
        Config::PadMode = 2;  // the player chose tilting
        Prefs::SetInt("pad", 2);
        ASSERT_TRUE(Load(Scene()));
        Config::Step = Config::stepInGame;
        Frames(1);
        GameObject* m = GameObject::Find("Mission");
        ASSERT_NE(m, nullptr);
        lesson = m->GetComponent<Tutorial>();
        heli = GameObject::Find("Player")->GetComponent<HelicopterController>();
        write = GameObject::Find("Main Camera")->GetComponent<Write>();
        ASSERT_NE(lesson, nullptr);
        ASSERT_NE(heli, nullptr);
        ASSERT_NE(write, nullptr);
    }
    void TearDown() override {
        Input::SetActionOverride("LeftPad", std::nullopt);
        Input::SetActionOverride("RightPad", std::nullopt);
        EngineFixture::TearDown();
        Config::ResetForTests();
    }
    void Frames(int n) { EngineFixture::Frames(n, kDt); }
    // Runs until the step changes or `limit` seconds pass, with the sticks held as given;
    // returns the time it took. Holds off of strafing (step 4) and forward (step 8) are checked
    // on every frame.
    float UntilNextStep(float limit, Sticks s = {}) {
        const int from = lesson->Step;
        float t = 0.f;
        while (lesson->Step == from && t < limit) {
            const float altitude = (s.altitudeFrom >= 0.f && t >= s.altitudeFrom) ? 0.5f : 0.f;
            Input::SetActionOverride("LeftPad", Vec2(s.strafe, altitude));
            Input::SetActionOverride("RightPad", Vec2(s.turn, s.forward));
            Frames(1);
            t += kDt;
            if (lesson->Step == from && from == 4 && s.strafe != 0.f) {
                EXPECT_EQ(heli->forceStrafe, 0.f) << t;
            }
            if (lesson->Step == from && from == 8 && s.forward != 0.f) {
                EXPECT_EQ(heli->forceForward, 0.f) << t;
            }
        }
        return t;
    }
    void Tap() {
        Input::FeedMouseButton(0, true);
        Frames(1);
        Input::FeedMouseButton(0, false);
        Frames(1);
    }
    // Taps through the welcome, then uses every control at once.
    void SkipTo(int step) {
        Tap();
        Tap();
        while (lesson->isActive && lesson->Step < step) UntilNextStep(20.f, {0.f, 0.f, 0.f, 0.4f});
    }
};

TEST_F(TutorialFixture, StartingMarksItDoneForcesTheSimpleControlsUntilTheMissionEnds) {
    EXPECT_EQ(Prefs::GetInt("tutorial", 1), 0);
    EXPECT_FALSE(Config::missionTutorial);
    EXPECT_EQ(Config::PadMode, 0);
    EXPECT_EQ(Prefs::GetInt("pad", 0), 2) << "the stored choice is kept";
    EXPECT_EQ(lesson->msgOK, "Great!");
    EXPECT_TRUE(write->isInstruction);
    EXPECT_EQ(write->msgInstruction, "") << "goal and score lines hidden, nothing typed yet";
    // The mission's content goes (won, aborted): the player's own scheme is back.
    Destroy(GameObject::Find("Content"));
    Frames(1);
    EXPECT_EQ(Config::PadMode, 2);
}

TEST_F(TutorialFixture, EveryStepPostsItsMessageWithTheHandOverTheControlsToTry) {
    struct Expect {
        int step;
        const std::string* msg;
        bool hand;
        std::string keys;  // beside the hand on a keyboard, from the input map
    };
    const Expect table[] = {{0, &lesson->msg1, false, ""},
                            {1, &lesson->msg2, false, ""},
                            {2, &lesson->msg22, true, ""},  // the hand over the middle: drag there
                            {3, &lesson->msgOK, false, ""},
                            {4, &lesson->msg3, true, "W / S"},
                            {5, &lesson->msgOK, false, ""},
                            {6, &lesson->msg4, true, "\u2191 / \u2193"},
                            {7, &lesson->msgOK, false, ""},
                            {8, &lesson->msg5, true, "\u2190 / \u2192"},
                            {9, &lesson->msgOK, false, ""},
                            {10, &lesson->msg6, true, "\u2190 / \u2192"},
                            {11, &lesson->msg7, false, ""}};
    Frames(55);  // the first message comes after a second
    for (const Expect& e : table) {
        SCOPED_TRACE("step " + std::to_string(e.step));
        ASSERT_EQ(lesson->Step, e.step);
        Frames(1);
        EXPECT_FALSE(e.msg->empty());
        EXPECT_EQ(write->msgInstruction, *e.msg);
        EXPECT_EQ(lesson->handShown(), e.hand);
        if (e.hand) {
            EXPECT_EQ(lesson->KeyHint(), e.keys);
        }
        UntilNextStep(20.f, {0.f, 0.f, 0.f, 0.4f});
    }
    EXPECT_EQ(lesson->Step, 12);
    EXPECT_FALSE(lesson->isActive);
    EXPECT_FALSE(write->isInstruction) << "the goal and score lines are back";
}

TEST_F(TutorialFixture, TheWelcomeRunsByItselfOrTwoTapsSkipIt) {
    EXPECT_NEAR(UntilNextStep(20.f), 8.f, 0.1f);
    EXPECT_NEAR(UntilNextStep(20.f), 8.f, 0.1f);
    EXPECT_EQ(lesson->Step, 2);
    Tap();  // from the camera step on, a tap is no skip
    EXPECT_EQ(lesson->Step, 2);
}

TEST_F(TutorialFixture, TwoQuickTapsAtTheStartSkipBothWelcomeMessages) {
    Tap();
    EXPECT_EQ(lesson->Step, 1);
    Tap();
    EXPECT_EQ(lesson->Step, 2);
    EXPECT_EQ(write->msgInstruction, lesson->msg22);
}

TEST_F(TutorialFixture, PausedTheWelcomeWaitsAndClicksOnThePauseScreenSkipNothing) {
    Config::Step = Config::stepPause;
    Time::SetTimeScale(0.f);
    Tap();
    Frames(500);
    EXPECT_EQ(lesson->Step, 0);
    Time::SetTimeScale(1.f);
    Config::Step = Config::stepInGame;
    Tap();
    EXPECT_EQ(lesson->Step, 1);
}

TEST_F(TutorialFixture, ControlStepsWaitForTheControlOrGiveUpAfterTwiceTheTime) {
    SkipTo(4);
    ASSERT_EQ(lesson->Step, 4);
    // Not touching the altitude control: the step still ends after 12 s; strafing is held off.
    EXPECT_NEAR(UntilNextStep(30.f, {-1.f, 0.7f}), 12.f, 0.1f);
    EXPECT_FALSE(lesson->handShown());
    EXPECT_NEAR(UntilNextStep(10.f), 2.f, 0.1f);  // the confirmation
    ASSERT_EQ(lesson->Step, 6);
    EXPECT_NEAR(UntilNextStep(30.f), 6.f, 0.1f);  // counts as used from the start
    UntilNextStep(10.f);
    ASSERT_EQ(lesson->Step, 8);
    // Forward is held off; without a turn the step gives up after 12 s.
    EXPECT_NEAR(UntilNextStep(30.f, {-1.f, 0.f, 0.8f}), 12.f, 0.1f);
    UntilNextStep(10.f);
    ASSERT_EQ(lesson->Step, 10);
    EXPECT_NEAR(UntilNextStep(30.f, {-1.f, 0.f, 0.f, -0.5f}), 6.f, 0.1f) << "turned: ends at the minimum";
}

TEST_F(TutorialFixture, UsingTheAltitudeControlAfterThreeSecondsEndsTheStepAtSix) {
    SkipTo(4);
    ASSERT_EQ(lesson->Step, 4);
    EXPECT_NEAR(UntilNextStep(30.f, {3.f}), 6.f, 0.1f);
}

TEST_F(TutorialFixture, EndingBeforeTheFirstRingPutsTheHelicopterAtItsStart) {
    Config::Step = Config::stepInGameButNotReady;
    SkipTo(12);
    EXPECT_FALSE(lesson->isActive);
    const Vec3 p = GameObject::Find("Player")->transform()->position();
    EXPECT_NEAR(p.z, -40.f, 0.5f);
    EXPECT_NEAR(p.y, 20.f, 0.5f);
    EXPECT_EQ(Config::Step, Config::stepInGame);
}

TEST_F(TutorialFixture, EndingAfterTheFirstRingLeavesTheHelicopterWhereItIs) {
    GameObject::Find("Mission")->GetComponent<CheckMain>()->passFirstCheck = true;
    SkipTo(12);
    EXPECT_FALSE(lesson->isActive);
    EXPECT_NEAR(GameObject::Find("Player")->transform()->position().z, -100.f, 0.5f);
}

// Showing the pause panel stores the odometer, the top speed and the fuel, so quitting from it
// loses none of them.
TEST(UIActiveTest, ShowingItsPanelStoresOdometerTopSpeedAndFuel) {
    Config::ResetForTests();
    test::HeadlessEngine engine;
    json scene = {{"name", "UIActiveRules"},
                  {"objects",
                   {{{"name", "Player"}},
                    {{"name", "Instruments"}, {"components", {{{"type", "ToolBoard"}}}}},
                    {{"name", "PauseUI"}, {"active", false}, {"components", {{{"type", "UIActive"}}}}}}}};
    ASSERT_TRUE(SceneManager::LoadSceneFromJson(scene, "uiactive"));
    Engine::Frame(kDt);
    GameObject::Find("Instruments")->GetComponent<ToolBoard>()->FillFuelCL = 0.4f;
    Config::DistanceKM = 12.5f;
    Config::MaxSpeed = 88.f;
    EXPECT_FALSE(Prefs::HasKey("distancekm"));
    GameObject::FindIncludingInactive("PauseUI")->SetActive(true);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("distancekm"), 12.5f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("maxspeed"), 88.f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("fuel"), 0.4f);
    // Shown again later: the newer figures.
    GameObject::Find("PauseUI")->SetActive(false);
    Config::DistanceKM = 13.f;
    GameObject::FindIncludingInactive("PauseUI")->SetActive(true);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("distancekm"), 13.f);
    Config::ResetForTests();
}

}  // namespace
