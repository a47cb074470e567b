// The flight model on the real template: engine states, commands, landing, speed limits.
#include <cmath>

#include "FlightFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"

using wf::Vec3;

// The stick is held at full throughout, so each status change comes from the engine speed and not
// from new input. An increment of 5 * 0.02 = 0.1 per step gives the expected count: an idle speed
// of 2.0 would take 20 steps. The small 1e-4 taken off before rounding up keeps a quotient such as
// 20.00001 from counting as 21.
TEST_F(FlightFixture, ColdTakeOffTiming) {
    ASSERT_EQ(heli->EngineStatus, HelicopterController::Engine_OFF);
    ASSERT_TRUE(heli->IsOnGround);
    const float idle = heli->baseGravityValue() * heli->StatusEngineIdlePercent;
    // First step: the start command; then idle is reached at 5 per second.
    const int spool = static_cast<int>(std::ceil(idle / (5.f * kDt) - 1e-4f));
    Step({1, 0, 0, 0});
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_START);
    // Step 1 was the start command and step number spool is the one that must reach idle, so the
    // loop covers the steps strictly between them. Asserting inside it catches an engine that
    // becomes ready too early.
    for (int i = 2; i < spool; ++i) {
        Step({1, 0, 0, 0});
        ASSERT_EQ(heli->EngineStatus, HelicopterController::Engine_START) << "step " << i;
        ASSERT_TRUE(heli->IsOnGround);
    }
    Step({1, 0, 0, 0});
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_READY);
    EXPECT_FLOAT_EQ(heli->SpeedEngine, idle);
    EXPECT_TRUE(heli->IsOnGround);
    Step({1, 0, 0, 0});
    EXPECT_FALSE(heli->IsOnGround) << "the press after idle lifts off";
    EXPECT_TRUE(heli->PropFast && heli->PropFast->activeSelf()) << "fast rotor shown in the air";
    EXPECT_TRUE(heli->PropSlow && !heli->PropSlow->activeSelf());
    // In the air the engine spools to hover speed at 3 per second, then goes to full.
    const int toMax = StepUntil({1, 0, 0, 0}, [&] { return heli->EngineStatus == HelicopterController::Engine_MAX; }, 400);
    // The tolerance of 0.05 s is two and a half steps, which absorbs rounding to whole steps and
    // the step that changes the status.
    EXPECT_NEAR(toMax * kDt, (heli->baseGravityValue() - idle) / 3.f, 0.05f);
    EXPECT_FLOAT_EQ(heli->SpeedEngine, heli->baseGravityValue());
    EXPECT_GT(Height(), 1.f);
}

// The threshold is strict: exactly 0.2 held for 20 steps leaves the engine off, and one step at
// 0.21 starts it. The engine must be off on entry, since the same press has another effect in
// other states.
TEST_F(FlightFixture, WeakPressDoesNotStartTheEngine) {
    Step({0.2f, 0, 0, 0}, 20);
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_OFF);
    Step({0.21f, 0, 0, 0});
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_START);
}

// The helicopter is placed in the air first because on the ground the forward command is held near
// zero whatever the stick does, and the push further down could not build up.
TEST_F(FlightFixture, ReleasedCommandsAlternateAroundZero) {
    player->transform()->SetPosition(Vec3(0, 50, 0));
    heli->StartAir();
    // Sign(0) = +1: from exactly 0 the first fall step goes negative, the next comes back.
    const float fall = kDt * heli->FORWARD_INERTIE_ATT;  // 0.03
    heli->hMove.y = 0.f;
    Step({0, 0, 0, 0});
    EXPECT_NEAR(heli->hMove.y, -fall, 1e-5f);
    Step({0, 0, 0, 0});
    EXPECT_NEAR(heli->hMove.y, 0.f, 1e-5f);
    // After a push and release it never settles: it keeps crossing zero by one step.
    Step({0, 1, 0, 0}, 30);
    EXPECT_GT(heli->hMove.y, 0.5f);
    // 200 steps at 0.03 can remove 6 units of command, far more than the push builds up, so the
    // loop below sees only the steady alternation.
    Step({0, 0, 0, 0}, 200);
    float prev = heli->hMove.y;
    int crossings = 0;
    for (int i = 0; i < 20; ++i) {
        Step({0, 0, 0, 0});
        EXPECT_LE(std::fabs(heli->hMove.y), fall + 1e-5f);
        EXPECT_LE(std::fabs(heli->hTurnValue()), 1.f);
        // Zero counts as non-negative here, so a sequence such as -0.03, 0, -0.03 registers a
        // crossing on each step. The check after the loop leaves room for two steps out of 20 that
        // don't cross.
        if ((prev < 0) != (heli->hMove.y < 0)) ++crossings;
        prev = heli->hMove.y;
    }
    EXPECT_GE(crossings, 18);
}

