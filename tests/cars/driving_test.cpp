// The vehicles driven by their computer driver on the real physics, headless.
#include <algorithm>
#include <cmath>
#include "CarWorld.h"
#include "engine/core/Log.h"
#include "engine/physics/WheelCollider.h"

using wf::Vec3;

namespace {
struct Launch {
    const char* tmpl;
    float maxTime;  // seconds to get near top speed
};
}  // namespace

class CarLaunch : public CarWorld, public ::testing::WithParamInterface<Launch> {};

// From rest with a far target: up through every gear in order, to top speed, in a straight line.
TEST_P(CarLaunch, ShiftsUpThroughTheGearsToTopSpeed) {
    const Launch& p = GetParam();
    ASSERT_TRUE(Load({Ground(3000.f), Marker("Far", {0, 0.5f, 1400}),
                      Vehicle("V", p.tmpl, {0, 0, -1400}, 0, Steady({{"target", "Far"}, {"driving", true}}))}));
    auto* car = Get<CarControllerLighto>("V");
    ASSERT_NE(car, nullptr);
    const float top = car->maxSpeed;
    const int lastGear = car->NumGears() - 1;
    std::vector<int> gears{car->GearNum()};
    float best = 0.f, reachedAt = -1.f;
    for (int i = 0; i < Frames(p.maxTime + 10.f); ++i) {
        Step(1);
        if (car->GearNum() != gears.back()) gears.push_back(car->GearNum());
        best = std::max(best, car->CurrentSpeed());
        if (reachedAt < 0 && car->CurrentSpeed() > 0.95f * top) reachedAt = i * Dt();
    }
    for (size_t i = 1; i < gears.size(); ++i) EXPECT_EQ(gears[i], gears[i - 1] + 1) << "gear change " << i;
    EXPECT_EQ(gears.back(), lastGear);
    EXPECT_GT(reachedAt, 0.f) << "best speed " << best << " of " << top;
    EXPECT_LT(reachedAt, p.maxTime);
    EXPECT_LT(best, top * 1.03f);
    Vec3 pos = Pos("V");
    EXPECT_LT(std::fabs(pos.x), 1.5f) << "drifted sideways";
    EXPECT_GT(Find("V")->transform()->up().y, 0.98f);
    // Every visible wheel sits where its simulated wheel is, touching the ground.
    for (auto& w : car->wheels) {
        ASSERT_TRUE(w->wheelModel);
        Vec3 at;
        wf::Quat rot;
        w->wheelCollider()->GetWorldPose(at, rot);
        EXPECT_LT(wf::Vector3::Distance(at, w->wheelModel->position()), 0.05f) << w->gameObject()->name();
        EXPECT_NEAR(w->wheelModel->position().y, w->wheelCollider()->radius, 0.05f) << w->gameObject()->name();
    }

    // Told to stop from speed: brakes hard (better than half a g), in a straight line.
    const float v0 = car->CurrentSpeed();
    const Vec3 from = Pos("V");
    Get<CarAIControlLighto>("V")->driving = false;
    int steps = 0;
    while (car->CurrentSpeed() > 0.05f && steps < Frames(20.f)) Step(1), ++steps;
    const float distance = wf::Vector3::Distance(from, Pos("V"));
    EXPECT_LT(distance, v0 * v0 / (2.f * 0.5f * 9.81f));
    EXPECT_LT(std::fabs(Pos("V").x - from.x), 1.f);
    EXPECT_GT(Find("V")->transform()->up().y, 0.98f);
}

// The visible wheels spin with the road speed and turn with the steering.
TEST_F(CarWorld, WheelModelsSpinAndSteer) {
    ASSERT_TRUE(Load({Ground(), Marker("Left", {-60, 0.5f, 40}),
                      Vehicle("V", "Car", {0, 0, 0}, 0, Steady({{"target", "Left"}, {"driving", true}}))}));
    auto* car = Get<CarControllerLighto>("V");
    auto* front = Get<WheelLighto>("V/FLCollider");
    auto* rear = Get<WheelLighto>("V/RLCollider");
    Step(Frames(1.f));
    ASSERT_LT(car->CurrentSteerAngle(), -10.f) << "steering left";
    auto localRot = [&](WheelLighto* w) {
        return wf::Quaternion::Inverse(Find("V")->transform()->rotation()) * w->wheelModel->rotation();
    };
    // Steering: the front model's axle turns left of the body's, the rear one does not (the
    // spin about the axle leaves the axle itself alone).
    auto yaw = [](wf::Quat q) {
        Vec3 axle = q * Vec3(1, 0, 0);
        return std::atan2(-axle.z, axle.x) * wf::Mathf::Rad2Deg;
    };
    EXPECT_NEAR(yaw(localRot(front)), car->CurrentSteerAngle(), 1.f);
    EXPECT_NEAR(yaw(localRot(rear)), 0.f, 0.5f);
    // Spin: the rear model turns about its axle from one frame to the next.
    wf::Quat before = localRot(rear);
    Step(1);
    EXPECT_GT(wf::Quaternion::Angle(before, localRot(rear)), 1.f);
}

