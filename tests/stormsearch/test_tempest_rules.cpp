// The storm summit on a small scene: a helicopter stand-in on layer 8 moved by hand (its ground
// flag set by hand), a manager stand-in, the summit zone with the cylinders, two stars, the end
// pad and the storm.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/missions/TempestMain.h"
#include "game/screens/Write.h"
#include "MissionScene.h"

using namespace wf;
using nlohmann::json;


// A storm stand-in with the gust cycle's two methods: a gust, then calm again after 3 s.
class StormProbe : public Component {
public:
    int isForceForce = 0;
    int gusts = 0;
    void ForceForce() {
        isForceForce = 1;
        ++gusts;
        Invoke("StopForce", 3.f);
    }
    // Calm lasts 1 s before the next gust. After a first call to either method the two keep
    // scheduling each other, a 4 s cycle that runs on until the pending call is cancelled.
    void StopForce() {
        isForceForce = 0;
        Invoke("ForceForce", 1.f);
    }
    // The names match the strings passed to Invoke above, so renaming a method means changing
    // both.
    static void Reflect(TypeBuilder<StormProbe>& t) {
        t.Method("ForceForce", &StormProbe::ForceForce).Method("StopForce", &StormProbe::StopForce);
    }
};
WF_COMPONENT(StormProbe)

