// The platform adapters and the flight-state component, on the real on-screen controls:
// adapter choice, the one-second wait, scripted touches on the tool and map buttons, the
// desktop axes and mouse drag, and the Back key.
#include "engine/core/Application.h"
#include "engine/core/Reflect.h"
#include "fixture.h"
#include "game/controls/ControlSettings.h"
#include "game/controls/GuiButton.h"
#include "game/controls/GuiPad.h"
#include "game/controls/InputClavier.h"
#include "game/controls/InputTactil.h"
#include "game/controls/ManageGUI.h"
#include "game/controls/PlayerMoveCopter2.h"
#include "game/core/MyGame.h"
#include "game/core/OneMission.h"
#include "game/helicopter/HelicopterController.h"
#include "game/screens/Write.h"
#include "game/view/CameraMove.h"

using namespace wf;

namespace {
// Stand-ins for the map and the mission manager (their own parts come later).
class TestMap : public Component {
public:
    static inline int shows = 0, hides = 0;
    void wholemapShow() { ++shows; }
    void wholemapHide() { ++hides; }
    static void Reflect(TypeBuilder<TestMap>& t) {
        t.Method("wholemapShow", &TestMap::wholemapShow);
        t.Method("wholemapHide", &TestMap::wholemapHide);
    }
};
class TestManager : public Component {
public:
    static inline int aborts = 0, winEnds = 0;
    void onClickAbortMission() { ++aborts; }
    void onClickWinEndMission() { ++winEnds; }
    static void Reflect(TypeBuilder<TestManager>& t) {
        t.Method("onClickAbortMission", &TestManager::onClickAbortMission);
        t.Method("onClickWinEndMission", &TestManager::onClickWinEndMission);
    }
};
class TestTool : public Component {
public:
    int presses = 0;
    void SecondBT() { ++presses; }
    static void Reflect(TypeBuilder<TestTool>& t) { t.Method("SecondBT", &TestTool::SecondBT); }
};
}  // namespace
WF_COMPONENT(TestMap)
WF_COMPONENT(TestManager)
WF_COMPONENT(TestTool)

struct FlightSceneFixture : ControlsFixture {
    GameObject* player = nullptr;
    HelicopterController* heli = nullptr;
    PlayerMoveCopter2* move = nullptr;
    CameraMove* cam = nullptr;
    GameObject* controls = nullptr;
    bool intro = false;
    int padMode = 0;

    void Build() {
        Start();
        Config::PadMode = padMode;
        TestMap::shows = TestMap::hides = 0;
        TestManager::aborts = TestManager::winEnds = 0;
        nlohmann::json objects = {
            {{"name", "Main Camera"},
             {"components", {{{"type", "CameraMove"}}, {{"type", "ControlSettings"}}, {{"type", "Write"}}}}},
            {{"name", "Missions"}, {"components", {{{"type", "TestManager"}}}}},
            {{"template", "controls/AllControls"}},
            {{"template", "controls/GuiControl"}},
            {{"name", "Player"},
             {"components",
              {{{"type", "HelicopterController"}},
               {{"type", "PlayerMoveCopter2"}},
               {{"type", "InputGyro"}},
               {{"type", "InputClavier"}},
               {{"type", "InputTactil"}},
               {{"type", "MyGame"}}}}}};
        if (intro) objects.push_back({{"name", "IntroCam"}});
        ASSERT_TRUE(Load({{"name", "T"}, {"objects", objects}}));
        // The map component sits on the map button.
        GameObject::FindIncludingInactive("MapButton")->AddComponent<TestMap>();
        player = GameObject::Find("Player");
        heli = player->GetComponent<HelicopterController>();
        move = player->GetComponent<PlayerMoveCopter2>();
        cam = GameObject::Find("Main Camera")->GetComponent<CameraMove>();
        controls = GameObject::FindIncludingInactive("AllControls");
        move->myMap = GameObject::FindIncludingInactive("MapButton")->GetComponent<TestMap>();
    }
    void Rebuild(bool asTouch) {
        TearDown();
        touch = asTouch;
        Build();
    }
    void SetUp() override { Build(); }
    // Past the one-second wait: flying.
    void Ready() {
        Frames(70);
        Config::Step = Config::stepInGame;
    }
};

