// The manoeuvres fly the real flight model through the input actions on a test field: each
// reaches its goal within tolerance from a cold start or from flight, with gusts and storm
// pushes added where a real mission would have them.
#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "tests/pilot/PilotFixture.h"

using namespace wf;

namespace {
float Flat(Vec3 a, Vec3 b) { return PilotHorizontalDistance(a, b); }
}  // namespace

TEST_F(PilotFixture, ClimbToStartsTheEngineAndStopsAtTheHeight) {
    StartField();
    ClimbTo climb(30.f);
    FlightLog log = Fly(climb, 30.f);
    ASSERT_GE(log.seconds, 0.f) << "still at " << Pos().y;
    EXPECT_NEAR(Pos().y, 30.f, 1.5f);
    EXPECT_LT(Flat(Pos(), Vec3(0.f)), 3.f) << "drifted while climbing";
    // Then it holds there.
    Keep(climb, 5.f, [](const PilotView& v) { EXPECT_NEAR(v.position.y, 30.f, 2.5f); });
}

// Points in every direction from a hover (ahead, behind, beside), short and long, slow and fast:
// each is reached at its height and the helicopter stops on it.
TEST_F(PilotFixture, FlyToStopsOnThePointFromAnyBearing) {
    struct Case {
        Vec3 to;
        float speed;
    };
    const Case cases[] = {
        {{0, 25, 150}, 20},   // straight ahead
        {{0, 40, -120}, 30},  // behind, higher
        {{-90, 20, 0}, 12},   // to the left, slow
        {{120, 30, 300}, 39}, // far, full speed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.to.x << "," << c.to.y << "," << c.to.z << " at " << c.speed);
        StartField();
        ClimbTo climb(25.f);
        ASSERT_GE(Fly(climb, 30.f).seconds, 0.f);
        FlyTo fly(c.to, c.speed, 4.f, true, 10.f);
        const FlightLog log = Fly(fly, 60.f);
        EXPECT_GE(log.seconds, 0.f) << "ended at " << Pos().x << "," << Pos().y << "," << Pos().z;
        EXPECT_LT(Flat(Pos(), c.to), 4.f);
        EXPECT_NEAR(Pos().y, c.to.y, 3.f);
        EXPECT_FALSE(log.crashed);
        EXPECT_LT(log.maxHorizontalSpeed, c.speed + 4.f);
        TearDown();
    }
}

// A 60 m block stands between the start and the goal, which is asked for at 20 m: the pilot
// climbs over it with its clearance and comes down to the goal's height behind it.
TEST_F(PilotFixture, FlyToKeepsClearOfTheGroundOnTheWay) {
    StartField();
    ClimbTo climb(20.f);
    ASSERT_GE(Fly(climb, 30.f).seconds, 0.f);
    FlyTo fly({400, 20, 0}, 30.f, 4.f, true, 15.f);
    const FlightLog log = Fly(fly, 90.f);
    EXPECT_GE(log.seconds, 0.f) << "ended at " << Pos().x << "," << Pos().y << "," << Pos().z;
    EXPECT_FALSE(log.crashed);
    EXPECT_GT(log.minClearance, 6.f);
    EXPECT_NEAR(Pos().y, 20.f, 3.f);
}

// Hovering in a gusty side wind and a storm's turning push: the helicopter stays over the point.
TEST_F(PilotFixture, HoverOverHoldsThePointInWind) {
    StartField();
    ClimbTo climb(15.f);
    ASSERT_GE(Fly(climb, 30.f).seconds, 0.f);
    const Vec3 spot(20, 15, 10);
    HoverOver hover(spot, 2.f, 1.f);
    ASSERT_GE(Fly(hover, 30.f).seconds, 0.f);
    int frame = 0;
    eachFrame = [&] {
        ++frame;
        const float gust = 3.f + 2.f * std::sin(frame * 0.02f);
        heli->body()->AddForce(Vec3(gust, 0.f, 1.f), ForceMode::Acceleration);
        heli->tempestRight = 0.3f * std::sin(frame * 0.01f);
    };
    float worst = 0.f;
    Keep(hover, 20.f, [&](const PilotView& v) { worst = std::max(worst, Vector3::Distance(v.position, spot)); });
    EXPECT_LT(worst, 5.f);
    EXPECT_FALSE(heli->IsCrashing);
}

