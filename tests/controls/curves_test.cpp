// Response curves and the curved-input adapter: sign handling, step gating, strafe lock-out,
// tilt mode curves.
#include <cmath>

#include "engine/core/AnimationCurve.h"
#include "fixture.h"
#include "game/controls/ControlSettings.h"
#include "game/controls/PlayerMoveCopter2.h"
#include "game/helicopter/HelicopterController.h"

using namespace wf;

// Checks the response curves that ControlSettings supplies and the path a stick value takes
// through them. The first two tests evaluate curves directly. AdapterFixture then loads a scene
// with a settings object and a player, and its tests call PlayerMoveCopter2 and read the result
// from HelicopterController's force fields. What a call does depends on the global Config::Step
// and Config::PadMode, so a test assigns them before it calls. The last test loads a scene whose
// curves are absent or empty.
TEST(ControlCurves, DefaultShapesStartAtZeroEndAtOneAndNeverFall) {
    struct Case {
        const char* name;
        AnimationCurve c;
    } cases[] = {{"forward", ControlSettings::DefaultForward()},
                 {"turn", ControlSettings::DefaultTurn()},
                 {"strafe", ControlSettings::DefaultStrafe()},
                 {"thrust", ControlSettings::DefaultThrust()},
                 {"gyro", ControlSettings::DefaultGyro()}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_NEAR(k.c.Evaluate(0.f), 0.f, 1e-5f);
        EXPECT_NEAR(k.c.Evaluate(1.f), 1.f, 1e-5f);
        // Starts from the value just checked at input 0, so the first sample is compared with the
        // start of the curve.
        float prev = 0.f;
        for (int i = 1; i <= 100; ++i) {
            float v = k.c.Evaluate(i / 100.f);
            // The slack absorbs float rounding on flat stretches; a larger drop between
            // neighbouring samples fails.
            EXPECT_GE(v, prev - 1e-4f) << "at " << i / 100.f;
            EXPECT_LE(v, 1.f + 1e-4f);
            EXPECT_GE(v, -1e-4f);
            prev = v;
        }
    }
    // The thrust curve keeps the engine-start threshold where the stick is.
    EXPECT_NEAR(ControlSettings::DefaultThrust().Evaluate(0.25f), 0.25f, 1e-4f);
}

// The expected values follow from evaluating the magnitude and giving the result the sign of the
// input: for -0.5 the line from 0.25 to 1 gives 0.25 + 0.75 * 0.5 = 0.625, so the answer is
// -0.625. Zero counts as positive and gives +0.25.
TEST(ControlCurves, SignOfZeroIsPositive) {
    // A curve that does not start at 0 shows which sign a released axis gets.
    AnimationCurve c = AnimationCurve::Linear(0.f, 0.25f, 1.f, 1.f);
    struct Case {
        float in, out;
    } cases[] = {{0.f, 0.25f}, {0.5f, 0.625f}, {-0.5f, -0.625f}, {1.f, 1.f}, {-1.f, -1.f}};
    for (auto& k : cases) EXPECT_NEAR(PlayerMoveCopter2::Curved(c, k.in), k.out, 1e-5f) << k.in;
}

// Loads a player with both helicopter components, next to settings whose five curves are straight
// lines from 0 to different end values. A result at full stick therefore names its curve: 0.9 is
// forward, 0.8 turn, 0.7 strafe, 0.6 thrust and 0.5 tilt.
struct AdapterFixture : ControlsFixture {
    // Borrowed from the loaded scene, which owns the components; not to be deleted here or used
    // after TearDown.
    HelicopterController* heli = nullptr;
    PlayerMoveCopter2* move = nullptr;
    ControlSettings* settings = nullptr;

    void SetUp() override {
        // Must run first: it resets Config and starts the engine that Load needs.
        ControlsFixture::SetUp();
        // Distinct curves so that the test sees which one was used.
        nlohmann::json scene = {
            {"name", "T"},
            {"objects",
             {{{"name", "Main Camera"},
               {"components",
                {{{"type", "ControlSettings"},
                  {"FORWARD_CURVE", {{0, 0}, {1, 0.9}}},
                  {"TURN_CURVE", {{0, 0}, {1, 0.8}}},
                  {"STRAFE_CURVE", {{0, 0}, {1, 0.7}}},
                  {"THRUST_CURVE", {{0, 0}, {1, 0.6}}},
                  {"GYRO_CURVE", {{0, 0}, {1, 0.5}}}}}}},
              {{"name", "Player"},
               {"components", {{{"type", "HelicopterController"}}, {{"type", "PlayerMoveCopter2"}}}}}}}};
        // A fatal failure leaves SetUp and skips the test body, so the lookups below do not run on
        // a scene that failed to load.
        ASSERT_TRUE(Load(scene));
        GameObject* p = GameObject::Find("Player");
        heli = p->GetComponent<HelicopterController>();
        move = p->GetComponent<PlayerMoveCopter2>();
        ASSERT_TRUE(heli && move);
        // Cleared so that a force read later comes from the call under test.
        heli->forceForward = heli->forceRight = heli->forceStrafe = heli->forceAltitude = 0.f;
    }
};

namespace {
void Forward(PlayerMoveCopter2* m, float f) { m->Forward(f); }
void Turn(PlayerMoveCopter2* m, float f) { m->Turn(f); }
void Strafe(PlayerMoveCopter2* m, float f) { m->Strafe(f); }
void Altitude(PlayerMoveCopter2* m, float f) { m->Altitude(f); }
}  // namespace

