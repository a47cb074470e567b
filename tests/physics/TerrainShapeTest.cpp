// The terrain shape's shortcut for boxes held above the ground: it may only skip the work
// when Bullet itself would have turned every triangle near the box down.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/TerrainShape.h"

namespace {

struct Recorder : btTriangleCallback {
    int triangles = 0;
    float highest = -1e30f;
    void processTriangle(btVector3* t, int, int) override {
        ++triangles;
        for (int i = 0; i < 3; ++i) highest = std::max(highest, t[i].y());
    }
};

class TerrainShapeTest : public ::testing::Test {
protected:
    static constexpr int kRes = 33;
    std::vector<float> heights;
    std::unique_ptr<wf::physics::TerrainShape> shape;
    void Build(bool flip) {
        heights.resize(size_t(kRes) * kRes);
        float lo = 1e30f, hi = -1e30f;
        for (int z = 0; z < kRes; ++z)
            for (int x = 0; x < kRes; ++x) {
                // Rolling ground with a ridge and a pit, so neighbouring cells differ a lot.
                float h = 6.f * std::sin(float(x) * 0.4f) * std::cos(float(z) * 0.3f) + 0.5f * float(x);
                if (x == 20) h += 9.f;
                if (x == 8 && z == 8) h -= 12.f;
                heights[size_t(z) * kRes + size_t(x)] = h;
                lo = std::min(lo, h), hi = std::max(hi, h);
            }
        shape = std::make_unique<wf::physics::TerrainShape>(kRes, kRes, heights.data(), lo, hi, flip);
        shape->setLocalScaling(btVector3(7.8f, 1.f, 7.8f));
    }
};

TEST_F(TerrainShapeTest, WhollyAboveOnlyWhenEveryTriangleNearTheBoxIsBelowIt) {
    for (bool flip : {false, true}) {
        Build(flip);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-140.f, 140.f), size(0.5f, 12.f), y(-20.f, 30.f);
        int skipped = 0, kept = 0;
        for (int i = 0; i < 4000; ++i) {
            btVector3 lo(pos(rng), y(rng), pos(rng));
            btVector3 hi = lo + btVector3(size(rng), size(rng) * 0.3f, size(rng));
            Recorder r;
            shape->btHeightfieldTerrainShape::processAllTriangles(&r, lo, hi);
            if (shape->WhollyAbove(lo, hi)) {
                ++skipped;
                // Every triangle Bullet would hand out lies wholly below the box's floor.
                EXPECT_LT(r.highest, lo.y()) << "box " << lo.x() << " " << lo.y() << " " << lo.z() << " flip " << flip;
            } else {
                ++kept;
            }
        }
        // Both answers occur (the cases are not all on one side).
        EXPECT_GT(skipped, 100);
        EXPECT_GT(kept, 100);
    }
}

TEST_F(TerrainShapeTest, BoxesTouchingOrOutsideTheGroundAreNotSkipped) {
    Build(true);
    // Reaching down into the ground, far above it, beyond the map's edge, and with
    // non-finite bounds.
    struct Case {
        btVector3 lo, hi;
        bool skip;
    } cases[] = {
        // Reaching into the ground: kept.
        {btVector3(-10.f, -100.f, -10.f), btVector3(10.f, 100.f, 10.f), false},
        // High above everything: skipped.
        {btVector3(-10.f, 500.f, -10.f), btVector3(10.f, 501.f, 10.f), true},
        // Far outside the map (Bullet clamps to the edge cells): decided from the edge cells.
        {btVector3(5000.f, 500.f, 5000.f), btVector3(5010.f, 501.f, 5010.f), true},
        {btVector3(NAN, 500.f, 0.f), btVector3(1.f, 501.f, 1.f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shape->WhollyAbove(c.lo, c.hi), c.skip) << c.lo.x() << " " << c.lo.y();
        Recorder r;
        shape->btHeightfieldTerrainShape::processAllTriangles(&r, c.lo, c.hi);
        if (c.skip) {
            EXPECT_LT(r.highest, c.lo.y());
        }
    }
}

}  // namespace
