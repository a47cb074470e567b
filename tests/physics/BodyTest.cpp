// Rigid bodies: drag, force modes, constraints, teleports, rest on terrain, determinism.
#include <cmath>
#include "PhysicsFixture.h"

namespace wf::test {
namespace {

// Terrain height as a function of world x and z. The waves swing 1.5 and 1.0 about 4, so heights
// lie between 1.5 and 6.5. The slope is at most 1.5 * 0.05 = 0.075 along x and 0.07 along z,
// gentle enough for a box to come to rest on.
float Rolling(float x, float z) { return 4.f + 1.5f * std::sin(x * 0.05f) + 1.0f * std::cos(z * 0.07f); }

TEST_F(PhysicsTest, DragDecaysVelocityTheEngineWay) {
    struct Case {
        float drag;
        float expectAfter1s;  // v0 = 10, 50 steps of 0.02 s: 10 * max(0, 1 - drag * dt)^50
    } cases[] = {{0.f, 10.f}, {1.f, 10.f * std::pow(0.98f, 50.f)}, {5.f, 10.f * std::pow(0.9f, 50.f)}, {80.f, 0.f}};
    // Worked factors: drag 1 gives 0.98 a step and about 3.64 after 50 steps, drag 5 gives 0.9 and
    // about 0.05. Drag 80 gives 1 - 1.6, which the clamp turns into 0, so the ball stops instead
    // of reversing. True exponential decay would give 3.68 for drag 1, which the 0.02 tolerance
    // rejects.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        Rigidbody* rb = DynamicSphere("Ball", {0, 100, 0}, 0.5f);
        rb->useGravity = false;
        rb->drag = c.drag;
        Step();
        // The velocity is set after the first step, so the 50 counted steps start from exactly 10.
        rb->SetVelocity({10, 0, 0});
        Step(50);
        EXPECT_NEAR(glm::length(rb->velocity()), c.expectAfter1s, 0.02f);
        Destroy(rb->gameObject());
        Step();
    }
}

// The spin follows the same per-step rule as linear drag: 1 - 2 * 0.02 = 0.96, and 3 * 0.96^50 is
// about 0.39. Body a has no angular drag and is the control: its spin must not change at all.
TEST_F(PhysicsTest, AngularDragSlowsSpin) {
    Rigidbody* a = DynamicSphere("A", {0, 50, 0}, 0.5f);
    Rigidbody* b = DynamicSphere("B", {5, 50, 0}, 0.5f);
    for (Rigidbody* rb : {a, b}) rb->useGravity = false;
    a->angularDrag = 0.f;
    b->angularDrag = 2.f;
    Step();
    a->SetAngularVelocity({0, 3, 0});
    b->SetAngularVelocity({0, 3, 0});
    Step(50);
    EXPECT_NEAR(a->angularVelocity().y, 3.f, 1e-3f);
    EXPECT_NEAR(b->angularVelocity().y, 3.f * std::pow(0.96f, 50.f), 0.01f);
}

TEST_F(PhysicsTest, ForceModesAndMass) {
    // One step of each mode on a light and a heavy body, gravity off.
    struct Case {
        ForceMode mode;
        bool massIndependent;
    } cases[] = {{ForceMode::Force, false},
                 {ForceMode::Acceleration, true},
                 {ForceMode::Impulse, false},
                 {ForceMode::VelocityChange, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Rigidbody* light = DynamicSphere("L", {0, 50, 0}, 0.5f, 1.f);
        Rigidbody* heavy = DynamicSphere("H", {10, 50, 0}, 0.5f, 50.f);
        for (Rigidbody* rb : {light, heavy}) {
            rb->useGravity = false;
            // With drag at zero the final velocity is the plain sum of the pushes, which the exact
            // expectations below rely on.
            rb->drag = 0.f;
        }
        Step();
        // The push is added again before each of the ten steps, because one AddForce call acts for
        // one step.
        for (int i = 0; i < 10; ++i) {
            light->AddForce({5, 0, 0}, c.mode);
            heavy->AddForce({5, 0, 0}, c.mode);
            Step();
        }
        float vl = light->velocity().x, vh = heavy->velocity().x;
        bool continuous = c.mode == ForceMode::Force || c.mode == ForceMode::Acceleration;
        // Continuous modes are scaled by the time step: 5 * 0.02 * 10 = 1 m/s. The other two add
        // their full value at each call: 5 * 10 = 50 m/s. The light body has mass 1, so these
        // numbers hold for it in all four modes.
        float expectLight = continuous ? 5.f * 0.02f * 10.f : 5.f * 10.f;  // per unit mass
        EXPECT_NEAR(vl, expectLight, 1e-3f);
        // The heavy body separates the modes that divide by mass from those that don't. Force
        // leaves it at 1 / 50 = 0.02 m/s and Impulse at 50 / 50 = 1 m/s, while the other two give
        // it the light body's speed.
        if (c.massIndependent) EXPECT_NEAR(vh, vl, 1e-4f);
        else EXPECT_NEAR(vh, vl / 50.f, 1e-4f);
        Destroy(light->gameObject());
        Destroy(heavy->gameObject());
        Step();
    }
}

TEST_F(PhysicsTest, TorqueAccelerationIgnoresMassAndRelativeAxes) {
    Rigidbody* a = DynamicBox("A", {0, 50, 0}, {1, 1, 1}, 1.f);
    Rigidbody* b = DynamicBox("B", {5, 50, 0}, {1, 1, 1}, 20.f);
    for (Rigidbody* rb : {a, b}) {
        rb->useGravity = false;
        rb->angularDrag = 0.f;
    }
    // A yaw turns b about its y axis, so its local y still points along world y. The relative
    // torque must therefore give the same world spin as the world torque on a.
    b->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    Step();
    for (int i = 0; i < 5; ++i) {
        a->AddTorque({0, 2, 0}, ForceMode::Acceleration);
        b->AddRelativeTorque({0, 2, 0}, ForceMode::Acceleration);
        Step();
    }
    // Five steps of 2 rad/s² add 5 * 2 * 0.02 = 0.2 rad/s, for mass 1 and for mass 20 alike.
    EXPECT_NEAR(a->angularVelocity().y, 0.2f, 1e-3f);
    EXPECT_NEAR(b->angularVelocity().y, 0.2f, 1e-3f);
}

TEST_F(PhysicsTest, FreezeRotationHoldsAndCanBeRemoved) {
    StaticBox("Ground", {0, -0.5f, 0}, {50, 1, 50});
    Rigidbody* rb = DynamicBox("Box", {0, 0.5f, 0}, {1, 1, 1});
    rb->constraints = FreezeRotationX | FreezeRotationZ;
    // The box starts with its underside on the ground; these steps let it settle before its
    // rotation is taken as the reference.
    Step(20);
    Quat before = rb->rotation();
    for (int i = 0; i < 25; ++i) {
        rb->AddTorque({30, 5, 30});
        // A push at the top would tip it over without the constraint.
        rb->AddForceAtPosition({20, 0, 0}, rb->transform()->position() + Vec3(0, 0.5f, 0));
        Step();
    }
    Vec3 up = rb->transform()->up();
    // up.y is the cosine of the tilt, so 0.9999 allows less than one degree.
    EXPECT_GT(up.y, 0.9999f) << "pitch and roll must stay frozen";
    // Yaw rate and turned angle are added together, so the check passes whether the box is still
    // spinning or has turned and been stopped by friction.
    EXPECT_GT(std::fabs(rb->angularVelocity().y) + Quaternion::Angle(before, rb->rotation()), 0.01f)
        << "yaw stays free";
    EXPECT_NEAR(rb->angularVelocity().x, 0.f, 1e-5f);
    EXPECT_NEAR(rb->angularVelocity().z, 0.f, 1e-5f);

    // Clearing the constraints on a live body must take effect in the running simulation. The
    // pitch torque alone then has to tilt it by more than about 2.5 degrees, the angle whose
    // cosine is 0.999.
    rb->constraints = RigidbodyConstraints_None;
    for (int i = 0; i < 25; ++i) {
        rb->AddTorque({30, 0, 0});
        Step();
    }
    EXPECT_LT(rb->transform()->up().y, 0.999f) << "unfrozen, it tips";
}

TEST_F(PhysicsTest, FrozenPositionAxisDoesNotMove) {
    Rigidbody* rb = DynamicSphere("Ball", {0, 10, 0}, 0.5f);
    // Gravity stays on, so without the frozen axis the ball would drop more than a metre in these
    // 25 steps. The sideways push shows that the other axes stay free: 3 m/s for 0.5 s is about
    // 1.5 m.
    rb->constraints = FreezePositionY;
    Step();
    rb->AddForce({0, 0, 3}, ForceMode::VelocityChange);
    Step(25);
    EXPECT_NEAR(rb->transform()->position().y, 10.f, 1e-4f);
    EXPECT_GT(rb->transform()->position().z, 1.f);
}

TEST_F(PhysicsTest, BoxDroppedOnTerrainRestsAtSampledHeight) {
    Terrain* t = MakeTerrain({-100, 0, -100}, 200.f, 65, &Rolling);
    struct Drop {
        float x, z;
    } drops[] = {{0, 0}, {31.3f, -12.7f}, {-55.f, 40.f}};
    std::vector<Rigidbody*> boxes;
    // The boxes start at y = 20, well above the highest possible ground at 6.5, so they fall and
    // land whatever the height below them.
    for (const Drop& d : drops) boxes.push_back(DynamicBox("Box", {d.x, 20.f, d.z}, {1, 1, 1}, 2.f));
    StepSeconds(6.f);
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        Vec3 p = boxes[i]->transform()->position();
        // The ground is sampled under the box's final position, not its drop point, because it may
        // slide or roll on landing.
        float ground = t->WorldHeight(p.x, p.z);
        // On a gentle slope a resting unit box's centre is within a few cm of ground + 0.5.
        EXPECT_NEAR(p.y - ground, 0.5f, 0.08f);
        EXPECT_LT(glm::length(boxes[i]->velocity()), 0.05f);
    }
    // Ray casts onto the heightfield agree with the sampled height.
    for (const Drop& d : drops) {
        RaycastHit hit;
        // The mask 1 << 9 lets the ray see layer 9 alone, and the 3 m offset on both axes takes it
        // away from the drop points, so that it meets the terrain.
        ASSERT_TRUE(Physics::Raycast({d.x + 3, 200, d.z + 3}, {0, -1, 0}, hit, 500.f, 1 << 9));
        EXPECT_NEAR(hit.point.y, t->WorldHeight(d.x + 3, d.z + 3), 0.01f);
        EXPECT_GT(hit.normal.y, 0.9f);
        auto* tc = hit.collider ? dynamic_cast<TerrainCollider*>(hit.collider) : nullptr;
        ASSERT_NE(tc, nullptr);
        // Two separate lookups, through the collider and through the terrain, must give one
        // height.
        EXPECT_NEAR(tc->SampleHeight(d.x + 3, d.z + 3), t->WorldHeight(d.x + 3, d.z + 3), 1e-4f);
    }
}

TEST_F(PhysicsTest, RestingBodiesFallAsleepAndWakeOnForce) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* rb = DynamicBox("Box", {0, 0.6f, 0}, {1, 1, 1});
    StepSeconds(4.f);
    EXPECT_TRUE(rb->IsSleeping());
    // No step runs between the force and the next check, so AddForce itself has to wake the body.
    // A sleeping body that kept the force without waking would stay on the ground.
    rb->AddForce({0, 300, 0});
    EXPECT_FALSE(rb->IsSleeping());
    Step(5);
    // The box rests with its centre at 0.5, so a height above 0.6 means that it has left the
    // ground.
    EXPECT_GT(rb->transform()->position().y, 0.6f);
}

