// Joints (hinge chains, fixed, spring, breaking) and the wheel collider on a small car.
#include <cmath>
#include "PhysicsFixture.h"

namespace wf::test {
namespace {

// A rope of n hinge-jointed segments hanging from a kinematic hook at `top`.
std::vector<Rigidbody*> MakeChain(PhysicsTest* t, Vec3 top, int n, float segLen, Rigidbody** hookOut,
                                  GameObject* (PhysicsTest::*obj)(const std::string&, Vec3, int)) {
    // The call goes through a member pointer, which carries no default arguments, so the layer is
    // passed explicitly.
    GameObject* hook = (t->*obj)("Hook", top, 0);
    Rigidbody* hookRb = hook->AddComponent<Rigidbody>();
    // A kinematic hook ignores gravity and the pull of the rope; it moves when a test calls
    // MovePosition on it.
    hookRb->isKinematic = true;
    *hookOut = hookRb;
    std::vector<Rigidbody*> segs;
    Rigidbody* above = hookRb;
    // Segment centres lie at 0.5, 1.5, 2.5 segment lengths along +x, so with segLen 0.45 the first
    // two are at x 0.225 and 0.675.
    for (int i = 0; i < n; ++i) {
        // Start the chain swung out sideways so it has to swing down and settle.
        Vec3 p = top + Vec3(segLen * (float(i) + 0.5f), 0, 0);
        GameObject* s = (t->*obj)("Seg", p, 0);
        // Turning 90 degrees about z points local +y at world -x, towards the hook. Segment 1 then
        // has its top end at x 0.45, exactly where segment 0 ends, so the joints start without a
        // gap.
        s->transform()->SetRotation(Quaternion::Euler(0, 0, 90));
        auto* box = s->AddComponent<BoxCollider>();
        // The box is a tenth shorter than the segment, which leaves 0.045 m between neighbouring
        // boxes at segLen 0.45.
        box->SetSize({0.1f, segLen * 0.9f, 0.1f});
        Rigidbody* rb = s->AddComponent<Rigidbody>();
        rb->mass = 0.5f;
        rb->drag = 2.f;  // a well-damped rope ladder
        rb->angularDrag = 2.f;
        // Each joint sits on the lower body and points to the one above. The pose is set before
        // this, so the anchor already coincides with the end it has to meet.
        auto* j = s->AddComponent<HingeJoint>();
        j->anchor = {0, segLen * 0.5f, 0};  // top end of the segment (local +y)
        // The hinge turns about z, so the rope swings in the x-y plane it was laid out in. That is
        // why the test can hold z to a tighter tolerance than x.
        j->axis = {0, 0, 1};
        j->connectedBody = above;
        // The list runs from the hook downwards, so back() is the free end.
        segs.push_back(rb);
        above = rb;
    }
    return segs;
}

// Object is protected in PhysicsTest. Republishing it here lets a test form &JointTest::Object,
// which still has the PhysicsTest member pointer type that MakeChain takes.
class JointTest : public PhysicsTest {
public:
    using PhysicsTest::Object;
};

TEST_F(JointTest, HingeChainHangsStraightDownAndKeepsItsLength) {
    Rigidbody* hook = nullptr;
    const int n = 10;
    const float len = 0.45f;
    auto segs = MakeChain(this, {0, 20, 0}, n, len, &hook, &JointTest::Object);
    // Neighbouring anchors stay together all along the swing.
    auto maxGap = [&] {
        // The first joint is measured against the hook's own position, because the hook has no
        // offset end; the loop below compares the segment ends.
        float g = glm::length(segs[0]->transform()->TransformPoint({0, len * 0.5f, 0}) - hook->position());
        for (int i = 1; i < n; ++i) {
            Vec3 topOfLower = segs[size_t(i)]->transform()->TransformPoint({0, len * 0.5f, 0});
            Vec3 botOfUpper = segs[size_t(i - 1)]->transform()->TransformPoint({0, -len * 0.5f, 0});
            g = std::max(g, glm::length(topOfLower - botOfUpper));
        }
        return g;
    };
    float worst = 0.f;
    // 750 steps of 0.02 s give 15 s. The gap is sampled after each step, so a brief stretch in
    // mid-swing fails the test even if the rope recovers later.
    for (int i = 0; i < 750; ++i) {
        Step();
        worst = std::max(worst, maxGap());
    }
    EXPECT_LT(worst, 0.06f) << "the rope does not stretch while it swings (released from horizontal)";
    Vec3 bottom = segs.back()->transform()->TransformPoint({0, -len * 0.5f, 0});
    EXPECT_NEAR(bottom.x, 0.f, 0.2f);
    EXPECT_NEAR(bottom.z, 0.f, 0.02f);
    // Ten segments of 0.45 m make 4.5 m, so the free end belongs at y 15.5.
    EXPECT_NEAR(bottom.y, 20.f - n * len, 0.1f) << "hangs at full length, no stretching";
    EXPECT_LT(glm::length(segs.back()->velocity()), 0.1f) << "it has settled";
    // Moving the hook drags the rope along, stably (even after it fell asleep).
    for (int i = 0; i < 100; ++i) {
        // 0.05 m per step for 100 steps moves the hook 5 m in 2 s, which gives the x of 5 expected
        // below once the rope has settled again.
        hook->MovePosition(hook->position() + Vec3(0.05f, 0, 0));
        Step();
    }
    StepSeconds(8.f);
    bottom = segs.back()->transform()->TransformPoint({0, -len * 0.5f, 0});
    EXPECT_NEAR(bottom.x, 5.f, 0.3f);
    EXPECT_NEAR(bottom.y, 20.f - n * len, 0.1f);
}

TEST_F(JointTest, HingeLimitsStopTheSwing) {
    // No connected body is set, so the door hangs from a fixed point in the world at x -0.5, its
    // left end.
    GameObject* door = Object("Door", {0, 5, 0}, 0);
    door->AddComponent<BoxCollider>()->SetSize({1, 0.1f, 0.1f});
    Rigidbody* rb = door->AddComponent<Rigidbody>();
    auto* j = door->AddComponent<HingeJoint>();
    j->anchor = {-0.5f, 0, 0};
    j->axis = {0, 0, 1};
    j->useLimits = true;
    j->limits.min = -30.f;
    j->limits.max = 30.f;
    StepSeconds(3.f);
    // Gravity swings the free end down, the limit holds it at 30 degrees.
    Vec3 dir = door->transform()->right();
    // right() runs from the hinge to the free end. When the door droops by 30 degrees its y is
    // -0.5, and asin(0.5) gives back 30.
    float angle = std::asin(-dir.y) * Mathf::Rad2Deg;
    EXPECT_NEAR(angle, 30.f, 2.f);
    // The joint's own angle is compared by size, so the test does not depend on which direction of
    // turn counts as positive.
    EXPECT_NEAR(std::fabs(j->angle()), 30.f, 2.f);
    // The hinge point must stay where it was; a door that slid off its anchor could still show the
    // right angle.
    EXPECT_NEAR(rb->transform()->TransformPoint(j->anchor).x, 0.f - 0.5f, 0.02f);
}

TEST_F(JointTest, FixedJointCarriesALoadAndCanBeRemoved) {
    GameObject* magnet = Object("Magnet", {0, 10, 0}, 0);
    magnet->AddComponent<BoxCollider>();
    Rigidbody* m = magnet->AddComponent<Rigidbody>();
    m->isKinematic = true;
    // The load's centre starts 1.5 m below the magnet's. The fixed joint has to keep that offset,
    // which is checked as p.y below.
    Rigidbody* load = DynamicBox("Load", {0, 8.5f, 0}, {2, 2, 2}, 50.f, 11);
    auto* fj = load->gameObject()->AddComponent<FixedJoint>();
    fj->connectedBody = m;
    for (int i = 0; i < 100; ++i) {
        // Over 100 steps the magnet travels 5 m sideways and 2 m up, ending at y 12 with the load
        // near 10.5.
        m->MovePosition(m->position() + Vec3(0.05f, 0.02f, 0));
        Step();
    }
    Vec3 p = load->transform()->position() - magnet->transform()->position();
    EXPECT_NEAR(magnet->transform()->position().x, 5.f, 1e-3f);
    // One step moves the magnet about 0.054 m, so 0.08 allows the load to trail by a single step
    // but not to drift further.
    EXPECT_NEAR(p.x, 0.f, 0.08f) << "within a step of the magnet";
    EXPECT_NEAR(p.y, -1.5f, 0.08f);
    Destroy(fj);
    // A load that keeps the magnet's 1 m/s climb reaches about 10.5 + 0.5 - 1.23 = 9.8 after half
    // a second, just under the bound. A shorter wait would fail although the joint had let go.
    StepSeconds(0.5f);
    EXPECT_LT(load->transform()->position().y, 10.f) << "released, it falls";
}

TEST_F(JointTest, JointBreaksAboveItsBreakForce) {
    Rigidbody* ball = DynamicSphere("Ball", {0, 5, 0}, 0.3f, 10.f);
    auto* j = ball->gameObject()->AddComponent<ConfigurableJoint>();  // world anchor
    j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
    j->breakForce = 50.f;  // holds the 98 N weight? no: it breaks
    // The raw pointer must not be used once the joint is destroyed; the Ptr tests false then, so
    // it can be checked safely after the steps.
    Ptr<Joint> jp(j);
    StepSeconds(0.5f);
    EXPECT_FALSE(jp) << "a broken joint is destroyed";
    // Half a second of free fall covers about 1.2 m, so a released ball is near y 3.8.
    EXPECT_LT(ball->transform()->position().y, 4.5f);

    // The counter-example: a 1 kg ball loads its joint with 9.81 N, far below 1000, so the joint
    // must survive and hold the ball in place.
    Rigidbody* strong = DynamicSphere("Strong", {5, 5, 0}, 0.3f, 1.f);
    auto* j2 = strong->gameObject()->AddComponent<ConfigurableJoint>();
    j2->xMotion = j2->yMotion = j2->zMotion = ConfigurableJointMotion::Locked;
    j2->breakForce = 1000.f;
    Ptr<Joint> jp2(j2);
    StepSeconds(0.5f);
    EXPECT_TRUE(jp2);
    EXPECT_NEAR(glm::length(j2->currentForce()), 9.81f, 0.5f) << "it carries the ball's weight";
    EXPECT_NEAR(strong->transform()->position().y, 5.f, 0.02f);
}

TEST_F(JointTest, SpringJointPullsTowardsItsAnchor) {
    Rigidbody* ball = DynamicSphere("Ball", {3, 10, 0}, 0.3f, 1.f);
    // With gravity on, the ball would rest 9.81 / 50 = 0.2 m below the anchor, outside the 0.1 m
    // tolerance.
    ball->useGravity = false;
    auto* sj = ball->gameObject()->AddComponent<SpringJoint>();
    // Automatic set-up is switched off so that the explicit anchor, 3 m from the ball, is the one
    // used.
    sj->autoConfigureConnectedAnchor = false;
    sj->connectedAnchor = {0, 10, 0};
    sj->spring = 50.f;
    sj->damper = 5.f;
    ball->drag = 1.f;
    StepSeconds(6.f);
    EXPECT_LT(glm::length(ball->transform()->position() - Vec3(0, 10, 0)), 0.1f);
}

// ---------------------------------------------------------------- wheels

class CarTest : public PhysicsTest {
protected:
    // Null until BuildCar has run, so each test must call that first.
    Rigidbody* car = nullptr;
    WheelCollider* wheels[4] = {};  // FL, FR, RL, RR

