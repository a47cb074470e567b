// Impacts, crash-volume triggers, scrapes and repair on the real template.
#include <cmath>

#include "FlightFixture.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/helicopter/HeliScratch.h"
#include "game/helicopter/SparksEffect.h"

using wf::Vec3;

// Stands in for the mission manager on "Missions": counts the losses it is sent.
class LossCounter : public wf::Component {
public:
    int losses = 0;
    void LostMission() { ++losses; }
    static void Reflect(wf::TypeBuilder<LossCounter>& t) { t.Method("LostMission", &LossCounter::LostMission); }
};
WF_COMPONENT(LossCounter)

namespace {
class CrashFixture : public FlightFixture {
protected:
    void AddObjects(nlohmann::json& objects) override {
        objects.push_back({{"name", "Missions"}, {"components", {{{"type", "LossCounter"}}}}});
        auto wall = Ground("Wall", {0, 10, 30}, {40, 20, 1});
        wall["components"].push_back({{"type", "AudioSource"}, {"clip", "scrape"}, {"playOnAwake", false}});
        wall["components"].push_back({{"type", "HeliScratch"}});
        objects.push_back(wall);
        for (auto [name, layer, z] : {std::tuple{"CrashVolume", 13, -200.f}, std::tuple{"Lake", 4, -400.f}}) {
            objects.push_back({{"name", name}, {"layer", layer}, {"position", {0, 30, z}},
                               {"components", {{{"type", "BoxCollider"}, {"size", {40, 20, 40}}, {"isTrigger", true}}}}});
        }
    }
    // Flies straight down onto the ground at `speed` m/s.
    void SlamDown(float speed) {
        player->transform()->SetPosition(Vec3(0, 12, 0));
        Body()->SetVelocity(Vec3(0, -speed, 0));
        for (int i = 0; i < 300 && !heli->IsOnGround && !heli->IsCrashing; ++i) {
            Body()->SetVelocity(Vec3(0, -speed, 0));
            Step({0, 0, 0, 0});
        }
    }
    int ActiveDebris() const {
        int n = 0;
        for (auto& d : heli->debris())
            if (d) ++n;
        return n;
    }
};
}  // namespace

TEST_F(CrashFixture, HardTouchdownCrashesEvenOnLandableGround) {
    TakeOffTo(5.f);
    // 22 m/s is above the 17 m/s limit for touching down, which holds even on layer-9 ground. The
    // gentle case uses 8.
    SlamDown(22.f);
    ASSERT_TRUE(heli->IsCrashing);
    EXPECT_TRUE(HelicopterController::heliCrash);
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_OFF);
    EXPECT_FALSE(heli->CrashWater);
    EXPECT_FLOAT_EQ(heli->SpeedEngine, 0.f);
    EXPECT_FLOAT_EQ(heli->SpeedPale, 0.f);
    // The authored parts fly off as copies; the originals are hidden.
    EXPECT_EQ(ActiveDebris(), int(heli->DetachDetailObject.size()));
    for (auto& p : heli->DetachDetailObject) EXPECT_FALSE(p->activeSelf());
    EXPECT_NE(wf::GameObject::Find("FireEffect"), nullptr);
    // Crashed: sticks do nothing.
    Step({1, 1, 0, 0}, 30);
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_OFF);
}

TEST_F(CrashFixture, GentleTouchdownIsALandingAndCanCrashFalseNeverCrashes) {
    TakeOffTo(5.f);
    SlamDown(8.f);
    EXPECT_FALSE(heli->IsCrashing);
    EXPECT_TRUE(heli->IsOnGround);
    // Two seconds of climb clear IsOnGround. If it were still set, the loop in SlamDown would end
    // at once and the 25 m/s impact would not happen.
    Step({1, 0, 0, 0}, 100);
    heli->CanCrash = false;
    SlamDown(25.f);
    EXPECT_FALSE(heli->IsCrashing);
}

TEST_F(CrashFixture, CrashVolumesCrashEvenWhenImpactsCannot) {
    heli->CanCrash = false;
    player->transform()->SetPosition(Vec3(0, 40, -120));
    heli->StartAir();
    Body()->SetVelocity(Vec3(0, 0, -30));
    // The 60 m to the box take 2 s at 30 m/s, about 100 of the 300 steps. The position check below
    // allows 10 m because the hull reaches the box before the origin does.
    ASSERT_GT(StepUntil({0, 0, 0, 0}, [&] { Body()->SetVelocity(Vec3(0, 0, -30)); return heli->IsCrashing; }, 300), 0);
    EXPECT_FALSE(heli->CrashWater);
    EXPECT_LT(player->transform()->position().z, -170.f);
}

