// The capture missions on a small scene: a helicopter stand-in on layer 8 moved by hand (it
// carries the searchlight once the mission starts), a manager stand-in that records what it is
// asked, the map's weather, the search area, the hidden target and the searchlight's beam.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/missions/ChaseMission1.h"
#include "game/screens/Write.h"
#include "game/traffic/CarAIControlLighto.h"
#include "game/world/Weather.h"
#include "MissionScene.h"

using namespace wf;
using nlohmann::json;


namespace {

// Farther from the area, the target, the car and the beacon than any range used below.
const Vec3 kFar{0, 30, -400};   // nowhere near anything
const Vec3 kArea{0, 0, 0};      // the search area's centre
// The area's box ends at z = 20, so the target lies 40 m outside it and reaching the one does not
// mean touching the other.
const Vec3 kTarget{0, 1, 60};   // the hidden target

// The beam box is 100 long and centred 50 ahead, so it starts at the lamp, and it reaches 8 m to
// each side of its axis.
json Spotlight() {
    // Pointing straight ahead once on the helicopter (tilted 24 degrees down): a long box beam.
    return {{"name", "Spotlight"},
            {"layer", 2},
            {"components",
             {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
              {{"type", "Light"}, {"lightType", "spot"}, {"range", 120}, {"spotAngle", 30}},
              {{"type", "checkSpotlight"}}}},
            {"children",
             {{{"name", "Beam"},
               {"layer", 2},
               {"position", {0, 0, 50}},
               {"components", {{{"type", "BoxCollider"}, {"size", {16, 16, 100}}, {"isTrigger", true}}}}}}}};
}

// The paths in the mission's fields start at M0Content and must follow the nesting built here. The
// area's box rises from the ground to 60 m, so a hover at 20 m is inside it. The target starts
// inactive because entering the area is what reveals it, and the fog and ambient values differ
// from those of the weather object so that night and day can be told apart.
json NightSearch() {
    json mission = {
        {"name", "Mission"},
        {"components",
         {{{"type", "ChaseMission1"},
           {"speedAdd", 20},
           {"isCowFind", true},
           {"placeFind", "M0Content/Mission/SearchArea"},
           {"goalCapture", "M0Content/Mission/Target"},
           {"spotlighto", "M0Content/Mission/Spotlight"},
           {"capturingText", "M0Content/Mission/Capturing"},
           {"fogColor", {0.01, 0.02, 0.03, 1}},
           {"fogDensity", 0.009},
           {"ambientColor", {0.04, 0.04, 0.05, 1}}}}},
        {"children",
         {{{"name", "SearchArea"},
           {"position", {kArea.x, kArea.y, kArea.z}},
           {"components",
            {{{"type", "BoxCollider"}, {"size", {40, 60, 40}}, {"center", {0, 30, 0}}, {"isTrigger", true}},
             {{"type", "DockerBslow2"}}}}},
          {{"name", "Target"},
           {"active", false},
           {"tag", "spotTarget"},
           {"position", {kTarget.x, kTarget.y, kTarget.z}},
           {"components", {{{"type", "BoxCollider"}, {"size", {2, 2, 3}}}}}},
          {{"name", "Capturing"}, {"active", false}},
          Spotlight()}}};
    return {{"name", "M0Content"}, {"active", false}, {"children", {mission}}};
}

// The beacon is a child of the car and moves with it, 2 m above its origin.
json CarChase() {
    json car = {{"name", "Car"},
                {"position", {0, 0, 100}},
                {"components", {{{"type", "CarAIControlLighto"}}}},
                {"children", {{{"name", "Beacon"}, {"position", {0, 2, 0}}}}}};
    json mission = {{"name", "Mission"},
                    {"components",
                     {{{"type", "ChaseMission"}, {"speedAdd", 10}, {"minDistance", 30}, {"aicar", "M0Content/Mission/Car"}}}},
                    {"children", {car}}};
    return {{"name", "M0Content"}, {"active", false}, {"children", {mission}}};
}

json RadarSearch() {
    // The display starts inactive, so finding it active after loading shows that the mission
    // switched it on.
    json mission = {{"name", "Mission"},
                    {"components", {{{"type", "RadarMission"}, {"speedAdd", 10}, {"minDistance", 30},
                                     {"Radar", "M0Content/Mission/RadarDisplay"}}}},
                    {"children",
                     {{{"name", "Beacon"}, {"position", {0, 2, 100}}}, {{"name", "RadarDisplay"}, {"active", false}}}}};
    return {{"name", "M0Content"}, {"active", false}, {"children", {mission}}};
}

// The content goes in last, still inactive, after the camera, light, weather and manager it works
// with. The player is kinematic because the tests place it by hand and physics must not move it.
json BaseScene(json content) {
    json player = {{"name", "Player"},
                   {"layer", 8},
                   {"position", {kFar.x, kFar.y, kFar.z}},
                   {"components",
                    {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                     {{"type", "BoxCollider"}, {"size", {2, 2, 4}}}}}};
    return {{"name", "CaptureRules"},
            {"objects",
             {{{"name", "Localization"}, {"components", {{{"type", "FPLocalization"}}}}},
              player,
              {{"name", "Main Camera"}, {"components", {{{"type", "Write"}}}}},
              {{"name", "Directional light"}, {"components", {{{"type", "Light"}, {"intensity", 0.7}}}}},
              {{"name", "Weather"},
               {"components",
                {{{"type", "fixWeather"},
                  {"mapN", 2},
                  {"fogColor", {0.6, 0.7, 0.8, 1}},
                  {"fogDensity", 0.002},
                  {"ambientColor", {0.4, 0.45, 0.5, 1}}}}}},
              {{"name", "Missions"}, {"components", {{{"type", "ManagerProbe"}}}}},
              content}}};
}

struct CaptureFixture : MissionScene {
    void SetUp() override {
        // The base resets Config and starts the engine first. It also hands out a pointer to the
        // record, so values set here, or by a test before Load, are the ones the mission sees.
        MissionScene::SetUp();
        record.Id = 39;
        record.Type = Config::typeSpotlightFind;
        record.star3 = 50;
        record.star2 = 60;
    }
    void Load(const json& content) { LoadWithContent(BaseScene(content), "M0Content"); }
    // The three frames at the end also count as mission time. Each move therefore adds 0.06 s to a
    // running gauge, which is where the 53 and 103 frames in the checks come from.
    void MoveTo(Vec3 p, float yawDeg = 0.f) {
        Transform* t = GameObject::Find("Player")->transform();
        t->SetPosition(p);
        t->SetEulerAngles({0.f, yawDeg, 0.f});
        Frames(3);
    }
    // A hover from which the beam (24 degrees down, straight ahead) falls on the target.
    void LightTheTarget() {
        // At 20 m above the target the 24 degree beam needs 20 / tan 24 = 44.9 m of ground
        // distance, so the hover is at z = 15.1. The target then lies about 49 m along the beam,
        // near its middle, and the helicopter is still inside the search area.
        const float h = 20.f;
        MoveTo({kTarget.x, kTarget.y + h, kTarget.z - h / std::tan(glm::radians(24.f))});
    }
    Write* W() { return GameObject::Find("Main Camera")->GetComponent<Write>(); }
};

TEST_F(CaptureFixture, SearchAreaThenSearchlightThenCaptureWithoutPause) {
    Load(NightSearch());
    auto* m = Obj("M0Content/Mission")->GetComponent<ChaseMission1>();
    ASSERT_NE(m, nullptr);
    // The searchlight rides on the helicopter.
    GameObject* light = GameObject::Find("Spotlight");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->transform()->parent(), GameObject::Find("Player")->transform());
    EXPECT_FALSE(Obj("M0Content/Mission/Target")->activeSelf()) << "hidden until the area is reached";