// The altitude stick is kept at 0.15, under the 0.2 that starts the engine, so the ground rules
// stay in force for all 40 steps. At 0.02 per step the command needs about 8 of them to arrive,
// and then moves between roughly 0.09 and 0.17.
TEST_F(FlightFixture, OnTheGroundOnlyTheAltitudeCommandRises) {
    // Engine off, resting on the ground: forward, turn and strafe stay within one fall step.
    Step({0.15f, 1, 1, 1}, 40);
    EXPECT_TRUE(heli->IsOnGround);
    EXPECT_LE(std::fabs(heli->hMove.y), kDt * heli->FORWARD_INERTIE_ATT + 1e-5f);
    EXPECT_LE(std::fabs(heli->hMove.x), kDt * heli->TURN_INERTIE_ATT + 1e-5f);
    EXPECT_LE(std::fabs(heli->hStrafeValue()), kDt * heli->STRAFE_INERTIE_ATT + 1e-5f);
    // Rises to the stick, then hovers just under it by up to one fall step (3 per second).
    EXPECT_GE(heli->hAltitudeValue(), 0.15f - kDt * heli->ALTITUDE_INERTIE_ATT - 1e-4f);
    EXPECT_LE(heli->hAltitudeValue(), 0.15f + kDt * heli->ALTITUDE_INERTIE_ACC + 1e-4f);
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_OFF);
}

TEST_F(FlightFixture, AltitudeCommandReversesTwiceAsFast) {
    HelicopterControllerProbe::hAltitude(*heli) = 0.5f;
    Step({-1, 0, 0, 0});
    // Up at 1 per second, doubled when the sign differs: 0.5 - 2 * 0.02.
    EXPECT_NEAR(heli->hAltitudeValue(), 0.5f - 2.f * kDt * heli->ALTITUDE_INERTIE_ACC, 1e-5f);
    HelicopterControllerProbe::hAltitude(*heli) = -0.5f;
    Step({-1, 0, 0, 0});
    EXPECT_NEAR(heli->hAltitudeValue(), -0.5f - kDt * heli->ALTITUDE_INERTIE_ACC, 1e-5f);
}

TEST(HelicopterLimits, ChangeAllMaxspeedDerivesEveryLimit) {
    struct Case { float M, land, crash, strafe, backward, fwdAcc, turnAcc, strafeAcc, altAcc; } cases[] = {
        {39.f, 23.4f, 23.4f, 11.7f, 11.7f, 78.f, 39.f * 23.5f / 45.f, 23.4f, 39.f * 23.f / 45.f},
        {15.f, 15.f, 15.f, 6.f, 4.5f, 30.f, 15.f, 9.f, 15.f * 23.f / 45.f},
        {60.f, 36.f, 36.f, 18.f, 18.f, 120.f, 60.f * 23.5f / 45.f, 36.f, 60.f * 23.f / 45.f},
    };
    for (auto& c : cases) {
        HelicopterController h;
        h.FORWARD_MAXSPEED = c.M;
        h.ChangeAllMaxspeed();
        SCOPED_TRACE(c.M);
        // This limit is the same in every row, so it must not be scaled with M.
        EXPECT_FLOAT_EQ(h.crashLandMaxSpeed(), 17.f);
        EXPECT_NEAR(h.landMaxSpeed(), c.land, 1e-4f);
        EXPECT_NEAR(h.crashMaxSpeed(), c.crash, 1e-4f);
        EXPECT_NEAR(h.strafeMaxSpeed(), c.strafe, 1e-4f);
        EXPECT_NEAR(h.backwardMaxSpeed(), c.backward, 1e-4f);
        EXPECT_NEAR(h.FORWARD_ACC, c.fwdAcc, 1e-4f);
        EXPECT_NEAR(h.TURN_ACC, c.turnAcc, 1e-4f);
        EXPECT_NEAR(h.STRAFE_ACC, c.strafeAcc, 1e-4f);
        EXPECT_NEAR(h.ALTITUDE_ACC, c.altAcc, 1e-4f);
        // Backward flight is raised to the full top speed. It has to come after the derived limits
        // are checked, because it overwrites one of them.
        h.ChangeBackwardMaxspeed();
        EXPECT_FLOAT_EQ(h.backwardMaxSpeed(), c.M);
    }
}

