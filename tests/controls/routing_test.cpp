// Mission tool routing: the second button reaches the running mission's script by type, the
// fire button shows only for tool missions, and the fire event reaches SecondBT.
#include "engine/core/Reflect.h"
#include "fixture.h"
#include "game/controls/GuiButton.h"
#include "game/controls/InputController.h"
#include "game/controls/PlayerMoveCopter2.h"
#include "game/core/OneMission.h"

using namespace wf;

namespace {
// Stands in for a mission kind's main component.
class FakeMissionScript : public Component {
public:
    int presses = 0;
    void SecondBT() { ++presses; }
    // Registers the method under a string name, the same way Recorder exposes Ping to calls by
    // name.
    static void Reflect(TypeBuilder<FakeMissionScript>& t) { t.Method("SecondBT", &FakeMissionScript::SecondBT); }
};
}  // namespace
WF_COMPONENT(FakeMissionScript)

struct RoutingFixture : ControlsFixture {
    PlayerMoveCopter2* move = nullptr;
    OneMission mission;
    // The index of a script here is its identity in these tests: SetUp wires the slots in this
    // order, and the receiver numbers in the first test refer to it.
    std::vector<FakeMissionScript*> scripts;

    void SetUp() override {
        ControlsFixture::SetUp();
        nlohmann::json scene = {
            {"name", "T"},
            {"objects",
             {{{"name", "Player"}, {"components", {{{"type", "HelicopterController"}}, {{"type", "PlayerMoveCopter2"}}}}},
              {{"name", "Mission"}, {"components", nlohmann::json::array()}},
              {{"name", "Fire"},
               {"position", {0.5, 0.5, 0}},
               {"components", {{{"type", "GuiButton"}, {"touchZone", {-20, -20, 40, 40}}}}}},
              {{"name", "GuiFire"}, {"components", {{{"type", "InputController"}, {"fireButton", "Fire"}}}}}}}};
        ASSERT_TRUE(Load(scene));
        move = GameObject::Find("Player")->GetComponent<PlayerMoveCopter2>();
        GameObject* m = GameObject::Find("Mission");
        // Seven separate instances of one class on one object, so each slot has its own counter
        // and a press sent to the wrong slot shows up.
        for (int i = 0; i < 7; ++i) scripts.push_back(m->AddComponent<FakeMissionScript>());
        move->myRescueHeli = scripts[0];
        move->myCanadairMain = scripts[1];
        move->myWreckMain = scripts[2];
        move->myDockerBoat = scripts[3];
        move->myDemolitionMain = scripts[4];
        move->myEscapeRocket = scripts[5];
        move->myEscapeMagnet = scripts[6];
    }
    // Sets both conditions for routing, a current mission and the in-game step. A test that wants
    // another step must therefore change it after this call.
    void Run(int type) {
        mission.Type = type;
        Config::currentMISSION = &mission;
        Config::MissionStep = Config::mstepInGame;
    }
    std::vector<int> Presses() const {
        std::vector<int> v;
        for (auto* s : scripts) v.push_back(s->presses);
        return v;
    }
};

TEST_F(RoutingFixture, SecondButtonReachesTheScriptOfTheRunningMissionType) {
    struct Case {
        int type;
        int receiver;  // index into scripts, -1 none
    } cases[] = {{34, 0}, {35, 1}, {37, 2}, {39, 3}, {30, 4}, {40, 5}, {41, 6}, {36, -1}, {38, -1}, {33, -1}, {0, -1}};
    for (auto& k : cases) {
        for (auto* s : scripts) s->presses = 0;
        Run(k.type);
        move->SecondBT();
        // The whole vector is compared, so a stray press on another script fails too: type 37 has
        // receiver 2 and expects {0,0,1,0,0,0,0}.
        std::vector<int> expected(7, 0);
        if (k.receiver >= 0) expected[k.receiver] = 1;
        EXPECT_EQ(Presses(), expected) << "type " << k.type;
    }
}

TEST_F(RoutingFixture, NothingHappensWithoutARunningMissionOrARegisteredScript) {
    Config::currentMISSION = nullptr;
    move->SecondBT();
    Run(34);
    Config::MissionStep = Config::mstepNone;  // free flight
    move->SecondBT();
    EXPECT_EQ(Presses(), std::vector<int>(7, 0));
    // Run also restores the in-game step, which leaves the cleared pointer as the only reason for
    // no press.
    Run(35);
    move->myCanadairMain = nullptr;
    move->SecondBT();  // must not crash
    EXPECT_EQ(Presses(), std::vector<int>(7, 0));
}

TEST_F(RoutingFixture, FireButtonShowsOnlyForToolMissionsAndItsClickReachesSecondBT) {
    // The button may be hidden when no mission runs, and the plain Find skips inactive objects.
    GameObject* fire = GameObject::FindIncludingInactive("Fire");
    struct Case {
        int type;  // -1: no mission
        bool shown;
    } cases[] = {{-1, false}, {33, false}, {34, true}, {36, true}, {41, true}, {42, false}, {30, false}};
    for (auto& k : cases) {
        if (k.type < 0) Config::currentMISSION = nullptr;
        else Run(k.type);
        // Visibility is read only after a frame has run with the new mission state.
        Frames(1);
        EXPECT_EQ(fire->activeSelf(), k.shown) << k.type;
    }

    // A tap on the fire button during a rescue mission reaches the rescue script once.
    Run(34);
    // The loop ended on a type that hides the button, so a frame must pass for it to show before
    // the touch lands.
    Frames(1);
    // The button sits at the middle of the 800 x 480 screen with a zone of 20 pixels to each side,
    // so it spans 380 to 420 by 220 to 260 and contains this point.
    Input::FeedTouchDown(3, Vec2(400, 240));
    Frames(1);
    Frames(3);  // held: no repeat
    Input::FeedTouchUp(3, Vec2(400, 240));
    Frames(2);
    EXPECT_EQ(scripts[0]->presses, 1);

    // Other subscribers of the class-wide event are called too and can leave it.
    int calls = 0;
    int token = InputController::OnFireButtonClick.Subscribe([&] { ++calls; });
    InputController::OnFireButtonClick.Raise();
    InputController::OnFireButtonClick.Unsubscribe(token);
    InputController::OnFireButtonClick.Raise();
    EXPECT_EQ(calls, 1);
    // One press from the tap and one from each Raise, since mission 34 is still running; the
    // counter above left after the first Raise and stays at 1.
    EXPECT_EQ(scripts[0]->presses, 3);
}