TEST_F(PhysicsTest, SettingTheTransformTeleportsAndKeepsVelocity) {
    Rigidbody* rb = DynamicSphere("Ball", {0, 10, 0}, 0.5f);
    rb->useGravity = false;
    Step();
    rb->SetVelocity({1, 0, 0});
    Step(10);
    rb->transform()->SetPosition({100, 50, -20});
    Step();
    Vec3 p = rb->transform()->position();
    // The step after the jump moves the ball on from its new place: 100 + 1 * 0.02 = 100.02. The
    // velocity must stay 1; if it were derived from the change of position, a jump of about 100 m
    // in one step would give some 5000 m/s.
    EXPECT_NEAR(p.x, 100.02f, 1e-3f);
    EXPECT_NEAR(p.y, 50.f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 1.f, 1e-4f);
}

TEST_F(PhysicsTest, CenterOfMassIsSettableInLocalSpace) {
    Rigidbody* rb = DynamicBox("Box", {0, 10, 0}, {2, 1, 1});
    rb->useGravity = false;
    rb->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    // The offset is along the longer side of the box. It gives the later push something to prove:
    // aimed at the box's middle instead of w, it would have a 0.5 m lever arm and spin the body.
    rb->SetCenterOfMass({0.5f, 0.f, 0.f});
    Step();
    EXPECT_NEAR(glm::length(rb->centerOfMass() - Vec3(0.5f, 0, 0)), 0.f, 1e-5f);
    Vec3 w = rb->worldCenterOfMass();
    EXPECT_NEAR(w.z, -0.5f, 1e-4f);  // local +x is world -z after a 90 degree yaw
    // A push through the centre of mass does not spin the body.
    rb->AddForceAtPosition({0, 10, 0}, w, ForceMode::Impulse);
    Step(5);
    EXPECT_LT(glm::length(rb->angularVelocity()), 1e-4f);
    EXPECT_GT(rb->velocity().y, 9.f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsMovePositionAndCarriesContacts) {
    GameObject* plat = Object("Platform", {0, 0, 0});
    plat->AddComponent<BoxCollider>()->SetSize({4, 0.5f, 4});
    Rigidbody* k = plat->AddComponent<Rigidbody>();
    k->isKinematic = true;
    // The platform's top is at 0.25, so the box rests with its centre at 0.75 after dropping 0.05
    // m.
    Rigidbody* box = DynamicBox("Box", {0, 0.8f, 0}, {1, 1, 1});
    StepSeconds(1.f);
    for (int i = 0; i < 50; ++i) {
        // Each step raises the platform by 0.02 m, which is 1 m/s, so 50 steps lift it by 1 m. The
        // box has to ride along, from 0.75 to 1.75.
        k->MovePosition(k->position() + Vec3(0, 0.02f, 0));
        Step();
    }
    EXPECT_NEAR(plat->transform()->position().y, 1.f, 1e-3f);
    EXPECT_NEAR(box->transform()->position().y, 1.75f, 0.06f);
}

TEST_F(PhysicsTest, TimeScaleZeroStopsSimulation) {
    Rigidbody* rb = DynamicSphere("Ball", {0, 10, 0}, 0.5f);
    Step(2);
    float y = rb->transform()->position().y;
    Time::SetTimeScale(0.f);
    Step(20);
    // The comparison is exact, since a single simulated step would already change the height of a
    // falling ball.
    EXPECT_EQ(rb->transform()->position().y, y);
    Time::SetTimeScale(1.f);
    Step(2);
    EXPECT_LT(rb->transform()->position().y, y);
}

TEST_F(PhysicsTest, LayerMatrixLetsIgnoredLayersPass) {
    Physics::IgnoreLayerCollision(8, 9, true);
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20}, 9);
    Rigidbody* ghost = DynamicBox("Ghost", {0, 1, 0}, {1, 1, 1}, 1.f, 8);
    Rigidbody* solid = DynamicBox("Solid", {3, 1, 0}, {1, 1, 1}, 1.f, 0);
    // In 1.5 s a free fall covers about 11 m, so the ghost ends far below the ground. The solid
    // box, on layer 0, lands on the same ground and shows that only the ignored pair passes.
    StepSeconds(1.5f);
    EXPECT_LT(ghost->transform()->position().y, -2.f);
    EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.05f);
    // The pair was set as (8, 9) and is read as (9, 8): the order of the layers must not matter.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    // Like the project matrix it edits, the change lasts across scene loads.
    nlohmann::json next = {{"name", "Next"}, {"objects", nlohmann::json::array()}};
    ASSERT_TRUE(SceneManager::LoadSceneFromJson(next));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
    // The pair is switched back on here because a new scene does not reset it.
    Physics::IgnoreLayerCollision(8, 9, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
}

