// The ring course and the shared mission base, on a small scene: a helicopter stand-in on
// layer 8 moved by hand, a manager stand-in that records what it is asked, rings, forbidden
// zones, stars and the end pad.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/controls/PlayerMoveCopter2.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/missions/CheckMain.h"
#include "game/screens/Write.h"

using namespace wf;
using nlohmann::json;

// Records the manager calls the mission makes by name.
class ManagerProbe : public Component {
public:
    // Kept in call order, so a test can check both which calls came and how many.
    std::vector<std::string> calls;
    void WinMission() { calls.push_back("WinMission"); }
    void LostMission() { calls.push_back("LostMission"); }
    // The mission finds these methods by their names, so the strings must match the names it asks
    // for.
    static void Reflect(TypeBuilder<ManagerProbe>& t) {
        t.Method("WinMission", &ManagerProbe::WinMission).Method("LostMission", &ManagerProbe::LostMission);
    }
};
WF_COMPONENT(ManagerProbe)

// A kind that uses the magnet's second button and the third counter.
class MagnetKindProbe : public MissionMain {
public:
    static void Reflect(TypeBuilder<MagnetKindProbe>& t) { t.Base<MissionMain>(); }
    // The base start runs first, then the intro opens, so a freshly loaded scene is already in its
    // intro with this line on screen.
    void Start() override {
        MissionMain::Start();
        BeginIntro({0, 20, -20}, {0, 0, 0}, "first line", 8.f, 0.5f);
    }
    // Counts the calls, because an intro must report its end exactly once.
    int ends = 0;

protected:
    // Decides which slot of the helicopter's controls the mission is put in: with this type it is
    // myWreckMain, and myRescueHeli stays null.
    int SecondButtonType() const override { return Config::typeWreck; }
    bool UsesScore3() const override { return true; }
    void OnIntroEnd() override { ++ends; }
};
WF_COMPONENT(MagnetKindProbe)