// Two speeds are at work: the current top speed, which limits thrust and is what an overspeed is
// cut down to, and the speed that triggers the cut, which ChangeAllMaxspeed leaves at its value
// from creation. Between them, here from 15 to 39 m/s, a helicopter that is already fast is not
// cut at once.
TEST_F(FlightFixture, LoweredTopSpeedKeepsTheOriginalHardCap) {
    TakeOffTo(40.f);
    heli->FORWARD_MAXSPEED = 15.f;
    heli->ChangeAllMaxspeed();
    // Thrust alone stops near 15 m/s.
    Step({0, 1, 0, 0}, 600);
    EXPECT_NEAR(heli->SpeedForward, 15.f, 2.5f);
    // 30 m/s is below the cap the helicopter was created with (39): untouched by the cap.
    const Vec3 fwd = player->transform()->forward();
    // Dropping y keeps the push horizontal even though the nose is tilted after the long run. The
    // vector is not normalized again, so the speed given is slightly under 30.
    Body()->SetVelocity(Vec3(fwd.x, 0, fwd.z) * 30.f);
    Step({0, 0, 0, 0});
    EXPECT_GT(wf::Vector3::Magnitude(Body()->velocity()), 25.f);
    // Above 39 the cap cuts to the current top speed.
    Body()->SetVelocity(Vec3(fwd.x, 0, fwd.z) * 45.f);
    Step({0, 0, 0, 0});
    EXPECT_LE(wf::Vector3::Magnitude(Body()->velocity()), 15.f + 0.5f);
}

// Ten seconds of full forward stick, long enough for the speed to level off. A positive tilt in y
// means nose down.
TEST_F(FlightFixture, ForwardFlightReachesTopSpeedAndTilts) {
    TakeOffTo(30.f);
    const float h0 = Height();
    Step({0, 1, 0, 0}, 500);
    EXPECT_NEAR(heli->SpeedForward, heli->FORWARD_MAXSPEED, 4.f);
    EXPECT_GT(heli->hTiltValue().y, 10.f) << "nose down in forward flight";
    EXPECT_NEAR(Height(), h0, 6.f) << "height hold while manoeuvring";
}

TEST_F(FlightFixture, StrafeIsLimited) {
    TakeOffTo(30.f);
    Step({0, 0, 1, 0}, 400);
    EXPECT_LE(std::fabs(heli->SpeedStrafe), heli->strafeMaxSpeed() + 1.f);
    EXPECT_GT(heli->SpeedStrafe, 5.f);
}

TEST_F(FlightFixture, TurnRateIsLimited) {
    TakeOffTo(30.f);
    const float yaw0 = player->transform()->eulerAngles().y;
    Step({0, 0, 0, 1}, 150);
    EXPECT_GT(heli->SpeedTurn, 0.3f) << "right input turns right";
    EXPECT_LE(heli->SpeedTurn, heli->TURN_MAXSPEED + 0.3f);
    // DeltaAngle gives the shortest signed angle, so a heading that passes 360 still reads
    // correctly. A turn beyond 180 degrees would read as negative, which limits how long the stick
    // can be held here.
    const float turned = wf::Mathf::DeltaAngle(yaw0, player->transform()->eulerAngles().y);
    EXPECT_GT(turned, 30.f);
    EXPECT_GT(heli->hTiltValue().x, 5.f) << "banks into the turn";
}