INSTANTIATE_TEST_SUITE_P(Templates, CarLaunch,
                         ::testing::Values(Launch{"Car", 25.f}, Launch{"Van", 30.f}, Launch{"Truck", 40.f},
                                           Launch{"Bus", 45.f}),
                         [](const auto& info) { return std::string(info.param.tmpl); });

namespace {
// Distance from a lane of the test track's oval: straights at x = +-r between z = -80 and 80,
// half circles of radius r at either end, r = 50 + the lane's offset.
float OffLane(Vec3 p, float offset) {
    const float r = 50.f + offset, S = 80.f;
    if (p.z > S) return std::fabs(std::hypot(p.x, p.z - S) - r);
    if (p.z < -S) return std::fabs(std::hypot(p.x, p.z + S) - r);
    return std::fabs(std::fabs(p.x) - r);
}
bool InBend(Vec3 p) { return std::fabs(p.z) > 90.f; }
bool OnFlatStraight(Vec3 p) { return p.x < 0.f && std::fabs(p.z) < 60.f; }
}  // namespace

// The shipped track: every vehicle laps it in its own lane (two lanes, opposite directions,
// 5 m each), slows for the bends and keeps its distance from the one ahead.
TEST_F(CarWorld, TestTrackLapsStayInLane) {
    ASSERT_TRUE(LoadScene("TestTrack"));
    struct Driven {
        const char* name;
        const char* route;
        float lane;
        float worstOff = 0, bendSum = 0, straightSum = 0;
        int bendN = 0, straightN = 0;
    } cars[] = {{"CarsOuter/Car1", "RouteOuter", 2.5f},
                {"CarsOuter/Van1", "RouteOuter", 2.5f},
                {"CarsInner/Truck1", "RouteInner", -2.5f},
                {"CarsInner/Bus1", "RouteInner", -2.5f}};
    float closestOuter = 1e9f, closestInner = 1e9f;
    const int frames = Frames(100.f);
    for (int i = 0; i < frames; ++i) {
        Step(1);
        closestOuter = std::min(closestOuter, wf::Vector3::Distance(Pos(cars[0].name), Pos(cars[1].name)));
        closestInner = std::min(closestInner, wf::Vector3::Distance(Pos(cars[2].name), Pos(cars[3].name)));
        if (i < Frames(10.f)) continue;  // let them get going
        for (auto& c : cars) {
            Vec3 p = Pos(c.name);
            float v = Speed(c.name);
            c.worstOff = std::max(c.worstOff, OffLane(p, c.lane));
            if (InBend(p)) c.bendSum += v, ++c.bendN;
            if (OnFlatStraight(p)) c.straightSum += v, ++c.straightN;
        }
    }
    EXPECT_GT(closestOuter, 8.f);
    EXPECT_GT(closestInner, 14.f);
    for (auto& c : cars) {
        SCOPED_TRACE(c.name);
        auto* route = Get<TrackLapDriver>(c.route);
        ASSERT_NE(route, nullptr);
        EXPECT_GE(route->LapsOf(Get<CarAIControlLighto>(c.name)), 1);
        EXPECT_LT(c.worstOff, 1.5f) << "wandered out of its lane";
        ASSERT_GT(c.bendN, 0);
        ASSERT_GT(c.straightN, 0);
        EXPECT_LT(c.bendSum / c.bendN, 0.9f * c.straightSum / c.straightN) << "did not slow for the bends";
        EXPECT_GT(Find(c.name)->transform()->up().y, 0.9f);
    }
}

