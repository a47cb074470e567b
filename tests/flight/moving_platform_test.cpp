// Touching down on a moving deck (a truck's or a boat's) and riding it: the landing and crash
// rules take the speed at which skids and deck meet, and a helicopter standing on the deck is
// carried along without sliding off.
#include <cmath>

#include "FlightFixture.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"

using wf::Vec3;

namespace {
constexpr Vec3 kDeckStart{0.f, 3.f, -600.f};
constexpr Vec3 kDeckSize{4.f, 0.4f, 10.f};

class MovingDeck : public FlightFixture {
protected:
    wf::Rigidbody* deck = nullptr;
    float deckSpeed = 0.f;
    float turnRadius = 0.f;  // 0: straight along +z
    float travelled = 0.f;

    void AddObjects(nlohmann::json& objects) override {
        objects.push_back({{"name", "Missions"}});
        objects.push_back({{"name", "Deck"},
                           {"layer", 9},
                           {"position", {kDeckStart.x, kDeckStart.y, kDeckStart.z}},
                           {"components",
                            {{{"type", "Rigidbody"}, {"mass", 5000}, {"isKinematic", true}, {"useGravity", false}},
                             {{"type", "BoxCollider"}, {"size", {kDeckSize.x, kDeckSize.y, kDeckSize.z}}}}}});
    }

    // The deck's pose after `s` metres of travel: straight on, or round a circle to the right.
    void Pose(float s, Vec3& p, wf::Quat& q) const {
        if (turnRadius <= 0.f) {
            p = kDeckStart + Vec3(0, 0, s);
            q = wf::Quat(1, 0, 0, 0);
            return;
        }
        const float a = s / turnRadius;
        p = kDeckStart + Vec3(turnRadius * (1.f - std::cos(a)), 0, turnRadius * std::sin(a));
        q = glm::angleAxis(a, Vec3(0, 1, 0));
    }
    Vec3 DeckVelocity() const {
        if (turnRadius <= 0.f) return {0, 0, deckSpeed};
        const float a = travelled / turnRadius;
        return Vec3(std::sin(a), 0, std::cos(a)) * deckSpeed;
    }
    // One frame: the deck moves on by its speed (as a mover drives it, each fixed step).
    void StepDeck(const Sticks& s) {
        travelled += deckSpeed * kDt;
        Vec3 p;
        wf::Quat q;
        Pose(travelled, p, q);
        deck->MovePosition(p);
        deck->MoveRotation(q);
        Step(s);
    }
    // Where the helicopter stands in the deck's frame.
    Vec3 OnDeck() const {
        Vec3 p;
        wf::Quat q;
        Pose(travelled, p, q);
        return glm::inverse(q) * (player->transform()->position() - p);
    }

    // A fresh scene for each case after the first: the deck's speed and bend, the speed limit.
    void Fresh(bool& first, float speed, float radius, float maxSpeed) {
        if (!first) TearDown(), SetUp();
        first = false;
        deckSpeed = speed;
        turnRadius = radius;
        travelled = 0.f;
        heli->FORWARD_MAXSPEED = maxSpeed;
        heli->ChangeAllMaxspeed();
        heli->FORWARD_MAXSPEED_SQUARE = maxSpeed * maxSpeed;
    }

    // Hover, then appear just over the deck (moving with it or still over the ground) and let
    // the helicopter sink onto it. Returns true once it stands on the deck, false on a crash or a miss.
    bool TouchDown(bool matchDeck) {
        deck = wf::GameObject::Find("Deck")->GetComponent<wf::Rigidbody>();
        TakeOffTo(8.f);
        for (int i = 0; i < 5; ++i) StepDeck({0, 0, 0, 0});  // the deck is under way
        Vec3 p;
        wf::Quat q;
        Pose(travelled, p, q);
        // The skids a few centimetres over the deck, sinking at 1.5 m/s.
        player->transform()->SetPosition(p + Vec3(0, kDeckSize.y / 2 + 0.05f, 0));
        player->transform()->SetRotation(q);
        Body()->SetVelocity((matchDeck ? DeckVelocity() : Vec3(0.f)) + Vec3(0, -1.5f, 0));
        for (int i = 0; i < 200; ++i) {
            StepDeck({-0.6f, 0, 0, 0});
            if (heli->IsCrashing) return false;
            if (heli->IsOnGround) return true;
        }
        return false;
    }
};
}  // namespace

TEST_F(MovingDeck, TouchdownIsJudgedAtTheSpeedOverTheDeck) {
    struct Case {
        const char* what;
        float speed, radius, maxSpeed;
        bool matchDeck, lands;
    } cases[] = {
        // Faster than the crash speed over the ground, but at rest over the deck.
        {"34 m/s deck, flying along, full speed limit", 34.f, 0.f, 39.f, true, true},
        // Still over the ground, but the deck sweeps in at 34 m/s.
        {"34 m/s deck, hovering still", 34.f, 0.f, 39.f, false, false},
        {"deck at rest", 0.f, 0.f, 39.f, false, true},
        {"12 m/s deck turning, slow zone limit", 12.f, 80.f, 15.f, true, true},
    };
    bool first = true;
    for (const Case& c : cases) {
        Fresh(first, c.speed, c.radius, c.maxSpeed);
        EXPECT_EQ(TouchDown(c.matchDeck), c.lands) << c.what;
        if (c.lands) EXPECT_FALSE(heli->IsCrashing) << c.what;
        else EXPECT_TRUE(heli->IsCrashing) << c.what;
    }
}

TEST_F(MovingDeck, HelicopterRidesTheDeckWithoutSliding) {
    struct Case {
        const char* what;
        float speed, radius, maxSpeed;
    } cases[] = {
        {"straight at 13 m/s", 13.f, 0.f, 15.f},
        {"round a 60 m bend at 12 m/s", 12.f, 60.f, 15.f},
        {"straight at 30 m/s", 30.f, 0.f, 39.f},
    };
    bool first = true;
    for (const Case& c : cases) {
        Fresh(first, c.speed, c.radius, c.maxSpeed);
        ASSERT_TRUE(TouchDown(true)) << c.what;
        EXPECT_TRUE(heli->groundBody) << c.what << ": the deck is what it stands on";
        for (int i = 0; i < 50; ++i) StepDeck({0, 0, 0, 0});  // settle
        const Vec3 settled = OnDeck();
        for (int i = 0; i < 400; ++i) StepDeck({0, 0, 0, 0});  // eight seconds
        const Vec3 after = OnDeck();
        EXPECT_TRUE(heli->IsOnGround) << c.what;
        EXPECT_FALSE(heli->IsCrashing) << c.what;
        EXPECT_LT(glm::length(Vec3(after.x - settled.x, 0, after.z - settled.z)), 0.5f) << c.what;
        EXPECT_NEAR(after.y, settled.y, 0.2f) << c.what;
        EXPECT_LT(std::fabs(after.x), kDeckSize.x / 2) << c.what;
        EXPECT_LT(std::fabs(after.z), kDeckSize.z / 2) << c.what;
    }
}