TEST_F(FlightFixture, HoverHoldsAndTurbulenceRocksGently) {
    TakeOffTo(20.f);
    const float h0 = Height();
    float minPitch = 1e9f, maxPitch = -1e9f;
    for (int i = 0; i < 250; ++i) {
        Step({0, 0, 0, 0});
        // Euler angles wrap at 360, so a nose at 359.5 has to read as -0.5. Without this, rocking
        // around level would look like a range of nearly 360 degrees.
        float p = wf::Mathf::DeltaAngle(0.f, player->transform()->localEulerAngles().x);
        minPitch = std::min(minPitch, p);
        maxPitch = std::max(maxPitch, p);
    }
    EXPECT_NEAR(Height(), h0, 3.f);
    EXPECT_LT(heli->SpeedTotal, 2.f);
    EXPECT_GT(maxPitch - minPitch, 0.05f) << "turbulence moves the nose";
    EXPECT_LT(maxPitch - minPitch, 3.f);
}

// On the ground the distance is set to exactly zero, although the ray's raised start would give
// about 1 m. With no hit the field holds the full 300 m range, so that value means "nothing found"
// as well as "very high".
TEST_F(FlightFixture, GroundDistance) {
    Step({0, 0, 0, 0}, 3);
    EXPECT_FLOAT_EQ(heli->GroundDistance, 0.f) << "on the ground";
    TakeOffTo(25.f);
    EXPECT_NEAR(heli->GroundDistance, Height() + 1.f, 0.3f) << "measured from 1 m above the origin";
    // Far above anything: nothing within 300 m.
    Body()->SetVelocity(Vec3(0.f));
    player->transform()->SetPosition(Vec3(0, 400, 0));
    Step({0, 0, 0, 0});
    EXPECT_FLOAT_EQ(heli->GroundDistance, 300.f);
}

TEST_F(FlightFixture, GentleLandingSettlesToIdle) {
    TakeOffTo(8.f);
    const int n = StepUntil({-0.6f, 0, 0, 0}, [&] { return heli->IsOnGround; }, 1500);
    ASSERT_GT(n, 0) << "a slow descent onto layer-9 ground lands";
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_IDLEGROUND);
    ASSERT_TRUE(heli->SoundGroundHit);
    EXPECT_FLOAT_EQ(heli->SoundGroundHit->volume, 0.6f) << "any descending touchdown plays at 0.6";
    EXPECT_TRUE(heli->SoundGroundHit->isPlaying());
    const float idle = heli->baseGravityValue() * heli->StatusEngineIdlePercent;
    Step({0, 0, 0, 0}, 100);
    EXPECT_FLOAT_EQ(heli->SpeedEngine, idle);
    EXPECT_FLOAT_EQ(heli->SpeedTotal, 0.f);
    // A new press goes straight to ready and lifts off on the following step.
    Step({1, 0, 0, 0});
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_READY);
    EXPECT_TRUE(heli->IsOnGround);
    Step({1, 0, 0, 0});
    EXPECT_FALSE(heli->IsOnGround);
}

TEST_F(FlightFixture, HoldingUpWhileTouchingIsNotALanding) {
    TakeOffTo(6.f);
    // Push the helicopter down onto its skids while the stick is held above 0.2.
    for (int i = 0; i < 200; ++i) {
        // The force acts for one physics step only, so it is applied again before each Step.
        Body()->AddForce(Vec3(0, -40, 0), wf::ForceMode::Acceleration);
        Step({0.3f, 0, 0, 0});
    }
    EXPECT_FALSE(heli->IsOnGround);
}