TEST_F(FlightSceneFixture, TouchSwitchPicksTheTouchAdapterElseTheKeyboardOne) {
    for (bool t : {false, true}) {
        Rebuild(t);
        Frames(70);
        EXPECT_EQ(Application::IsTouchDevice(), t);
        MyGame* g = player->GetComponent<MyGame>();
        EXPECT_EQ(bool(g->inTactil), t);
        EXPECT_EQ(bool(g->inClavier), !t);
        // The on-screen sticks only show where they fly the helicopter.
        EXPECT_TRUE(controls->activeSelf());
        EXPECT_EQ(GameObject::FindIncludingInactive("LeftPad")->activeSelf(), t);
        EXPECT_EQ(GameObject::FindIncludingInactive("RightPad")->activeSelf(), t);
    }
}

TEST_F(FlightSceneFixture, LayoutFindsThePiecesPlacesTheButtonsAndLoadsTheToolTextures) {
    auto* gui = GameObject::Find("GuiControl")->GetComponent<ManageGUI>();
    ASSERT_TRUE(gui->initGui);
    EXPECT_TRUE(gui->AllControls && gui->padLeftPad && gui->padRightPad && gui->padCenterPad && gui->buttonBreak &&
                gui->buttonMap && gui->guiBreak);
    // The second button's zone sits at its object's place: (0.85, 0.62) of 800 x 480.
    EXPECT_EQ(gui->buttonBreak->touchZone, Rect(680 - 40, 297.6f - 40, 80, 80));
    // The map button never reacts: its zone is empty, in the top-right corner.
    const float s = 0.72f * gui->size_Pad;
    EXPECT_EQ(gui->buttonMap->touchZone, Rect(800 - s, 480 - s, 0, 0));
    // The sticks follow the pad size.
    EXPECT_FLOAT_EQ(gui->padLeftPad->touchZone.width, gui->size_Pad);
    for (auto* t : {&gui->LadderOn, &gui->LadderOff, &gui->BucketOn, &gui->BucketOff, &gui->DockerOn, &gui->DockerOff,
                    &gui->RocketOn, &gui->RocketOff})
        EXPECT_TRUE(bool(*t)) << t->name;
}

TEST_F(FlightSceneFixture, ControlsAppearAfterOneSecondAndTheGameBecomesReady) {
    Frames(1);
    EXPECT_EQ(Config::Step, Config::stepRotation);
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_FALSE(GameObject::FindIncludingInactive("SecondButton")->activeSelf());
    EXPECT_FALSE(Config::showGUI);
    Frames(50);  // 0.85 s
    EXPECT_FALSE(controls->activeSelf());
    Frames(15);  // past 1 s
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_TRUE(Config::showGUI);
    EXPECT_EQ(Config::LastStep, Config::stepInGameButNotReady);
    // The helicopter's next frame makes it live.
    Frames(1);
    EXPECT_EQ(Config::Step, Config::stepInGame);
    // The tool button stays hidden until a mission with a tool starts.
    EXPECT_FALSE(GameObject::FindIncludingInactive("SecondButton")->activeSelf());
}

TEST_F(FlightSceneFixture, IntroHoldsTheWaitUntilSkippedByBack) {
    TearDown();
    intro = true;
    Build();
    EXPECT_EQ(Config::Step, Config::stepIntroCam);
    auto* write = GameObject::Find("Main Camera")->GetComponent<Write>();
    ASSERT_NE(write, nullptr);
    Frames(120);
    write->msgTopLeft = "goal";
    EXPECT_FALSE(controls->activeSelf());
    Input::FeedKey(KeyCode::Escape, true);
    Frames(1);
    Input::FeedKey(KeyCode::Escape, false);
    EXPECT_EQ(Config::Step, Config::stepRotation);
    EXPECT_TRUE(write->msgTopLeft.empty()) << "the text layer is cleared";
    Frames(70);
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_FALSE(Config::showIntro);  // once per process
}

