// The animal missions on a small scene: a helicopter stand-in on layer 8 (a body without
// gravity, placed by hand), a manager stand-in, five animals each with a short route, and for
// the route kind a pad and a countdown.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/missions/BirdExt.h"
#include "game/screens/Write.h"
#include "MissionScene.h"

using namespace wf;
using nlohmann::json;


namespace {

// The parking place between moves: 500 m from the row of animals, far outside the 10 m that sets a
// sheep off and the ActiveDist of 40.
const Vec3 kAway{0, 30, -500};

// The spacing of 60 m exceeds both of those distances, so a helicopter at one animal leaves its
// neighbours alone. Animal 4 stands at x = 240.
Vec3 AnimalAt(int i) { return {float(i) * 60.f, 0.f, 0.f}; }

// The mission's component type decides what each animal carries: WolfOne with a first route point
// for BirdExt, SanglierOne for anything else. The box is 1.4 high and centred at 0.7, so it stands
// on the ground.
json Animal(int i, const std::string& main) {
    const Vec3 p = AnimalAt(i);
    json comps = {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                  {{"type", "BoxCollider"}, {"size", {1, 1.4, 1.4}}, {"center", {0, 0.7, 0}}}};
    if (main == "BirdExt")
        comps.push_back({{"type", "WolfOne"}, {"firstCheck", "Content/Mission/End" + std::to_string(i)}});
    else
        comps.push_back({{"type", "SanglierOne"}, {"ActiveDist", 40}, {"maxSpeed", 0.05}, {"accMove", 0.01},
                         {"typeMoveSlow", true}, {"distMove", 5}});
    return {{"name", "Animal" + std::to_string(i)}, {"position", {p.x, p.y, p.z}}, {"components", comps}};
}

json Scene(const std::string& main) {
    json player = {{"name", "Player"},
                   {"layer", 8},
                   {"position", {kAway.x, kAway.y, kAway.z}},
                   {"components",
                    {{{"type", "Rigidbody"}, {"useGravity", false}, {"mass", 1000}},
                     {{"type", "BoxCollider"}, {"size", {2, 2, 4}}}}}};
    json children = json::array();
    for (int i = 0; i < 5; ++i) {
        children.push_back(Animal(i, main));
        // The route end lies 20 m ahead of its animal and counts as reached within 3 m. Its name
        // and its place under Content/Mission must match the firstCheck path written in Animal.
        const Vec3 e = AnimalAt(i) + Vec3(0, 0, 20);
        children.push_back({{"name", "End" + std::to_string(i)},
                            {"position", {e.x, e.y, e.z}},
                            {"components", {{{"type", "WolfCheck"}, {"minDistanceOK", 3}}}}});
    }
    json mission = {{"name", "Mission"}, {"components", {{{"type", main}}}}, {"children", children}};
    // The blinker starts switched off, so a test that finds it on knows the mission did it.
    json pad = {{"name", "EndMission"}, {"position", {0, 0, 300}}, {"components", {{{"type", "Clignote"}, {"isWarning", false}}}}};
    return {{"name", "AnimalRules"},
            {"objects",
             {{{"name", "Localization"}, {"components", {{{"type", "FPLocalization"}}}}},
              player,
              {{"name", "Main Camera"}, {"components", {{{"type", "Write"}}}}},
              {{"name", "Missions"}, {"components", {{{"type", "ManagerProbe"}}}}},
              {{"name", "Content"}, {"active", false}, {"children", {mission, pad}}}}}};
}

struct AnimalFixture : MissionScene {
    // The record is filled before the content is activated, because Config::currentMISSION already
    // points at it and the mission's start text and countdown are checked right after loading.
    void Load(const std::string& main, int type, float star3, float star2, float opt1) {
        record.Id = 0;
        record.Type = type;
        record.star3 = star3;
        record.star2 = star2;
        record.opt1 = opt1;
        LoadWithContent(Scene(main), "Content");
    }
    // Sets the position directly and then runs three frames (0.06 s), so that physics and the
    // components see the new place before anything is checked.
    void Put(Vec3 p) {
        GameObject::Find("Player")->transform()->SetPosition(p);
        Frames(3);
    }
    // The helicopter bumps into animal i.
    void Hit(int i) {
        // One metre up, the 2 m high helicopter box spans 0 to 2 and overlaps the animal's 0 to
        // 1.4. Going away afterwards ends the contact, so the next Hit is a new one.
        Put(AnimalAt(i) + Vec3(0, 1, 0));
        Put(kAway);
    }
    // Only of use after loading BirdExt; the animals of the other mission have no WolfOne.
    WolfOne* Wolf(int i) { return Obj("Content/Mission/Animal" + std::to_string(i))->GetComponent<WolfOne>(); }
    Write* W() { return GameObject::Find("Main Camera")->GetComponent<Write>(); }
};

TEST_F(AnimalFixture, AnAnimalKilledCountsAsOutSoKillingAllEndsTheHerding) {
    Load("BirdExt", Config::typeBirds, 0, 1, 0);
    auto* m = Obj("Content/Mission")->GetComponent<BirdExt>();
    EXPECT_EQ(W()->msgTopLeft, "Find and bring back the 5 sheep : 0 / 5");
    for (int i = 0; i < 5; ++i) Hit(i);
    EXPECT_EQ(Config::currentScore, 5.f);
    EXPECT_EQ(m->nbWolfFind, 5);
    EXPECT_TRUE(m->isFinished);
    EXPECT_EQ(W()->msgTopLeft, "Good !! The Sheep are in the farm");
    // Five hurt animals exceed both limits, 0 for three stars and 1 for two, which leaves one
    // star.
    EXPECT_EQ(Config::winNbStar, 1);
    EXPECT_EQ(Config::winScore, "5");
    // The mission is finished but the manager is called only after a delay, so the closing message
    // can be read first.
    EXPECT_TRUE(Calls().empty());
    Seconds(3.6f);
    EXPECT_EQ(Calls(), std::vector<std::string>{"WinMission"});
}

TEST_F(AnimalFixture, ASheepFlownCloseRunsItsRouteHomeAndIsCounted) {
    Load("BirdExt", Config::typeBirds, 0, 1, 0);
    // 8 m up and 3 m back is about 8.5 m away, near enough to start the sheep, while the
    // helicopter's underside at 7 m stays clear of its back at 1.4 m.
    Put(AnimalAt(2) + Vec3(0, 8, -3));  // within 10 m
    EXPECT_EQ(Wolf(2)->stepAnim, 2);
    EXPECT_TRUE(Wolf(2)->isAlmostOut);
    Put(kAway);
    Seconds(20.f);
    EXPECT_TRUE(Wolf(2)->isOut);
    // The 3 m at which the route point counts as reached, plus half a metre of slack.
    EXPECT_LT(glm::distance(Wolf(2)->transform()->position(), AnimalAt(2) + Vec3(0, 0, 20)), 3.5f);
    EXPECT_EQ(Obj("Content/Mission")->GetComponent<BirdExt>()->nbWolfFind, 1);
    // A sheep that comes home raises nbWolfFind alone; the score counts the hurt ones.
    EXPECT_EQ(Config::currentScore, 0.f);
}

TEST_F(AnimalFixture, TheRadarArrowMovesToTheNearestFreeAnimalOncePerSecond) {
    Load("BirdExt", Config::typeBirds, 0, 1, 0);
    // At 40 m up, animal 0 is the nearest (the next is about 72 m away) but is not close enough to
    // start running.
    Put(AnimalAt(0) + Vec3(0, 40, 0));
    Seconds(1.1f);
    ASSERT_NE(W()->radarTarget.get(), nullptr);
    EXPECT_EQ(W()->radarTarget.get(), Wolf(0)->transform());
    // Put itself takes only 0.06 s, so the next change of target is not due yet.
    Put(AnimalAt(4) + Vec3(0, 40, 0));  // now animal 4 is the nearest
    EXPECT_EQ(W()->radarTarget.get(), Wolf(0)->transform()) << "not before the second is up";
    Seconds(1.0f);
    EXPECT_EQ(W()->radarTarget.get(), Wolf(4)->transform());
}

TEST(AnimalStars, WolvesNeedTheTimeAndNoHurtForThree) {
    // The limit of 60 s is inclusive. Within it one hurt animal costs a star; past it a single
    // star is left even with none hurt.
    struct Case {
        double t;
        int hurt, stars;
    } cases[] = {{50.0, 0, 3}, {50.0, 1, 2}, {60.0, 0, 3}, {60.1, 0, 1}, {90.0, 2, 1}};
    for (const Case& c : cases) EXPECT_EQ(BirdExt::WolfStars(c.t, c.hurt, 60.f), c.stars) << c.t << " " << c.hurt;
    EXPECT_EQ(BirdExt::SheepStars(0, 0, 1), 3);
    EXPECT_EQ(BirdExt::SheepStars(1, 0, 1), 2);
    EXPECT_EQ(BirdExt::SheepStars(2, 0, 1), 1);
}

TEST_F(AnimalFixture, WildAnimalsCostStarsAndTheCountdownLoses) {
    // Ten seconds of countdown; no animal hurt gives three stars, one gives two.
    Load("SanglierMain", Config::typePedestrian, 0, 1, 10);
    EXPECT_TRUE(Obj("Content/EndMission")->GetComponent<Clignote>()->isWarning) << "the pad is live from the start";
    EXPECT_EQ(Config::winScore, "10.0");
    Hit(1);
    Hit(1);  // a dead animal counts once
    EXPECT_EQ(Config::currentScore, 1.f);
    auto* m = Obj("Content/Mission")->GetComponent<SanglierMain>();
    // Called directly in place of a landing on the pad, to check the grading alone. The countdown
    // goes on running, which the rest of the test needs.
    m->MissionOK();
    EXPECT_EQ(Config::winNbStar, 2);
    EXPECT_EQ(Config::winScore, "1");
    // Longer than the whole countdown, so the time already spent on the hits does not matter.
    Seconds(10.5f);
    ASSERT_EQ(Calls(), std::vector<std::string>{"LostMission"});
    EXPECT_EQ(W()->failedExplication, "Time is up...");
    EXPECT_EQ(Config::winScore, "0.0");
}

}  // namespace