TEST_F(PhysicsTest, SceneSettingsSetGravityAndLayerPairs) {
    // The fixture's engine is already running, so it is shut down and started again with the
    // settings under test.
    Engine::Shutdown();
    StartEngine(R"({"gravity": [0, -3, 0], "ignoreLayerCollisions": [[11, 12]]})");
    EXPECT_NEAR(Physics::gravity().y, -3.f, 1e-6f);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(11, 12));
    Rigidbody* rb = DynamicSphere("Ball", {0, 10, 0}, 0.5f);
    Step(50);
    // 50 steps of 0.02 s make one second, so a gravity of -3 gives -3 m/s.
    EXPECT_NEAR(rb->velocity().y, -3.f, 0.01f);
    // A malformed value is reported and the project gravity kept.
    Engine::Shutdown();
    StartEngine(R"({"gravity": "down"})");
    EXPECT_NEAR(Physics::gravity().y, -9.81f, 0.01f);
}

// Same scene, same inputs: bit-identical poses.
class Determinism : public PhysicsTest {
public:
    // Builds the scene, simulates 200 steps and folds the final poses into one number. The inputs
    // depend on the loop counters alone, so two runs can differ only through the simulation
    // itself.
    uint64_t Run() {
        MakeTerrain({-50, 0, -50}, 100.f, 33, &Rolling);
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 12; ++i) {
            // Odd indices make boxes of growing mass, even ones make spheres. The integer division
            // i / 4 puts the boxes in three rows at z = -1, 0 and 1.
            Rigidbody* rb = i % 2 ? DynamicBox("B", {float(i % 4) * 1.3f - 2, 12.f + float(i) * 1.1f, float(i / 4) - 1},
                                               {1, 0.6f, 1.4f}, 1.f + float(i))
                                  : DynamicSphere("S", {float(i % 3) - 1, 10.f + float(i), float(i % 5) * 0.7f}, 0.4f);
            rb->transform()->SetRotation(Quaternion::Euler(float(i) * 17.f, float(i) * 31.f, 0));
            bodies.push_back(rb);
        }
        for (int s = 0; s < 200; ++s) {
            // Body 3 is a box and gets ten impulses, at steps 0, 20 and so on up to 180, so
            // outside forces are part of what must repeat.
            if (s % 20 == 0) bodies[3]->AddForce({40, 0, 10}, ForceMode::Impulse);
            Step();
        }
        uint64_t h = 1469598103934665603ull;
        for (Rigidbody* rb : bodies) {
            Vec3 p = rb->transform()->position();
            Quat q = rb->transform()->rotation();
            // Seven floats in an array have no padding between them, so the hash covers nothing
            // but pose data.
            float v[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
            const auto* b = reinterpret_cast<const unsigned char*>(v);
            // The raw bytes are hashed, so a difference in the last bit of one float changes the
            // input. Multiplying after each xor makes the order of the bytes count, and unsigned
            // overflow simply wraps.
            for (size_t i = 0; i < sizeof(v); ++i) h = (h ^ b[i]) * 1099511628211ull;
        }
        return h;
    }
};