TEST_F(FlightSceneFixture, BackKeyByState) {
    Ready();
    struct Case {
        int step;
        int after;  // expected Step afterwards
        int aborts, winEnds;
    } cases[] = {
        {Config::stepFin, Config::stepFin, 0, 0},
        {Config::stepFinFailed, Config::stepFinFailed, 0, 0},
        {Config::stepLoadingMission, Config::stepLoadingMission, 1, 0},
        {Config::stepWinMission, Config::stepWinMission, 0, 1},
        {Config::stepInGame, Config::stepPause, 0, 0},   // no pause screen yet: plain pause
        {Config::stepPause, Config::stepInGame, 0, 0},   // and back
    };
    for (auto& k : cases) {
        TestManager::aborts = TestManager::winEnds = 0;
        Config::Step = k.step;
        Input::FeedKey(KeyCode::Escape, true);
        Frames(1);
        Input::FeedKey(KeyCode::Escape, false);
        Frames(1);
        EXPECT_EQ(Config::Step, k.after) << k.step;
        EXPECT_EQ(TestManager::aborts, k.aborts) << k.step;
        EXPECT_EQ(TestManager::winEnds, k.winEnds) << k.step;
        if (k.after == Config::stepPause) {
            EXPECT_EQ(Time::timeScale(), 0.f);
            EXPECT_FALSE(controls->activeSelf());
        } else {
            EXPECT_EQ(Time::timeScale(), 1.f);
        }
    }
    EXPECT_TRUE(controls->activeSelf());

    // The game pad's Start button is a Back key too.
    Input::FeedGamepadConnected(true, "test pad");
    Input::FeedGamepadButton(PadButton::Start, true);
    Frames(1);
    Input::FeedGamepadButton(PadButton::Start, false);
    Frames(1);
    EXPECT_EQ(Config::Step, Config::stepPause);
}

TEST_F(FlightSceneFixture, KeysAndGamePadSticksFlyThroughTheNamedAxes) {
    Ready();
    enum Field { Fwd, Right, Strafe, Alt };
    auto value = [&](Field f) {
        switch (f) {
            case Fwd: return heli->forceForward;
            case Right: return heli->forceRight;
            case Strafe: return heli->forceStrafe;
            default: return heli->forceAltitude;
        }
    };
    struct Case {
        const char* name;
        KeyCode key;                 // None: a game-pad stick instead
        PadAxis axis;
        float stick;
        Field field;
        float sign;
    } cases[] = {
        {"up arrow", KeyCode::UpArrow, PadAxis::LeftX, 0, Fwd, +1},
        {"down arrow", KeyCode::DownArrow, PadAxis::LeftX, 0, Fwd, -1},
        {"right arrow", KeyCode::RightArrow, PadAxis::LeftX, 0, Right, +1},
        {"left arrow", KeyCode::LeftArrow, PadAxis::LeftX, 0, Right, -1},
        {"D", KeyCode::D, PadAxis::LeftX, 0, Strafe, +1},
        {"A", KeyCode::A, PadAxis::LeftX, 0, Strafe, -1},
        {"W", KeyCode::W, PadAxis::LeftX, 0, Alt, +1},
        {"S", KeyCode::S, PadAxis::LeftX, 0, Alt, -1},
        {"right stick up", KeyCode::None, PadAxis::RightY, 1, Fwd, +1},
        {"right stick left", KeyCode::None, PadAxis::RightX, -1, Right, -1},
        {"left stick right", KeyCode::None, PadAxis::LeftX, 1, Strafe, +1},
        {"left stick down", KeyCode::None, PadAxis::LeftY, -1, Alt, -1},
    };
    Input::FeedGamepadConnected(true, "test pad");
    for (auto& k : cases) {
        if (k.key != KeyCode::None) Input::FeedKey(k.key, true);
        else Input::FeedGamepadAxis(k.axis, k.stick);
        Frames(45);  // keys rise to full deflection in well under a second
        float v = value(k.field);
        EXPECT_GT(v * k.sign, 0.9f) << k.name;
        for (Field other : {Fwd, Right, Strafe, Alt})
            if (other != k.field) { EXPECT_NEAR(value(other), 0.f, 1e-4f) << k.name << " leaks into " << other; }
        if (k.key != KeyCode::None) Input::FeedKey(k.key, false);
        else Input::FeedGamepadAxis(k.axis, 0.f);
        Frames(45);  // back to neutral: a released axis writes curve(0) = 0
        EXPECT_NEAR(value(k.field), 0.f, 1e-4f) << k.name << " released";
    }
}

