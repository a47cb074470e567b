// Shared helpers: angle folding, bearings, fast distance, ordinals, sine tables.
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/AnselUtils.h"
#include "game/core/Config.h"
#include "game/core/CosSinFast.h"
#include "game/core/Param2Point.h"

using wf::Vec3;

// One turn at most is added or subtracted, so the result lies within -180 to 180 only for inputs
// from -540 to 540: 720 becomes 360, not 0. Both -180 and 180 are left as they are.
TEST(AnselUtils, Angle180FoldsOnlyOnce) {
    struct Case { float in, out; } cases[] = {
        {400.f, 40.f}, {-540.f, -180.f}, {180.f, 180.f}, {-180.f, -180.f}, {181.f, -179.f},
        {-181.f, 179.f}, {0.f, 0.f}, {720.f, 360.f}, {359.f, -1.f},
    };
    for (auto c : cases) EXPECT_FLOAT_EQ(AnselUtils::Angle180(c.in), c.out) << c.in;
}

// The distance is the sum of the x and z differences, 3 + 4 = 7, not the straight line of 5. It
// can exceed the true horizontal distance by a factor of up to 1.41, which matters when choosing
// thresholds.
TEST(AnselUtils, DistanceFastIgnoresHeight) {
    EXPECT_FLOAT_EQ(AnselUtils::DistanceFast(Vec3(0, 0, 0), Vec3(3, 100, -4)), 7.f);
    EXPECT_FLOAT_EQ(AnselUtils::DistanceFast(Vec3(-2, 5, 1), Vec3(-2, -5, 1)), 0.f);
}

// The step is the remaining difference divided by the third argument, and zero once that
// difference is under 0.001, so a follower settles instead of creeping on.
TEST(AnselUtils, FollowStepStopsBelowAThousandth) {
    EXPECT_FLOAT_EQ(AnselUtils::DividedFollowStep(1.f, 1.0009f, 6.f), 0.f);
    EXPECT_FLOAT_EQ(AnselUtils::DividedFollowStep(0.f, 6.f, 6.f), 1.f);
    // Each axis is handled separately: 6 / 6 = 1, -12 / 6 = -2, and 0.0005 is below the cut-off
    // and gives 0.
    Vec3 v = AnselUtils::SmoothVector(Vec3(0, 0, 0), Vec3(6, -12, 0.0005f), 6.f);
    EXPECT_FLOAT_EQ(v.x, 1.f);
    EXPECT_FLOAT_EQ(v.y, -2.f);
    EXPECT_FLOAT_EQ(v.z, 0.f);
}

// The suffix depends on the whole number, not its last digit, so 21 becomes 21th, and zero gets no
// suffix.
TEST(AnselUtils, OrdinalsUseThForEverythingAboveThree) {
    EXPECT_EQ(AnselUtils::NbToPos(0), "0");
    EXPECT_EQ(AnselUtils::NbToPos(1), "1st");
    EXPECT_EQ(AnselUtils::NbToPos(2), "2nd");
    EXPECT_EQ(AnselUtils::NbToPos(3), "3rd");
    EXPECT_EQ(AnselUtils::NbToPos(11), "11th");
    EXPECT_EQ(AnselUtils::NbToPos(12), "12th");
    EXPECT_EQ(AnselUtils::NbToPos(21), "21th");
}

TEST(AnselUtils, QualityPicksOneOfThree) {
    // Quality is shared static state and must be put back for later tests. The checks in between
    // are non-fatal, so the restoring line is reached even when one fails.
    const int saved = Config::Quality;
    Config::Quality = -1;
    EXPECT_FLOAT_EQ(AnselUtils::QualityToV3(Vec3(1, 2, 3)), 1.f);
    Config::Quality = 0;
    EXPECT_FLOAT_EQ(AnselUtils::QualityToV3(Vec3(1, 2, 3)), 2.f);
    Config::Quality = 1;
    EXPECT_FLOAT_EQ(AnselUtils::QualityToV3(Vec3(1, 2, 3)), 3.f);
    Config::Quality = saved;
}