namespace {

// Builds a ring at height 20 with a trigger box 12 wide, 12 high and 2 deep. CheckWarn must stay
// the fourth component, because the link to the next ring is written to index 3 below. An empty
// next leaves the link out, which marks the last ring.
json Ring(const std::string& name, float z, const std::string& next) {
    json r = {{"name", name},
              {"position", {0, 20, z}},
              {"components",
               {{{"type", "MeshFilter"}, {"shape", "torus"}, {"size", {20, 1.2, 20}}},
                {{"type", "MeshRenderer"}},
                {{"type", "BoxCollider"}, {"size", {12, 12, 2}}, {"isTrigger", true}},
                {{"type", "CheckWarn"}}}},
              {"children",
               {{{"name", "torusgrand"},
                 {"components", {{{"type", "MeshFilter"}, {"shape", "torus"}}, {{"type", "MeshRenderer"}}}}}}}};
    if (!next.empty()) r["components"][3]["nextCheck"] = "M0Content/Mission/" + next;
    return r;
}

json Zone(const std::string& name, Vec3 p) {
    return {{"name", name},
            {"position", {p.x, p.y, p.z}},
            {"components", {{{"type", "SphereCollider"}, {"radius", 1.5}, {"isTrigger", true}}, {{"type", "ConeTouched"}}}}};
}

json Star(const std::string& name, Vec3 p) {
    return {{"name", name},
            {"position", {p.x, p.y, p.z}},
            {"components", {{{"type", "SphereCollider"}, {"radius", 2}, {"isTrigger", true}}, {{"type", "CheckStar"}}}}};
}

// The player is kinematic and has no gravity, so it stays exactly where a test puts it. It starts
// at z = -200, away from every trigger the tests place.
json BaseScene(json content) {
    json player = {{"name", "Player"},
                   {"layer", 8},
                   {"position", {0, 1, -200}},
                   {"components",
                    {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                     {{"type", "BoxCollider"}, {"size", {2, 2, 4}}},
                     {{"type", "PlayerMoveCopter2"}}}}};
    return {{"name", "CourseRules"},
            {"objects",
             {{{"name", "Localization"}, {"components", {{{"type", "FPLocalization"}}}}},
              player,
              {{"name", "Main Camera"}, {"components", {{{"type", "Write"}}}}},
              {{"name", "Missions"}, {"components", {{{"type", "ManagerProbe"}}}}},
              content}}};
}

// Three rings in a row at z = 0, 60 and 120, with the forbidden zones 50 to either side and the
// optional stars 100 to either side, so that a visit to one touches none of the others. The pad is
// a sibling of the mission and starts out not live.
json Course(bool withStars = false) {
    json mission = {{"name", "Mission"},
                    {"components", {{{"type", "CheckMain"}, {"firstCheck", "M0Content/Mission/Ring1"}}}},
                    {"children", {Ring("Ring1", 0, "Ring2"), Ring("Ring2", 60, "Ring3"), Ring("Ring3", 120, ""),
                                  Zone("Cone1", {50, 20, 0}), Zone("Cone2", {-50, 20, 0})}}};
    if (withStars) {
        mission["children"].push_back(Star("Star1", {100, 5, 0}));
        mission["children"].push_back(Star("Star2", {-100, 5, 0}));
    }
    json pad = {{"name", "EndMission"},
                {"position", {0, 0, 160}},
                {"components", {{{"type", "MeshFilter"}, {"shape", "cylinder"}}, {{"type", "MeshRenderer"}},
                                {{"type", "Clignote"}, {"isWarning", false}}}}};
    return {{"name", "M0Content"}, {"children", {mission, pad}}};
}

struct CourseFixture : ::testing::Test {
    OneMission record;
    void SetUp() override {
        // Config is static and outlives a test, so it is reset before the engine starts and again
        // at the end.
        Config::ResetForTests();
        EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.lang = "en";
        Engine::Init(o);
        record.Id = 4;
        record.Type = Config::typeCheckpoint;
        // The star time in seconds for a course. The tutorial test reuses the same field as a
        // number of collected stars.
        record.star2 = 38;
        Config::currentMISSION = &record;
    }
    void TearDown() override {
        Engine::Shutdown();
        // Config points at the record inside this fixture, so the reset must come before the
        // fixture is destroyed.
        Config::ResetForTests();
    }
    // Can be called several times in one test. Each call replaces the scene, so main is looked up
    // again, after two frames that let the components start. Changes to the record have to be made
    // before the call.
    void Load(const json& content) {
        ASSERT_TRUE(SceneManager::LoadSceneFromJson(BaseScene(content), "course-rules"));
        Config::Step = Config::stepInGame;
        Frames(2);
        main = GameObject::Find("Mission")->GetComponent<CheckMain>();
        ASSERT_NE(main, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(1.f / 60.f);
    }
    // Puts the helicopter stand-in at p and lets the triggers see it, then takes it away.
    void Visit(Vec3 p) {
        GameObject::Find("Player")->transform()->SetPosition(p);
        Frames(3);
        // Moving away ends the contact, so the next visit to the same place counts as a new entry.
        GameObject::Find("Player")->transform()->SetPosition({0, 1, -200});
        Frames(3);
    }
    // Ring numbers start at 1 and rings stand 60 apart, so ring 3 is visited at z = 120.
    void VisitRing(int i) { Visit({0, 20, float(60 * (i - 1))}); }
    GameObject* Obj(const std::string& path) { return GameObject::FindIncludingInactive(path); }
    Clignote* Pad() { return Obj("M0Content/EndMission")->GetComponent<Clignote>(); }
    // Set by Load and good only until the next scene is loaded.
    CheckMain* main = nullptr;
};

TEST_F(CourseFixture, RingsAreTakenInChainOrderThenThePadGoesLive) {
    Load(Course());
    auto* r1 = Obj("M0Content/Mission/Ring1")->GetComponent<CheckWarn>();
    auto* r2 = Obj("M0Content/Mission/Ring2")->GetComponent<CheckWarn>();
    EXPECT_TRUE(r1->isActive);
    EXPECT_FALSE(r2->isActive);
    EXPECT_FALSE(Pad()->isWarning);
    EXPECT_EQ(Config::winScore.find('.') != std::string::npos, true);  // the clock runs from the start

    VisitRing(2);  // not the ring to pass
    EXPECT_TRUE(Obj("M0Content/Mission/Ring2")->activeSelf());
    // Flying through ring 2 first changes nothing: it stays visible and ring 1 is still the one to
    // pass.
    EXPECT_EQ(main->currentCheck.get(), r1);
    EXPECT_FALSE(main->passFirstCheck);

    VisitRing(1);
    EXPECT_FALSE(Obj("M0Content/Mission/Ring1")->activeSelf());  // passed rings disappear
    EXPECT_TRUE(main->passFirstCheck);
    EXPECT_TRUE(r2->isActive);
    EXPECT_EQ(GameObject::Find("Main Camera")->GetComponent<Write>()->radarTarget.get(), r2->transform());
    VisitRing(3);  // still not in order
    EXPECT_FALSE(main->isFinnished);
    VisitRing(2);
    VisitRing(3);
    EXPECT_TRUE(main->isFinnished);
    EXPECT_TRUE(Pad()->isWarning);
    EXPECT_EQ(Config::winNbStar, 3);
    main->MissionOK();  // the pad's final scoring leaves a course's stars as settled
    EXPECT_EQ(Config::winNbStar, 3);

    // The clock stopped at the last ring.
    const std::string settled = Config::winScore;
    Frames(120);
    EXPECT_EQ(Config::winScore, settled);
    EXPECT_EQ(GameObject::Find("Main Camera")->GetComponent<Write>()->msgTopLeft, "Land on the helipad");
}

TEST_F(CourseFixture, StarsOfACourseFollowTheRoundedTimeAndTheTouches) {
    struct Case {
        float raw;
        int touches;
        int stars;
        const char* shown;
    } cases[] = {
        {30.f, 0, 3, "30.0"},  {30.f, 1, 2, "30.0"},  {38.f, 0, 3, "38.0"},  {38.04f, 0, 3, "38.0"},
        {38.06f, 0, 1, "38.1"}, {38.04f, 2, 2, "38.0"}, {45.f, 0, 1, "45.0"}, {38.25f, 0, 1, "38.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        Load(Course());
        // Calls the handler directly instead of flying into a zone, which would cost frames and
        // prove nothing more here.
        for (int i = 0; i < c.touches; ++i) main->TouchCone();
        VisitRing(1);
        VisitRing(2);
        // As if the course had lasted that long when the last ring is entered: one fixed
        // step per frame, and the trigger runs before the frame's clock update.
        GameObject::Find("Player")->transform()->SetPosition({0, 20, 120});
        // Must come after the first two rings, whose visits run frames that move the clock on.
        main->mytime = c.raw;
        Engine::Frame(0.02f);
        EXPECT_EQ(Config::winNbStar, c.stars);
        EXPECT_EQ(Config::winScore, c.shown);
    }
}

TEST_F(CourseFixture, EveryTouchWhileFlyingCountsAndNoneWhilePaused) {
    Load(Course());
    Visit({50, 20, 0});
    Visit({-50, 20, 0});
    Visit({50, 20, 0});
    // Two zones but three touches: entering the first one again counts again.
    EXPECT_EQ(Config::currentScore, 3);
    EXPECT_TRUE(main->isTouchCone);

    Config::Step = Config::stepPause;
    Visit({50, 20, 0});
    VisitRing(1);  // rings do not react either
    EXPECT_EQ(Config::currentScore, 3);
    EXPECT_TRUE(Obj("M0Content/Mission/Ring1")->activeSelf());
    Config::Step = Config::stepInGame;
    // Ring 1 has to be entered anew, since the pass made during the pause was not remembered.
    VisitRing(1);
    VisitRing(2);
    VisitRing(3);
    EXPECT_EQ(Config::winNbStar, 2);  // touched, in time
}

TEST_F(CourseFixture, TutorialIsUntimedAndGradedByCollectedStars) {
    record.Type = Config::typeTutorial;
    // With these limits two collected stars earn three, one earns two, and none still earns one
    // for finishing.
    record.star3 = 2;
    record.star2 = 1;
    struct Case {
        int collected, stars;
    } cases[] = {{2, 3}, {1, 2}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collected);
        Load(Course(true));
        EXPECT_FALSE(main->isCheckpointMainMission);
        EXPECT_FALSE(main->isIntro);
        if (c.collected > 0) Visit({100, 5, 0});
        if (c.collected > 1) Visit({-100, 5, 0});
        if (c.collected > 0) Visit({100, 5, 0});  // a star already taken counts once
        VisitRing(1);
        EXPECT_TRUE(main->passFirstCheck);
        VisitRing(2);
        VisitRing(3);
        EXPECT_TRUE(Pad()->isWarning);
        EXPECT_EQ(main->mytime, 0.f);
        // Unlike a timed course, whose stars are settled at the last ring, the tutorial is graded
        // in this call.
        main->MissionOK();  // the pad's final scoring
        EXPECT_EQ(Config::winNbStar, c.stars);
        EXPECT_EQ(Config::winScore, std::to_string(c.collected));
    }
}

// The smallest scene the base class is tested with: a mission and a pad, without rings or zones.
json ProbeKind() {
    json mission = {{"name", "Mission"}, {"components", {{{"type", "MagnetKindProbe"}}}}};
    json pad = {{"name", "EndMission"},
                {"components", {{{"type", "MeshRenderer"}}, {{"type", "Clignote"}, {"isWarning", false}}}}};
    return {{"name", "M0Content"}, {"children", {mission, pad}}};
}

struct BaseFixture : CourseFixture {
    MagnetKindProbe* kind = nullptr;
    void LoadKind() {
        // Leftovers as from an earlier mission, so that a start which forgets to reset one of them
        // shows up.
        Config::winScore = "12";
        Config::currentScore = Config::currentScore2 = Config::currentScore3 = 5;
        ASSERT_TRUE(SceneManager::LoadSceneFromJson(BaseScene(ProbeKind()), "base"));
        Config::Step = Config::stepInGame;
        // One frame is enough to run Start and keeps the intro's clock close to the zero the test
        // counts from.
        Frames(1);
        kind = GameObject::Find("Mission")->GetComponent<MagnetKindProbe>();
        ASSERT_NE(kind, nullptr);
    }
    // Press and release each need a frame of their own to be noticed, so a tap takes two frames;
    // the intro loop adds 2/60 s for it.
    void Tap() {
        Input::FeedMouseButton(0, true);
        Frames(1);
        Input::FeedMouseButton(0, false);
        Frames(1);
    }
};

TEST_F(BaseFixture, StartResetsTheScoreAndRegistersTheSecondButton) {
    LoadKind();
    EXPECT_EQ(Config::winScore, "0");
    EXPECT_EQ(Config::currentScore, 0);
    EXPECT_EQ(Config::currentScore2, 0);
    EXPECT_EQ(Config::currentScore3, 0);
    auto* move = GameObject::Find("Player")->GetComponent<PlayerMoveCopter2>();
    EXPECT_EQ(move->myWreckMain.get(), kind);
    EXPECT_EQ(move->myRescueHeli.get(), nullptr);
}

// A tap at 1.0 s comes too early and is ignored, so that intro runs to its 10 s limit, while a tap
// at 2.5 s ends it at once. Without a tap the limit decides, at 10 s or 12 s.
TEST_F(BaseFixture, IntroEndsOnATapAfterTwoSecondsOrAtItsLimit) {
    struct Case {
        float tapAt;  // < 0: never
        float limit;
        float endsBy;
    } cases[] = {{1.0f, 10, 10.2f}, {2.5f, 10, 2.6f}, {-1, 10, 10.1f}, {-1, 12, 12.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tapAt << " " << c.limit);
        LoadKind();
        kind->introMaxSeconds = c.limit;
        auto* write = GameObject::Find("Main Camera")->GetComponent<Write>();
        EXPECT_TRUE(kind->isIntro);
        EXPECT_EQ(write->msgInstruction, "first line");
        float t = 0;
        bool tapped = false;
        // The 15 s cap lies above the longest limit of 12 s and only stops the loop if the intro
        // never ends.
        while (kind->isIntro && t < 15.f) {
            if (!tapped && c.tapAt >= 0 && t >= c.tapAt) {
                Tap();
                t += 2.f / 60.f;
                tapped = true;
                continue;
            }
            Frames(1);
            t += 1.f / 60.f;
        }
        EXPECT_FALSE(kind->isIntro);
        EXPECT_LE(t, c.endsBy);
        // The lower bound is the tap time for a tap that counts, else the limit less 0.1 s, which
        // allows for the frame already run while loading. The early tap must thus last at least
        // 9.9 s.
        EXPECT_GE(t, c.tapAt < 0 || c.tapAt < 2.f ? c.limit - 0.1f : c.tapAt);
        EXPECT_EQ(kind->ends, 1);
        EXPECT_FALSE(write->isInstruction);
    }
}

TEST_F(BaseFixture, GoalMetMakesThePadLiveAndFailLosesWithTheExplanation) {
    LoadKind();
    Clignote* pad = Obj("M0Content/EndMission")->GetComponent<Clignote>();
    EXPECT_FALSE(pad->isWarning);
    kind->GoalMet();
    EXPECT_TRUE(pad->isWarning);
    auto* write = GameObject::Find("Main Camera")->GetComponent<Write>();
    EXPECT_EQ(write->msgTopLeft, "Land on the helipad");

    kind->Fail("The load fell into the sea");
    EXPECT_TRUE(write->hasFailedExplication);
    EXPECT_EQ(write->failedExplication, "The load fell into the sea");
    auto* probe = GameObject::Find("Missions")->GetComponent<ManagerProbe>();
    // Exactly one call in all: meeting the goal only makes the pad live and does not report a win
    // by itself.
    ASSERT_EQ(probe->calls.size(), 1u);
    EXPECT_EQ(probe->calls[0], "LostMission");
}

TEST_F(CourseFixture, BeaconRingsSlideDownAndWrapAround) {
    json beacon = {{"name", "Beacon"},
                   {"components", {{{"type", "Beacon"}, {"minY", 10}, {"maxY", 40}, {"Speed", 6}}}},
                   {"children",
                    {{{"name", "R1"}, {"position", {3, 39, 4}}, {"components", {{{"type", "BeaconRing"}}}}},
                     {{"name", "R2"}, {"position", {3, 11, 4}}, {"components", {{{"type", "BeaconRing"}}}}}}}};
    // Loaded directly, because Load expects a Mission object and this scene has none.
    ASSERT_TRUE(SceneManager::LoadSceneFromJson(BaseScene(beacon), "beacon"));
    // At speed 6, half a second moves each ring down by 3. R1 goes from 39 to 36. R2 goes from 11
    // to 8, which is under minY, so the span of 40 - 10 = 30 is added and it ends at 38. One frame
    // is worth 0.1, which the tolerance of 0.15 covers.
    Frames(31);  // half a second of sliding after the first frame
    Vec3 r1 = Obj("Beacon/R1")->transform()->position();
    Vec3 r2 = Obj("Beacon/R2")->transform()->position();
    EXPECT_NEAR(r1.y, 36.f, 0.15f);
    EXPECT_NEAR(r2.y, 38.f, 0.15f);  // went under 10 and came back 30 higher
    EXPECT_FLOAT_EQ(r2.x, 3.f);
    EXPECT_FLOAT_EQ(r2.z, 4.f);
}

}  // namespace