TEST_F(FlightSceneFixture, HardClimbLocksOutStrafeFromTheNextFrame) {
    Ready();
    Input::SetAxisOverride("Horizontal2", 1.f);
    Input::SetAxisOverride("Vertical2", 0.4f);
    Frames(1);
    EXPECT_GT(heli->forceStrafe, 0.9f);
    EXPECT_NEAR(heli->forceAltitude, 0.4f, 1e-4f);
    // The axis order reads the previous altitude first: the lock-out starts a frame later.
    Input::SetAxisOverride("Vertical2", 1.f);
    Frames(1);
    EXPECT_GT(heli->forceStrafe, 0.9f);
    Frames(1);
    EXPECT_NEAR(heli->forceStrafe, 0.f, 1e-5f);
    for (const char* a : {"Horizontal2", "Vertical2"}) Input::SetAxisOverride(a, std::nullopt);
}

TEST_F(FlightSceneFixture, ScriptedStickActionsAreNotOverwrittenByTheDesktopAxes) {
    Ready();
    Input::SetActionOverride("RightPad", Vec2(0.f, 0.7f));
    Frames(2);
    EXPECT_NEAR(heli->forceForward, 0.7f, 1e-5f) << "raw scripted value, no curve";
    Input::SetActionOverride("RightPad", std::nullopt);
    Frames(2);
    EXPECT_NEAR(heli->forceForward, 0.f, 1e-5f);
}

TEST_F(FlightSceneFixture, MouseDragOnTheCameraPadTurnsTheView) {
    Input::FeedMousePosition(Vec2(400, 260));
    Ready();
    cam->rotateView = Vec3(0.f);
    // Press in the middle of the screen (the camera pad), drag right and up.
    Input::FeedMousePosition(Vec2(400, 260));
    Input::FeedMouseButton(0, true);
    Frames(1);
    EXPECT_FALSE(cam->isRetourAngleNormal);
    Vec3 before = cam->rotateView;
    Input::FeedMousePosition(Vec2(450, 280));
    Frames(1);
    Vec3 d = cam->rotateView - before;
    // Drag right turns the view right; drag up pitches it down. The mouse motion itself also
    // drives the camera through the CenterPad action, in the same directions.
    EXPECT_GT(d.y, 0.f);
    EXPECT_LT(d.x, 0.f);
    Input::FeedMouseButton(0, false);
    Frames(1);
    EXPECT_TRUE(cam->isRetourAngleNormal);
}

