// --view X,H,Z,YAW,PITCH: what it accepts, and that the camera stands H above the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/terrain/Terrain.h"
#include "game/view/ViewOption.h"
#include "tests/support/HeadlessEngine.h"
#include "game/core/MissionLaunch.h"

TEST(ViewOption, ReadsFiveNumbersAndNothingElse) {
    auto p = ViewOption::Parse("260,70,-560.5,0,16");
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->position.z, -560.5f);
    EXPECT_FLOAT_EQ(p->pitch, 16.f);
    for (const char* bad : {"", "1,2,3,4", "1,2,3,4,5,6", "1,2,x,4,5", "1,2,3,4,95", "1;2;3;4;5", "1,2,3,4,5 ", "nan,0,0,0,0"})
        EXPECT_FALSE(ViewOption::Parse(bad)) << '"' << bad << '"';
    // Through the binary: a bad value is a usage error (exit code 2).
    const std::string cmd = std::string(WF_BINARY) + " --headless --seconds 0.1 --view 1,2,3 > /dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << rc;
}

TEST(ViewOption, StandsTheGivenHeightAboveTheGround) {
    wf::test::HeadlessEngine engine;
    MissionLaunch::noTutorial = true;  // the map without the first-start lesson
    ASSERT_TRUE(wf::SceneManager::LoadSceneNow("FreeFlight1"));
    wf::Engine::Frame(0.02f);
    wf::Terrain* t = wf::Terrain::activeTerrain();
    ASSERT_NE(t, nullptr);
    wf::GameObject* cam = wf::GameObject::Find("Main Camera");
    ASSERT_NE(cam, nullptr);
    ViewOption::Set(ViewOption::Pose{{300.f, 40.f, 600.f}, 90.f, 20.f});
    for (int i = 0; i < 5; ++i) wf::Engine::Frame(0.02f);
    const wf::Vec3 p = cam->transform()->position();
    EXPECT_NEAR(p.y - std::max(t->WorldHeight(300.f, 600.f), 0.f), 40.f, 0.01f);
    EXPECT_NEAR(cam->transform()->eulerAngles().y, 90.f, 0.1f);
    ViewOption::Set(std::nullopt);
}

// --flyover: the path is read strictly, and the camera moves in straight lines between its
// points, turning the short way round.
TEST(ViewOption, FlyoverPathIsReadStrictlyAndFlownInStraightLines) {
    std::string err;
    auto path = ViewOption::ParsePath(R"({"points": [[0, 0, 50, 0, 350, 10], [10, 100, 70, -40, 10, 30], [20, 100, 70, 60, 10, 30]]})", &err);
    ASSERT_EQ(path.size(), 3u) << err;
    struct Case {
        float t;
        wf::Vec3 pos;
        float yaw, pitch;
    };
    const Case cases[] = {
        {-5.f, {0, 50, 0}, 350.f, 10.f},   // before the first point: waits there
        {5.f, {50, 60, -20}, 360.f, 20.f},  // half way, turning through north, not back round
        {15.f, {100, 70, 10}, 10.f, 30.f},
        {99.f, {100, 70, 60}, 10.f, 30.f},  // after the last: stays
    };
    for (const Case& c : cases) {
        const ViewOption::Pose p = ViewOption::PoseAt(path, c.t);
        EXPECT_NEAR(glm::length(p.position - c.pos), 0.f, 1e-3f) << c.t;
        EXPECT_NEAR(std::fmod(p.yaw + 720.f, 360.f), std::fmod(c.yaw + 720.f, 360.f), 1e-3f) << c.t;
        EXPECT_NEAR(p.pitch, c.pitch, 1e-3f) << c.t;
    }
    for (const char* bad : {"", "[]", R"({"points": []})", R"({"points": [[0, 1, 2, 3, 4]]})",
                            R"({"points": [[0, 1, 2, 3, 4, "5"]]})", R"({"points": [[0, 1, 2, 3, 4, 95]]})",
                            R"({"points": [[5, 1, 2, 3, 4, 5], [5, 1, 2, 3, 4, 5]]})"}) {
        err.clear();
        EXPECT_TRUE(ViewOption::ParsePath(bad, &err).empty()) << bad;
        EXPECT_FALSE(err.empty()) << bad;
    }
    // Through the binary: a missing or malformed file is a usage error (exit code 2).
    const std::string cmd = std::string(WF_BINARY) + " --headless --seconds 0.1 --flyover /nonexistent.json > /dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << rc;
}