// Landing on the ground and on a raised platform, from near and far: the skids come down on the
// pad's centre, slowly, and the helicopter is whole and on the ground.
TEST_F(PilotFixture, LandOnTouchesDownSoftlyOnThePad) {
    struct Case {
        const char* what;
        Vec3 pad;
        float startHeight;
    };
    const Case cases[] = {
        {"ground nearby", {15, 0, -10}, 12},
        {"ground far", {-60, 0, 250}, 30},
        {"platform", {-100, 10, 100}, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartField();
        ClimbTo climb(c.startHeight);
        ASSERT_GE(Fly(climb, 30.f).seconds, 0.f);
        LandOn land(c.pad, 20.f, 1.5f);
        const FlightLog log = Fly(land, 90.f);
        ASSERT_GE(log.seconds, 0.f) << "phase " << int(land.phase()) << " at " << Pos().x << "," << Pos().y << ","
                                    << Pos().z;
        EXPECT_TRUE(heli->IsOnGround);
        EXPECT_FALSE(log.crashed);
        EXPECT_LT(Flat(Pos(), c.pad), 2.5f);
        EXPECT_LT(land.touchdownSpeed(), 2.f);
        EXPECT_NEAR(Pos().y, c.pad.y, 2.f);
        TearDown();
    }
}

// A target driving a curve at 12 m/s: the pilot keeps station 15 m above it.
TEST_F(PilotFixture, FollowKeepsStationOverAMovingTarget) {
    StartField();
    ClimbTo climb(15.f);
    ASSERT_GE(Fly(climb, 30.f).seconds, 0.f);
    float t = 0.f;
    auto target = [&]() -> std::optional<PilotTarget> {
        // A wide circle of radius 150 m centred 150 m to the left of the start.
        const float w = 12.f / 150.f;
        PilotTarget p;
        p.position = Vec3(-150.f + 150.f * std::cos(w * t), 0.f, 150.f * std::sin(w * t));
        p.velocity = Vec3(-12.f * std::sin(w * t), 0.f, 12.f * std::cos(w * t));
        return p;
    };
    eachFrame = [&] { t += kDt; };
    Follow follow(target, Vec3(0, 15, 0), 30.f);
    float late = 0.f;
    Keep(follow, 40.f, [&](const PilotView& v) {
        if (t > 20.f) late = std::max(late, Vector3::Distance(v.position, target()->position + Vec3(0, 15, 0)));
    });
    EXPECT_LT(late, 8.f);
    EXPECT_FALSE(heli->IsCrashing);
}

// A load on an 8 m line, swinging from a sideways start, simulated as a pendulum under the
// helicopter: the pilot carries it to the goal and it ends hanging still over it.
TEST_F(PilotFixture, HoldSlingDampsTheSwingAndSetsTheLoadOverTheGoal) {
    StartField();
    ClimbTo climb(20.f);
    ASSERT_GE(Fly(climb, 30.f).seconds, 0.f);
    const float L = 8.f, g = 9.81f;
    Vec3 load = Pos() + Vec3(4.f, -std::sqrt(L * L - 16.f), 0.f);  // let go 30 degrees out
    Vec3 loadVel(0.f);
    eachFrame = [&] {
        // Pendulum hung from the helicopter: gravity, the line's pull keeping it L away, some air.
        const Vec3 top = Pos();
        loadVel += Vec3(0.f, -g, 0.f) * kDt;
        loadVel = loadVel * (1.f - 0.05f * kDt);
        load += loadVel * kDt;
        Vec3 d = load - top;
        const float len = Vector3::Magnitude(d);
        if (len > L) {
            const Vec3 n = d * (1.f / len);
            load = top + n * L;
            loadVel = loadVel - n * Vector3::Dot(loadVel - heli->body()->velocity(), n);
        }
    };
    auto source = [&]() -> std::optional<PilotTarget> { return PilotTarget{load, loadVel}; };
    const Vec3 goal(40.f, 0.f, 30.f);
    HoldSling sling(source, goal, 20.f, 2.f, 6.f);
    // Settled within 25 s: left to the air alone the swing takes about twice as long to die.
    const FlightLog log = Fly(sling, 25.f);
    EXPECT_GE(log.seconds, 0.f) << "load at " << load.x << "," << load.z;
    EXPECT_LT(Flat(load, goal), 2.5f);
    // And it stays put: the swing is gone, not just passing through the middle.
    float swing = 0.f;
    Keep(sling, 8.f, [&](const PilotView& v) { swing = std::max(swing, Flat(load, v.position)); });
    EXPECT_LT(swing, 1.f);
    EXPECT_LT(Flat(load, goal), 2.5f);
}
