// The firefighting rules on a small scene: a helicopter stand-in on layer 8 moved by hand with
// its hook "PlayerLadder", a pond of water on layer 4, two fires, the bucket on a short rope of
// jointed bodies, a star and the end pad.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/controls/PlayerMoveCopter2.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/missions/CanadairMain.h"
#include "game/screens/Write.h"

using namespace wf;
using nlohmann::json;

namespace {

class FireManagerProbe : public Component {
public:
    int lost = 0;
    void WinMission() {}
    void LostMission() { ++lost; }
    static void Reflect(TypeBuilder<FireManagerProbe>& t) {
        t.Method("WinMission", &FireManagerProbe::WinMission).Method("LostMission", &FireManagerProbe::LostMission);
    }
};

// Fires at x = 40 and x = 80, the pond around x = -40 (its surface at y = 0), dry ground
// (y = -20 far below, out of reach) everywhere else.
const Vec3 kOnGround{0, -17.6f, -150};
// These points are helicopter positions, not bucket positions. The hook sits 1 m lower and the
// bucket's centre hangs 6.6 m under the hook at rest: from y = 5 that gives 4 and then -2.6,
// inside the pond box, which spans y = -8 to 0.
const Vec3 kOverWater{-40, 5, 0};  // the bucket under the surface
// At y = 14 the bucket's centre hangs near 6.4, just inside the fire's trigger box (y = -1 to 7).
// Raising this point by a metre would lift the centre out of the box.
const Vec3 kOverFire1{40, 14, 0};
const Vec3 kOverFire2{80, 14, 0};
// 49 m above the ground's top and 150 m in z from the pond and both fires: the bucket can hang
// free here, and water poured here reaches no fire.
const Vec3 kAway{0, 30, -150};

// Builds one burning spot. The trigger box is 6 m wide and 8 m high around the fire, and
// snapToSurface is off so the fire stays at y = 0 although the ground lies 19 m below. The braces
// matter: a list of string-led pairs becomes a JSON object, and one more pair of braces around it
// makes an array of one object.
json Fire(const std::string& name, float x) {
    // References are written as full scene paths, so this prefix must match the nesting built in
    // Scene(); renaming M0Content, Mission or AllFire there means changing it here and in Sling().
    const std::string self = "M0Content/Mission/AllFire/" + name;
    return {{"name", name},
            {"position", {x, 0, 0}},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {6, 8, 6}}, {"center", {0, 3, 0}}, {"isTrigger", true}},
              {{"type", "CanadairFire"}, {"effect1", self + "/Flames"}, {"snapToSurface", false}}}},
            {"children",
             {{{"name", "Flames"}, {"components", {{{"type", "ParticleSystem"}}}}},
              {{"name", "ColFire"}, {"components", {{{"type", "Light"}}}}}}}};
}