namespace {

// Clear of the summit zone and both stars; the helicopter starts here and returns here to leave a
// trigger.
const Vec3 kAway{0, 40, -300};
const Vec3 kSummit{0, 100, 200};

// The collider is taken by value, so marking it as a trigger leaves the caller's JSON alone.
json Trigger(const std::string& name, Vec3 p, const std::string& type, json collider, bool active = true) {
    collider["isTrigger"] = true;
    json o = {{"name", name}, {"position", {p.x, p.y, p.z}}, {"components", {{{"type", type}}, collider}}};
    if (!active) o["active"] = false;
    return o;
}

json Scene() {
    // Kinematic and without gravity, the body stays where Put places it.
    json player = {{"name", "Player"},
                   {"layer", 8},
                   {"position", {kAway.x, kAway.y, kAway.z}},
                   {"components",
                    {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                     {{"type", "BoxCollider"}, {"size", {2, 2, 4}}},
                     {{"type", "HelicopterController"}}}}};
    // The mission finds its objects by full scene path, so renaming a child means changing its
    // path here too. Star2 is not marked inactive, yet the first test expects it hidden during the
    // intro: hiding it is the mission's work.
    json mission = {
        {"name", "Mission"},
        {"components",
         {{{"type", "TempestMain"},
           {"Colis", "Content/Mission/Cylinders"},
           {"Star2", "Content/Mission/Star2"},
           {"myBeacon", "Content/Beacon"},
           {"beaconPos2", "Content/EndMission/BeaconPos2"},
           {"CameraFirstPos", "Content/Mission/CameraFirstPos"}}}},
        {"children",
         {{{"name", "Cylinders"}, {"position", {kSummit.x + 4, kSummit.y, kSummit.z}}},
          {{"name", "CameraFirstPos"}, {"position", {-40, 130, 160}}},
          Trigger("SummitZone", kSummit, "TempestSlowmode", {{"type", "BoxCollider"}, {"size", {30, 30, 30}}}),
          Trigger("Star1", {0, 40, 0}, "TempestStar", {{"type", "SphereCollider"}, {"radius", 3}}),
          Trigger("Star2", {0, 60, 100}, "TempestStar", {{"type", "SphereCollider"}, {"radius", 3}}),
          {{"name", "Storm"}, {"components", {{{"type", "StormProbe"}}}}}}}};
    // The warning light starts off so that a test can see the mission switch it on. BeaconPos2 has
    // no offset from the pad, so a beacon moved there has exactly the pad's position.
    json pad = {{"name", "EndMission"},
                {"position", {0, 0, -200}},
                {"components", {{{"type", "Clignote"}, {"isWarning", false}}}},
                {"children", {{{"name", "BeaconPos2"}, {"position", {0, 0, 0}}}}}};
    return {{"name", "TempestRules"},
            {"objects",
             {{{"name", "Localization"}, {"components", {{{"type", "FPLocalization"}}}}},
              player,
              {{"name", "Main Camera"}, {"components", {{{"type", "Write"}}}}},
              {{"name", "Missions"}, {"components", {{{"type", "ManagerProbe"}}}}},
              {{"name", "Content"},
               {"active", false},
               {"children", {mission, pad, {{"name", "Beacon"}, {"position", {kSummit.x, kSummit.y, kSummit.z}}}}}}}}};
}

struct TempestFixture : MissionScene {
    TempestMain* main = nullptr;
    void SetUp() override {
        MissionScene::SetUp();
        // Set before Load so the mission starts with these values. A score of 0 gives one star, 1
        // reaches star2 for two, and 2 reaches star3 for three.
        record.Id = 9;
        record.Type = Config::typeTempest;
        record.star3 = 2;
        record.star2 = 1;
    }
    // Content is inactive in the JSON and is switched on only after the helicopter has run two
    // frames and been marked airborne, so the mission never begins with it on the ground. The main
    // pointer belongs to the loaded scene and is fetched again on each Load.
    void Load() {
        ASSERT_TRUE(SceneManager::LoadSceneFromJson(Scene(), "tempest-rules"));
        Config::Step = Config::stepInGame;
        Frames(2);
        Heli()->IsOnGround = false;
        Obj("Content")->SetActive(true);
        Frames(2);
        main = Obj("Content/Mission")->GetComponent<TempestMain>();
        ASSERT_NE(main, nullptr);
    }
    HelicopterController* Heli() { return GameObject::Find("Player")->GetComponent<HelicopterController>(); }
    StormProbe* Storm() { return Obj("Content/Mission/Storm")->GetComponent<StormProbe>(); }
    // Jumps straight to the point, then runs three frames so that trigger entries and exits are
    // handled before the caller checks anything.
    void Put(Vec3 p) {
        GameObject::Find("Player")->transform()->SetPosition(p);
        Frames(3);
    }
    Write* W() { return GameObject::Find("Main Camera")->GetComponent<Write>(); }
};

TEST_F(TempestFixture, TheIntroEndsAfterTwelveSecondsThenTheStarAndGustsCome) {
    Load();
    EXPECT_TRUE(main->StepIntro);
    EXPECT_FALSE(Obj("Content/Mission/Star2")->activeSelf());
    EXPECT_FALSE(Obj("Content/Beacon")->activeSelf());
    Seconds(11.f);
    EXPECT_TRUE(main->StepIntro) << "a storm's intro runs past the usual 10 s";
    // Now at 12.2 s, which with the check at 11 s brackets the end of the intro.
    Seconds(1.2f);
    ASSERT_FALSE(main->StepIntro);
    EXPECT_TRUE(Obj("Content/Mission/Star2")->activeSelf());
    EXPECT_TRUE(Obj("Content/Beacon")->activeSelf());
    EXPECT_EQ(Storm()->isForceForce, 0) << "calm for a while after the intro";
    // Now at 15.9 s. The probe's gust lasts 3 s, so this passes only if one is blowing at this
    // moment, not if it came and went earlier.
    Seconds(3.7f);
    EXPECT_NE(Storm()->isForceForce, 0);
}

TEST_F(TempestFixture, TheSummitCountsOnlyALandingAndDoesNotSlow) {
    Load();
    Seconds(12.5f);
    // Read after the intro and before entering the zone, as the reference for the unchanged speed
    // below.
    const float topSpeed = Heli()->FORWARD_MAXSPEED;
    // The zone reaches 15 above and below its centre, so 5 up is still inside.
    Put(kSummit + Vec3(0, 5, 0));
    EXPECT_TRUE(main->SlowMode);
    EXPECT_TRUE(Heli()->ForceStopEngine) << "the engine stops at touchdown";
    EXPECT_EQ(Heli()->FORWARD_MAXSPEED, topSpeed);
    EXPECT_EQ(W()->msgTopLeft, "Land next to the oxygen bottles");
    // Out of the zone before touching down: nothing counted.
    Put(kAway);
    EXPECT_FALSE(main->SlowMode);
    // Grounded outside the zone for 4 s, longer than the 3 s loading, so a landing counted by
    // mistake would have hidden the cylinders by now.
    Heli()->IsOnGround = true;
    Seconds(4.f);
    EXPECT_FALSE(main->isFinnished);
    EXPECT_TRUE(Obj("Content/Mission/Cylinders")->activeSelf());

    // Airborne again before re-entering, so the landing happens inside the zone.
    Heli()->IsOnGround = false;
    Put(kSummit + Vec3(0, 5, 0));
    Heli()->IsOnGround = true;
    Frames(2);
    EXPECT_TRUE(main->isFinnished);
    Seconds(2.5f);
    EXPECT_TRUE(Obj("Content/Mission/Cylinders")->activeSelf()) << "loading takes 3 s";
    EXPECT_FALSE(Obj("Content/EndMission")->GetComponent<Clignote>()->isWarning);
    // About 3.2 s after touchdown, just past the loading time.
    Seconds(0.7f);
    EXPECT_FALSE(Obj("Content/Mission/Cylinders")->activeSelf());
    EXPECT_TRUE(Obj("Content/EndMission")->GetComponent<Clignote>()->isWarning);
    EXPECT_EQ(Obj("Content/Beacon")->transform()->position(), Obj("Content/EndMission")->transform()->position());
    // Flying off the summit after the landing keeps it counted.
    Heli()->IsOnGround = false;
    Put(kAway);
    EXPECT_TRUE(main->isFinnished);
}

TEST_F(TempestFixture, StarsOnThePadAndTheGustsStop) {
    struct Case {
        std::vector<Vec3> visits;
        int stars;
    } cases[] = {{{}, 1}, {{{0, 40, 0}}, 2}, {{{0, 40, 0}, {0, 60, 100}, {0, 40, 0}}, 3}};
    // The last case visits the first star twice. Counting it again would make the score 3, and the
    // winScore check would fail even though the star total stayed at three.
    for (const Case& c : cases) {
        Load();
        Seconds(12.5f);
        for (Vec3 p : c.visits) {
            Put(p);
            // Leaving after each visit makes the next one a new trigger entry.
            Put(kAway);
        }
        // Called directly, so the stars are tested without the summit landing.
        main->MissionOK();
        EXPECT_EQ(Config::winNbStar, c.stars) << c.visits.size();
        EXPECT_EQ(Config::winScore, std::to_string(c.stars - 1));
        // No gust starts after the pad.
        Seconds(8.f);
        EXPECT_EQ(Storm()->isForceForce, 0);
        // Each case gets a fresh fixture; the last SetUp is matched by the framework's own
        // TearDown.
        TearDown();
        SetUp();
    }
}

}  // namespace