TEST_F(FlightSceneFixture, TouchToolButtonActsOncePerPressAndMapTouchOnlyCloses) {
    Rebuild(true);
    Ready();
    OneMission m;
    m.Type = 34;
    Config::currentMISSION = &m;
    Config::MissionStep = Config::mstepInGame;
    auto* tool = GameObject::Find("Main Camera")->AddComponent<TestTool>();
    move->myRescueHeli = tool;
    GuiButton* second = GameObject::FindIncludingInactive("SecondButton")->GetComponent<GuiButton>();
    Vec2 c = second->touchZone.center();
    Input::FeedTouchDown(7, c);
    Frames(1);
    EXPECT_EQ(tool->presses, 1);
    Frames(5);
    EXPECT_EQ(tool->presses, 1);
    Input::FeedTouchUp(7, c);
    Frames(2);
    EXPECT_EQ(second->status, 0);  // released and reset
    Input::FeedTouchDown(8, c);
    Frames(1);
    Input::FeedTouchUp(8, c);
    Frames(1);
    EXPECT_EQ(tool->presses, 2);

    // With the full map open, a new touch only closes it, wherever it lands.
    auto* tactil = player->GetComponent<InputTactil>();
    tactil->MapActive = true;
    GuiButtonRect* map = GameObject::FindIncludingInactive("MapButton")->GetComponent<GuiButtonRect>();
    map->touchZone = Rect(700, 380, 100, 100);  // give it a zone so a press could happen
    Input::FeedTouchDown(9, Vec2(750, 430));
    Frames(1);
    EXPECT_FALSE(tactil->MapActive);
    EXPECT_EQ(TestMap::hides, 1);
    EXPECT_EQ(TestMap::shows, 0);
    EXPECT_EQ(map->status, 0);
    Input::FeedTouchUp(9, Vec2(750, 430));
    Frames(1);
    // Next press on the map button opens it.
    Input::FeedTouchDown(10, Vec2(750, 430));
    Frames(1);
    EXPECT_TRUE(tactil->MapActive);
    EXPECT_EQ(TestMap::shows, 1);
    Input::FeedTouchUp(10, Vec2(750, 430));
    Frames(1);
    Config::currentMISSION = nullptr;
}

TEST_F(FlightSceneFixture, TiltModeHidesTheRightStickAndFliesByTheAccelerometer) {
    TearDown();
    touch = true;
    padMode = 2;
    Build();
    Frames(1);
    EXPECT_FALSE(GameObject::FindIncludingInactive("RightPad")->activeSelf());
    Input::FeedAcceleration(Vec3(0.f, 0.f, -1.f));  // flat, screen up: neutral while getting ready
    Ready();
    // Tilted 45 degrees sideways and 45 degrees forward from neutral: full turn, full forward.
    Input::FeedAcceleration(Vec3(0.5f, 0.5f, -0.7f));
    Frames(2);
    auto* curves = GameObject::Find("Main Camera")->GetComponent<ControlSettings>();
    EXPECT_NEAR(heli->forceRight, curves->GYRO_CURVE.Evaluate(1.f), 1e-4f);
    EXPECT_NEAR(heli->forceForward, curves->GYRO_CURVE.Evaluate(1.f), 1e-4f);
    EXPECT_GT(heli->forceRight, 0.9f);
}

TEST_F(FlightSceneFixture, OnScreenStickFliesThroughTheInputActions) {
    Rebuild(true);
    Ready();
    GameObject* left = GameObject::FindIncludingInactive("LeftPad");
    auto* pad = left->GetComponent<GuiPadXY>();
    Vec2 c = pad->touchZone.center();
    Input::FeedTouchDown(1, c);
    Frames(1);
    Input::FeedTouchMove(1, c + Vec2(0.f, pad->touchZone.height));  // full up
    Frames(2);
    // LeftPad y is the altitude stick: the action route copies it raw.
    EXPECT_NEAR(heli->forceAltitude, 1.f, 1e-3f);
    EXPECT_GT(pad->MobilePadRect.center().y, c.y + 1.f);
    Input::FeedTouchUp(1, c);
    Frames(2);
    EXPECT_NEAR(heli->forceAltitude, 0.f, 1e-5f);
    EXPECT_NEAR(pad->MobilePadRect.center().y, c.y, 1e-3f);
}
