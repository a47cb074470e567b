// Ray casts, sphere casts and overlaps: layer masks, triggers, ordering, bad input.
#include <cmath>
#include "PhysicsFixture.h"
#include "engine/physics/PhysicsWorld.h"

namespace wf::test {
namespace {

// The boxes stand on one vertical line and each has its own layer, so the mask and the trigger
// mode alone decide which one a ray down the axis reports.
class QueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // A column of boxes under the ray, top to bottom: layer 11 at y 30, trigger on 14
        // at y 20, layer 4 at y 10, ground on layer 9 at y 0.
        load = StaticBox("Load", {0, 30, 0}, {2, 2, 2}, 11);
        // The box tops, which the expected heights below rely on, are at y 31 for the load, 22 for
        // the zone, 10.5 for the water and 0 for the ground.
        zone = StaticBox("Zone", {0, 20, 0}, {4, 4, 4}, 14);
        zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
        water = StaticBox("Water", {0, 10, 0}, {6, 1, 6}, 4);
        ground = StaticBox("Ground", {0, -0.5f, 0}, {100, 1, 100}, 9);
        // One step runs before the first query, as the tests below also do after they add, move or
        // resize something.
        Step();
    }
    GameObject *load, *zone, *water, *ground;
};

TEST_F(QueryTest, RaycastMaskPicksTheFirstMatchingLayer) {
    // Leaving out layer 11 takes the ray past the load, and then the trigger mode chooses between
    // the zone and the water. The UseGlobal rows leave out the zone's layer, so they hold whatever
    // the global setting is.
    struct Case {
        int mask;
        QueryTriggerInteraction q;
        const char* expect;  // nullptr: no hit
        float y;
    } cases[] = {
        {Physics::AllLayers, QueryTriggerInteraction::Ignore, "Load", 31},
        {Physics::AllLayers, QueryTriggerInteraction::Collide, "Load", 31},
        {~(1 << 11), QueryTriggerInteraction::Collide, "Zone", 22},
        {~(1 << 11), QueryTriggerInteraction::Ignore, "Water", 10.5f},
        {(1 << 4) | (1 << 9) | (1 << 12), QueryTriggerInteraction::UseGlobal, "Water", 10.5f},
        {(1 << 9) | (1 << 12), QueryTriggerInteraction::UseGlobal, "Ground", 0},
        {1 << 12, QueryTriggerInteraction::UseGlobal, nullptr, 0},
        {0, QueryTriggerInteraction::Collide, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        RaycastHit hit;
        bool any = Physics::Raycast({0, 100, 0}, {0, -1, 0}, hit, 300.f, c.mask, c.q);
        ASSERT_EQ(any, c.expect != nullptr);
        // On a miss there is no hit to inspect.
        if (!any) continue;
        EXPECT_EQ(hit.collider->gameObject()->name(), c.expect);
        EXPECT_NEAR(hit.point.y, c.y, 1e-3f);
        // The ray starts at y 100 and points straight down, so the distance is 100 minus the
        // surface height, 69 for the load.
        EXPECT_NEAR(hit.distance, 100.f - c.y, 1e-3f);
        EXPECT_GT(hit.normal.y, 0.99f);
    }
}

TEST_F(QueryTest, RaycastRespectsMaxDistanceAndRejectsBadRays) {
    RaycastHit hit;
    // The ground is 100 m below the start, beyond the 60 m limit, and the mask hides the boxes in
    // between.
    EXPECT_FALSE(Physics::Raycast({0, 100, 0}, {0, -1, 0}, hit, 60.f, 1 << 9));
    EXPECT_TRUE(Physics::Raycast({0, 100, 0}, {0, -1, 0}, hit, Mathf::Infinity, 1 << 9));
    // A direction of length zero cannot be normalised. This ray and the two after it must report
    // no hit rather than pass NaN or a negative length on.
    EXPECT_FALSE(Physics::Raycast({0, 100, 0}, {0, 0, 0}, hit)) << "zero direction";
    EXPECT_FALSE(Physics::Raycast({NAN, 100, 0}, {0, -1, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({0, 100, 0}, {0, -1, 0}, hit, -5.f));
}

TEST_F(QueryTest, RaycastAllListsEveryColliderNearestFirst) {
    auto hits = Physics::RaycastAll({0, 100, 0}, {0, -1, 0}, 300.f, Physics::AllLayers, QueryTriggerInteraction::Collide);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.collider->gameObject()->name());
    EXPECT_EQ((std::vector<std::string>{"Load", "Zone", "Water", "Ground"}), names);
    auto noTrig = Physics::RaycastAll({0, 100, 0}, {0, -1, 0}, 300.f, Physics::AllLayers, QueryTriggerInteraction::Ignore);
    // Without triggers the zone drops out and three of the four remain.
    EXPECT_EQ(noTrig.size(), 3u);
}

TEST_F(QueryTest, SphereCastHitsWhatARayWouldMissAndSkipsStartOverlaps) {
    RaycastHit hit;
    // Beside the load: a thin ray misses it, a 1.5 m sphere clips its edge.
    EXPECT_FALSE(Physics::Raycast({2.2f, 100, 0}, {0, -1, 0}, hit, 69.f, 1 << 11));
    // The load's edge is at x 1, 1.2 m to the side of the sphere's centre. Contact comes with the
    // centre sqrt(1.5² - 1.2²) = 0.9 m above the top, at y 31.9, so the distance is about 68.1.
    ASSERT_TRUE(Physics::SphereCast({2.2f, 100, 0}, 1.5f, {0, -1, 0}, hit, 100.f, 1 << 11));
    EXPECT_EQ(hit.collider->gameObject(), load);
    EXPECT_GT(hit.distance, 65.f);
    EXPECT_LT(hit.distance, 70.f);
    // Starting inside the water slab: it is skipped, the ground is found.
    ASSERT_TRUE(Physics::SphereCast({0, 10, 0}, 0.3f, {0, -1, 0}, hit, 50.f, (1 << 4) | (1 << 9)));
    EXPECT_EQ(hit.collider->gameObject(), ground);
}

TEST_F(QueryTest, OverlapSphereFiltersByLayerAndTriggers) {
    // The sphere spans y 9 to 31. It reaches the load's underside at 29 and the water's top at
    // 10.5, but not the ground at 0.
    auto all = Physics::OverlapSphere({0, 20, 0}, 11.f, Physics::AllLayers, QueryTriggerInteraction::Collide);
    EXPECT_EQ(all.size(), 3u);  // load, zone, water
    auto noTrig = Physics::OverlapSphere({0, 20, 0}, 11.f, Physics::AllLayers, QueryTriggerInteraction::Ignore);
    EXPECT_EQ(noTrig.size(), 2u);
    auto onlyLoads = Physics::OverlapSphere({0, 20, 0}, 11.f, 1 << 11);
    ASSERT_EQ(onlyLoads.size(), 1u);
    EXPECT_EQ(onlyLoads[0]->gameObject(), load);
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 0.2f, 1 << 9));
    // This point lies in the empty space between the ground and the underside of the water at 9.5.
    EXPECT_FALSE(Physics::CheckSphere({0, 5, 0}, 0.2f));
}