TEST_F(Determinism, SameInputsGiveIdenticalPositions) {
    uint64_t a = Run();
    // A fresh engine for the second run keeps bodies, contacts and cached solver state of the
    // first from affecting it.
    Engine::Shutdown();
    StartEngine();
    uint64_t b = Run();
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace wf::test

namespace wf::test {
namespace {

TEST_F(PhysicsTest, ComponentsLoadFromSceneJson) {
    nlohmann::json scene = nlohmann::json::parse(R"({
      "name": "Json", "settings": {"physics": {"gravity": [0, -9.81, 0]}},
      "objects": [
        {"name": "Ground", "layer": 9, "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [40, 1, 40], "friction": 0.9}]},
        {"name": "Car", "position": [0, 1.2, 0],
         "components": [
           {"type": "Rigidbody", "mass": 800, "drag": 0.1, "constraints": 0, "centerOfMass": [0, -0.2, 0]},
           {"type": "BoxCollider", "size": [1.8, 0.6, 4]}],
         "children": [
           {"name": "W", "position": [0.85, -0.2, 1.4],
            "components": [{"type": "WheelCollider", "radius": 0.35, "suspensionDistance": 0.25,
              "suspensionSpring": {"spring": 30000, "damper": 3000, "targetPosition": 0.5},
              "forwardFriction": {"extremumSlip": 0.3, "extremumValue": 1.2, "asymptoteSlip": 0.9,
                                  "asymptoteValue": 0.6, "stiffness": 1.5},
              "sidewaysFriction": {"stiffness": 0.8}}]}]},
        {"name": "Zone", "layer": 14, "position": [10, 0, 0],
         "components": [{"type": "SphereCollider", "radius": 2, "isTrigger": true}]},
        {"name": "Seg", "position": [0, 10, 5],
         "components": [{"type": "Rigidbody"}, {"type": "CapsuleCollider", "radius": 0.1, "height": 0.5},
                        {"type": "HingeJoint", "connectedBody": "Car", "axis": [0, 0, 1], "useLimits": true,
                         "limits": {"min": -20, "max": 20}}]}
      ]})");
    ASSERT_TRUE(SceneManager::LoadSceneFromJson(scene));
    GameObject* car = GameObject::Find("Car");
    ASSERT_NE(car, nullptr);
    Rigidbody* rb = car->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass, 800.f);
    EXPECT_NEAR(rb->centerOfMass().y, -0.2f, 1e-5f);
    // The path form finds the child W under Car.
    auto* w = GameObject::Find("Car/W")->GetComponent<WheelCollider>();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->suspensionSpring.spring, 30000.f);
    EXPECT_FLOAT_EQ(w->forwardFriction.extremumValue, 1.2f);
    EXPECT_FLOAT_EQ(w->forwardFriction.stiffness, 1.5f);
    EXPECT_FLOAT_EQ(w->sidewaysFriction.stiffness, 0.8f);
    EXPECT_FLOAT_EQ(w->sidewaysFriction.extremumSlip, 0.2f) << "unset keys keep their defaults";
    // The wheel's own object has no Rigidbody, so it must have found the one on its parent.
    EXPECT_EQ(w->attachedRigidbody(), rb);
    EXPECT_TRUE(GameObject::Find("Zone")->GetComponent<Collider>()->isTrigger());
    auto* hj = GameObject::Find("Seg")->GetComponent<HingeJoint>();
    ASSERT_NE(hj, nullptr);
    // The scene names the connected body by its object, "Car"; loading has to turn that name into
    // the body itself.
    EXPECT_EQ(hj->connectedBody.get(), rb);
    EXPECT_FLOAT_EQ(hj->limits.max, 20.f);
    // The wheel starts at 1.2 - 0.2 = 1.0 m, above the ground. 20 steps are 0.4 s, in which the
    // car can fall nearly 0.8 m and bring the wheel down to it.
    Step(20);
    EXPECT_TRUE(w->isGrounded());
}

}  // namespace
}  // namespace wf::test

