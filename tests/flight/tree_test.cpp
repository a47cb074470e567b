// Trees on the real map are solid: the helicopter cannot pass through a crown, and flying
// into one fast is a crash like flying into a house.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/Terrain.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "tests/support/HeadlessEngine.h"
#include "game/core/MissionLaunch.h"

using namespace wf;

namespace {
class TreeFixture : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        Engine::Init(wf::test::HeadlessOptions());
        MissionLaunch::noTutorial = true;  // the map without the first-start lesson
        ASSERT_TRUE(SceneManager::LoadSceneNow(GetParam()));
        Engine::Frame(0.02f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        heli = player->GetComponent<HelicopterController>();
        ASSERT_NE(heli, nullptr);
        GameObject* trees = GameObject::Find("Trees");
        ASSERT_NE(trees, nullptr);
        // A tree standing on its own (nothing else within 25 m of it), tall enough that its
        // crown stands at the height flown into it, on level ground (the run-up starts 20 m
        // before it at the same height).
        Terrain* ground = Terrain::activeTerrain();
        ASSERT_NE(ground, nullptr);
        for (Transform* t : trees->transform()->children()) {
            auto* body = t->gameObject()->GetComponent<CapsuleCollider>();
            if (!body || body->height() < 10.f) continue;
            Vec3 p = t->position();
            if (std::abs(ground->WorldHeight(p.x - 20.f, p.z) - p.y) > 1.5f) continue;
            bool alone = true;
            for (Transform* u : trees->transform()->children())
                if (u != t && Vector3::Distance(u->position(), p) < 25.f) alone = false;
            if (alone) {
                tree = t->gameObject();
                break;
            }
        }
        ASSERT_NE(tree, nullptr) << "no lone tree on the map";
    }
    void TearDown() override { Engine::Shutdown(); }
    // Drives the helicopter level at `speed` m/s along +x from 20 m before the tree, at
    // `up` metres above the tree's foot, for `seconds`.
    void FlyInto(float speed, float up, float seconds) {
        // Airborne first, with the engine at full speed: a landed helicopter moves with no speed.
        Config::Step = 1;
        const float y0 = player->transform()->position().y;
        for (int i = 0; i < 2000 && (heli->IsOnGround || player->transform()->position().y < y0 + 8.f); ++i) {
            heli->forceAltitude = 1.f;
            Engine::Frame(0.02f);
        }
        heli->forceAltitude = 0.f;
        ASSERT_FALSE(heli->IsOnGround);
        Vec3 at = tree->transform()->position();
        player->transform()->SetPosition(at + Vec3(-20.f, up, 0.f));
        player->transform()->SetEulerAngles({0, 90, 0});
        Rigidbody* rb = heli->body();
        ASSERT_NE(rb, nullptr);
        rb->useGravity = false;
        for (int i = 0; i < int(seconds / 0.02f) && !heli->IsCrashing; ++i) {
            rb->SetVelocity(Vec3(speed, 0.f, 0.f));
            rb->SetAngularVelocity(Vec3(0.f));
            Engine::Frame(0.02f);
        }
    }
    GameObject* player = nullptr;
    GameObject* tree = nullptr;
    HelicopterController* heli = nullptr;
};
}  // namespace

TEST_P(TreeFixture, CrownsStopTheHelicopterAndAFastStrikeCrashes) {
    // Slowly into the crown: stopped on the near side, not through it.
    FlyInto(4.f, 6.f, 8.f);
    if (HasFatalFailure()) return;
    EXPECT_LT(player->transform()->position().x, tree->transform()->position().x)
        << "flew through the tree";
    EXPECT_FALSE(heli->IsCrashing);
    // Fast into it: a crash.
    FlyInto(30.f, 6.f, 3.f);
    EXPECT_TRUE(heli->IsCrashing) << "a rotor strike at 30 m/s in a tree is a crash (tree layer " << tree->layer() << ")";
}

INSTANTIATE_TEST_SUITE_P(BothMaps, TreeFixture, ::testing::Values("FreeFlight1", "FreeFlight2"));