// Builds the rope as a chain of bodies: a kinematic top, two links and the bucket, each jointed to
// the one before. It starts inactive, so the tests can watch it come out. ropeLength 7.2 is the
// depth of WaterLevel under FirstJoin (6.6 + 0.6); change the link positions and this value has to
// follow.
json Sling() {
    // The anchor is in the body's own space and has to meet the lower end of the body above. Link2
    // at -4.5 with anchor 1.5 joins at -3, where Link1 (centre -1.5, half length 1.5) ends; the
    // bucket at -6.6 with 0.6 joins at -6, the end of Link2. Anchors that miss would make the
    // chain start under strain.
    auto joint = [](const std::string& to, float up) {
        return json{{"type", "ConfigurableJoint"}, {"connectedBody", to}, {"anchor", {0, up, 0}},
                    {"xMotion", 0}, {"yMotion", 0}, {"zMotion", 0},
                    {"angularXMotion", 2}, {"angularYMotion", 2}, {"angularZMotion", 2}};
    };
    const std::string s = "M0Content/Mission/Sling/";
    return {{"name", "Sling"},
            {"active", false},
            {"position", {0, 50, -150}},
            {"children",
             {{{"name", "FirstJoin"}, {"components", {{{"type", "Rigidbody"}, {"isKinematic", true}}}}},
              {{"name", "Link1"},
               {"position", {0, -1.5, 0}},
               {"components", {{{"type", "Rigidbody"}, {"mass", 2}, {"drag", 0.3}}, joint(s + "FirstJoin", 1.5)}}},
              {{"name", "Link2"},
               {"position", {0, -4.5, 0}},
               {"components", {{{"type", "Rigidbody"}, {"mass", 2}, {"drag", 0.3}}, joint(s + "Link1", 1.5)}}},
              {{"name", "Bucket"},
               {"position", {0, -6.6, 0}},
               {"components",
                {{{"type", "Rigidbody"}, {"mass", 30}, {"drag", 0.3}, {"angularDrag", 2}},
                 {{"type", "CapsuleCollider"}, {"radius", 0.8}, {"height", 1.4}},
                 joint(s + "Link2", 0.6),
                 {{"type", "Bucket"}, {"firstJoin", s + "FirstJoin"}, {"sling", "M0Content/Mission/Sling"},
                  {"reach", s + "Reach"}, {"ropeLength", 7.2}}}},
               {"children",
                {{{"name", "WaterLevel"}, {"position", {0, -0.6, 0}}},
                 {{"name", "WaterFall"},
                  {"components",
                   {{{"type", "ParticleSystem"}, {"playOnAwake", false}}, {{"type", "AudioSource"}}}}}}}},
              {{"name", "Reach"},
               {"layer", 14},
               {"components",
                {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                 {{"type", "BoxCollider"}, {"size", {3, 16, 3}}, {"center", {0, -8, 0}}, {"isTrigger", true}}}}}}}};
}

// Assembles the whole world as JSON. The object names are part of the contract: the fixture finds
// "Player", "Mission", "Main Camera" and "EndMission" by name, and the component references use
// the M0Content paths.
json Scene() {
    // The body is kinematic and without gravity, so the helicopter stays exactly where MoveTo puts
    // it and the bucket's weight cannot drag it down.
    json player = {{"name", "Player"},
                   {"layer", 8},
                   {"position", {kOnGround.x, kOnGround.y, kOnGround.z}},
                   {"components",
                    {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                     {{"type", "BoxCollider"}, {"size", {2, 2, 4}}},
                     {{"type", "PlayerMoveCopter2"}}}},
                   {"children", {{{"name", "PlayerLadder"}, {"position", {0, -1, 0}}}}}};
    json pond = {{"name", "Water"},
                 {"layer", 4},
                 {"position", {-40, 0, 0}},
                 {"components", {{{"type", "BoxCollider"}, {"size", {20, 8, 20}}, {"center", {0, -4, 0}}, {"isTrigger", true}}}}};
    // The box is 2 m thick around y = -20, so its top is at -19; the helicopter's box at kOnGround
    // ends at -18.6, just above it.
    json ground = {{"name", "Ground"},
                   {"layer", 9},
                   {"position", {0, -20, 0}},
                   {"components", {{{"type", "BoxCollider"}, {"size", {1000, 2, 1000}}}}}};
    // Placed at z = 60, off the routes to the pond and the fires, which stay at z = 0 or below; no
    // other test picks it up by accident.
    json star = {{"name", "Star1"},
                 {"position", {0, 20, 60}},
                 {"components", {{{"type", "SphereCollider"}, {"radius", 2}, {"isTrigger", true}}, {{"type", "CanadairStar"}}}}};
    // WaterFall and audioWaterfall share one path because the particle system and the sound sit on
    // the same object.
    json mission = {{"name", "Mission"},
                    {"components",
                     {{{"type", "CanadairMain"},
                       {"myBucket", "M0Content/Mission/Sling/Bucket"},
                       {"WaterFall", "M0Content/Mission/Sling/Bucket/WaterFall"},
                       {"audioWaterfall", "M0Content/Mission/Sling/Bucket/WaterFall"},
                       {"waterLevel", "M0Content/Mission/Sling/Bucket/WaterLevel"}},
                      {{"type", "AudioSource"}}}},
                    {"children", {{{"name", "AllFire"}, {"children", {Fire("Fire1", 40), Fire("Fire2", 80)}}}, Sling(), star}}};
    json pad = {{"name", "EndMission"},
                {"position", {0, 0, 160}},
                {"components", {{{"type", "Clignote"}, {"isWarning", false}}}}};
    return {{"name", "FireRules"},
            {"objects",
             {{{"name", "Localization"}, {"components", {{{"type", "FPLocalization"}}}}},
              player,
              pond,
              ground,
              {{"name", "Main Camera"}, {"components", {{{"type", "Write"}}}}},
              {{"name", "Missions"}, {"components", {{{"type", "FireManagerProbe"}}}}},
              {{"name", "M0Content"}, {"children", {mission, pad}}}}}};
}

