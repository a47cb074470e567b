// The winch rescue on a small scene: a kinematic helicopter stand-in on layer 8 (tagged "Body",
// with its hook "PlayerLadder") moved by hand, a manager stand-in that records what it is
// asked, the person, the ladder, the zones, the stars and the end pad; and the storm over it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSettings.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/missions/RescueHeli.h"
#include "game/missions/Tempest.h"
#include "game/screens/Write.h"

using namespace wf;
using nlohmann::json;

// Plays a RescueHeli mission built from JSON by stepping a headless engine and checking mission
// step, ladder, person and score in between. Scene() describes the objects, RescueFixture::Load
// turns them into a running mission, and Put() and Visit() teleport the helicopter so that trigger
// overlaps drive the mission as in flight. What the mission asks of its manager ends up in the
// probe's list, which Calls() reads back. Config, RenderSettings and the engine are shared static
// state, so SetUp must run before Load, and TearDown shuts the engine down before it resets
// Config.
class RescueManagerProbe : public Component {
public:
    std::vector<std::string> calls;
    void WinMission() { calls.push_back("WinMission"); }
    void LostMission() { calls.push_back("LostMission"); }
    // The mission cannot know this test-only type, so the reflected method names are its way in
    // and must stay spelled as they are.
    static void Reflect(TypeBuilder<RescueManagerProbe>& t) {
        t.Method("WinMission", &RescueManagerProbe::WinMission).Method("LostMission", &RescueManagerProbe::LostMission);
    }
};
WF_COMPONENT(RescueManagerProbe)