    void BuildCar(Vec3 pos) {
        // The slab is 1 m thick and centred at -0.5, which puts the driving surface at y 0.
        StaticBox("Ground", {0, -0.5f, 0}, {600, 1, 600}, 9);
        GameObject* body = Object("Car", pos, 0);
        body->AddComponent<BoxCollider>()->SetSize({1.8f, 0.6f, 4.f});
        car = body->AddComponent<Rigidbody>();
        car->mass = 1000.f;
        // The centre of mass is set 0.2 m below the body's origin, level with the wheel mounts.
        car->SetCenterOfMass({0, -0.2f, 0});
        const Vec3 at[4] = {{-0.85f, -0.2f, 1.4f}, {0.85f, -0.2f, 1.4f}, {-0.85f, -0.2f, -1.4f}, {0.85f, -0.2f, -1.4f}};
        for (int i = 0; i < 4; ++i) {
            // Wheels are placed in world space first and then parented. Adding at[i] to pos is
            // enough because the body is not rotated.
            GameObject* w = Object("Wheel", pos + at[i], 0);
            w->transform()->SetParent(body->transform());
            wheels[i] = w->AddComponent<WheelCollider>();
            wheels[i]->radius = 0.35f;
            // Radius plus travel gives a wheel 0.6 m of reach. Built at y 1.2 the mounts are at
            // 1.0, so the car first drops about 0.4 m and needs the settling time below.
            wheels[i]->suspensionDistance = 0.25f;
        }
        StepSeconds(1.5f);  // settle on the springs
    }
    // Signed speed along the car's nose: negative when it rolls backwards, and sideways sliding
    // does not count.
    float ForwardSpeed() const { return glm::dot(car->velocity(), car->transform()->forward()); }
};

TEST_F(CarTest, SettlesOnItsSpringsAndReportsGroundHits) {
    BuildCar({0, 1.2f, 0});
    for (WheelCollider* w : wheels) {
        EXPECT_TRUE(w->isGrounded());
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        // Each wheel should carry a quarter of the weight, 1000 * 9.81 / 4 = 2452 N; the tolerance
        // leaves room for uneven loading.
        EXPECT_NEAR(hit.force, 1000.f * 9.81f / 4.f, 400.f);
        EXPECT_GT(hit.normal.y, 0.99f);
        ASSERT_NE(hit.collider, nullptr);
        EXPECT_EQ(hit.collider->gameObject()->name(), "Ground");
        Vec3 pos;
        Quat rot;
        w->GetWorldPose(pos, rot);
        // A wheel of radius 0.35 resting on ground at y 0 has its centre at 0.35.
        EXPECT_NEAR(pos.y, 0.35f, 0.05f) << "the visual wheel touches the ground";
    }
    EXPECT_LT(glm::length(car->velocity()), 0.05f);
    EXPECT_NEAR(car->transform()->up().y, 1.f, 1e-3f);
}

TEST_F(CarTest, AcceleratesBrakesAndTurns) {
    BuildCar({0, 1.2f, 0});
    Vec3 start = car->transform()->position();
    // Indices 2 and 3 are the rear pair, so the car is rear-driven. Two wheels at 600 / 0.35 N
    // push 1000 kg at no more than 3.4 m/s², so the 4 m/s bound leaves plenty of room for losses.
    for (int i = 2; i < 4; ++i) wheels[i]->motorTorque = 600.f;
    StepSeconds(4.f);
    float v = ForwardSpeed();
    EXPECT_GT(v, 4.f) << "motor torque drives it forwards";
    EXPECT_GT(car->transform()->position().z - start.z, 5.f);
    EXPECT_LT(std::fabs(car->transform()->position().x - start.x), 0.3f) << "straight ahead";
    EXPECT_GT(wheels[2]->rpm(), 50.f);

    for (WheelCollider* w : wheels) {
        // Motor torque stays set until it is changed, so it is cleared here; otherwise the rear
        // wheels would drive against the brakes.
        w->motorTorque = 0.f;
        w->brakeTorque = 2500.f;
    }
    StepSeconds(3.f);
    EXPECT_LT(std::fabs(ForwardSpeed()), 0.1f) << "brake torque stops it";
    // Creep is judged by position: a car at the 0.1 m/s allowed above would move 0.1 m in the next
    // second and fail the 0.02 m check.
    float zStopped = car->transform()->position().z;
    StepSeconds(1.f);
    EXPECT_NEAR(car->transform()->position().z, zStopped, 0.02f) << "and holds it";

    // The brakes must come off before the turn, or they would hold the car against the new motor
    // torque.
    for (WheelCollider* w : wheels) w->brakeTorque = 0.f;
    wheels[0]->steerAngle = wheels[1]->steerAngle = 20.f;
    for (int i = 2; i < 4; ++i) wheels[i]->motorTorque = 400.f;
    float yaw0 = car->transform()->eulerAngles().y;
    StepSeconds(3.f);
    // DeltaAngle takes the short way round, so a yaw going from 350 to 30 counts as +40 and not
    // -320.
    float turned = Mathf::DeltaAngle(yaw0, car->transform()->eulerAngles().y);
    EXPECT_GT(turned, 20.f) << "positive steer turns right";
    EXPECT_GT(car->transform()->up().y, 0.95f) << "still on its wheels";
}

TEST_F(CarTest, WheelsInTheAirAreNotGrounded) {
    BuildCar({0, 1.2f, 0});
    // The jump leaves the ground about 20 m down, far beyond the wheels' 0.6 m reach, so the
    // suspension must hang at its full 0.25 m travel.
    car->transform()->SetPosition({0, 20, 0});
    Step(2);
    for (WheelCollider* w : wheels) {
        EXPECT_FALSE(w->isGrounded());
        WheelHit hit;
        EXPECT_FALSE(w->GetGroundHit(hit));
        EXPECT_NEAR(w->suspensionExtension(), 0.25f, 1e-5f);
    }
}

TEST(WheelFrictionCurveTest, RisesToTheExtremumThenFallsToTheAsymptote) {
    // The last value scales the curve: the peak at 0.4 is 1 * 2 = 2 and the level from 0.8 onwards
    // is 0.5 * 2 = 1. A negative slip gives the same positive result, so the sign of the slip is
    // not in the returned value.
    WheelFrictionCurve c{0.4f, 1.f, 0.8f, 0.5f, 2.f};
    EXPECT_FLOAT_EQ(c.Evaluate(0.f), 0.f);
    EXPECT_NEAR(c.Evaluate(0.4f), 2.f, 1e-5f);
    EXPECT_NEAR(c.Evaluate(-0.4f), 2.f, 1e-5f);
    EXPECT_NEAR(c.Evaluate(0.8f), 1.f, 1e-5f);
    EXPECT_NEAR(c.Evaluate(5.f), 1.f, 1e-5f);
    EXPECT_GT(c.Evaluate(0.2f), 0.f);
    EXPECT_LT(c.Evaluate(0.2f), 2.f);
    EXPECT_GT(c.Evaluate(0.5f), c.Evaluate(0.7f));
}

}  // namespace
}  // namespace wf::test

