// Rocket escapes: every way a vehicle is accounted for (stopped by a rocket, stuck or in the
// water, escaped at the end of its route), the end once all are accounted for, the grading,
// and the loss when none was stopped.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Config.h"
#include "game/core/InitMissions.h"
#include "tests/pursuit/MissionEngine.h"
#include "game/core/Clignote.h"
#include "game/localization/FPLocalization.h"
#include "game/missions/Aimant.h"
#include "game/missions/NoEscapeRocket.h"
#include "game/screens/Write.h"
#include "game/traffic/AIMain.h"

using nlohmann::json;
using namespace wf;

namespace {
// A manager that records how the mission ended.
struct EndProbe : public Component {
    // Counters instead of flags, so that an ending reported twice shows up as 2 and fails the
    // comparison with 1.
    int won = 0, lost = 0;
    void WinMission() { ++won; }
    void LostMission() { ++lost; }
    // The methods are registered under their names because the tests never hand the probe to a
    // mission: it stands in the scene on the object "Missions" and is reached from there.
    static void Reflect(TypeBuilder<EndProbe>& t) {
        t.Method("WinMission", &EndProbe::WinMission);
        t.Method("LostMission", &EndProbe::LostMission);
    }
};
// Makes the type known to the scene loader, which creates the probe from the "type" entry in the
// JSON.
WF_COMPONENT(EndProbe)

struct EscapeFixture : ::testing::Test {
    NoEscapeRocket* mission = nullptr;
    EndProbe* end = nullptr;
    AIMain* cars[3] = {};

    void SetUp() override {
        // This has to come before the scene is loaded: it resets Config, starts the engine and
        // selects the mission whose thresholds the grading needs.
        StartMissionEngine(23);  // 23: three cars, 3 and 2
        json objects = {{{"name", "Missions"}, {"components", {{{"type", "EndProbe"}}}}},
                        {{"name", "Mission"}, {"components", {{{"type", "NoEscapeRocket"}, {"SingleMode", true}}}}}};
        // The cars stand 10 apart and are 2 wide, so they do not touch each other. Gravity is off
        // because the scene has no ground to hold them.
        for (int k = 0; k < 3; ++k)
            objects.push_back({{"name", "Car" + std::to_string(k)},
                               {"position", {k * 10, 0, 0}},
                               {"components",
                                {{{"type", "Rigidbody"}, {"mass", 1000}, {"useGravity", false}},
                                 {{"type", "BoxCollider"}, {"size", {2, 1.5, 4}}},
                                 {{"type", "AIMain"}, {"WaitPlayerStart", false}},
                                 {{"type", "NoEscapeOne"}}}}});
        ASSERT_TRUE(SceneManager::LoadSceneFromJson({{"name", "EscapeTest"}, {"objects", objects}}, "escape-test"));
        mission = GameObject::Find("Mission")->GetComponent<NoEscapeRocket>();
        end = GameObject::Find("Missions")->GetComponent<EndProbe>();
        for (int k = 0; k < 3; ++k) cars[k] = GameObject::Find("Car" + std::to_string(k))->GetComponent<AIMain>();
        Engine::Frame(0.02f);
    }
    void TearDown() override { StopMissionEngine(); }
};
}  // namespace

