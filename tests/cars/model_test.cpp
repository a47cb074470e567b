// The arithmetic of the car model: gear table, steering, torque curve, revs and the
// driver's braking rules.
#include <gtest/gtest.h>
#include "game/traffic/CarAIControlLighto.h"
#include "game/traffic/CarControllerLighto.h"

using Car = CarControllerLighto;

TEST(CarGearTable, BiasShapesTheGearRanges) {
    // Default: 5 gears, bias 0.2 -> 0.4 p + 0.6 p^3.
    auto t = Car::BuildGearTable(5, 0.2f);
    ASSERT_EQ(t.size(), 6u);
    for (int g = 0; g <= 5; ++g) {
        float p = g / 5.f;
        EXPECT_NEAR(t[size_t(g)], 0.4f * p + 0.6f * p * p * p, 1e-5f) << "gear " << g;
    }
    // 0.5 spreads the gears evenly; above 0.5 they bunch towards high speed.
    auto even = Car::BuildGearTable(4, 0.5f);
    for (int g = 0; g <= 4; ++g) EXPECT_NEAR(even[size_t(g)], g / 4.f, 1e-6f);
    auto high = Car::BuildGearTable(4, 1.f);
    EXPECT_NEAR(high[1], 1.f - 0.75f * 0.75f * 0.75f, 1e-5f);
    for (auto* tab : {&t, &even, &high}) {
        EXPECT_FLOAT_EQ(tab->front(), 0.f);
        EXPECT_FLOAT_EQ(tab->back(), 1.f);
        for (size_t i = 1; i < tab->size(); ++i) EXPECT_GT((*tab)[i], (*tab)[i - 1]);
    }
}

TEST(CarGearbox, OneShiftEachWayAndLimits) {
    Car car;  // 5 gears, table 0, 0.0848, 0.2048, 0.3648, 0.6272, 1
    struct Case {
        const char* what;
        int gear;
        float speedFactor, skid;
        int expected;
    };
    const Case cases[] = {
        {"up from standstill", 0, 0.1f, 0.f, 1},
        {"only one up-shift per step", 0, 0.9f, 0.f, 1},
        {"skidding locks the up-shift", 1, 0.5f, 0.1f, 1},
        {"just under the lock", 1, 0.5f, 0.099f, 2},
        {"never beyond numGears - 1", 4, 1.f, 0.f, 4},
        {"stays inside its range", 2, 0.3f, 0.f, 2},
        {"one down-shift per step", 4, 0.f, 0.f, 3},
        // Down first, then up with the new gear: a speed inside gear 1 after a drop from 2.
        {"down-shift then no up-shift", 2, 0.15f, 0.f, 1},
    };
    for (const Case& c : cases) {
        car.SetGearboxState(c.gear, c.speedFactor, c.skid);
        car.StepGearbox();
        EXPECT_EQ(car.GearNum(), c.expected) << c.what;
    }
}

