// Spinners of other vehicles and the emergency lights with their switch.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Effects.h"
#include "game/helicopter/Gyrophare.h"
#include "game/helicopter/Spinners.h"
#include "tests/support/HeadlessEngine.h"

using nlohmann::json;

namespace {
// Builds a small scene from JSON in a headless engine for each test: two spinners, and a car whose
// switch controls a child object with a red and a blue flare. One frame is run after loading, so
// the tests see the components once they have taken up their authored state.
class LightsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        wf::Engine::Init(wf::test::HeadlessOptions());
        json objects = json::array();
        objects.push_back({{"name", "Rotor"}, {"components", {{{"type", "HeliRotateZ"}}}}});
        objects.push_back({{"name", "Wheel"}, {"components", {{{"type", "RotationWheel"}, {"speed", 90}}}}});
        // The references are full paths from the root object, so renaming or moving a child means
        // changing these strings too. Only gyro1 is set, which lets the tests cover a switch with
        // no second light and no siren.
        objects.push_back({{"name", "Car"},
                           {"components", {{{"type", "GyroManage"}, {"gyro1", "Car/Lights"}, {"isActive", false}}}},
                           {"children", {{{"name", "Lights"},
                                          {"components", {{{"type", "Gyrophare"}, {"red", "Car/Lights/R"}, {"blue", "Car/Lights/B"}}}},
                                          {"children", {{{"name", "R"}, {"components", {{{"type", "LensFlare"}}}}},
                                                        {{"name", "B"}, {"components", {{{"type", "LensFlare"}}}}}}}}}}});
        ASSERT_TRUE(wf::SceneManager::LoadSceneFromJson({{"name", "Lights"}, {"objects", objects}}, "lights"));
        wf::Engine::Frame(0.02f);
    }
    void TearDown() override { wf::Engine::Shutdown(); }
};
}  // namespace

// Both rates start from a base of 400: one unit on Z gives 400 + 150 = 550, and half a unit on X
// gives 400 + 100 = 500. HeliRotateX and RotationModel are used without a game object, since only
// their speed arithmetic is checked.
TEST_F(LightsFixture, SpinnerSpeeds) {
    auto* z = wf::GameObject::Find("Rotor")->GetComponent<HeliRotateZ>();
    z->setSpeed(1.f);
    EXPECT_FLOAT_EQ(z->getSpeed(), 550.f) << "Z spinners gain 150 per unit";
    HeliRotateX x;
    x.setSpeed(0.5f);
    EXPECT_FLOAT_EQ(x.getSpeed(), 500.f) << "X and Y gain 200 per unit";
    z->setSpeedAbs(90.f);
    wf::Transform* t = z->transform();
    const float before = t->localEulerAngles().z;
    // Fifty frames of 0.02 s make one second, so 90 degrees per second must give 90 degrees. That
    // is well under the 180 at which DeltaAngle would change sign.
    for (int i = 0; i < 50; ++i) wf::Engine::Frame(0.02f);
    EXPECT_NEAR(wf::Mathf::DeltaAngle(before, t->localEulerAngles().z), 90.f, 0.5f);
    RotationModel m;
    m.setSpeed(5.f);
    EXPECT_FLOAT_EQ(m.speed, 805.f);
}

TEST_F(LightsFixture, SwitchDrivesOnlyWhatIsPresentAndLightsPulseOutOfPhase) {
    auto* sw = wf::GameObject::Find("Car")->GetComponent<GyroManage>();
    auto* gyro = wf::GameObject::FindIncludingInactive("Lights")->GetComponent<Gyrophare>();
    auto* red = wf::GameObject::FindIncludingInactive("R")->GetComponent<wf::LensFlare>();
    auto* blue = wf::GameObject::FindIncludingInactive("B")->GetComponent<wf::LensFlare>();
    ASSERT_TRUE(sw && gyro && red && blue);
    EXPECT_FALSE(gyro->enabled()) << "starts as authored: off";
    EXPECT_FALSE(red->enabled());
    // SetGyro toggles and returns the new state, true for on. The same call further down therefore
    // returns false.
    EXPECT_TRUE(sw->SetGyro()) << "no second light and no siren: still switches";
    EXPECT_TRUE(gyro->enabled() && red->enabled() && blue->enabled());
    // A few frames move the pulse away from its starting phase before the brightness is compared.
    for (int i = 0; i < 7; ++i) wf::Engine::Frame(0.02f);
    // Red and blue are half a period apart: their brightness always adds up to MaxBright.
    EXPECT_NEAR(red->brightness + blue->brightness, gyro->MaxBright, 1e-3f);
    // The sum alone would also hold with one flare below zero and the other above the maximum, so
    // the range is checked too.
    EXPECT_GE(red->brightness, 0.f);
    EXPECT_LE(red->brightness, gyro->MaxBright);
    EXPECT_FALSE(sw->SetGyro());
    EXPECT_FALSE(gyro->enabled() || red->enabled());
}