TEST_F(AdapterFixture, EachCallWritesItsForceThroughItsCurve) {
    Config::Step = Config::stepInGame;
    struct Case {
        int padMode;
        // Plain functions, not pointers to member functions: GCC 12's UBSan code for a call
        // through a member-function pointer reads an unset register on the non-virtual path
        // (the sanitizer build then crashes here with a null `this`).
        void (*call)(PlayerMoveCopter2*, float);
        // Selects the force to read back, so one loop can check four different fields.
        float HelicopterController::*field;
        float in, out;
    } cases[] = {
        {0, Forward, &HelicopterController::forceForward, 1.f, 0.9f},
        {0, Forward, &HelicopterController::forceForward, -1.f, -0.9f},
        {0, Turn, &HelicopterController::forceRight, 1.f, 0.8f},
        {0, Strafe, &HelicopterController::forceStrafe, -1.f, -0.7f},
        {0, Altitude, &HelicopterController::forceAltitude, 0.4f, 0.24f},
        {1, Turn, &HelicopterController::forceRight, 1.f, 0.8f},
        // Tilt mode: forward and turn use the tilt curve; strafe and altitude do not change.
        {2, Forward, &HelicopterController::forceForward, 1.f, 0.5f},
        {2, Turn, &HelicopterController::forceRight, -1.f, -0.5f},
        {2, Strafe, &HelicopterController::forceStrafe, 1.f, 0.7f},
        {2, Altitude, &HelicopterController::forceAltitude, -0.4f, -0.24f},
    };
    // The curves are straight lines, so partial input scales: altitude 0.4 on the thrust line
    // gives 0.4 * 0.6 = 0.24, and -0.4 gives -0.24.
    for (auto& k : cases) {
        Config::PadMode = k.padMode;
        // Strafe depends on the last altitude input, so this keeps one row from affecting the
        // next.
        move->forceAltitude = 0.f;
        k.call(move, k.in);
        EXPECT_NEAR(heli->*k.field, k.out, 1e-5f) << "mode " << k.padMode << " in " << k.in;
        // tmpForce holds the latest curved value, whichever axis was called.
        EXPECT_NEAR(move->tmpForce, k.out, 1e-5f);
    }
}

TEST_F(AdapterFixture, NotReadyStepSwitchesOnFirstRealInputAndDropsIt) {
    Config::Step = Config::stepInGameButNotReady;
    move->Forward(0.f);  // a released stick does not start the game
    EXPECT_EQ(Config::Step, Config::stepInGameButNotReady);
    heli->forceForward = 0.123f;  // what the action route wrote
    move->Forward(1.f);
    EXPECT_EQ(Config::Step, Config::stepInGame);
    EXPECT_FLOAT_EQ(heli->forceForward, 0.123f);
    // The step is already stepInGame here, so this second push is the first one to reach the
    // helicopter.
    move->Forward(1.f);
    EXPECT_NEAR(heli->forceForward, 0.9f, 1e-5f);

    // Paused, lost, loading...: the adapter leaves the action values alone.
    for (int step : {Config::stepPause, Config::stepFinFailed, Config::stepLoadingMission, Config::stepIntroCam}) {
        Config::Step = step;
        // In game, Turn(-1) would write -0.8; finding 0.321 afterwards shows that nothing was
        // written.
        heli->forceRight = 0.321f;
        move->Turn(-1.f);
        EXPECT_FLOAT_EQ(heli->forceRight, 0.321f) << step;
        // Unlike the not-ready step, these steps are not left because of stick input.
        EXPECT_EQ(Config::Step, step);
    }
}

// An altitude input of exactly 0.5 either way still lets strafe through, while 0.6 either way
// forces it to 0.
TEST_F(AdapterFixture, HardClimbOrDescentLocksOutStrafe) {
    Config::Step = Config::stepInGame;
    struct Case {
        float altitude, strafe, expected;
    } cases[] = {{0.6f, 1.f, 0.f}, {-0.6f, -1.f, 0.f}, {0.5f, 1.f, 0.7f}, {-0.5f, 1.f, 0.7f}, {0.f, -1.f, -0.7f}};
    for (auto& k : cases) {
        // Altitude has to come before Strafe, because the lock-out looks at the altitude input
        // already received.
        move->Altitude(k.altitude);
        move->Strafe(k.strafe);
        EXPECT_NEAR(heli->forceStrafe, k.expected, 1e-5f) << k.altitude;
    }
}

// Covers both ways to have no curve: TURN_CURVE is present but an empty array, and FORWARD_CURVE
// is absent.
TEST_F(ControlsFixture, MissingOrEmptyCurvesFallBackToTheTunedDefaults) {
    nlohmann::json scene = {
        {"name", "T"},
        {"objects",
         {{{"name", "Main Camera"}, {"components", {{{"type", "ControlSettings"}, {"TURN_CURVE", nlohmann::json::array()}}}}},
          {{"name", "Player"}, {"components", {{{"type", "HelicopterController"}}, {{"type", "PlayerMoveCopter2"}}}}}}}};
    ASSERT_TRUE(Load(scene));
    // Needed because the adapter writes forces only in this step; in the not-ready step the first
    // input would be dropped.
    Config::Step = Config::stepInGame;
    auto* heli = GameObject::Find("Player")->GetComponent<HelicopterController>();
    auto* move = GameObject::Find("Player")->GetComponent<PlayerMoveCopter2>();
    move->Turn(0.5f);
    EXPECT_NEAR(heli->forceRight, ControlSettings::DefaultTurn().Evaluate(0.5f), 1e-5f);
    move->Forward(-0.5f);
    // The default is evaluated at +0.5 and then negated, since the curve sees only the magnitude.
    EXPECT_NEAR(heli->forceForward, -ControlSettings::DefaultForward().Evaluate(0.5f), 1e-5f);
}