namespace wf::test {
namespace {

TEST_F(PhysicsTest, ChildBodiesMoveByTheSimulationNotWithTheirParent) {
    // The shelf's top is at y = 5, exactly under the child box, and lies 10 m to the side of the
    // parent's fall.
    StaticBox("Shelf", {10, 4.5f, 0}, {2, 1, 2});
    Rigidbody* parent = DynamicSphere("Parent", {0, 10, 0}, 0.5f);
    Rigidbody* child = DynamicBox("Child", {10, 5.5f, 0}, {1, 1, 1});
    child->transform()->SetParent(parent->transform());
    StepSeconds(3.f);  // the child sleeps on its shelf while the parent falls away
    EXPECT_TRUE(child->IsSleeping());
    EXPECT_LT(parent->transform()->position().y, -10.f);
    // If the hierarchy carried the child along, it would have dropped by more than 20 m with its
    // parent.
    EXPECT_NEAR(child->transform()->position().y, 5.5f, 0.05f);
    EXPECT_NEAR(child->transform()->position().x, 10.f, 0.05f);
    // Moving the parent from outside does carry the child (a teleport).
    parent->transform()->SetPosition(parent->transform()->position() + Vec3(0, 0, 30));
    Step();
    EXPECT_NEAR(child->transform()->position().z, 30.f, 0.05f);
}

}  // namespace
}  // namespace wf::test

namespace wf::test {
namespace {

TEST_F(PhysicsTest, NonFiniteInputIsRefusedAndTheWorldKeepsRunning) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* wall = StaticBox("Wall", {5, 1, 0}, {1, 2, 1});
    Rigidbody* rb = DynamicBox("Box", {0, 2, 0}, {1, 1, 1});
    Step();
    rb->SetVelocity({NAN, 0, 0});
    rb->AddForce({0, INFINITY, 0});
    rb->AddTorque({NAN, NAN, NAN});
    rb->MovePosition({NAN, 1, 1});
    Step();
    // These writes go through the transforms, a different way in than the body calls above. The
    // wall has no body, so its bad position tests the path for still colliders too.
    rb->transform()->SetPosition({INFINITY, 0, 0});
    wall->transform()->SetPosition({NAN, 0, 0});
    StepSeconds(1.f);
    Vec3 p = rb->transform()->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // From y = 2 the box must still fall 1.5 m and come to rest, which shows that it is simulated
    // and not just left at its last good pose.
    EXPECT_NEAR(p.y, 0.5f, 0.05f);
    RaycastHit hit;
    // A ray query after the bad input shows that the collision world can still be searched.
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
}

}  // namespace
}  // namespace wf::test