// With even odds, the chance that 200 draws miss one of the three values is about 3 * (2/3)^200,
// far too small to make this test flaky. The upper bound of nbRandom is exclusive.
TEST(AnselUtils, RandomSignsStayInTheirSets) {
    bool sawPlus = false, sawMinus = false, sawZero = false;
    for (int i = 0; i < 200; ++i) {
        int s = AnselUtils::nbRandomSens();
        ASSERT_TRUE(s == 1 || s == -1);
        int t = AnselUtils::nbRandomSens3();
        ASSERT_TRUE(t == 1 || t == -1 || t == 0);
        sawPlus |= t == 1;
        sawMinus |= t == -1;
        sawZero |= t == 0;
        int r = AnselUtils::nbRandom(5);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 5);
    }
    EXPECT_TRUE(sawPlus && sawMinus && sawZero);
}

// Bearings run clockwise from +z, with the own yaw subtracted and the result folded: a target at
// 90 seen from yaw 350 gives -260, then 100. Elevation is positive when the target is lower, so a
// drop of 10 over a distance of 10 is 45.
TEST(Param2Point, BearingsAndElevation) {
    struct Case { Vec3 p1, p2; float init, distXZ, angXZ, angXY; } cases[] = {
        {{0, 0, 0}, {0, 0, 10}, 0, 10, 0, 0},          // straight ahead
        {{0, 0, 0}, {10, 0, 0}, 0, 10, 90, 0},         // to the right
        {{0, 0, 0}, {-1, 0, 0}, 0, 1, -90, 0},         // heading 270 folds to -90
        {{0, 0, 0}, {0, 0, -5}, 0, 5, 180, 0},         // behind
        {{0, 0, 0}, {10, 0, 0}, 350, 10, 100, 0},      // own yaw 350: turn right 100
        {{0, 0, 0}, {0, 0, 10}, 90, 10, -90, 0},       // own yaw 90: turn left 90
        {{0, 10, 0}, {0, 0, 10}, 0, 10, 0, 45},        // lower target: positive elevation
        {{5, 0, 5}, {5, 10, 15}, 0, 10, 0, -45},       // higher target: negative
    };
    for (auto& c : cases) {
        Param2Point p;
        p.calculParam(c.p1, c.p2, c.init);
        EXPECT_NEAR(p.distanceXZ, c.distXZ, 1e-4f);
        EXPECT_NEAR(p.angleXZ, c.angXZ, 1e-3f) << c.p2.x << "," << c.p2.z << " init " << c.init;
        EXPECT_NEAR(p.angleXY, c.angXY, 1e-3f);
    }
}

// With no horizontal distance there is no bearing, so both angles are set to zero: the yaw of 30
// is not subtracted, and elevation is not -90. Callers can recognise this case only by distanceXZ
// being 0.
TEST(Param2Point, StraightAboveGivesZeroAngles) {
    Param2Point p;
    p.calculParam(Vec3(1, 0, 1), Vec3(1, 50, 1), 30.f);
    EXPECT_FLOAT_EQ(p.distanceXZ, 0.f);
    EXPECT_FLOAT_EQ(p.distanceY, 50.f);
    EXPECT_FLOAT_EQ(p.angleXZ, 0.f);
    EXPECT_FLOAT_EQ(p.angleXY, 0.f);
    EXPECT_FLOAT_EQ(p.maxDistance(), 50.f);
}

TEST(CosSinFast, TableLookupMatchesTheFloorOfTheAngle) {
    // The table has to be filled before any lookup.
    CosSinFast::InitTab();
    const float step = Config::TwoPi / 1024.f;
    EXPECT_EQ(CosSinFast::Index(0.f), 0);
    // Half-step offsets keep the inputs away from slot borders, where rounding could pick either
    // neighbour. Minus half a step must floor to -1 and wrap to 1023; truncation would give 0.
    EXPECT_EQ(CosSinFast::Index(step * 256.5f), 256);
    EXPECT_EQ(CosSinFast::Index(-step * 0.5f), 1023);     // negative angles wrap
    EXPECT_EQ(CosSinFast::Index(Config::TwoPi * 3 + step * 10.5f), 10);
    // Taking the floor loses less than one step, 6.2832 / 1024 = 0.00614, and sine and cosine
    // never change faster than their angle, so 0.007 bounds the error.
    for (float x = -10.f; x < 10.f; x += 0.37f) {
        EXPECT_NEAR(CosSinFast::Sine(x), std::sin(x), 0.007f) << x;
        EXPECT_NEAR(CosSinFast::Cose(x), std::cos(x), 0.007f) << x;
    }
    // NaN has no table slot, so the lookup returns 0 for it.
    EXPECT_FLOAT_EQ(CosSinFast::Sine(NAN), 0.f);
}
