// The follow camera on the real helicopter: drag limits, spring-back, obstruction pull-in,
// frozen states, detached shots and the fade.
#include <cmath>

#include "FlightFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/view/CameraMove.h"
#include "game/view/ViewOption.h"

using wf::Vec3;

namespace {
// Checks the follow camera while the real helicopter is stepped at 0.02 s per frame. The fixture
// adds a camera and a hidden wall to the flight scene, then tests set the view angles, mode or
// game step directly and read back position, distance and fade. Most begin with Settle, because
// the camera otherwise starts with a side view that is still swinging.
class CameraFixture : public FlightFixture {
protected:
    CameraMove* cam = nullptr;
    bool withWall = false;

    void AddObjects(nlohmann::json& objects) override {
        objects.push_back({{"name", "Main Camera"}, {"position", {0, 5, -10}}, {"components", {{{"type", "CameraMove"}}}}});
        // A wall behind the helicopter's tail, between it and the camera (inactive unless asked).
        auto wall = Ground("Wall", {0, 3, -7.5f}, {30, 20, 1});
        // Stays inactive so that it does not shorten the camera distance in the other tests; a
        // lookup must then include inactive objects.
        wall["active"] = false;
        objects.push_back(wall);
    }
    void SetUp() override {
        // The base SetUp loads the scene, so the camera can be found only after it.
        FlightFixture::SetUp();
        cam = wf::GameObject::Find("Main Camera")->GetComponent<CameraMove>();
        ASSERT_NE(cam, nullptr);
    }
    // Puts the view straight behind and lets the damping settle.
    void Settle() {
        // Zero angles with isRotation off skip the opening swing from -110 degrees; 100 steps give
        // the damping 2 s.
        cam->rotateView = Vec3(0.f);
        cam->isRotation = false;
        Step({0, 0, 0, 0}, 100);
    }
    Vec3 CamPos() const { return cam->transform()->position(); }
};
}  // namespace

TEST_F(CameraFixture, StartsToTheSideAndSwingsBehind) {
    EXPECT_NEAR(cam->rotateView.y, -110.f, 1.f);
    Step({0, 0, 0, 0}, 400);
    EXPECT_FALSE(cam->isRotation);
    EXPECT_EQ(cam->rotateView, Vec3(0.f));
    // Behind (-Z) and above the helicopter that faces +Z.
    EXPECT_LT(CamPos().z, -7.f);
    EXPECT_GT(CamPos().y, 3.f);
    EXPECT_NEAR(cam->currentDistance, cam->DistanceDefault, 1e-3f);
}

TEST_F(CameraFixture, DraggedPitchIsClampedBelowOnly) {
    cam->rotateView = Vec3(0.f);
    // setRotate adds to the current angles: 0 - 30 stops at -22, another -5 stays there, and -22 +
    // 100 gives 78.
    cam->setRotate(Vec3(-30, 0, 0));
    EXPECT_FLOAT_EQ(cam->rotateView.x, -22.f);
    cam->setRotate(Vec3(-5, 0, 0));
    EXPECT_FLOAT_EQ(cam->rotateView.x, -22.f);
    cam->setRotate(Vec3(100, 0, 0));
    EXPECT_FLOAT_EQ(cam->rotateView.x, 78.f) << "no upper limit";
    EXPECT_TRUE(cam->isRotation);
    // Outside the follow mode the lower limit does not apply.
    cam->ModeAngle = 1;
    // The angle carries over from the follow mode: 78 - 200 = -122, well below the -22 limit.
    cam->setRotate(Vec3(-200, 0, 0));
    EXPECT_FLOAT_EQ(cam->rotateView.x, -122.f);
}

TEST_F(CameraFixture, HeldDragStaysAndReleasedDragSpringsBack) {
    Settle();
    cam->setResetView(false);
    cam->setRotate(Vec3(10, 60, 0));
    Step({0, 0, 0, 0}, 100);
    EXPECT_FLOAT_EQ(cam->rotateView.y, 60.f) << "held while the player drags";
    EXPECT_TRUE(cam->isRotation);
    cam->setResetView(true);
    // Five steps are 0.1 s, so a value strictly between 0 and 60 shows a gradual return and not a
    // jump.
    Step({0, 0, 0, 0}, 5);
    EXPECT_LT(cam->rotateView.y, 60.f);
    EXPECT_GT(cam->rotateView.y, 0.f);
    // Smooth time 0.6 s: well within 5 s every component is below 0.1 and snaps to 0.
    const int n = StepUntil({0, 0, 0, 0}, [&] { return !cam->isRotation; }, 250);
    ASSERT_GT(n, 0);
    EXPECT_EQ(cam->rotateView, Vec3(0.f));
}

