// Where the built-in pilot sets a load down in a drop zone: clear of the loads already there,
// judged on their real footprints (turned as they lie) and on the circle the hanging load can
// sweep, whatever way it has turned by the time it touches down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/missions/DropSpot.h"

using wf::Vec3;

namespace {

constexpr float kHalfX = 3.f, kHalfZ = 1.25f;  // a 6 x 2.5 m container

// A container lying at `p`, turned `yawDeg` about the vertical (positive turns right).
dropspot::Footprint Lying(Vec3 p, float yawDeg) {
    const float a = glm::radians(yawDeg);
    dropspot::Footprint f;
    f.centre = p;
    f.right = Vec3(std::cos(a), 0.f, -std::sin(a));
    f.forward = Vec3(std::sin(a), 0.f, std::cos(a));
    f.halfX = kHalfX;
    f.halfZ = kHalfZ;
    return f;
}

// The gap between two footprints along the axis that separates them best (negative when they
// overlap); never more than their true distance.
float Separation(const dropspot::Footprint& a, const dropspot::Footprint& b) {
    auto radius = [](const dropspot::Footprint& f, Vec3 axis) {
        return std::fabs(glm::dot(f.right, axis)) * f.halfX + std::fabs(glm::dot(f.forward, axis)) * f.halfZ;
    };
    float best = -1e9f;
    for (Vec3 axis : {a.right, a.forward, b.right, b.forward}) {
        axis.y = 0.f;
        axis = glm::normalize(axis);
        const float d = std::fabs(glm::dot(b.centre - a.centre, axis));
        best = std::max(best, d - radius(a, axis) - radius(b, axis));
    }
    return best;
}

}  // namespace

TEST(DropSpot, DistanceToAFootprintSeenFromAbove) {
    struct Case {
        float yaw;
        Vec3 p;
        float expected;
    };
    const Case cases[] = {
        {0.f, {0, 0, 0}, -1.25f},     // the centre: the nearest edge is the long side
        {0.f, {5, 7, 0}, 2.f},        // off the short end (the height does not count)
        {0.f, {0, 0, 3.25f}, 2.f},    // off the long side
        {0.f, {6, 0, 5.25f}, 5.f},    // off a corner: 3 along, 4 across
        {90.f, {0, 0, 5}, 2.f},       // turned a quarter: its long axis runs along z
        {90.f, {3.25f, 0, 0}, 2.f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Lying({0, 0, 0}, c.yaw).DistanceTo(c.p), c.expected, 1e-4f) << c.yaw << " " << c.p.x << "," << c.p.z;
}

TEST(DropSpot, AnEmptyZoneTakesTheLoadAtItsCentre) {
    const dropspot::Zone zone{{584.f, 5.5f, -855.6f}, 8.f, 7.5f};
    const Vec3 p = dropspot::Choose(zone, kHalfX, kHalfZ, {});
    EXPECT_NEAR(p.x, 584.f, 1e-3f);
    EXPECT_NEAR(p.y, 5.5f, 1e-3f);
    EXPECT_NEAR(p.z, -855.6f, 1e-3f);
}

// The ship's platform after two deliveries, as they lay in a run where the third container was
// put down on the end of the first (turned well off the others) and rolled onto its side:
// three spots side by side along the loads' short axis no longer fit.
TEST(DropSpot, TheThirdContainerIsKeptOffATurnedOne) {
    const dropspot::Zone zone{{584.f, 5.5f, -855.6f}, 8.f, 7.5f};
    const std::vector<dropspot::Footprint> there = {Lying({584.7f, 6.8f, -856.4f}, -64.f),
                                                    Lying({583.4f, 6.8f, -852.4f}, -23.f)};
    const float sweep = std::hypot(kHalfX, kHalfZ);
    // Where three spots 4.4 m apart across the loads put it: on the first one's end.
    ASSERT_LT(dropspot::Clearance({585.f, 6.8f, -860.f}, sweep, there), 0.f);

    const Vec3 p = dropspot::Choose(zone, kHalfX, kHalfZ, there);
    EXPECT_GE(dropspot::Clearance(p, sweep, there), 1.5f);
    EXPECT_LE(std::fabs(p.x - zone.centre.x), zone.halfX - kHalfZ - 0.5f + 1e-3f);
    EXPECT_LE(std::fabs(p.z - zone.centre.z), zone.halfZ - kHalfZ - 0.5f + 1e-3f);
    for (float yaw = -90.f; yaw <= 90.f; yaw += 15.f)
        for (const dropspot::Footprint& f : there) EXPECT_GT(Separation(Lying(p, yaw), f), 1.f) << yaw;
}

// Three containers one after the other, each turned its own way once down (and a little off
// the spot it was aimed at): none lies on or against another, on either unloading platform.
TEST(DropSpot, ThreeContainersFitSideBySideHoweverTheyTurn) {
    struct Case {
        dropspot::Zone zone;
        float yaws[3];
    };
    const Case cases[] = {
        {{{0, 0, 0}, 8.f, 7.5f}, {0.f, 0.f, 0.f}},       {{{0, 0, 0}, 8.f, 7.5f}, {-64.f, -23.f, -14.f}},
        {{{0, 0, 0}, 8.f, 7.5f}, {45.f, -45.f, 90.f}},   {{{0, 0, 0}, 8.f, 7.5f}, {90.f, 90.f, 30.f}},
        {{{0, 0, 0}, 7.5f, 10.f}, {0.f, 90.f, 45.f}},    {{{0, 0, 0}, 7.5f, 10.f}, {-30.f, 60.f, -80.f}},
    };
    for (const Case& c : cases) {
        std::vector<dropspot::Footprint> there;
        for (int i = 0; i < 3; ++i) {
            const Vec3 aimed = dropspot::Choose(c.zone, kHalfX, kHalfZ, there);
            const Vec3 off(i == 1 ? 0.6f : -0.6f, 0.f, i == 2 ? -0.6f : 0.6f);
            const dropspot::Footprint down = Lying(aimed + off, c.yaws[i]);
            for (const dropspot::Footprint& f : there)
                EXPECT_GT(Separation(down, f), 0.5f) << "load " << i << " yaws " << c.yaws[0] << "," << c.yaws[1]
                                                     << "," << c.yaws[2] << " zone " << c.zone.halfX << "x"
                                                     << c.zone.halfZ;
            there.push_back(down);
        }
    }
}