// Gives each test a fresh engine, scene and mission record. Config::currentMISSION points at the
// record member, which therefore has to live until TearDown is done; main and bucket belong to the
// scene and are dead after Engine::Shutdown.
struct FireFixture : ::testing::Test {
    OneMission record;
    CanadairMain* main = nullptr;
    Bucket* bucket = nullptr;

    // The order counts: Config is reset before the engine starts, the mission record is in place
    // before the scene's components load, and the game steps are set before the first frames run.
    // A failed ASSERT here skips the test body, so the tests can use main and bucket without
    // checking them.
    void SetUp() override {
        Config::ResetForTests();
        EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.lang = "en";
        Engine::Init(o);
        record.Id = 14;
        record.Type = Config::typeCanadair;
        record.HasSB = true;
        // The number of collected stars needed for each result: two give three stars, one gives
        // two, none still gives one.
        record.star3 = 2;
        record.star2 = 1;
        Config::currentMISSION = &record;
        ASSERT_TRUE(SceneManager::LoadSceneFromJson(Scene(), "fire-rules"));
        Config::Step = Config::stepInGame;
        Config::MissionStep = Config::mstepInGame;
        Frames(2);
        main = GameObject::Find("Mission")->GetComponent<CanadairMain>();
        ASSERT_NE(main, nullptr);
        bucket = main->myBucket.get();
        ASSERT_NE(bucket, nullptr);
    }
    void TearDown() override {
        Engine::Shutdown();
        Config::ResetForTests();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(1.f / 50.f);
    }
    // Rounds instead of truncating, so a float product just under a whole number does not lose a
    // frame: 1.3 s is 65 frames.
    void Seconds(float s) { Frames(int(std::lround(s * 50.f))); }
    Transform* Heli() { return GameObject::Find("Player")->transform(); }
    // Flies the stand-in to a point in small steps, so the bucket follows on its rope, and lets
    // it settle there.
    void MoveTo(Vec3 p, float settle = 3.f) {
        const Vec3 from = Heli()->position();
        // 5 m/s across, 3 m/s down: a rope cannot push its bucket down faster than it falls.
        const int steps = std::max({1, int(glm::length(p - from) / 0.1f), int((from.y - p.y) / 0.06f)});
        // Six metres straight down need 60 steps by distance but 100 by descent, so the move takes
        // 100 frames, or 2 s. In a climb the descent term is negative and drops out. Each position
        // is computed from the start point, so rounding errors do not add up.
        for (int i = 1; i <= steps; ++i) {
            Heli()->SetPosition(from + (p - from) * (float(i) / float(steps)));
            Frames(1);
        }
        Seconds(settle);
    }
    // Calls the second button's handler directly. It is a toggle: one press opens the bucket and
    // the next closes it, so tests have to keep their presses paired.
    void Press() { GameObject::Find("Player")->GetComponent<PlayerMoveCopter2>()->SecondBT(); }
    // Inside the fixture this hides the free Fire() that builds the JSON. The number is the name's
    // suffix, from 1, and inactive objects are searched too, so a fire can still be looked up if
    // it has been switched off.
    CanadairFire* Fire(int i) {
        return GameObject::FindIncludingInactive("M0Content/Mission/AllFire/Fire" + std::to_string(i))
            ->GetComponent<CanadairFire>();
    }
    // Looks at the particle system, not at isVidange, so a test can check that the visible water
    // agrees with the rule's own flag.
    bool Pouring() { return main->WaterFall->isEmitting(); }
    Write* Text() { return GameObject::Find("Main Camera")->GetComponent<Write>(); }
    // A full bucket, fetched from the pond.
    void Fill() {
        // Comes in above the surface first, so the bucket enters the pond from the top. At 0.14 a
        // second an empty bucket needs a little over 7 s, and the 10 s stay leaves a margin.
        MoveTo(kOverWater + Vec3(0, 6, 0), 1.f);
        MoveTo(kOverWater, 10.f);
        MoveTo(kOverWater + Vec3(0, 8, 0), 1.f);
        ASSERT_FLOAT_EQ(main->FillwaterCL, 1.f);
    }
};

}  // namespace

