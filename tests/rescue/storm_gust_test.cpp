// The storm's gusts on the real helicopter over a flat field: a gust pushes it along its own
// right axis and up or down, whichever way it is heading, and turns it the way the turn stick
// does; standing on the ground it is left alone. Each case is compared with the same flight in
// calm air, so only the storm's share is measured.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/missions/Tempest.h"
#include "tests/support/HeadlessEngine.h"

using namespace wf;
using nlohmann::json;

namespace {

constexpr float kDt = 1.f / 50.f;

struct Flight {
    Vec3 position{0.f};
    float yaw = 0.f;         // degrees
    Vec3 right{0.f}, up{0.f};  // the helicopter's axes when the gust began
    float tempestRight = 0.f;
};

// What the storm (or the stick) does during one second of flight.
struct Gust {
    int side = 0, up = 0;  // the storm's gust directions (0, 0: calm)
    float stickTurn = 0.f;  // the turn stick held instead
};

class StormGust : public ::testing::Test {
protected:
    void TearDown() override {
        engine_.reset();
        Config::ResetForTests();
    }

    // From the ground at `start` (x, z), heading `heading`; `start.y` above 1: climb first.
    Flight Fly(Vec3 start, float heading, Gust g) {
        engine_.reset();
        Config::ResetForTests();
        EngineOptions o = test::HeadlessOptions();
        o.seed = 7;
        engine_.emplace(o);
        Config::Step = Config::stepInGame;
        json objects = json::array();
        objects.push_back({{"name", "Ground"},
                           {"layer", 9},
                           {"position", {0, -0.5, 0}},
                           {"components", {{{"type", "BoxCollider"}, {"size", {4000, 1, 4000}}}}}});
        objects.push_back({{"name", "Player"},
                           {"template", "heli/Heli1"},
                           {"position", {start.x, 0.2, start.z}},
                           {"rotation", {0, heading, 0}}});
        objects.push_back({{"name", "Storm"}, {"components", {{{"type", "TempestSimple"}}}}});
        EXPECT_TRUE(SceneManager::LoadSceneFromJson({{"name", "StormField"}, {"objects", objects}}, "storm field"));
        auto* heli = GameObject::Find("Player")->GetComponent<HelicopterController>();
        auto* storm = GameObject::Find("Storm")->GetComponent<TempestSimple>();
        EXPECT_NE(heli, nullptr);
        EXPECT_NE(storm, nullptr);
        if (!heli || !storm) return {};
        // Off the ground, then hands off the sticks for a moment.
        Frames(25);
        if (start.y > 1.f) {
            Input::SetActionOverride("LeftPad", Vec2(0.f, 1.f));
            Frames(200);
            Input::SetActionOverride("LeftPad", std::nullopt);
            Frames(50);
            EXPECT_FALSE(heli->IsOnGround);
        }
        storm->CancelInvoke();  // no gust cycle of its own: the case sets the gust
        storm->isForceForce = g.side;
        storm->isForceForceUP = g.up;
        storm->isForceRoll = storm->rollforce * float(g.side);
        Flight f;
        f.right = heli->transform()->right();
        f.up = heli->transform()->up();
        for (int i = 0; i < 50; ++i) {
            if (g.stickTurn != 0.f) heli->forceRight = g.stickTurn;
            Frames(1);
        }
        f.position = heli->transform()->position();
        f.yaw = heli->transform()->eulerAngles().y;
        f.tempestRight = heli->tempestRight;
        return f;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(kDt);
    }
    static float YawDiff(float a, float b) { return std::remainder(a - b, 360.f); }
    std::optional<test::HeadlessEngine> engine_;
};

TEST_F(StormGust, PushesAlongTheHelicoptersOwnAxesAndTurnsLikeTheStick) {
    struct Case {
        float heading;
        int side, up;
    } cases[] = {{0.f, 1, 1}, {60.f, 1, -1}, {200.f, -1, 1}};
    const Vec3 start{0, 40, 0};  // climbs from the ground first
    for (const Case& c : cases) {
        SCOPED_TRACE("heading " + std::to_string(c.heading) + ", side " + std::to_string(c.side) + ", up " +
                     std::to_string(c.up));
        const Flight calm = Fly(start, c.heading, {});
        const Flight gust = Fly(start, c.heading, {c.side, c.up});
        const Flight stick = Fly(start, c.heading, {0, 0, 0.33f * float(c.side)});
        const Vec3 d = gust.position - calm.position;
        // 4500 N sideways and 4200 N up or down on a 1000 kg helicopter for a second: a couple
        // of metres at most, well clear of zero.
        const float along = glm::dot(d, calm.right) * float(c.side);
        const float vertical = glm::dot(d, calm.up) * float(c.up);
        EXPECT_GT(along, 0.4f) << "pushed along its own right axis";
        EXPECT_GT(vertical, 0.2f) << "pushed up or down";
        Vec3 flat = d - calm.right * glm::dot(d, calm.right) - calm.up * glm::dot(d, calm.up);
        EXPECT_LT(glm::length(flat), along) << "hardly any push along its nose";
        // The turn disturbance reached its target and turns the helicopter as the stick does.
        EXPECT_FLOAT_EQ(gust.tempestRight, 0.33f * float(c.side));
        const float turned = YawDiff(gust.yaw, calm.yaw), byStick = YawDiff(stick.yaw, calm.yaw);
        EXPECT_GT(std::fabs(turned), 1.f);
        EXPECT_GT(turned * byStick, 0.f) << "the same way as the turn stick";
    }
}

TEST_F(StormGust, LeavesAHelicopterStandingOnTheGroundAlone) {
    const Flight calm = Fly({0, 0.2f, 0}, 30.f, {});
    const Flight gust = Fly({0, 0.2f, 0}, 30.f, {1, 1});
    EXPECT_LT(glm::length(gust.position - calm.position), 0.05f);
    EXPECT_EQ(gust.tempestRight, 0.f);
}

}  // namespace