TEST_F(CrashFixture, WaterVolumeSinksTheWreck) {
    player->transform()->SetPosition(Vec3(0, 40, -320));
    heli->StartAir();
    ASSERT_GT(StepUntil({0, 0, 0, 0}, [&] { Body()->SetVelocity(Vec3(0, 0, -30)); return heli->IsCrashing; }, 300), 0);
    EXPECT_TRUE(heli->CrashWater);
    EXPECT_FLOAT_EQ(Body()->drag, 7.f);
    EXPECT_EQ(wf::GameObject::Find("FireEffect"), nullptr) << "no fire on water";
    EXPECT_NE(wf::GameObject::Find("SplashEffect"), nullptr);
}

TEST_F(CrashFixture, RotorScrapeMakesSparksOnlyWithTheEngineRunning) {
    auto* sparks = heli->SparksEffects.get();
    ASSERT_NE(sparks, nullptr);
    TakeOffTo(6.f);
    // Drift slowly into the wall ahead: the rotor disc touches it first.
    const int n = StepUntil({0, 0, 0, 0}, [&] {
        // At 3 m/s the wall face at z = 29.5 is at most about 500 steps away, inside the limit of
        // 600.
        Body()->SetVelocity(Vec3(0, 0, 3));
        return heli->IsPaleContact;
    }, 600);
    ASSERT_GT(n, 0);
    EXPECT_FALSE(heli->IsCrashing) << "3 m/s is far below the crash speed";
    // A lasting scrape counts as one activation, not one per step or per contact.
    EXPECT_EQ(sparks->timesActivated(), 1);
    EXPECT_GT(heli->NbCollision, 0);
    EXPECT_EQ(wf::GameObject::Find("Wall")->GetComponent<HeliScratch>()->plays(), 1) << "the wall's own scrape sound";
    // Back off: the scrape ends with the last contact.
    StepUntil({0, 0, 0, 0}, [&] { Body()->SetVelocity(Vec3(0, 0, -3)); return !heli->IsPaleContact; }, 200);
    EXPECT_FALSE(heli->IsPaleContact);
    EXPECT_EQ(heli->NbCollision, 0);
    // Same touch with the engine off: no sparks.
    heli->EngineStatus = HelicopterController::Engine_OFF;
    // Waits on NbCollision because it counts contacts whatever the engine does; IsPaleContact must
    // stay false here, so waiting for it would just time out.
    StepUntil({0, 0, 0, 0}, [&] { Body()->SetVelocity(Vec3(0, 0, 3)); return heli->NbCollision > 0; }, 600);
    Step({0, 0, 0, 0}, 3);
    EXPECT_FALSE(heli->IsPaleContact);
    EXPECT_EQ(sparks->timesActivated(), 1);
}

TEST_F(CrashFixture, TheLossGoesToTheManagerAndOnlyItsRepairEndsTheCrash) {
    auto* manager = wf::GameObject::Find("Missions")->GetComponent<LossCounter>();
    ASSERT_NE(manager, nullptr);
    TakeOffTo(5.f);
    SlamDown(22.f);
    ASSERT_TRUE(heli->IsCrashing);
    EXPECT_EQ(manager->losses, 1);
    EXPECT_GT(ActiveDebris(), 0);
    // The wreck waits for the manager's retry or abort: nothing repairs it on its own, and
    // more contacts of the tumbling wreck are no second loss.
    Step({0, 0, 0, 0}, 400);
    EXPECT_TRUE(heli->IsCrashing);
    EXPECT_EQ(manager->losses, 1);
    // The manager's repair puts everything back where the wreck lies; placing it is the
    // manager's part.
    const Vec3 wreck = player->transform()->position();
    heli->RepairRespawnHeli();
    EXPECT_FALSE(heli->IsCrashing);
    EXPECT_EQ(heli->EngineStatus, HelicopterController::Engine_OFF);
    EXPECT_NEAR(glm::length(player->transform()->position() - wreck), 0.f, 0.01f);
    for (auto& p : heli->DetachDetailObject) EXPECT_TRUE(p->activeSelf());
    Step({0, 0, 0, 0});
    EXPECT_EQ(ActiveDebris(), 0) << "the flying copies are gone";
    EXPECT_EQ(wf::GameObject::Find("FireEffect"), nullptr);
    // Put back on its skids, it flies again.
    player->transform()->SetPosition(Vec3(0, 0.05f, 0));
    player->transform()->SetRotation(wf::Quat(1, 0, 0, 0));
    Step({0, 0, 0, 0}, 30);
    TakeOffTo(5.f);
    EXPECT_FALSE(heli->IsOnGround);
}