// Registers the probe so that the scene's "type": "FireManagerProbe" can be resolved when the JSON
// is loaded.
WF_COMPONENT(FireManagerProbe)

TEST_F(FireFixture, TheBucketUnrollsUnderTheHookAndSwingsOnItsRope) {
    ASSERT_FALSE(bucket->deployed) << "stowed while the helicopter stands on the ground";
    // The hook is then at -13.6, and a rope of 7.2 m would reach -20.8, below the ground's top at
    // -19.
    MoveTo(kOnGround + Vec3(0, 5, 0), 1.f);
    ASSERT_FALSE(bucket->deployed) << "too low for the bucket to hang clear";
    MoveTo(kAway, 1.f);
    ASSERT_TRUE(bucket->deployed) << "high over the ground, the sling comes out";
    const Vec3 hook = GameObject::Find("PlayerLadder")->transform()->position();
    const Vec3 b = bucket->transform()->position();
    EXPECT_NEAR(b.x, hook.x, 0.3f);
    EXPECT_NEAR(b.z, hook.z, 0.3f);
    EXPECT_NEAR(hook.y - b.y, 6.4f, 0.5f) << "it hangs a rope's length below";

    // A quick sideways move: the bucket trails behind, then swings back under the hook.
    float lag = 0.f;
    const Vec3 from = Heli()->position();
    // 0.4 m a frame is 20 m/s, four times the pace of MoveTo, which is slow on purpose to keep the
    // bucket under the hook.
    for (int i = 1; i <= 50; ++i) {
        Heli()->SetPosition(from + Vec3(0.4f * float(i), 0, 0));
        Frames(1);
        lag = std::max(lag, Heli()->position().x - bucket->transform()->position().x);
    }
    EXPECT_GT(lag, 1.f);
    // It swings on (a chain of links is no simple pendulum) and the swing dies down.
    float early = 0.f, late = 0.f;
    // Compares the widest swing of the first 10 s with that of the last 10 s of 30. Taking the
    // maximum over a long window keeps the result independent of where in its swing the bucket
    // happens to be.
    for (int k = 0; k < 30 * 50; ++k) {
        Frames(1);
        const float off = std::abs(bucket->transform()->position().x - Heli()->position().x);
        if (k < 10 * 50) early = std::max(early, off);
        if (k >= 20 * 50) late = std::max(late, off);
    }
    EXPECT_GT(early, 2.f);
    EXPECT_LT(late, early * 0.5f);
}

TEST_F(FireFixture, FillsOnlyInWaterAndTheSecondButtonReleasesIt) {
    MoveTo(kAway, 1.f);
    Press();
    EXPECT_FALSE(main->isVidange) << "an empty bucket has nothing to release";
    EXPECT_FALSE(Pouring());

    // Dipped for 3 s: about 0.14 a second.
    MoveTo(kOverWater + Vec3(0, 6, 0), 1.f);
    EXPECT_FALSE(bucket->isWatter);
    EXPECT_FLOAT_EQ(main->FillwaterCL, 0.f) << "above the water nothing comes in";
    MoveTo(kOverWater, 0.f);
    Seconds(0.5f);
    ASSERT_TRUE(bucket->isWatter);
    // The level is read once the bucket is already in the water, so the time it takes to sink in
    // does not count towards the rate.
    const float before = main->FillwaterCL;
    Seconds(3.f);
    EXPECT_LE(main->FillwaterCL - before, 0.42f + 1e-3f) << "0.14 a second while under the surface";
    EXPECT_GT(main->FillwaterCL - before, 0.3f);
    Press();
    Frames(1);
    EXPECT_FALSE(main->isVidange) << "in the water the release stops at once";
    // With the 3 s before, this makes 9 s at 0.14, or 1.26 on its own; the exact 1 below shows
    // that the level is capped.
    Seconds(6.f);
    EXPECT_FLOAT_EQ(main->FillwaterCL, 1.f);
    MoveTo(kOverWater + Vec3(0, 8, 0), 1.f);
    EXPECT_FALSE(bucket->isWatter) << "lifted out";

    Press();
    EXPECT_TRUE(main->isVidange);
    EXPECT_TRUE(Pouring());
    Seconds(5.f);
    EXPECT_NEAR(main->FillwaterCL, 0.8f, 0.02f) << "0.04 a second: a full bucket pours for 25 s";
    Press();
    EXPECT_FALSE(main->isVidange);
    EXPECT_FALSE(Pouring());
    Seconds(2.f);
    EXPECT_NEAR(main->FillwaterCL, 0.8f, 0.02f) << "closed, the bucket keeps its water";

    // Poured to the last drop, it closes by itself.
    Press();
    // The 0.8 left lasts 20 s at 0.04 a second; one second more shows that the level stops at
    // zero.
    Seconds(21.f);
    EXPECT_FLOAT_EQ(main->FillwaterCL, 0.f);
    EXPECT_FALSE(main->isVidange);
    EXPECT_FALSE(Pouring());
}