namespace wf::test {
namespace {

// The winch pattern: a kinematic segment at the hook grows a new one above it, is joined to
// it and let go; paying out repeats it. Nothing may blow up while joints switch bodies.
TEST_F(JointTest, SegmentsJoinedAndReleasedOneByOneHangStably) {
    const float len = 0.45f;
    Vec3 hook(0, 20, 0);
    auto makeSeg = [&](Vec3 at) {
        GameObject* s = Object("Seg", at, 0);
        s->AddComponent<BoxCollider>()->SetSize({0.3f, len * 0.9f, 0.05f});
        Rigidbody* rb = s->AddComponent<Rigidbody>();
        // A new segment starts kinematic so that MovePosition can feed it down; its joint has no
        // connected body until the next segment appears.
        rb->isKinematic = true;
        rb->mass = 0.3f;
        rb->drag = 1.f;
        auto* j = s->AddComponent<HingeJoint>();
        j->anchor = {0, len * 0.5f, 0};
        j->axis = {1, 0, 0};
        return rb;
    };
    // The first segment's top end is at the hook. The list grows upwards, so front() is the free
    // end and back() the segment being fed, the reverse of MakeChain.
    std::vector<Rigidbody*> segs{makeSeg(hook - Vec3(0, len * 0.5f, 0))};
    float paid = 0.f;
    for (int step = 0; step < 400; ++step) {
        Rigidbody* root = segs.back();
        paid += 0.02f;  // 1 m/s
        root->MovePosition(hook - Vec3(0, len * 0.5f + paid, 0));
        // At 0.02 m per step the length is passed on the 23rd step, with paid at 0.46. After the
        // tenth segment paid keeps growing, so the last one is simply lowered further.
        if (paid > len && segs.size() < 10) {
            paid = 0.f;
            Rigidbody* next = makeSeg(hook - Vec3(0, len * 0.5f, 0));
            // The old root is joined to its successor before it is let go, so it does not get a
            // step as a free body with nothing above it.
            root->GetComponent<HingeJoint>()->connectedBody = next;
            root->isKinematic = false;
            segs.push_back(next);
        }
        Step();
    }
    // The top segment is still kinematic and no longer moved, so it holds the rope while the rest
    // settles.
    StepSeconds(4.f);
    ASSERT_EQ(segs.size(), 10u);
    // Segment i hangs from segment i + 1, so the last one has no partner to compare with.
    for (size_t i = 0; i + 1 < segs.size(); ++i) {
        Vec3 p = segs[i]->transform()->position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        Vec3 top = segs[i]->transform()->TransformPoint({0, len * 0.5f, 0});
        Vec3 above = segs[i + 1]->transform()->TransformPoint({0, -len * 0.5f, 0});
        EXPECT_LT(glm::length(top - above), 0.03f) << i;
    }
    Vec3 bottom = segs.front()->transform()->position();
    EXPECT_NEAR(bottom.x, 0.f, 0.1f);
    EXPECT_NEAR(bottom.z, 0.f, 0.1f);
    EXPECT_LT(bottom.y, 20.f - 8 * len) << "the released segments hang below the hook";
}

}  // namespace
}  // namespace wf::test