    MoveTo({0, 20, 0}, 180.f);  // into the search area, the light turned away from the target
    EXPECT_TRUE(m->waypointPathed);
    EXPECT_TRUE(Obj("M0Content/Mission/Target")->activeSelf());
    EXPECT_FALSE(ChaseMission1::isCHASING);
    // Half a second inside the area would add 10 to the gauge if the area alone were enough.
    Frames(25);
    EXPECT_EQ(ChaseMission1::chasingProgress, 0.f) << "nothing fills before the light finds the target";

    LightTheTarget();
    EXPECT_TRUE(ChaseMission1::isCHASING);
    EXPECT_TRUE(Obj("M0Content/Mission/Capturing")->activeSelf());
    const float lit = ChaseMission1::chasingProgress;
    MoveTo(kFar);  // the light leaves the target: the gauge keeps rising
    Frames(50);
    EXPECT_TRUE(ChaseMission1::isCHASING);
    // 20 a second for 53 frames of 0.02 s is 21.2, three of those frames coming from MoveTo.
    EXPECT_NEAR(ChaseMission1::chasingProgress, lit + 20.f * 53 / 50.f, 1.5f);
    EXPECT_TRUE(Calls().empty());
    // Six more seconds at 20 a second fill the gauge. The single expected entry also shows that
    // the win is not repeated on the frames that follow.
    Frames(300);
    ASSERT_EQ(Calls(), std::vector<std::string>{"WinMission"});
    EXPECT_TRUE(m->isFinnished);
    // The whole flight takes less than 8 seconds, well inside the 50 allowed for three stars.
    EXPECT_EQ(Config::winNbStar, 3);
    EXPECT_EQ(Config::winScore, std::to_string(int(Config::currentScore)));
}