// A target reached with stopWhenTargetReached ends the drive; the car stops by it.
TEST_F(CarWorld, StopWhenTargetReachedStopsNearTheTarget) {
    ASSERT_TRUE(Load({Ground(), Marker("Goal", {0, 0.5f, 60}),
                      Vehicle("V", "Car", {0, 0, -40}, 0,
                              Steady({{"target", "Goal"}, {"driving", true}, {"stopWhenTargetReached", true}}))}));
    auto* ai = Get<CarAIControlLighto>("V");
    int frames = 0;
    while (ai->driving && frames < Frames(60.f)) Step(1), ++frames;
    EXPECT_FALSE(ai->driving) << "never arrived";
    Step(Frames(5.f));
    EXPECT_LT(Speed("V"), 0.2f);
    Vec3 d = Pos("V") - Pos("Goal");
    d.y = 0;
    EXPECT_LT(wf::Vector3::Magnitude(d), 4.f);
    // Nothing more happens once stopped.
    Vec3 before = Pos("V");
    Step(Frames(3.f));
    EXPECT_LT(wf::Vector3::Distance(before, Pos("V")), 0.05f);
}

// Clearing `driving` on a hill brakes the car to a stop and keeps it there, facing up or down.
TEST_F(CarWorld, BrakingOnASlopeHolds) {
    for (float yaw : {0.f, 180.f}) {
        SCOPED_TRACE(yaw == 0.f ? "facing uphill" : "facing downhill");
        json objs = Slope(0.f, 80.f, 8.f);
        objs.push_back(Ground());
        // Half way up the 8 degree slope, driving up it (or down) before the stop.
        float a = 8.f * wf::Mathf::Deg2Rad;
        Vec3 at{0, 40.f * std::sin(a) + 0.05f, 40.f * std::cos(a)};
        objs.push_back(Marker("Ahead", {0, 60, yaw == 0.f ? 600.f : -600.f}));
        objs.push_back(Vehicle("V", "Car", at, yaw, Steady({{"target", "Ahead"}, {"driving", true}})));
        ASSERT_TRUE(Load(objs));
        // Pitch the car to the slope.
        auto* tr = Find("V")->transform();
        tr->SetRotation(wf::Quaternion::Euler(yaw == 0.f ? -8.f : 8.f, yaw, 0.f));
        Step(Frames(3.f));
        EXPECT_GT(Speed("V"), 1.f) << "did not get going";
        Get<CarAIControlLighto>("V")->driving = false;
        Step(Frames(4.f));
        Vec3 held = Pos("V");
        Step(Frames(6.f));
        EXPECT_LT(wf::Vector3::Distance(held, Pos("V")), 0.1f) << "rolled on the slope";
        EXPECT_LT(Speed("V"), 0.05f);
    }
}

// Too little sideways grip: a hard turn at speed breaks the wheels loose (skid and side
// slide reported, grip scaled down); the driver slows for the heading error and the car
// gathers itself once it points at the target.
TEST_F(CarWorld, LowGripCarSlidesAndRecovers) {
    json grip = Steady({{"target", "Turn"}, {"driving", true}, {"brakeCondition", 1}});
    for (const char* w : {"FLCollider", "FRCollider", "RLCollider", "RRCollider"})
        grip[w] = {{"WheelCollider", {{"sidewaysFriction", {{"stiffness", 0.6}}}}}};
    ASSERT_TRUE(Load({Ground(), Marker("Turn", {0, 0.5f, 1000}), Marker("Away", {400, 0.5f, 0}, 90),
                      Vehicle("V", "Car", {-100, 0, -300}, 0, grip)}));
    auto* car = Get<CarControllerLighto>("V");
    auto* ai = Get<CarAIControlLighto>("V");
    auto* wheel = Get<WheelLighto>("V/RLCollider");
    ASSERT_NE(wheel, nullptr);
    Step(Frames(15.f));
    ASSERT_GT(car->CurrentSpeed(), 17.f);
    // Swing the target hard right.
    ai->target = Find("Away")->transform();
    float peakSkid = 0, peakSlide = 0, lowestGrip = 1;
    for (int i = 0; i < Frames(3.f); ++i) {
        Step(1);
        peakSkid = std::max(peakSkid, car->AvgSkid());
        peakSlide = std::max(peakSlide, wheel->sideSlideFactor);
        lowestGrip = std::min(lowestGrip, wheel->sideSlideGrip);
    }
    EXPECT_GT(peakSlide, 0.3f);
    EXPECT_GT(peakSkid, 0.1f);
    EXPECT_LT(lowestGrip, 0.85f);
    // Straight on towards the target now.
    Step(Frames(12.f));
    EXPECT_LT(car->AvgSkid(), 0.05f);
    EXPECT_LT(wheel->sideSlideFactor, 0.1f);
    EXPECT_LT(wf::Vector3::Magnitude(Get<wf::Rigidbody>("V")->angularVelocity()), 0.1f);
    EXPECT_GT(Find("V")->transform()->up().y, 0.95f);
    Vec3 toTarget = Pos("Away") - Pos("V");
    EXPECT_LT(wf::Vector3::Angle(Find("V")->transform()->forward(), {toTarget.x, 0, toTarget.z}), 10.f);
}