TEST_F(QueryTest, CompoundChildrenAreFilteredByTheirOwnLayer) {
    // The body has no collider of its own; its shape comes from the two children, which sit on
    // different layers.
    GameObject* body = Object("Body", {20, 5, 0}, 0);
    Rigidbody* rb = body->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    GameObject* a = Object("PartA", {20, 6, 0}, 11);
    a->transform()->SetParent(body->transform());
    a->AddComponent<BoxCollider>();
    GameObject* b = Object("PartB", {20, 4, 0}, 12);
    b->transform()->SetParent(body->transform());
    b->AddComponent<BoxCollider>();
    Step();
    RaycastHit hit;
    // PartA is above PartB on the same line, so a mask for layer 12 must let the ray pass one
    // child of the body and still hit the other.
    ASSERT_TRUE(Physics::Raycast({20, 50, 0}, {0, -1, 0}, hit, 100.f, 1 << 12));
    EXPECT_EQ(hit.collider->gameObject(), b);
    // The collider names the child that was hit, while the rigidbody and the transform are those
    // of the parent body.
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_EQ(hit.transform(), body->transform());
    ASSERT_TRUE(Physics::Raycast({20, 50, 0}, {0, -1, 0}, hit, 100.f, 1 << 11));
    EXPECT_EQ(hit.collider->gameObject(), a);
}

TEST_F(QueryTest, MovedStaticCollidersAreFoundAtTheirNewPlace) {
    water->transform()->SetPosition({50, 10, 0});
    Step();
    RaycastHit hit;
    // The old place must be empty as well; finding the box at the new one alone would not show
    // that it had left.
    EXPECT_FALSE(Physics::Raycast({0, 100, 0}, {0, -1, 0}, hit, 300.f, 1 << 4));
    EXPECT_TRUE(Physics::Raycast({50, 100, 0}, {0, -1, 0}, hit, 300.f, 1 << 4));
    // Resizing rebuilds the shape.
    water->GetComponent<BoxCollider>()->SetSize({6, 5, 6});
    Step();
    ASSERT_TRUE(Physics::Raycast({50, 100, 0}, {0, -1, 0}, hit, 300.f, 1 << 4));
    // The box is now 5 m tall around y 10, so its top is at 12.5.
    EXPECT_NEAR(hit.point.y, 12.5f, 1e-3f);
}