TEST_F(CaptureFixture, LightingTheTargetBeforeTheAreaFillsNothing) {
    Load(NightSearch());
    auto* m = Obj("M0Content/Mission")->GetComponent<ChaseMission1>();
    ChaseMission1::isCHASING = true;  // as if the beam had crossed the target on the way
    // With the flag up, 1.2 seconds would add 24; the gauge must stay at zero because
    // waypointPathed is still false.
    Frames(60);
    EXPECT_EQ(ChaseMission1::chasingProgress, 0.f);
    EXPECT_FALSE(m->waypointPathed);
    MoveTo({0, 20, 0});
    Frames(50);
    // 53 frames at 20 a second give about 21, so 15 leaves room for the frames in which the area
    // is noticed.
    EXPECT_GT(ChaseMission1::chasingProgress, 15.f);
}

TEST_F(CaptureFixture, EnteringTheAreaAgainRepeatsItsInstruction) {
    Load(NightSearch());
    MoveTo({0, 20, 0});
    const std::string line = W()->msgInstruction;
    EXPECT_NE(line.find("cow"), std::string::npos) << line;
    // Ends and blanks the instruction, so that the same text can come back only through the second
    // entry.
    W()->InstructionEnd();
    W()->msgInstruction.clear();
    // The area has to be left first, as the trigger reports an entry only when the helicopter
    // comes in from outside.
    MoveTo(kFar);
    MoveTo({0, 20, 0});
    EXPECT_EQ(W()->msgInstruction, line);
}

TEST_F(CaptureFixture, TheNightIsMadeAndTheWeatherFixBringsTheDayBack) {
    Load(NightSearch());
    Light* sun = GameObject::Find("Directional light")->GetComponent<Light>();
    // The scene gives the light 0.7 and no field of the mission holds 0.2, so this value is set by
    // the night itself.
    EXPECT_FLOAT_EQ(sun->intensity, 0.2f);
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity, 0.009f);
    EXPECT_FLOAT_EQ(RenderSettings::ambientLight.r, 0.04f);
    EXPECT_NE(W()->msgTopLeft.find("cow"), std::string::npos) << W()->msgTopLeft;

    GameObject::Find("Weather")->GetComponent<fixWeather>()->fix();
    // Gives the removal of the searchlight time to take effect before it is looked up.
    Frames(2);
    EXPECT_FLOAT_EQ(sun->intensity, 0.7f);
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity, 0.002f);
    EXPECT_FLOAT_EQ(RenderSettings::ambientLight.r, 0.4f);
    EXPECT_EQ(GameObject::Find("Spotlight"), nullptr) << "the searchlight goes with the night";
}