TEST_F(CameraFixture, WallPullsInAtOnceAndBacksOutAtDezoomSpeed) {
    Settle();
    ASSERT_NEAR(cam->currentDistance, 9.f, 1e-3f);
    wf::GameObject::FindIncludingInactive("Wall")->SetActive(true);
    Step({0, 0, 0, 0});
    const float d = cam->currentDistance;
    EXPECT_LT(d, 7.5f) << "pulled in to the hit in one step";
    // The wall is 1 m thick around z = -7.5, so its near face is at -7 and the camera must end up
    // on the larger side of that.
    EXPECT_GT(d, 5.f);
    // The camera sits in front of the wall, not behind it.
    EXPECT_GT(CamPos().z, -7.f);
    Step({0, 0, 0, 0}, 20);
    EXPECT_NEAR(cam->currentDistance, cam->hitDistance, 0.06f) << "stays at the wall while it is there";
    EXPECT_LT(cam->currentDistance, 7.5f);
    const float held = cam->currentDistance;
    wf::GameObject::Find("Wall")->SetActive(false);
    const int n = StepUntil({0, 0, 0, 0}, [&] { return cam->currentDistance >= 9.f - 1e-4f; }, 1000);
    ASSERT_GT(n, 0);
    // The way out is linear at 2.5 m/s: from 6.5 m back to 9 m would take 1 s, or 50 steps.
    EXPECT_NEAR(n * kDt, (9.f - held) / 2.5f, 0.05f);
}

TEST_F(CameraFixture, EndStatesFreezeThePositionButNotTheBlend) {
    Settle();
    const Vec3 before = CamPos();
    float side = 40.f;
    for (int s : {Config::stepFin, Config::stepFinFailed, Config::stepIntroCam, Config::stepWinMission}) {
        Config::Step = s;
        const wf::Quat k0 = cam->kote;
        cam->rotateView = Vec3(0, side, 0);
        // Flipping between +40 and -40 degrees gives the blend a fresh target in each state, so
        // one step is enough to move kote by over 1 degree.
        side = -side;
        // A 3 m jump of the target would show up in CamPos if the camera still followed.
        player->transform()->SetPosition(player->transform()->position() + Vec3(3, 0, 0));
        Step({0, 0, 0, 0});
        EXPECT_EQ(CamPos(), before) << "step " << s;
        EXPECT_GT(wf::Quaternion::Angle(k0, cam->kote), 1.f) << "step " << s;
    }
    Config::Step = Config::stepInGame;
    Step({0, 0, 0, 0});
    EXPECT_NE(CamPos(), before);
}

TEST_F(CameraFixture, SecondTargetIsDroppedOutsideMissions) {
    cam->setTarget2(true);
    EXPECT_TRUE(cam->isTarget2);
    EXPECT_TRUE(cam->isTarget2Seted);
    EXPECT_FLOAT_EQ(cam->waitTimeSet, 1.f);
    Step({0, 0, 0, 0});
    EXPECT_FALSE(cam->isTarget2);
    cam->setTarget2(true);   // latched: a second request does nothing
    EXPECT_FALSE(cam->isTarget2);
    cam->setTarget2(false);
    EXPECT_FALSE(cam->isTarget2);
}

TEST_F(CameraFixture, DetachedShotFliesAndFades) {
    Settle();
    // The arguments act as start position, look-at point and velocity: 10 m/s along z for 50 steps
    // of 0.02 s gives z = 10, while x stays 50.
    cam->DecrocheAndGo(Vec3(50, 20, 0), Vec3(0, 0, 0), Vec3(0, 0, 10));
    EXPECT_FLOAT_EQ(Config::refreshObjectQualityTime, 999.f);
    EXPECT_NEAR(cam->FadeAlpha(), 1.f, 1e-5f);
    Step({0, 0, 0, 0}, 50);  // 1 s
    EXPECT_NEAR(CamPos().z, 10.f, 0.05f);
    EXPECT_NEAR(CamPos().x, 50.f, 1e-3f);
    const Vec3 look = cam->transform()->forward();
    EXPECT_GT(wf::Vector3::Dot(look, wf::Vector3::Normalized(Vec3(0, 0, 0) - CamPos())), 0.999f);
    // From pi/2 at 1.4 per second the fade lasts about 1.12 s.
    EXPECT_GT(cam->FadeAlpha(), 0.f);
    // Now 57 steps have run, 1.14 s, just past the 1.12 s the fade needs.
    Step({0, 0, 0, 0}, 7);
    EXPECT_FLOAT_EQ(cam->FadeAlpha(), 0.f);
    cam->StopDecroche(true);
    EXPECT_NEAR(cam->FadeAlpha(), 1.f, 1e-5f);
    Step({0, 0, 0, 0}, 200);
    EXPECT_LT(CamPos().z, -5.f) << "follows again";
}