namespace {

constexpr float kDt = 1.f / 50.f;
// Outside every trigger: the slow zone, the widest one, reaches 40 from z = 100, while this point
// lies at z = -300.
const Vec3 kAway{0, 30, -300};
const Vec3 kFeet{0, 0, 100};
// Beside and above the person, so hovering here does not touch them: the helicopter's box spans x
// 1.5 to 3.5 and y 4.3 to 6.3, the person's capsule ends at x 0.45 and y 1.85.
const Vec3 kHover{2.5f, 3.8f, 100};

// The collider is taken by value because the trigger flag is written into it before it joins the
// behaviour on the same object.
json Trigger(const std::string& name, Vec3 p, const std::string& type, json collider) {
    collider["isTrigger"] = true;
    return {{"name", name}, {"position", {p.x, p.y, p.z}}, {"components", {{{"type", type}}, collider}}};
}

// RescueHeli gets its objects as paths from the root, so renaming or moving a child of Content
// means changing the matching path strings, here and in the tests.
json Scene(bool storm) {
    // Kinematic and without gravity, so the helicopter stays exactly where Put() leaves it,
    // however many frames follow.
    json player = {{"name", "Player"},
                   {"layer", 8},
                   {"tag", "Body"},
                   {"position", {kAway.x, kAway.y, kAway.z}},
                   {"components",
                    {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                     {{"type", "BoxCollider"}, {"size", {2, 2, 4}}, {"center", {0, 1.5, 0}}}}},
                   {"children", {{{"name", "PlayerLadder"}, {"layer", 8}, {"position", {0, 0.6, 0.3}}}}}};
    json man = {{"name", "Man"},
                {"position", {kFeet.x, kFeet.y, kFeet.z}},
                {"rotation", {0, 90, 0}},
                {"components",
                 {{{"type", "ManBrain"}, {"MAXSPEED", 0.6}, {"MAXTURN", 160}, {"HidePerso", "Content/Mission/Man/Body"}},
                  {{"type", "CapsuleCollider"}, {"isTrigger", true}, {"center", {0, 0.9, 0}}, {"radius", 0.45}, {"height", 1.9}}}},
                {"children", {{{"name", "Body"}}}}};
    // The check zone is a box centred 1.5 above kHover, so it spans y 3.3 to 7.3, well inside the
    // slow zone's radius of 40.
    json mission = {
        {"name", "Mission"},
        {"components",
         {{{"type", "RescueHeli"},
           {"myMan", "Content/Mission/Man"},
           {"myLadder", "Content/Mission/Ladder"},
           {"CheckLadder", "Content/Mission/CheckLadder"},
           {"Beacon1pos", "Content/Mission/Beacon1pos"},
           {"Beacon2pos", "Content/Mission/Beacon2pos"},
           {"Beacon2bpos", "Content/Mission/Beacon2pos"},
           {"Star2", "Content/Mission/Star2"}}}},
        {"children",
         {man,
          {{"name", "Ladder"}, {"components", {{{"type", "Ladder"}}}}},
          Trigger("SlowZone", kHover, "SlowMode", {{"type", "SphereCollider"}, {"radius", 40}}),
          Trigger("CheckLadder", kHover, "LadderCheck", {{"type", "BoxCollider"}, {"size", {5, 4, 5}}, {"center", {0, 1.5, 0}}}),
          Trigger("Star1", {0, 20, 0}, "RescueHeliStar", {{"type", "SphereCollider"}, {"radius", 3}}),
          Trigger("Star2", {0, 20, 50}, "RescueHeliStar", {{"type", "SphereCollider"}, {"radius", 3}}),
          {{"name", "Beacon1pos"}, {"position", {kHover.x, 0, kHover.z}}},
          {{"name", "Beacon2pos"}, {"position", {0, 0, 0}}}}}};
    // The storm hangs below Content/Mission, so destroying Content takes it away together with the
    // mission.
    if (storm) mission["children"].push_back({{"name", "Storm"}, {"components", {{{"type", "TempestSimple"}}}}});
    json pad = {{"name", "EndMission"}, {"components", {{{"type", "Clignote"}, {"isWarning", false}}}}};
    return {{"name", "RescueRules"},
            {"objects",
             {{{"name", "Localization"}, {"components", {{{"type", "FPLocalization"}}}}},
              player,
              {{"name", "Main Camera"}, {"components", {{{"type", "Write"}}}}},
              {{"name", "Missions"}, {"components", {{{"type", "RescueManagerProbe"}}}}},
              {{"name", "Beacon"}},
              {{"name", "Content"}, {"children", {mission, pad}}}}}};
}

// Config::currentMISSION points at the record member, so a test can still change a field such as
// opt1 between SetUp and Load. The main pointer is set by Load and is good for as long as the
// mission object lives.
struct RescueFixture : ::testing::Test {
    OneMission record;
    RescueHeli* main = nullptr;
    void SetUp() override {
        Config::ResetForTests();
        EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.lang = "en";
        Engine::Init(o);
        record.Id = 2;
        record.Type = Config::typeRescueHeli;
        record.HasSB = true;
        // Scores needed for three and for two stars: with these values a score of 2 gives three, 1
        // gives two and 0 still gives one.
        record.star3 = 2;
        record.star2 = 1;
        record.opt1 = 1;
        Config::currentMISSION = &record;
    }
    void TearDown() override {
        Engine::Shutdown();
        Config::ResetForTests();
    }
    // Two frames run before the mission is looked up, so that its components have started. A
    // failed ASSERT in here returns from Load but not from the test that called it.
    void Load(bool storm = false) {
        ASSERT_TRUE(SceneManager::LoadSceneFromJson(Scene(storm), "rescue-rules"));
        Config::Step = Config::stepInGame;
        Frames(2);
        main = GameObject::Find("Mission")->GetComponent<RescueHeli>();
        ASSERT_NE(main, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(kDt);
    }
    // Counts whole frames and drops a remainder: 1.5 s is 75 frames of 0.02 s.
    void Seconds(float s) { Frames(int(s / kDt)); }
    // Looks among inactive objects too, since the tests ask about things that are hidden at the
    // time, such as CheckLadder or the person's Body.
    GameObject* Obj(const std::string& path) { return GameObject::FindIncludingInactive(path); }
    Transform* Heli() { return GameObject::Find("Player")->transform(); }
    // A jump, not a flight: zones between the old and the new place are not touched. The frames
    // afterwards give physics time to report the overlap and the mission time to react.
    void Put(Vec3 p) {
        Heli()->SetPosition(p);
        Frames(3);
    }
    // Going away again ends the overlap, so a later visit to the same place counts as a new entry.
    void Visit(Vec3 p) {
        Put(p);
        Put(kAway);
    }
    ManBrain* Man() { return Obj("Content/Mission/Man")->GetComponent<ManBrain>(); }
    Ladder* TheLadder() { return Obj("Content/Mission/Ladder")->GetComponent<Ladder>(); }
    Write* Writer() { return GameObject::Find("Main Camera")->GetComponent<Write>(); }
    std::vector<std::string>& Calls() { return GameObject::Find("Missions")->GetComponent<RescueManagerProbe>()->calls; }
};

// One rescue from start to finish in a single test, because each stage depends on the state the
// one before it left behind.
TEST_F(RescueFixture, FromTheMarkerToThePersonAboardAndTheLivePad) {
    Load();
    EXPECT_EQ(main->Step, RescueHeli::stepIntro);
    EXPECT_EQ(main->manwoman, "woman");  // opt1 = 1
    Visit(kHover);  // zones during the intro change nothing
    EXPECT_EQ(main->Step, RescueHeli::stepIntro);
    Seconds(10.5f);  // no tap: the intro ends by itself
    ASSERT_EQ(main->Step, RescueHeli::stepGoBeacon);
    EXPECT_EQ(Writer()->msgTopLeft, "Fly to the injured woman");
    EXPECT_FALSE(Obj("Content/Mission/CheckLadder")->activeSelf());  // hidden until the slow zone

    Visit({0, 20, 0});  // the first star
    EXPECT_EQ(Config::currentScore, 1);
    Visit({0, 20, 50});  // the second is not shown before the pick-up
    EXPECT_EQ(Config::currentScore, 1);

    // The distance to the zone's centre is sqrt(20² + 30²), about 36 and so within 40, while the
    // helicopter's box stays far above the check zone's top at 7.3.
    Put(kHover + Vec3(0, 20, -30));  // inside the slow zone, above the check zone
    EXPECT_EQ(main->Step, RescueHeli::stepSlowMode);
    EXPECT_TRUE(Obj("Content/Mission/CheckLadder")->activeSelf());
    // Raised by 0.5 the helicopter's box spans y 4.8 to 6.8, wholly inside the check zone's 3.3 to
    // 7.3.
    Put(kHover + Vec3(0, 0.5f, 0));
    ASSERT_EQ(main->Step, RescueHeli::stepManClimbLadder);
    EXPECT_FLOAT_EQ(Heli()->position().x, kHover.x);  // snapped to the zone
    EXPECT_FALSE(Obj("Content/EndMission")->GetComponent<Clignote>()->isWarning);  // not before the pick-up

    // The ladder pays out to its working length, the person walks to it and climbs.
    bool walked = false;
    // Single frames, because the walk (stepAnim 2) is a passing state that a look at the end would
    // miss. The limit is 2000 frames, or 40 s; running into it fails the ASSERT below.
    for (int i = 0; i < 50 * 40 && main->Step != RescueHeli::stepGoBack; ++i) {
        Frames(1);
        walked |= Man()->stepAnim == 2;
    }
    ASSERT_EQ(main->Step, RescueHeli::stepGoBack);
    EXPECT_TRUE(walked);
    EXPECT_GE(TheLadder()->Segments(), 9);
    EXPECT_EQ(Man()->stepAnim, 10);
    EXPECT_FALSE(Obj("Content/Mission/Man/Body")->activeSelf());
    EXPECT_TRUE(Obj("Content/EndMission")->GetComponent<Clignote>()->isWarning);
    EXPECT_TRUE(Obj("Content/Mission/Star2")->activeSelf());

    // Winding in again, down to the one segment at the hook.
    Seconds(40.f);
    EXPECT_EQ(TheLadder()->Segments(), 1);

    // The same place that gave nothing before the pick-up now counts, since the star has been
    // shown.
    Visit({0, 20, 50});
    EXPECT_EQ(Config::currentScore, 2);
    // Called directly instead of landing on the pad. It works out the result and sets the person
    // down, but does not itself ask the manager for the win, hence the empty list at the end.
    main->MissionOK();
    EXPECT_EQ(Config::winNbStar, 3);
    EXPECT_EQ(Config::winScore, "2");
    EXPECT_EQ(Man()->stepAnim, 11);  // out beside the helicopter, walking away
    EXPECT_TRUE(Obj("Content/Mission/Man/Body")->activeSelf());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(RescueFixture, StarsFromTheCollectedCount) {
    Load();
    // MissionOK can be repeated on one mission because it takes the stars afresh from
    // currentScore. The score is a float, yet its text must come out whole: "2", not "2.000000".
    for (auto [score, stars] : {std::pair{0, 1}, {1, 2}, {2, 3}}) {
        Config::currentScore = float(score);
        main->MissionOK();
        EXPECT_EQ(Config::winNbStar, stars) << score;
        EXPECT_EQ(Config::winScore, std::to_string(score));
    }
}

TEST_F(RescueFixture, TouchingThePersonBeforeTheLadderKillsThemAndLoses) {
    // Must come before Load, as the mission picks its wording from opt1 when it starts.
    record.opt1 = 0;
    Load();
    EXPECT_EQ(main->manwoman, "man");
    // No wait for the intro to end: touching the person counts even then. At ground level the
    // helicopter's box spans y 0.5 to 2.5 and overlaps the capsule, which reaches 1.85.
    Put(kFeet);
    EXPECT_EQ(Man()->stepAnim, -1);
    EXPECT_TRUE(Calls().empty());  // one second of the death first
    Seconds(1.2f);
    EXPECT_EQ(Calls(), std::vector<std::string>{"LostMission"});
    EXPECT_TRUE(Writer()->hasFailedExplication);
    EXPECT_EQ(Writer()->failedExplication, "You hit the man with the helicopter!");
    EXPECT_TRUE(main->isFinnished);
}

TEST_F(RescueFixture, OnceWalkingToTheLadderThePersonCannotBeHurt) {
    Load();
    Seconds(10.5f);
    Put(kHover + Vec3(0, 20, -30));
    Put(kHover + Vec3(0, 0.5f, 0));
    for (int i = 0; i < 50 * 20 && Man()->stepAnim != 2; ++i) Frames(1);
    ASSERT_EQ(Man()->stepAnim, 2);
    // The same overlap that is deadly in the test above, this time at wherever the person has
    // walked to.
    Put(Man()->transform()->position());
    EXPECT_NE(Man()->stepAnim, -1);
    // Longer than the one second between a death and LostMission, so a delayed loss would show up
    // here.
    Seconds(1.5f);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(RescueFixture, SecondButtonTogglesTheLadder) {
    Load();
    // Pressed during the intro already; the 12 s that follow cover both the rest of the intro and
    // the ladder's whole descent to 10 segments.
    main->SecondBT();
    Seconds(12.f);
    EXPECT_TRUE(TheLadder()->isLadderReady);
    EXPECT_EQ(TheLadder()->Segments(), 10);
    // Already paid out when the zone is reached: the person starts walking on the next frame.
    Put(kHover + Vec3(0, 20, -30));
    // Stands in for flying into the check zone, so the ladder's state is all that decides how soon
    // the person sets off.
    main->EnterLadderCheck();
    Frames(2);
    EXPECT_EQ(Man()->stepAnim, 2);
}

TEST_F(RescueFixture, TheStormDarkensTheSkyBlowsInBurstsAndClearsUp) {
    // Read before Load, because the storm changes both values as soon as it starts.
    const Color fogBefore = RenderSettings::fogColor;
    const float sunBefore = RenderSettings::sunIntensity;
    Load(true);
    auto* storm = Obj("Content/Mission/Storm")->GetComponent<TempestSimple>();
    ASSERT_NE(storm, nullptr);
    // The JSON gives the storm no path to the mission, so it has to find it by itself.
    EXPECT_EQ(storm->myMission.get(), main);
    EXPECT_LT(RenderSettings::sunIntensity, sunBefore);
    // Gusts and calms follow each other.
    Seconds(3.8f);
    EXPECT_NE(storm->isForceForce, 0);
    EXPECT_FLOAT_EQ(storm->isForceRoll, storm->rollforce * float(storm->isForceForce));
    Seconds(3.6f);
    storm->StopForce();
    EXPECT_EQ(storm->isForceForce, 0);
    EXPECT_EQ(storm->isForceRoll, 0.f);
    // Removing the storm must put the old light and fog back. The comparison is exact, so the
    // saved values themselves have to return, not ones blended back towards them.
    Destroy(Obj("Content"));
    Frames(2);
    EXPECT_EQ(RenderSettings::sunIntensity, sunBefore);
    EXPECT_EQ(RenderSettings::fogColor.r, fogBefore.r);
}

}  // namespace