TEST_F(QueryTest, MeshColliderFromTrianglesAndPrimitive) {
    GameObject* ramp = Object("Ramp", {-30, 0, 0}, 9);
    auto* mc = ramp->AddComponent<MeshCollider>();
    // The quad rises from y 0 at z -5 to y 5 at z 5, so it is 2.5 high in the middle. The ray
    // below lands on the diagonal shared by the two triangles, which must not leave a crack.
    mc->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 5, 5}, {-5, 5, 5}}, {0, 2, 1, 0, 3, 2});
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-30, 50, 0}, {0, -1, 0}, hit, 100.f, 1 << 9));
    EXPECT_EQ(hit.collider, mc);
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
    std::vector<Vec3> v;
    std::vector<int> t;
    EXPECT_TRUE(MeshCollider::PrimitiveMesh("box", {2, 2, 2}, {0, 0, 0}, 16, v, t));
    // Six faces of two triangles with three indices each.
    EXPECT_EQ(t.size(), 36u);
    EXPECT_FALSE(MeshCollider::PrimitiveMesh("dodecahedron", {1, 1, 1}, {0, 0, 0}, 16, v, t));
    // Bad indices are refused with an error, not a crash.
    GameObject* bad = Object("Bad", {-60, 0, 0}, 9);
    // Index 7 points past the two vertices. The object stands at x -60 because the ground ends at
    // -50 and shares the mask, so a ray there would otherwise hit the ground.
    bad->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 7});
    Step();
    EXPECT_FALSE(Physics::Raycast({-60, 50, 0}, {0, -1, 0}, hit, 100.f, 1 << 9));
}

// Short rays through the objects gathered once for a box around them (as a car's wheels
// do) must find exactly what a ray through the whole world finds.
TEST_F(QueryTest, RaysAmongGatheredObjectsMatchTheWorldRay) {
    // The terrain covers x 160 to 240, clear of the fixture's boxes, with gentle waves of up to
    // half a metre.
    MakeTerrain({160, 0, -40}, 80.f, 33, [](float x, float z) { return 0.5f * std::sin(x * 0.3f) * std::cos(z * 0.2f); });
    StaticBox("Kerb", {208, 0.2f, 0}, {2, 0.4f, 6}, 9);
    // Two boxes whose tops meet: which one a ray down the seam reports must not change.
    StaticBox("SlabA", {194, 0.5f, 0}, {2, 1, 2}, 9);
    // The slabs meet at x 195, and the half-metre grid of rays lands exactly on that seam.
    StaticBox("SlabB", {196, 0.5f, 0}, {2, 1, 2}, 9);
    GameObject* gate = StaticBox("Gate", {200, 1, 8}, {6, 4, 6}, 9);
    // The trigger shares layer 9 with the solid objects, so the mask alone cannot keep it out of
    // the results.
    gate->GetComponent<BoxCollider>()->SetIsTrigger(true);
    Rigidbody* other = DynamicBox("OtherCar", {200, 0.8f, -8}, {2, 1.2f, 4}, 1200.f, 9);
    other->isKinematic = true;
    // This body floats above the ray starts yet reaches into the gathered box, so it can be
    // collected without being in a ray's way.
    Rigidbody* self = DynamicBox("Self", {200, 3, 0}, {2, 1, 4}, 1200.f, 9);
    self->isKinematic = true;
    Step();
    const int masks[] = {Physics::AllLayers, 1 << 9, 1 << 4};
    int hits = 0;
    // Half-metre and 0.75 m steps are exact in binary, so the grid does not drift and both end
    // values of x are visited.
    for (float x = -10.f; x <= 10.f; x += 0.5f)
        for (float z = -10.f; z <= 10.f; z += 0.75f)
            for (int mask : masks) {
                // Wheel-like rays: a metre long from 1.2 m up, one starting inside the kerb.
                const Vec3 origin(200.f + x, x > 7.f && x < 9.f ? 0.3f : 1.2f, z);
                const float len = 1.6f;
                for (Vec3 down : {Vec3(0.05f, -1.f, 0.02f), Vec3(0.f, -1.f, 0.f)})
                for (Rigidbody* exclude : {static_cast<Rigidbody*>(nullptr), self, other}) {
                    SCOPED_TRACE(testing::Message() << x << ", " << z << " mask " << mask);
                    std::vector<const btCollisionObject*> objects;
                    // Two metres each way contain the whole 1.6 m ray. The excluded body must be
                    // the same here and in both casts, or the results could differ for that reason
                    // alone.
                    physics::GatherQueryObjects(origin - Vec3(2.f), origin + Vec3(2.f), false, exclude, objects);
                    RaycastHit a, b;
                    const bool ha = physics::RayFirst(origin, glm::normalize(down), len, mask, false, exclude, a);
                    const bool hb = physics::RayFirstAmong(objects, origin, glm::normalize(down), len, mask, false,
                                                           exclude, b);
                    ASSERT_EQ(ha, hb);
                    if (!ha) continue;
                    ++hits;
                    EXPECT_EQ(a.collider, b.collider);
                    // Distances, points and normals are compared exactly, with no tolerance: the
                    // shortcut must give the same floats as the world ray.
                    EXPECT_EQ(a.distance, b.distance);
                    EXPECT_EQ(a.point, b.point);
                    EXPECT_EQ(a.normal, b.normal);
                }
            }
    // Guards against an empty comparison, since two casts that both miss also agree. About 13,000
    // of the rays have a mask that includes layer 9.
    EXPECT_GT(hits, 5000) << "the rays should mostly reach the ground";
}

}  // namespace
}  // namespace wf::test