TEST(CarSteering, ResponseSpeedAndCorrections) {
    Car::Advanced adv;  // steeringCorrection 2, oppositeLock 4
    const float dt = 0.01f;
    struct Case {
        const char* what;
        float current, input, curved, expected;
    };
    // Base response 200 deg/s -> 2 deg per 10 ms at standstill.
    const Case cases[] = {
        {"same direction, normal speed", 5.f, 1.f, 0.f, 7.f},
        {"opposite lock x4", 5.f, -1.f, 0.f, -3.f},
        {"centring from the right x2", 5.f, 0.f, 0.f, 1.f},
        // sign(0) is +1, so centring from a negative angle also counts as opposite lock.
        {"centring from the left x2 x4", -20.f, 0.f, 0.f, -4.f},
        {"never overshoots the target", 27.5f, 1.f, 0.f, 28.f},
        // At top speed: limit 28 * 0.23, response 200 * 0.5.
        {"limit shrinks at top speed", 6.f, 1.f, 1.f, 28.f * 0.23f},
        {"response halves at top speed", 0.f, 1.f, 1.f, 1.f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Car::SteerStep(c.current, c.input, c.curved, 28.f, 200.f, 0.23f, 0.5f, adv, dt), c.expected, 1e-4f)
            << c.what;
}

TEST(CarTorque, FallsWithSpeedAndStopsAtTopSpeed) {
    EXPECT_FLOAT_EQ(Car::TorqueAt(35.f, 10.f, 0.f, 0.f, false), 35.f);
    EXPECT_FLOAT_EQ(Car::TorqueAt(35.f, 10.f, 0.5f, Car::CurveFactor(0.5f), false), 35.f - 25.f * 0.75f);
    EXPECT_FLOAT_EQ(Car::TorqueAt(35.f, 10.f, 0.999f, Car::CurveFactor(0.999f), false), 10.f + 25.f * 1e-6f);
    EXPECT_FLOAT_EQ(Car::TorqueAt(35.f, 10.f, 1.f, 1.f, false), 0.f);
    // Reversing follows the plain speed factor (the curved factor is 0 then).
    EXPECT_FLOAT_EQ(Car::TorqueAt(35.f, 10.f, 0.5f, 0.f, true), 22.5f);
}

TEST(CarRevs, RiseThroughEachGear) {
    // First gear from 0 to the boundary; top gear ends at full revs.
    EXPECT_FLOAT_EQ(Car::RevsFor(0, 5, 0.f, 0.8f), 0.f);
    EXPECT_FLOAT_EQ(Car::RevsFor(0, 5, 1.f, 0.8f), 0.8f);
    EXPECT_FLOAT_EQ(Car::RevsFor(5, 5, 1.f, 0.8f), 1.f);
    float prevLow = -1.f;
    for (int g = 0; g < 5; ++g) {
        float low = Car::RevsFor(g, 5, 0.f, 0.8f), high = Car::RevsFor(g, 5, 1.f, 0.8f);
        EXPECT_LT(low, high);
        EXPECT_GT(low, prevLow);
        prevLow = low;
    }
}

TEST(CarDriverRules, DesiredSpeedPerBrakeCondition) {
    using BC = CarAIControlLighto::BrakeCondition;
    CarAIControlLighto ai;  // cautious factor 0.05, max angle 50, max distance 100
    struct Case {
        BC rule;
        float corner, spin, distance, expected;
    };
    const Case cases[] = {
        {BC::NeverBrake, 90.f, 90.f, 0.f, 20.f},
        {BC::TargetDirectionDifference, 0.f, 0.f, 0.f, 20.f},      // distance is ignored
        {BC::TargetDirectionDifference, 25.f, 10.f, 500.f, 10.5f},  // half caution from the corner
        {BC::TargetDirectionDifference, 10.f, 50.f, 500.f, 1.f},    // full caution from spinning
        {BC::TargetDistance, 90.f, 0.f, 500.f, 20.f},               // corners are ignored
        {BC::TargetDistance, 0.f, 0.f, 50.f, 10.5f},
        {BC::TargetDistance, 0.f, 0.f, 0.f, 1.f},
        {BC::TargetDistance, 0.f, 25.f, 500.f, 10.5f},
    };
    for (const Case& c : cases) {
        ai.brakeCondition = c.rule;
        EXPECT_NEAR(ai.DesiredSpeed(20.f, c.corner, c.spin, c.distance), c.expected, 1e-4f)
            << "rule " << int(c.rule) << " corner " << c.corner << " spin " << c.spin << " dist " << c.distance;
    }
}

TEST(CarDriverRules, ThrottleUsesBrakeSensitivityOnlyWhenTooFast) {
    CarAIControlLighto ai;
    ai.accelSensitivity = 0.04f;
    ai.brakeSensitivity = 1.f;
    EXPECT_FLOAT_EQ(ai.ThrottleFor(20.f, 10.f), 0.4f);
    EXPECT_FLOAT_EQ(ai.ThrottleFor(20.f, 19.5f), 0.02f);
    EXPECT_FLOAT_EQ(ai.ThrottleFor(10.f, 10.5f), -0.5f);
    EXPECT_FLOAT_EQ(ai.ThrottleFor(10.f, 30.f), -1.f);
    ai.brakeSensitivity = 5000.f;  // what traffic uses to stop at once
    EXPECT_FLOAT_EQ(ai.ThrottleFor(0.f, 0.01f), -1.f);
}