// The scene is loaded once and the mission restarted for each case. The three events are then
// reported by direct calls, so no car has to drive its route.
TEST_F(EscapeFixture, AllAccountedForEndsTheMissionGradedByThoseStopped) {
    // Each case: which of the three cars are stopped (true) or escape (false), in order.
    struct Case {
        bool stopped[3];
        int won, lost, stars;
    } cases[] = {
        {{true, true, true}, 1, 0, 3},
        {{true, false, true}, 1, 0, 2},
        {{false, true, false}, 1, 0, 1},
        {{false, false, false}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // The scores, the stars and the step are global and still hold the previous case's result,
        // so they are put back before the mission starts again.
        Config::currentScore = Config::currentScore2 = 0;
        Config::winNbStar = 0;
        Config::Step = Config::stepInGame;
        end->won = end->lost = 0;
        mission->Start();  // a fresh run of the same content
        for (int k = 0; k < 3; ++k) {
            // Checked before each of the three events, so an ending after the first or second car
            // is caught. Two stopped of three reach the two-star threshold, a single one still
            // wins with one star, and none at all loses.
            EXPECT_EQ(end->won + end->lost, 0) << "not before every car is accounted for";
            // isOUT(false) reports a stopped car and finishOK one that got away. Both raise
            // currentScore2, the number accounted for; only the first raises currentScore, the
            // number stopped.
            if (c.stopped[k]) mission->isOUT(false);
            else mission->finishOK();
        }
        EXPECT_EQ(end->won, c.won);
        EXPECT_EQ(end->lost, c.lost);
        // The stars are compared only after a win; for a lost case the 0 in the table is not
        // checked.
        if (c.won) { EXPECT_EQ(Config::winNbStar, c.stars); }
    }
}

TEST_F(EscapeFixture, EventsOutsideTheFlyingStateAreIgnored) {
    Config::Step = Config::stepPause;
    mission->isOUT(false);
    mission->finishOK();
    EXPECT_EQ(Config::currentScore2, 0.f);
    // The same call that was ignored during the pause now counts, which shows that the step made
    // the difference and not the event itself.
    Config::Step = Config::stepInGame;
    mission->isOUT(false);
    EXPECT_EQ(Config::currentScore, 1.f);
}

TEST_F(EscapeFixture, EveryWayADriverIsDestroyedCountsItOnceAsStopped) {
    // A rocket reaching the car.
    GameObject* rocket = GameObject::Create("Rocket");
    // The rocket is set up by layer and tag, and the collision is filled in by hand, so the
    // handler can be tested without a flight or a physics step.
    rocket->SetLayer(8);
    rocket->SetTag("Rocket");
    auto* one = cars[0]->GetComponent<NoEscapeOne>();
    // A trigger without a collider must not destroy the car; the hit that follows arrives as a
    // collision.
    one->OnTriggerEnter(nullptr);
    EXPECT_FALSE(one->isDead);
    Collision hit;
    hit.gameObject = rocket;
    one->OnCollisionEnter(hit);
    EXPECT_TRUE(one->isDead);
    EXPECT_TRUE(cars[0]->isFinnish) << "the driver is gone";
    // The rocket hits the same car again. As the car is already dead, the stopped count must stay
    // at 1.
    one->OnCollisionEnter(hit);
    EXPECT_EQ(Config::currentScore, 1.f) << "a second rocket does not count it again";
    // Stuck or fallen into the water: the driver destroys itself.
    cars[1]->CarDestroy();
    // Nobody reported this car to the mission: destroying the driver alone has to raise the count
    // from 1 to 2.
    EXPECT_EQ(Config::currentScore, 2.f);
    // A destroyed car that would still reach the end does not drive there any more.
    cars[0]->Update();
    // Two cars are accounted for, the one hit and the one stuck. Had the destroyed car's update
    // reported an arrival, this would read 3 and the mission would already be over.
    EXPECT_EQ(Config::currentScore2, 2.f);
    // The last one gets away: all accounted for, two stopped.
    mission->finishOK();
    EXPECT_EQ(end->won, 1);
    EXPECT_EQ(Config::winNbStar, 2);
}

// ---- the magnet escape: two cars, 2 stopped for three stars, 1 for two ----

namespace {
// Unlike the rocket escape, this one does not end when the last car is accounted for: the pad
// starts to blink and the win waits for the landing. The fixture therefore also keeps the pad, its
// beacon and the magnet at hand.
struct MagnetEscapeFixture : ::testing::Test {
    NoEscapeMagnet* mission = nullptr;
    EndProbe* end = nullptr;
    Clignote* pad = nullptr;
    GameObject* beacon = nullptr;
    Aimant* magnet = nullptr;
    AIMain* cars[2] = {};
    CanMagnet* loads[2] = {};

    void SetUp() override {
        StartMissionEngine(20);
        // The mission finds the magnet and the beacon by the object names given here, so these
        // must match the names further down. The pad starts with isWarning false, so a later true
        // can only come from the run.
        json objects = {
            {{"name", "Missions"}, {"components", {{{"type", "EndProbe"}}}}},
            {{"name", "Main Camera"}, {"components", {{{"type", "Write"}}}}},
            {{"name", "Mission"},
             {"components", {{{"type", "NoEscapeMagnet"}, {"myRockets", "Magnet"}, {"myBeacon", "Beacon"}}}}},
            {{"name", "Magnet"},
             {"layer", 14},
             {"components", {{{"type", "Rigidbody"}, {"mass", 2}, {"useGravity", false}}, {{"type", "Aimant"}}}}},
            {{"name", "EndMissionCopter"}, {"components", {{{"type", "Clignote"}, {"isWarning", false}}}}},
            {{"name", "Beacon"}}};
        for (int k = 0; k < 2; ++k)
            objects.push_back({{"name", "Car" + std::to_string(k)},
                               {"layer", 11},
                               {"tag", "Aimant"},
                               {"position", {k * 10, 0, 20}},
                               {"components",
                                {{{"type", "Rigidbody"}, {"mass", 1000}, {"useGravity", false}},
                                 {{"type", "BoxCollider"}, {"size", {2, 1.5, 4}}},
                                 {{"type", "AIMain"}, {"WaitPlayerStart", false}},
                                 {{"type", "CanMagnet"}}}}});
        ASSERT_TRUE(SceneManager::LoadSceneFromJson({{"name", "MagnetEscapeTest"}, {"objects", objects}}, "magnet-test"));
        mission = GameObject::Find("Mission")->GetComponent<NoEscapeMagnet>();
        end = GameObject::Find("Missions")->GetComponent<EndProbe>();
        pad = GameObject::Find("EndMissionCopter")->GetComponent<Clignote>();
        magnet = GameObject::Find("Magnet")->GetComponent<Aimant>();
        for (int k = 0; k < 2; ++k) {
            GameObject* g = GameObject::Find("Car" + std::to_string(k));
            cars[k] = g->GetComponent<AIMain>();
            loads[k] = g->GetComponent<CanMagnet>();
        }
        Engine::Frame(0.02f);
        // Looked up after the first frame with the call that also finds inactive objects, because
        // the beacon is expected to be switched off by then.
        beacon = GameObject::FindIncludingInactive("Beacon");
    }
    void TearDown() override { StopMissionEngine(); }
};
}  // namespace

TEST_F(MagnetEscapeFixture, LiftedCarsCountAsStoppedAndThePadBlinksOnceAllAreAccountedFor) {
    ASSERT_NE(beacon, nullptr);
    EXPECT_FALSE(beacon->activeSelf()) << "the beacon waits for the end";
    // Grabbing does the work of a rocket hit here: it takes the driver away and counts the car as
    // stopped, with no separate report to the mission.
    magnet->AttachObject(loads[0]);
    EXPECT_TRUE(cars[0]->isFinnish) << "a grabbed car has no driver any more";
    EXPECT_EQ(Config::currentScore, 1.f);
    EXPECT_FALSE(pad->isWarning) << "one car is still driving";
    // Dropped and grabbed again: still one car.
    magnet->DettachObj();
    // Cleared by hand because no frame runs between the drop and the new grab in which the counter
    // could change.
    loads[0]->countBeforeConnect = 0.f;
    magnet->AttachObject(loads[0]);
    // This count decides when the mission is complete. If the second grab added to it, the pad
    // would blink while the other car is still driving.
    EXPECT_EQ(Config::currentScore2, 1.f);
    magnet->DettachObj();
    loads[1]->countBeforeConnect = 0.f;
    magnet->AttachObject(loads[1]);
    EXPECT_EQ(Config::currentScore, 2.f);
    EXPECT_TRUE(pad->isWarning);
    EXPECT_TRUE(beacon->activeSelf());
    EXPECT_EQ(end->won, 0) << "won by landing on the pad, not at once";
    // The grade is already fixed when the last car is accounted for, although the win has not been
    // reported: two stopped cars reach the three-star threshold.
    EXPECT_EQ(Config::winNbStar, 3);
    EXPECT_EQ(Config::winScore, "2");
}

TEST_F(MagnetEscapeFixture, EachCarIsAccountedForOnceWhateverHappensToItAfterwards) {
    struct Case {
        const char* what;
        bool firstStopped;  // the first car stopped (stuck) rather than escaped
        int stars;          // 0: lost
    } cases[] = {{"escaped, then lifted", false, 2}, {"stuck, then lifted", true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cars, the magnet and the scores all carry state from one case to the next, so each
        // case gets a newly built engine and scene.
        SetUp();
        // A stuck car reports itself through CarDestroy. For an escaped one the test reports the
        // arrival and then ends the driver; the comma keeps both calls in the else branch.
        if (c.firstStopped) cars[0]->CarDestroy();
        else mission->finishOK(), cars[0]->ForceFinnish();
        magnet->AttachObject(loads[0]);
        EXPECT_EQ(Config::currentScore2, 1.f) << "the first car counts once";
        EXPECT_FALSE(pad->isWarning);
        magnet->DettachObj();
        magnet->AttachObject(loads[1]);
        EXPECT_EQ(Config::currentScore2, 2.f);
        // The first car keeps its first outcome. If it escaped, lifting it later does not make it
        // a stopped one, so only the second counts and gives two stars; if it was stuck, both
        // count and give three.
        EXPECT_EQ(Config::winNbStar, c.stars);
        TearDown();
    }
    SetUp();  // for the fixture's own tear-down
}

TEST_F(MagnetEscapeFixture, BothGetAwayLosesWithTheExplanation) {
    mission->finishOK();
    // The second escape completes the count of two with none stopped, which is a loss. It comes at
    // once, without waiting for the pad.
    mission->finishOK();
    EXPECT_EQ(end->lost, 1);
    EXPECT_FALSE(pad->isWarning);
    auto* write = GameObject::Find("Main Camera")->GetComponent<Write>();
    EXPECT_TRUE(write->hasFailedExplication);
    // Compared through the localization key and not a literal text, so the test does not depend on
    // the wording or the language.
    EXPECT_EQ(write->failedExplication, FPLocalization::TS("opponents_escape"));
}

TEST_F(MagnetEscapeFixture, TheButtonDropsWhatHangsOnTheMagnet) {
    magnet->AttachObject(loads[0]);
    // Without this the checks below would also pass if nothing had been attached in the first
    // place.
    ASSERT_TRUE(loads[0]->isConnect);
    mission->SecondBT();
    EXPECT_FALSE(loads[0]->isConnect);
    EXPECT_TRUE(magnet->AttachedObj.empty());
}