TEST_F(CameraFixture, AFixedViewFromTheCommandLineShowsNoFade) {
    // A mission's opening shot ends with a fade; under a fixed view it must not stay on screen.
    Settle();
    ViewOption::Set(ViewOption::Pose{Vec3(0, 20, -30), 0.f, 10.f});
    cam->StopDecroche(true);
    Step({0, 0, 0, 0}, 2);
    EXPECT_FLOAT_EQ(cam->FadeAlpha(), 0.f);
    ViewOption::Set(std::nullopt);
}

TEST_F(CameraFixture, FreeCameraPickStaysNearTheTargetAndStopsFollowing) {
    Settle();
    cam->ChangeAngleCam(2);
    EXPECT_EQ(cam->ModeAngle, 2);
    EXPECT_TRUE(cam->playZoom);
    const Vec3 rel = cam->cameraFreePos - player->transform()->position();
    // The spot is checked by range, relative to the player: 5 to 9 m above, and 5 to 14 m away
    // along z on either side, hence fabs.
    EXPECT_GE(rel.y, 5.f - 1e-3f);
    EXPECT_LE(rel.y, 9.f + 1e-3f);
    EXPECT_GE(std::fabs(rel.z), 5.f - 1e-3f);
    EXPECT_LE(std::fabs(rel.z), 14.f + 1e-3f);
    const Vec3 at = CamPos();
    player->transform()->SetPosition(player->transform()->position() + Vec3(0, 0, 20));
    Step({0, 0, 0, 0}, 10);
    // Exact equality is intended: the player moved 20 m, and any following would change the
    // position.
    EXPECT_EQ(CamPos(), at);
}

// Climbs and dives at full stick keep the helicopter framed: the camera stays above the
// point it looks at (no belly shots, the horizon in view) and never looks down steeply.
TEST_F(CameraFixture, ClimbsAndDivesKeepTheHelicopterFramed) {
    TakeOffTo(40.f);
    Settle();
    auto check = [&](const char* phase, float steps, float stick) {
        float lowest = 1e9f, steepest = 0.f, fastest = 0.f;
        for (int i = 0; i < int(steps); ++i) {
            Step({stick, 0, 0, 0});
            // What the camera looks at: a point over the cabin.
            const Vec3 d = cam->targetPosition - CamPos();
            lowest = std::min(lowest, -d.y);
            const float horiz = std::sqrt(d.x * d.x + d.z * d.z);
            steepest = std::max(steepest, std::atan2(-d.y, horiz) * 57.29578f);
            fastest = std::max(fastest, std::fabs(Body()->velocity().y));
        }
        SCOPED_TRACE(phase);
        EXPECT_GT(fastest, 5.f) << "the helicopter should climb or dive hard here";
        EXPECT_GT(lowest, 0.5f) << "the camera sank below the helicopter and looks up at its belly";
        EXPECT_LT(steepest, 45.f) << "the camera looks down steeply on the helicopter";
    };
    check("climb", 250, 1.f);
    check("dive", 150, -1.f);
}

// However the view is dragged, the camera stays outside the helicopter: never inside the
// rotor disc or the cabin.
TEST_F(CameraFixture, DraggedViewNeverEntersTheHelicopter) {
  for (bool landed : {true, false}) {
    SCOPED_TRACE(landed ? "landed" : "flying");
    if (!landed) TakeOffTo(30.f);
    Settle();
    ASSERT_FALSE(wf::Physics::OverlapSphere(player->transform()->position() + Vec3(0, 1.5f, 0), 0.5f, 1 << 8).empty())
        << "the overlap test does not see the helicopter's own colliders";

    cam->setResetView(false);
    // Drag up over the top, round, down below and back, a few degrees a step, as a mouse does.
    const Vec3 drags[] = {{4, 0, 0}, {0, 6, 0}, {-4, 0, 0}, {0, -6, 0}, {3, 3, 0}, {15, 0, 0}, {-15, 10, 0}, {12, -12, 0}};
    for (const Vec3& drag : drags) {
        for (int i = 0; i < 45; ++i) {
            cam->setRotate(drag);
            Step({0, 0, 0, 0});
            // Nothing of the helicopter (layer 8) within the near plane of the lens.
            std::string inside;
            for (wf::Collider* c : wf::Physics::OverlapSphere(CamPos(), 0.5f, 1 << 8))
                if (c->transform()->root() == player->transform()) inside += c->gameObject()->name() + " ";
            ASSERT_TRUE(inside.empty()) << "camera in " << inside << "at drag " << i << " of (" << drag.x << ", "
                                        << drag.y << "), view " << cam->rotateView.x << ", " << cam->rotateView.y;
        }
    }
    cam->setResetView(true);
  }
}