// ForceStopEngine is a request that touchdown consumes: it selects Engine_STOP in place of
// Engine_IDLEGROUND and is then cleared, so the next landing idles as usual.
TEST_F(FlightFixture, ForcedStopOnTouchdownSpoolsDown) {
    TakeOffTo(6.f);
    heli->ForceStopEngine = true;
    ASSERT_GT(StepUntil({-0.6f, 0, 0, 0}, [&] { return heli->IsOnGround; }, 1500), 0);
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_STOP);
    EXPECT_FALSE(heli->ForceStopEngine);
    // Up does nothing while it is stopping.
    Step({1, 0, 0, 0}, 5);
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_STOP);
    // Read after the five steps above, so only the remaining spool-down is timed. At 5 per second,
    // a remaining speed of 5 would take one second, or 50 steps.
    const float engine = heli->SpeedEngine;
    const int n = StepUntil({1, 0, 0, 0}, [&] { return heli->EngineStatus != HelicopterController::Engine_STOP; }, 1000);
    EXPECT_NEAR(n * kDt, engine / 5.f, 0.1f);
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_OFF);
    EXPECT_FLOAT_EQ(heli->SpeedEngine, 0.f);
    Step({1, 0, 0, 0});
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_START) << "restarts once off";
}

// StartAir skips the spool-up, but the status passes through Engine_READY and becomes Engine_MAX
// only on the next step. The position is set beforehand, and the hover has to hold that height.
TEST_F(FlightFixture, StartAirHoversAtOnce) {
    player->transform()->SetPosition(Vec3(0, 50, 0));
    heli->StartAir();
    EXPECT_FALSE(heli->IsOnGround);
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_READY);
    Step({0, 0, 0, 0});
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_MAX);
    Step({0, 0, 0, 0}, 100);
    EXPECT_NEAR(Height(), 50.f, 2.f);
}

TEST_F(FlightFixture, ControlLockReleasesAfterHalfASecond) {
    heli->setCan();
    EXPECT_FALSE(HelicopterController::canControl);
    Step({0, 0, 0, 0}, 20);   // 0.4 s
    EXPECT_FALSE(HelicopterController::canControl);
    // This brings the total to 30 steps, or 0.6 s, just past the half second. The flag is static,
    // so the lock covers every controller at once.
    Step({0, 0, 0, 0}, 10);
    EXPECT_TRUE(HelicopterController::canControl);
}

TEST_F(FlightFixture, StepFiveBecomesOneOnTheNextFrame) {
    Config::Step = Config::stepInGameButNotReady;
    Step({0, 0, 0, 0});
    EXPECT_EQ(Config::Step, Config::stepInGame);
}

TEST_F(FlightFixture, RepairResetsTheFlightState) {
    TakeOffTo(10.f);
    heli->NbCollision = 3;
    // Called in flight with no step afterwards, so the reset must be complete when the call
    // returns.
    heli->RepairRespawnHeli();
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_OFF);
    EXPECT_FLOAT_EQ(heli->SpeedEngine, 0.f);
    EXPECT_EQ(heli->NbCollision, 0);
    EXPECT_FALSE(heli->IsCrashing);
    EXPECT_FLOAT_EQ(wf::Vector3::Magnitude(Body()->velocity()), 0.f);
}

// The speed the instruments show is over the ground: a straight climb reads (nearly) zero,
// level flight reads the horizontal speed, and on the ground it is zero.
TEST_F(FlightFixture, GroundSpeedIsTheHorizontalSpeed) {
    EXPECT_EQ(heli->GroundSpeed, 0.f);
    StepUntil({1, 0, 0, 0}, [&] { return Height() > 15.f; }, 2000);
    // Shows that the climb is really fast, so that the low ground speed below can't pass just
    // because the helicopter is barely moving.
    EXPECT_GT(heli->SpeedTotal, 8.f);
    EXPECT_LT(heli->GroundSpeed, 1.f) << "climbing in place";
    Step({0, 1, 0, 0}, 150);
    const wf::Vec3 v = Body()->velocity();
    EXPECT_GT(heli->GroundSpeed, 10.f);
    // Only x and z count: components of 3 and 4 give 5 whatever the vertical speed is.
    EXPECT_NEAR(heli->GroundSpeed, std::sqrt(v.x * v.x + v.z * v.z), 0.5f);
}
