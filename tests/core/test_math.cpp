// World conventions and the maths helpers game code leans on.
#include <gtest/gtest.h>
#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"
#include <nlohmann/json.hpp>

using namespace wf;

static void ExpectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Conventions, YawRightPitchDownOrderZXY) {
    ExpectVec(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right);  // yaw right
    ExpectVec(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down);   // pitch nose down
    ExpectVec(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up);       // roll
    // Z first, then X, then Y: roll then pitch then yaw.
    Quat q = Quaternion::Euler(30, 40, 50);
    // The rightmost factor acts first, so this rolls by 50, then pitches by 30, then yaws by 40.
    Quat manual = Quaternion::AngleAxis(40, Vector3::up) * Quaternion::AngleAxis(30, Vector3::right) *
                  Quaternion::AngleAxis(50, Vector3::forward);
    // Compared by angle, because a quaternion and its negative describe the same rotation though
    // their components differ.
    EXPECT_LT(Quaternion::Angle(q, manual), 1e-2f);
}

TEST(Conventions, EulerRoundTripsIntoZeroTo360) {
    struct Case { Vec3 in, out; } cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},
        {{45, 180, 0}, {45, 180, 0}},
    };
    for (auto& c : cases) {
        // Angles come back in 0 to 360: -10 returns as 350 and 370 as 10.
        Vec3 e = Quaternion::ToEuler(Quaternion::Euler(c.in));
        ExpectVec(e, c.out, 1e-2f);
    }
    // Beyond 90 degrees of pitch the same orientation comes back in its canonical form.
    Quat q = Quaternion::Euler(120, 0, 0);
    // A pitch of 120 is the same orientation as pitch 60 with yaw and roll 180, so orientations
    // are compared, not the three numbers.
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(Quaternion::ToEuler(q)), q), 1e-2f);
}

TEST(Conventions, LookRotationFacesTarget) {
    Quat q = Quaternion::LookRotation(Vec3(1, 0, 1));
    ExpectVec(q * Vector3::forward, glm::normalize(Vec3(1, 0, 1)));
    ExpectVec(q * Vector3::up, Vector3::up);
    // Straight up does not produce NaNs.
    Quat up = Quaternion::LookRotation(Vector3::up);
    // Looking along the up axis leaves the roll undefined, so only the forward direction is
    // checked.
    ExpectVec(up * Vector3::forward, Vector3::up);
}

TEST(Mathf, HelpersMatchEngineSemantics) {
    // Zero counts as positive.
    EXPECT_EQ(Mathf::Sign(0.f), 1.f);
    EXPECT_EQ(Mathf::Sign(-0.5f), -1.f);
    // The factor is clamped to 0..1, so 2 gives the end value 10 and not 20.
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 2), 10);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 5), 0);
    // Equal ends would divide by zero; the result is defined as 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(3, 3, 5), 0);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    // Stops at the target and does not overshoot to 12.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    // The shortest signed turn: from 350 to 10 is +20 across the wrap, not -340.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    // Unlike fmod, which would give -1, the result stays in the range from 0 up to the length.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 360), 359);
    // Rises to 2, then comes back down by the remaining 1.
    EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
    float p = Mathf::PerlinNoise(1.3f, 7.7f);
    EXPECT_GE(p, 0.f);
    EXPECT_LE(p, 1.f);
}

TEST(AnimationCurve, EvaluatesKeysAndClamps) {
    AnimationCurve lin;
    ASSERT_TRUE(AnimationCurve::FromJson(nlohmann::json::parse("[[0,0],[1,1]]"), lin, nullptr));
    EXPECT_NEAR(lin.Evaluate(0.25f), 0.25f, 1e-5);
    // Outside the keys the curve holds its first and last values.
    EXPECT_FLOAT_EQ(lin.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(lin.Evaluate(2), 1);
    AnimationCurve ease;
    // The longer key form adds two tangents after time and value.
    ASSERT_TRUE(AnimationCurve::FromJson(nlohmann::json::parse(R"({"keys":[[0,0,0,0],[1,1,0,0]]})"), ease, nullptr));
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-5);
    // A cubic with flat ends gives 3 * 0.01 - 2 * 0.001 = 0.028 here.
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);  // flat tangents ease in
    std::string err;
    AnimationCurve bad;
    EXPECT_FALSE(AnimationCurve::FromJson(nlohmann::json::parse(R"([[0,"x"]])"), bad, &err));
    EXPECT_FALSE(err.empty());
}
