// The pilot as a whole: it acts only through its inputs, picks the routine of the running
// mission kind from the registry, holds a hover for kinds without one, and repeats itself
// exactly for the same seed.
#include <vector>

#include "game/core/OneMission.h"
#include "tests/pilot/PilotFixture.h"

using namespace wf;

namespace {
// Takes the pilot's inputs and drops them.
class SwallowInput : public PilotInput {
public:
    int sticksWithValue = 0;
    void SetSticks(const PilotSticks& s) override {
        if (s.left.x != 0.f || s.left.y != 0.f || s.right.x != 0.f || s.right.y != 0.f) ++sticksWithValue;
    }
    void Tap(Vec2) override {}
    void Release() override {}
};

class ClimbRoutine : public PilotRoutine {
public:
    const char* Name() const override { return "TestClimb"; }
    void Step(PilotContext& c) override { c.Fly(climb_); }

private:
    ClimbTo climb_{12.f};
};
constexpr int kTestType = 9001;
WF_PILOT_ROUTINE(kTestType, ClimbRoutine)
}  // namespace

TEST_F(PilotFixture, WithoutItsInputsThePilotChangesNothing) {
    StartField();
    Frames(600);  // what the game does by itself first
    const Vec3 before = Pos();
    const int step = Config::Step, stars = Config::STARS;
    SwallowInput swallow;
    Pilot pilot(*world, swallow, 1);
    for (int i = 0; i < 600; ++i) {
        pilot.Tick();
        Frames(1);
    }
    EXPECT_GT(swallow.sticksWithValue, 100) << "the pilot did try to fly";
    EXPECT_TRUE(heli->IsOnGround);
    EXPECT_LT(Vector3::Distance(Pos(), before), 0.05f);
    EXPECT_EQ(Config::Step, step);
    EXPECT_EQ(Config::STARS, stars);

    // The same pilot with the real inputs lifts off.
    Pilot live(*world, *input, 1);
    for (int i = 0; i < 600; ++i) {
        live.Tick();
        Frames(1);
    }
    EXPECT_FALSE(heli->IsOnGround);
    EXPECT_GT(Pos().y, before.y + 5.f);
}

TEST_F(PilotFixture, RunsTheRoutineRegisteredForTheMissionKind) {
    EXPECT_FALSE(PilotRoutines::Register(kTestType, "Again", [] { return std::unique_ptr<PilotRoutine>(); }))
        << "a kind has one routine";
    struct Case {
        int type;
        const char* routine;
    };
    for (const Case c : {Case{kTestType, "TestClimb"}, Case{9002, "Hold"}}) {
        SCOPED_TRACE(c.routine);
        StartField();
        OneMission mission;
        mission.Id = 77;
        mission.Type = c.type;
        Config::currentMISSION = &mission;
        Config::MissionStep = Config::mstepInGame;
        Pilot pilot(*world, *input, 1);
        for (int i = 0; i < 900; ++i) {
            pilot.Tick();
            Frames(1);
        }
        EXPECT_EQ(pilot.routine(), c.routine);
        // Both keep the helicopter up: the routine at its 12 m, the hold at 15 m over the start.
        EXPECT_FALSE(heli->IsOnGround);
        EXPECT_GT(Pos().y, 8.f);
        Config::currentMISSION = nullptr;
        TearDown();
    }
}

TEST_F(PilotFixture, SameSeedSameFlight) {
    std::vector<Vec3> ends;
    for (int run = 0; run < 2; ++run) {
        StartField();
        ClimbTo climb(20.f);
        FlyTo fly({80, 25, 120}, 25.f);
        LandOn land({-30, 0, 60});
        Fly(climb, 30.f);
        Fly(fly, 40.f);
        Fly(land, 60.f);
        ends.push_back(Pos());
        TearDown();
    }
    EXPECT_EQ(ends[0].x, ends[1].x);
    EXPECT_EQ(ends[0].y, ends[1].y);
    EXPECT_EQ(ends[0].z, ends[1].z);
}
