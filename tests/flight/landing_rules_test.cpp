// Which skid contacts count as a landing, and which side of a contact is the helicopter's.
#include "FlightFixture.h"
#include "engine/physics/Collider.h"

using wf::Vec3;

namespace {
// Checks the two decisions behind a touchdown: whether a pair of colliders counts as a landing,
// and which of the two belongs to the helicopter. The fixture adds a pad, a crate and a terrain to
// the flight scene, and the tests look up colliders by path. The landing test writes flight state
// straight into the helicopter and asks for the verdict without running a frame in between, so
// physics can't alter the inputs.
class LandingRules : public FlightFixture {
protected:
    void AddObjects(nlohmann::json& objects) override {
        objects.push_back(Ground("Pad", {300, 0, 0}, {10, 1, 10}));
        auto wall = Ground("Crate", {330, 0, 0}, {4, 4, 4});
        // The layer sets the crate apart from the pad, which the table lists as layer 9, so even a
        // gentle skid touch must be refused here.
        wall["layer"] = 11;
        objects.push_back(wall);
        // Zero noise and no features keep the terrain flat at 5, so the height above it is known
        // exactly: origins at 7 and 8.5 are 2 m and 3.5 m up.
        objects.push_back({{"name", "Hills"}, {"layer", 9}, {"tag", "Terrain"}, {"position", {-100, 0, 400}},
                           {"components",
                            {{{"type", "Terrain"}, {"size", {200, 20, 200}}, {"resolution", 33}, {"baseHeight", 5},
                              {"noiseAmplitude", 0}, {"features", nlohmann::json::array()}},
                             {{"type", "TerrainCollider"}}}}});
    }
    // Gives null both for a missing object and for one without a collider; the landing test
    // asserts on the results before using them.
    wf::Collider* Col(const std::string& path) {
        wf::GameObject* g = wf::GameObject::Find(path);
        return g ? g->GetComponent<wf::Collider>() : nullptr;
    }
};
}  // namespace

TEST_F(LandingRules, SkidContactTable) {
    wf::Collider* skid = Col("Player/SkidL");
    wf::Collider* body = Col("Player/BodyCol");
    wf::Collider* pad = Col("Pad");
    wf::Collider* crate = Col("Crate");
    wf::Collider* hills = Col("Hills");
    ASSERT_TRUE(skid && body && pad && crate && hills);
    ASSERT_TRUE(skid->CompareTag("Landing"));
    HelicopterControllerProbe::statusGround(*heli, false);

    struct Case {
        const char* what;
        wf::Collider* mine;
        wf::Collider* other;
        bool inAir;
        float speed, stick, height;
        bool landing;
    } cases[] = {
        {"slow skid on layer 9", skid, pad, true, 5.f, 0.f, 0.f, true},
        {"descending stick", skid, pad, true, 5.f, -1.f, 0.f, true},
        {"stick just under 0.2", skid, pad, true, 5.f, 0.19f, 0.f, true},
        {"stick at 0.2", skid, pad, true, 5.f, 0.2f, 0.f, false},
        {"too fast", skid, pad, true, heli->landMaxSpeed(), 0.f, 0.f, false},
        {"just under the landing speed", skid, pad, true, heli->landMaxSpeed() - 0.01f, 0.f, 0.f, true},
        {"body, not skid", body, pad, true, 5.f, 0.f, 0.f, false},
        {"layer 11 load", skid, crate, true, 5.f, 0.f, 0.f, false},
        {"already on the ground", skid, pad, false, 5.f, 0.f, 0.f, false},
        {"terrain, origin 2 m above it", skid, hills, true, 5.f, 0.f, 7.f, true},
        {"terrain, origin 3.5 m above it", skid, hills, true, 5.f, 0.f, 8.5f, false},
    };
    for (auto& c : cases) {
        // The rows share one helicopter, so ground state, speed, stick and height are all
        // rewritten here and no row depends on the one before it.
        HelicopterControllerProbe::statusGround(*heli, !c.inAir);
        heli->SpeedTotal = c.speed;
        heli->forceAltitude = c.stick;
        Vec3 p = player->transform()->position();
        player->transform()->SetPosition(Vec3(p.x, c.height, p.z));
        const Vec3 contact(0.f, 5.f, 450.f);
        EXPECT_EQ(heli->IsLandingContact(c.mine, c.other, contact), c.landing) << c.what;
    }
}

TEST_F(LandingRules, HelicopterSideOfAContact) {
    wf::Collider* skid = Col("Player/SkidL");
    wf::Collider* pad = Col("Pad");
    wf::Collider* hills = Col("Hills");
    wf::Collider* crate = Col("Crate");
    struct Case { wf::Collider *a, *b, *mine, *other; } cases[] = {
        {skid, pad, skid, pad},      // ours first: kept
        {pad, skid, skid, pad},      // first side has none of our tags, second is tagged: swapped
        {hills, skid, skid, hills},  // same with a tagged world collider first
        {pad, crate, pad, crate},    // both untagged: kept as given
    };
    for (auto& c : cases) {
        // PickColliders swaps its arguments in place, so it gets copies and the table row stays
        // intact for the comparison.
        wf::Collider* m = c.a;
        wf::Collider* o = c.b;
        HelicopterController::PickColliders(m, o);
        EXPECT_EQ(m, c.mine);
        EXPECT_EQ(o, c.other);
    }
}
