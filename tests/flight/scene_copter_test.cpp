// The scene helicopters' hover model: rests when landed, bobs and sways in the hover, and a
// weak yaw force is no force.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/helicopter/CopterPhysique.h"
#include "tests/support/HeadlessEngine.h"

using nlohmann::json;
using wf::Vec3;

namespace {
// Loads one helicopter into an otherwise empty headless scene, with gravity off so that height
// changes come from CopterPhysique alone. The body and its child model are kept apart because
// travel is read from the first and sway from the second. Both pointers belong to the scene and
// are valid only until TearDown.
class SceneCopter : public ::testing::Test {
protected:
    CopterPhysique* cp = nullptr;
    wf::Transform* model = nullptr;
    void SetUp() override {
        wf::Engine::Init(wf::test::HeadlessOptions());
        json objects = json::array();
        // It hangs 30 m up with nothing beneath it, so being landed is a state of the component
        // and not the result of contact.
        objects.push_back({{"name", "Parked"}, {"position", {0, 30, 0}},
                           {"components", {{{"type", "Rigidbody"}, {"useGravity", false}, {"mass", 800}},
                                           {{"type", "BoxCollider"}, {"size", {2, 2, 6}}},
                                           {{"type", "CopterPhysique"}}}},
                           {"children", {{{"name", "ApacheModele"}}}}});
        ASSERT_TRUE(wf::SceneManager::LoadSceneFromJson({{"name", "Parked"}, {"objects", objects}}, "parked"));
        wf::Engine::Frame(0.02f);
        cp = wf::GameObject::Find("Parked")->GetComponent<CopterPhysique>();
        model = wf::GameObject::Find("Parked/ApacheModele")->transform();
    }
    void TearDown() override { wf::Engine::Shutdown(); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) wf::Engine::Frame(0.02f);
    }
    Vec3 Pos() const { return cp->transform()->position(); }
};
}  // namespace

// Full forward force is applied for two seconds while still landed, and it must have no effect
// until LeaveGround is called.
TEST_F(SceneCopter, LandedNeverMovesByItself) {
    ASSERT_EQ(cp->Atterissage, 1);
    const Vec3 p0 = Pos();
    cp->setForce(3, 1.f);
    Run(100);
    EXPECT_NEAR(wf::Vector3::Distance(Pos(), p0), 0.f, 1e-3f);
}

TEST_F(SceneCopter, HoverBobsGentlyAndTheModelSways) {
    cp->LeaveGround();
    const float y0 = Pos().y;
    float lo = 1e9f, hi = -1e9f, maxRoll = 0.f;
    // Ten seconds, sampled on each frame so that the peaks of the bobbing are not missed. The
    // middle of the range must stay near the starting height, which rules out a slow drift.
    for (int i = 0; i < 500; ++i) {
        Run(1);
        lo = std::min(lo, Pos().y);
        hi = std::max(hi, Pos().y);
        // Sway is read from the child model, and DeltaAngle turns an angle such as 359 into -1
        // before the size is taken.
        maxRoll = std::max(maxRoll, std::fabs(wf::Mathf::DeltaAngle(0.f, model->localEulerAngles().x)));
    }
    EXPECT_TRUE(cp->isStable);
    EXPECT_GT(hi - lo, 0.05f) << "it bobs";
    EXPECT_LT(hi - lo, 0.6f) << "by a sum of two small sines";
    EXPECT_NEAR((hi + lo) * 0.5f, y0, 0.3f);
    EXPECT_GT(maxRoll, 0.2f);
    EXPECT_LT(maxRoll, 5.f) << "the sway stays within a few degrees";
}

TEST_F(SceneCopter, YawForceOfTwentyOrLessIsNoForce) {
    cp->LeaveGround();
    const float yaw0 = cp->transform()->eulerAngles().y;
    // The input is scaled by ACCELERATION_ROTATION, so this division lands the force on the
    // threshold of 20 itself, about 0.144 of full input.
    cp->setForce(1, 20.f / CopterPhysique::ACCELERATION_ROTATION);
    Run(50);
    EXPECT_FLOAT_EQ(cp->vitesseX, 0.f);
    EXPECT_NEAR(wf::Mathf::DeltaAngle(yaw0, cp->transform()->eulerAngles().y), 0.f, 1e-3f);
    cp->setForce(1, 1.f);  // 139: turns, and the rate is capped near 49 deg/s
    Run(150);
    EXPECT_GT(cp->vitesseX, 30.f);
    EXPECT_LT(cp->vitesseX, 49.f);
    cp->setForce(1, 0.f);  // the rate decays at 35 deg/s^2 and stops at zero
    // From just under 49 at 35 per second squared, the rate needs about 1.4 s, or 70 frames, so
    // 150 are ample. The exact zero shows that the last decrement does not overshoot into a turn
    // the other way.
    Run(150);
    EXPECT_FLOAT_EQ(cp->vitesseX, 0.f);
}

TEST_F(SceneCopter, ForwardSpeedIsCappedAndFollowsTheHeading) {
    cp->LeaveGround();
    // The heading is set before the force, so a speed wrongly applied along the world's Z axis
    // would show up in moveVel.z.
    cp->transform()->SetEulerAngles(Vec3(0, 90, 0));
    cp->setForce(3, 1.f);
    Run(200);
    // The steady speed sits one frame's loss below the cap: 6 per second over 0.02 s is 0.12.
    EXPECT_NEAR(cp->vitesseZ, cp->MAXPSEED_TRANSLATION - 6.f * 0.02f, 0.05f);
    EXPECT_GT(cp->moveVel.x, 8.f) << "facing +X";
    EXPECT_NEAR(cp->moveVel.z, 0.f, 0.05f);
}
