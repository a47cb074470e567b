// Rotor spinners and the ground shadow with its dust, driven by the real flight model.
#include "FlightFixture.h"
#include "game/helicopter/HeliRotorController.h"
#include "game/helicopter/Ombre.h"

using wf::Vec3;

namespace {
class EffectsFixture : public FlightFixture {
protected:
    void AddObjects(nlohmann::json& objects) override {
        // A shallow pond (layer 4) far from the start.
        objects.push_back({{"name", "Pond"}, {"layer", 4}, {"position", {500, 0.5f, 0}},
                           {"components", {{{"type", "BoxCollider"}, {"size", {60, 1, 60}}}}}});
    }
    Ombre* shadow() { return player->GetComponent<Ombre>(); }
};
}  // namespace

TEST_F(EffectsFixture, RotorSpeedIsClampedAndStopsOnAWreck) {
    HeliRotorController* rotor = heli->MainRotorController.get();
    ASSERT_NE(rotor, nullptr);
    rotor->SetRotarSpeed(5000.f);
    EXPECT_FLOAT_EQ(rotor->RotarSpeed(), 3000.f);
    rotor->SetRotarSpeed(-10.f);
    EXPECT_FLOAT_EQ(rotor->RotarSpeed(), 0.f);
    TakeOffTo(5.f);
    EXPECT_GT(heli->SpeedPale, 500.f);
    EXPECT_NEAR(heli->SubRotorController->RotarSpeed(), std::min(3000.f, heli->SpeedPale * 2.f), 1.f);
    const float a0 = rotor->rotateDegreeValue();
    Step({0, 0, 0, 0});
    EXPECT_NE(rotor->rotateDegreeValue(), a0) << "spins in flight";
    heli->IsCrashing = true;
    const float a1 = rotor->rotateDegreeValue();
    wf::Engine::Frame(kDt);
    EXPECT_FLOAT_EQ(rotor->rotateDegreeValue(), a1) << "a wreck's rotors stop where they are";
    heli->IsCrashing = false;
}

TEST_F(EffectsFixture, ShadowAndDustFollowTheGroundRay) {
    Ombre* o = shadow();
    ASSERT_NE(o, nullptr);
    player->transform()->SetPosition(Vec3(0, 4, 0));
    heli->StartAir();
    Step({0, 0, 0, 0}, 15);  // past the shadow's start delay
    EXPECT_TRUE(o->shadowVisible());
    EXPECT_TRUE(o->dustOn()) << "downwash below 20 m";
    // Lerp(0.9, 0.3, distance / 20) with the ray starting 1 m above the origin.
    EXPECT_NEAR(o->shadowAlpha(), 0.9f - 0.6f * heli->GroundDistance / 20.f, 0.02f);
    EXPECT_GT(o->shadowAlpha(), 0.6f);
    // Higher: fainter shadow, no dust.
    player->transform()->SetPosition(Vec3(0, 60, 0));
    Step({0, 0, 0, 0}, 3);
    EXPECT_TRUE(o->shadowVisible());
    EXPECT_FALSE(o->dustOn());
    EXPECT_NEAR(o->shadowAlpha(), 0.3f, 1e-4f);
    // Above 300 m nothing is hit: hidden.
    player->transform()->SetPosition(Vec3(0, 400, 0));
    Step({0, 0, 0, 0}, 2);
    EXPECT_FALSE(o->shadowVisible());
    EXPECT_FALSE(o->dustOn());
}

TEST_F(EffectsFixture, OverWaterTheShadowHidesWhenVeryLow) {
    Ombre* o = shadow();
    player->transform()->SetPosition(Vec3(500, 20, 0));
    heli->StartAir();
    Step({0, 0, 0, 0}, 15);
    EXPECT_TRUE(o->shadowVisible());
    EXPECT_FALSE(o->dustOn()) << "no dust over water";
    EXPECT_NEAR(o->shadowAlpha(), 0.14f, 1e-4f);
    // The ray starts 1 m above the origin: a hit closer than 1 m hides the shadow.
    player->transform()->SetPosition(Vec3(500, 0.9f, 0));
    wf::Engine::Frame(kDt);
    EXPECT_FALSE(o->shadowVisible());
}