TEST_F(FireFixture, AFireBurnsOutAfterItsTimeUnderTheWaterAndKeepsWhatItLost) {
    Fill();
    CanadairFire* f1 = Fire(1);
    // Over the fire but not pouring: nothing happens.
    MoveTo(kOverFire1, 5.f);
    EXPECT_TRUE(f1->isPlayerIn);
    EXPECT_FLOAT_EQ(f1->isLife, 1.f);
    EXPECT_EQ(Config::currentScore2, 1.f) << "the HUD says the water is above a fire";

    // Pouring somewhere else: nothing either.
    MoveTo(kAway, 1.f);
    EXPECT_EQ(Config::currentScore2, 0.f);
    Press();
    Seconds(1.f);
    Press();
    EXPECT_FLOAT_EQ(f1->isLife, 1.f);

    // 1.3 s over it: half its life.
    MoveTo(kOverFire1, 5.f);
    Press();
    // Half a life in 1.3 s means 2.6 s for a whole one, and the 0.03 tolerance allows about four
    // frames of slack.
    Seconds(1.3f);
    Press();
    EXPECT_NEAR(f1->isLife, 0.5f, 0.03f);
    MoveTo(kAway, 1.f);
    EXPECT_NEAR(f1->isLife, 0.5f, 0.03f) << "leaving the zone keeps what is left";
    EXPECT_FALSE(f1->isOut());

    MoveTo(kOverFire1, 5.f);
    Press();
    // The remaining half needs another 1.3 s. Had the fire recovered while the helicopter was
    // away, 1.5 s would not put it out.
    Seconds(1.5f);
    EXPECT_TRUE(f1->isOut());
    EXPECT_FALSE(f1->effect1->isEmitting()) << "the flames are stopped";
    EXPECT_FALSE(f1->colfire->activeSelf());
    // The helicopter is still hovering in the zone, so the flag is cleared by the fire going out,
    // not by leaving.
    EXPECT_FALSE(f1->isPlayerIn);
    EXPECT_EQ(main->nbFireExtinguish, 1);
    EXPECT_FALSE(main->isFinnished);
    EXPECT_FLOAT_EQ(Fire(2)->isLife, 1.f) << "the other fire burns on";
}