TEST_F(CaptureFixture, ACrashHidesTheMarkerAndStopsTheClock) {
    Load(NightSearch());
    MoveTo({0, 20, 0});
    LightTheTarget();
    // The crash is raised through the static flag alone, with no collision. The values below are
    // read before another frame runs, so they are the last ones from before the mission could
    // react.
    HelicopterController::heliCrash = true;
    const std::string shown = Config::winScore;
    const float gauge = ChaseMission1::chasingProgress;
    // Two seconds would add 40 to a gauge that was still running.
    Frames(100);
    EXPECT_EQ(Config::winScore, shown);
    EXPECT_EQ(ChaseMission1::chasingProgress, gauge);
    EXPECT_TRUE(Calls().empty());
}

// Limits are inclusive after the cut: 40.9 becomes 40 and keeps three stars, 41 drops to two,
// 50.99 becomes 50 and keeps two, and 51 leaves one.
TEST(CaptureStars, TheTimeIsCutToWholeSecondsThenGraded) {
    struct Case {
        float seconds, star3, star2;
        int stars;
    } cases[] = {{12.f, 40, 50, 3}, {40.9f, 40, 50, 3}, {41.f, 40, 50, 2}, {50.99f, 40, 50, 2},
                 {51.f, 40, 50, 1}, {300.f, 50, 60, 1}, {60.5f, 50, 60, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(CaptureMissionBase::CaptureStars(c.seconds, c.star3, c.star2), c.stars) << c.seconds;
}

TEST_F(CaptureFixture, CarChaseFillsWhenCloseFallsTwiceAsFastAndStopsTheCar) {
    record.star3 = 20;
    record.star2 = 30;
    Load(CarChase());
    auto* car = Obj("M0Content/Mission/Car")->GetComponent<CarAIControlLighto>();
    // Set by hand so that finding it false at the end shows that the win stopped the car.
    car->driving = true;
    EXPECT_EQ(W()->msgTopLeft, "Chase the robber !");
    // 8 m above and 10 m short of the beacon is about 12.8 m away, inside the minDistance of 30.
    MoveTo({0, 10, 90});
    Frames(100);  // 2 s close
    EXPECT_TRUE(ChaseMission::isCHASING) << Obj("M0Content/Mission")->GetComponent<ChaseMission>()->distance;
    const float high = ChaseMission::chasingProgress;
    // 10 a second for 103 frames is 20.6.
    EXPECT_NEAR(high, 10.f * 103 / 50.f, 1.f);
    MoveTo(kFar);
    // With the three frames of MoveTo this makes 50 frames, exactly one second. Falling at 20 a
    // second takes the gauge from about 20.6 to 0.6, so the drop is measured without reaching
    // zero.
    Frames(47);  // 1 s away
    EXPECT_FALSE(ChaseMission::isCHASING);
    EXPECT_NEAR(ChaseMission::chasingProgress, high - 20.f, 1.f);
    MoveTo({0, 10, 90});
    // Twelve seconds at 10 a second fill the gauge again from almost nothing.
    Frames(600);
    ASSERT_EQ(Calls(), std::vector<std::string>{"WinMission"});
    EXPECT_FALSE(car->driving);
}

TEST_F(CaptureFixture, RadarDisplayAndGaugeFollowThePause) {
    Load(RadarSearch());
    EXPECT_TRUE(Obj("M0Content/Mission/RadarDisplay")->activeSelf());
    MoveTo({0, 10, 90});
    Frames(50);
    EXPECT_TRUE(RadarMission::isCHASING);
    // Frames still run at time scale zero, which is how the mission can notice the pause and hide
    // its display.
    Time::SetTimeScale(0.f);
    Frames(5);
    EXPECT_FALSE(Obj("M0Content/Mission/RadarDisplay")->activeSelf()) << "hidden while paused";
    Time::SetTimeScale(1.f);
    Frames(2);
    EXPECT_TRUE(Obj("M0Content/Mission/RadarDisplay")->activeSelf());
    // After a loss nothing runs and the display is gone.
    Config::Step = Config::stepFinFailed;
    // Read before any frame runs with the failed step; the second that follows would add 10 if the
    // gauge were still moving.
    const float gauge = RadarMission::chasingProgress;
    Frames(50);
    EXPECT_FALSE(Obj("M0Content/Mission/RadarDisplay")->activeSelf());
    EXPECT_EQ(RadarMission::chasingProgress, gauge);
}

}  // namespace