// A reversing car: below the small speed a negative input drives backwards, measured against
// the reversing top speed; Immobilize cuts the drive but Reset brings it back.
TEST_F(CarWorld, ReversingAndImmobilize) {
    ASSERT_TRUE(Load({Ground(), Marker("Behind", {0, 0.5f, -500}), Vehicle("V", "Car", {0, 0, 0}, 0, Steady())}));
    auto* car = Get<CarControllerLighto>("V");
    auto* ai = Get<CarAIControlLighto>("V");
    ai->SetEnabled(false);  // drive it by hand
    for (int i = 0; i < Frames(10.f); ++i) {
        car->Move(0.f, -1.f);
        Step(1);
    }
    EXPECT_TRUE(car->reversing);
    EXPECT_LT(car->CurrentSpeed(), -0.8f * car->maxReversingSpeed);
    EXPECT_GT(car->CurrentSpeed(), -1.05f * car->maxReversingSpeed);
    EXPECT_FLOAT_EQ(car->maxReversingSpeed, car->maxSpeed * car->advanced.reversingSpeedFactor);
    // Positive input while reversing brakes.
    car->Move(0.f, 1.f);
    EXPECT_FLOAT_EQ(car->BrakeInput(), 1.f);
    for (int i = 0; i < Frames(5.f); ++i) car->Move(0.f, 1.f), Step(1);
    car->Immobilize();
    for (int i = 0; i < Frames(3.f); ++i) car->Move(0.f, 1.f), Step(1);
    EXPECT_FLOAT_EQ(car->BrakeInput(), 0.f);
    EXPECT_LT(std::fabs(car->AccelInput()), 1e-3f);
    car->Reset();
    for (int i = 0; i < Frames(3.f); ++i) car->Move(0.f, 1.f), Step(1);
    EXPECT_GT(car->CurrentSpeed(), 3.f);
}

// With the grip model switched off a wheel reports ground, no skid and no rpm for good.
TEST_F(CarWorld, WheelWithoutGripModelKeepsItsDefaults) {
    json ov = Steady({{"target", "Far"}, {"driving", true}});
    for (const char* w : {"FLCollider", "FRCollider", "RLCollider", "RRCollider"}) ov[w] = {{"WheelLighto", {{"disabledFix", false}}}};
    ASSERT_TRUE(Load({Ground(), Marker("Far", {0, 0.5f, 600}), Vehicle("V", "Car", {0, 5.f, 0}, 0, ov)}));
    auto* car = Get<CarControllerLighto>("V");
    Step(Frames(6.f));
    for (auto& w : car->wheels) {
        EXPECT_TRUE(w->OnGround());
        EXPECT_EQ(w->SkidFactor(), 0.f);
        EXPECT_EQ(w->Rpm(), 0.f);
    }
    EXPECT_TRUE(car->anyOnGround);
    EXPECT_GT(car->CurrentSpeed(), 5.f);  // it still drives
}

