// The manoeuvres on the two real flight maps, from the start pad: across town, over the sea,
// up a summit and onto a raised platform. Each ends on its pad, whole, softly, and never flew
// low over the ground on the way.
#include "tests/pilot/PilotFixture.h"

using namespace wf;

TEST_F(PilotFixture, LandsOnThePadsOfBothMaps) {
    struct Case {
        const char* scene;
        const char* pad;
        Vec3 at;  // x, z of the pad; y is read from the ground
    };
    const Case cases[] = {
        {"FreeFlight1", "TrainingPad", {86.8f, 0, 55.8f}},
        {"FreeFlight1", "HospitalPad (town)", {347.2f, 0, -260.4f}},
        {"FreeFlight1", "SummitPad (mountain)", {806.f, 0, 806.f}},
        {"FreeFlight2", "BasePad", {775.f, 0, -713.f}},
        {"FreeFlight2", "PlatformPad (raised)", {-607.6f, 0, -322.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.pad);
        StartMap(c.scene);
        Config::Step = Config::stepInGame;
        ClimbTo climb(25.f);
        ASSERT_GE(Fly(climb, 30.f).seconds, 0.f);
        const float padY = world->GroundHeight(c.at.x, c.at.z);
        // Clearance on the way: away from the start pad and the goal pad.
        const Vec3 start = Pos();
        float lowest = 1e9f;
        eachFrame = [&] {
            const Vec3 p = Pos();
            if (PilotHorizontalDistance(p, start) > 40.f && PilotHorizontalDistance(p, c.at) > 40.f)
                lowest = std::min(lowest, p.y - world->GroundHeight(p.x, p.z));
        };
        LandOn land(Vec3(c.at.x, padY, c.at.z), 30.f, 1.5f);
        const FlightLog log = Fly(land, 150.f);
        EXPECT_GE(log.seconds, 0.f) << "phase " << int(land.phase()) << " at " << Pos().x << "," << Pos().y << ","
                                    << Pos().z;
        EXPECT_FALSE(log.crashed);
        EXPECT_TRUE(heli->IsOnGround);
        EXPECT_LT(PilotHorizontalDistance(Pos(), c.at), 2.5f);
        EXPECT_NEAR(Pos().y, padY, 2.f);
        EXPECT_LT(land.touchdownSpeed(), 2.f);
        EXPECT_GT(lowest, 5.f) << "flew low on the way";
        eachFrame = nullptr;
        TearDown();
    }
}
