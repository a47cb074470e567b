// --view X,H,Z,YAW,PITCH: what it accepts, and that the camera stands H above the ground.
#include <gtest/gtest.h>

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