// Run-time top speed changes move the speed factor but not the values fixed at creation.
TEST_F(CarWorld, MaxSpeedChangeKeepsCreationValues) {
    ASSERT_TRUE(Load({Ground(), Marker("Far", {0, 0.5f, 900}),
                      Vehicle("V", "Car", {0, 0, -300}, 0, Steady({{"target", "Far"}, {"driving", true}}))}));
    auto* car = Get<CarControllerLighto>("V");
    auto* wheel = Get<WheelLighto>("V/FLCollider");
    const float small = car->smallSpeed, rev = car->maxReversingSpeed, maxRpm = wheel->MaxRpm();
    Step(Frames(10.f));
    car->maxSpeed *= 0.5f;
    Step(Frames(10.f));
    EXPECT_EQ(car->smallSpeed, small);
    EXPECT_EQ(car->maxReversingSpeed, rev);
    EXPECT_EQ(wheel->MaxRpm(), maxRpm);
    EXPECT_LT(car->CurrentSpeed(), car->maxSpeed * 1.05f) << "the driver follows the new top speed";
    EXPECT_GT(car->CurrentSpeed(), car->maxSpeed * 0.8f);
}

// Bad vehicle data: unknown advanced settings are reported, a gearbox without gears falls
// back to one gear, and a wheel without a collider is reported and skipped.
TEST_F(CarWorld, BadVehicleDataIsReported) {
    wf::Log::ClearLastError();
    json ov = {{".", {{"CarControllerLighto", {{"advanced", {{"numGears", 0}, {"turbo", 3}}}}}}}};
    json broken = {{"name", "Broken"},
                   {"components", json::array({{{"type", "Rigidbody"}, {"mass", 500}},
                                               {{"type", "BoxCollider"}, {"size", {1, 1, 2}}, {"center", {0, 1, 0}}},
                                               {{"type", "CarControllerLighto"}}})},
                   {"children", json::array({{{"name", "W"},
                                              {"components", json::array({{{"type", "WheelLighto"},
                                                                           {"powered", true},
                                                                           {"disabledFix", true}}})}}})}};
    Load({Ground(), Vehicle("V", "Car", {0, 0, 0}, 0, ov)});
    EXPECT_NE(wf::Log::LastError().find("turbo"), std::string::npos) << wf::Log::LastError();
    auto* car = Get<CarControllerLighto>("V");
    EXPECT_EQ(car->NumGears(), 1);
    EXPECT_EQ(car->gearDistribution.size(), 2u);
    Step(Frames(2.f));

    wf::Log::ClearLastError();
    Load({Ground(), broken});
    EXPECT_NE(wf::Log::LastError().find("WheelCollider"), std::string::npos) << wf::Log::LastError();
    auto* b = Get<CarControllerLighto>("Broken");
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 20; ++i) b->Move(0.5f, 1.f), Step(1);
    EXPECT_EQ(Get<WheelLighto>("Broken/W")->wheelCollider(), nullptr);
}

// In the air the car turns to face along its flight path only when asked to.
TEST_F(CarWorld, AirborneHeadingCorrection) {
    for (bool preserve : {false, true}) {
        SCOPED_TRACE(preserve ? "preserving direction" : "free");
        json ov = Steady({{"driving", false}});
        ov["."]["CarControllerLighto"] = {{"preserveDirectionWhileInAir", preserve}};
        ASSERT_TRUE(Load({Ground(), Vehicle("V", "Car", {0, 40, 0}, 30, ov)}));
        auto* rb = Get<wf::Rigidbody>("V");
        rb->SetVelocity({0, 0, 20});  // flying along +z, nose 30 degrees to the right
        Step(Frames(1.f));
        EXPECT_FALSE(Get<CarControllerLighto>("V")->anyOnGround);
        Vec3 fwd = Find("V")->transform()->forward(), vel = rb->velocity();
        float off = wf::Vector3::Angle({fwd.x, 0, fwd.z}, {vel.x, 0, vel.z});
        if (preserve)
            EXPECT_LT(off, 15.f);
        else
            EXPECT_GT(off, 27.f);
    }
}

// Same scene, same seed: the same drive, to the bit (uninitialised state or an order that
// depends on addresses would show here).
TEST_F(CarWorld, SameSeedSameDrive) {
    auto drive = [&] {
        TearDown();
        SetUp();
        EXPECT_TRUE(LoadScene("TestTrack"));
        Step(Frames(20.f));
        std::vector<float> out;
        for (const char* n : {"CarsOuter/Car1", "CarsOuter/Van1", "CarsInner/Truck1", "CarsInner/Bus1"}) {
            Vec3 p = Pos(n);
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        return out;
    };
    auto first = drive();
    auto second = drive();
    EXPECT_EQ(first, second);
}