TEST_F(FireFixture, TheFireCountShowsFiveSecondsAfterTheFirstDipThenThePadGoesLive) {
    auto* pad = GameObject::Find("EndMission")->GetComponent<Clignote>();
    EXPECT_EQ(Text()->msgTopLeft, "Fill the bucket with water");
    MoveTo(kOverWater + Vec3(0, 6, 0), 3.f);
    // Down slowly until the bucket touches the water.
    for (int i = 0; i < 400 && !bucket->isWatter; ++i) {
        // 0.04 m a frame catches the first touch closely, which matters because the five seconds
        // run from it. The 400 frames cap the descent at 16 m, so a bucket that never gets wet
        // fails the check below instead of looping on.
        Heli()->SetPosition(Heli()->position() - Vec3(0, 0.04f, 0));
        Frames(1);
    }
    ASSERT_TRUE(bucket->isWatter);
    // 4.8 s and then 0.4 s more put one check on each side of the five-second mark.
    Seconds(4.8f);
    EXPECT_EQ(Text()->msgTopLeft, "Fill the bucket with water");
    Seconds(0.4f);
    EXPECT_EQ(Text()->msgTopLeft, "Fires put out : 0 / 2");
    MoveTo(kOverWater, 5.f);

    MoveTo(kOverWater + Vec3(0, 8, 0), 1.f);
    MoveTo(kOverFire1, 5.f);
    Press();
    // Longer than the 2.6 s a fire lasts under the water; the 1.1 s after it covers one refresh of
    // the text.
    Seconds(3.f);
    Press();
    Seconds(1.1f);
    EXPECT_EQ(Text()->msgTopLeft, "Fires put out : 1 / 2") << "refreshed every second";
    EXPECT_FALSE(pad->isWarning);

    MoveTo(kOverFire2, 5.f);
    Press();
    Seconds(3.f);
    EXPECT_TRUE(main->isFinnished);
    EXPECT_TRUE(pad->isWarning);
    EXPECT_EQ(Text()->msgTopLeft, "Land on the helipad");
    // Long enough for two refreshes, so a count still running would have overwritten the landing
    // text.
    Seconds(2.f);
    EXPECT_EQ(Text()->msgTopLeft, "Land on the helipad") << "the count stopped";
}

TEST_F(FireFixture, StarsComeFromTheCollectedCount) {
    struct Case {
        int collected, stars;
        const char* shown;
    } cases[] = {{2, 3, "2"}, {1, 2, "1"}, {0, 1, "0"}};
    // MissionOK is called directly with the count set by hand, so the star thresholds are tested
    // without flying; the record's star3 = 2 and star2 = 1 decide the results.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collected);
        Config::currentScore = float(c.collected);
        main->MissionOK();
        EXPECT_EQ(Config::winNbStar, c.stars);
        EXPECT_EQ(Config::winScore, c.shown);
    }
    // A star counts once.
    Config::currentScore = 0;
    // In, 20 m away and in again: the second pass would raise the count to 2 if a collected star
    // could be taken twice.
    MoveTo({0, 20, 60}, 0.5f);
    MoveTo({0, 20, 40}, 0.5f);
    MoveTo({0, 20, 60}, 0.5f);
    EXPECT_EQ(Config::currentScore, 1.f);
}

TEST_F(FireFixture, ALostMissionStopsTheWaterAndDropsTheBucket) {
    Fill();
    Press();
    ASSERT_TRUE(main->isVidange);
    // Setting the step by hand stands in for a crash; the two frames let the components notice it.
    Config::Step = Config::stepFinFailed;
    Frames(2);
    EXPECT_FALSE(main->isVidange);
    EXPECT_FALSE(Pouring());
    // FirstJoin is kinematic in the scene, which is what holds the rope up; once it is dynamic,
    // the whole chain falls.
    auto* top = bucket->firstJoin->gameObject()->GetComponent<Rigidbody>();
    EXPECT_FALSE(top->isKinematic) << "the rope lets go of the hook";
    const float y = bucket->transform()->position().y;
    Seconds(1.f);
    // A free fall covers almost 5 m in the first second, so 2 m leaves room for drag. The pond is
    // a trigger and does not stop the bucket.
    EXPECT_LT(bucket->transform()->position().y, y - 2.f) << "and the bucket falls";
    const float left = main->FillwaterCL;
    Seconds(1.f);
    EXPECT_FLOAT_EQ(main->FillwaterCL, left);
}

TEST_F(FireFixture, TheWaterGaugeSitsUnderBothScoreLines) {
    Text()->InstructionEnd();  // the gauge gives way to an instruction line
    Config::showGUI = true;
    Frames(2);
    const Rect line1 = Text()->labelRectLeft;
    ASSERT_GT(line1.height, 0.f) << "the score lines are shown";
    // The second line ("above a fire") is as tall as the first and starts a ratio below it.
    const float line2Bottom = line1.y + 2.f * line1.height + Config::WidthRatio;
    EXPECT_GE(main->rectTexture.y, line2Bottom - 0.01f);
    EXPECT_FLOAT_EQ(main->rectTextureFill.y, main->rectTexture.y);
}
