// Colliders report their own changes: the world brings only those in step before a step,
// and Bullet's per-step passes walk only what can move. Every way game code changes a still
// collider must reach the world by the next step, and a busy scene must simulate bit for bit
// as the plain way does (every collider looked at, Bullet walking all its objects).
#include <cstring>
#include <functional>
#include <random>
#include "PhysicsFixture.h"
#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/MissionLaunch.h"

namespace wf::test {
namespace {

using physics::PhysicsWorld;

// Distance from 10 m above the origin straight down to the first solid (non-trigger) hit
// on any layer but 4, or -1 for none.
float DropDistance() {
    RaycastHit hit;
    if (!Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 50.f, ~(1 << 4), QueryTriggerInteraction::Ignore)) return -1.f;
    return hit.distance;
}

TEST_F(PhysicsTest, EveryChangeOfAStillColliderReachesTheWorldByTheNextStep) {
    struct Case {
        const char* what;
        std::function<void(GameObject* holder, GameObject* wall, BoxCollider* box)> change;
        float distance;  // after one step; the wall's top starts at y = 2 (distance 8)
    } cases[] = {
        {"moved", [](GameObject*, GameObject* w, BoxCollider*) { w->transform()->SetLocalPosition({0, 3, 0}); }, 6.f},
        {"parent moved", [](GameObject* h, GameObject*, BoxCollider*) { h->transform()->SetPosition({0, 2, 0}); }, 6.f},
        {"parent scaled", [](GameObject* h, GameObject*, BoxCollider*) { h->transform()->SetLocalScale({1, 2, 1}); },
         6.f},
        {"resized", [](GameObject*, GameObject*, BoxCollider* b) { b->SetSize({2, 4, 2}); }, 7.f},
        {"centre moved", [](GameObject*, GameObject*, BoxCollider* b) { b->SetCenter({0, 1, 0}); }, 7.f},
        {"made a trigger", [](GameObject*, GameObject*, BoxCollider* b) { b->SetIsTrigger(true); }, -1.f},
        {"moved to another layer", [](GameObject*, GameObject* w, BoxCollider*) { w->SetLayer(4); }, -1.f},
        {"written as scene data",
         [](GameObject*, GameObject*, BoxCollider* b) {
             LoadContext ctx;
             b->GetType()->FindField("size")->read(b, nlohmann::json::array({2, 4, 2}), ctx);
         },
         7.f},
        {"re-parented away",
         [](GameObject*, GameObject* w, BoxCollider*) {
             GameObject* other = GameObject::Create("Other");
             other->transform()->SetPosition({20, 0, 0});
             w->transform()->SetParent(other->transform(), false);
         },
         -1.f},
        {"resized while disabled",
         [](GameObject*, GameObject*, BoxCollider* b) {
             b->SetEnabled(false);
             b->SetSize({2, 4, 2});
             b->SetEnabled(true);
         },
         7.f},
        {"cleared like a tree", [](GameObject*, GameObject* w, BoxCollider*) { w->SetActive(false); }, -1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* holder = Object("Holder", {0, 0, 0});
        GameObject* wall = Object("Wall", {0, 0, 0}, 9);
        wall->transform()->SetParent(holder->transform(), false);
        wall->transform()->SetLocalPosition({0, 1, 0});
        auto* box = wall->AddComponent<BoxCollider>();
        box->SetSize({2, 2, 2});
        Step(3);
        ASSERT_NEAR(DropDistance(), 8.f, 1e-3f);
        c.change(holder, wall, box);
        Step();
        EXPECT_NEAR(DropDistance(), c.distance, 1e-3f);
        Destroy(holder);
        if (GameObject* o = GameObject::Find("Other")) Destroy(o);
        Destroy(wall);
        Step();
    }
}

// A still collider parented under a body joins the body when it moves in, and follows it.
TEST_F(PhysicsTest, AStillColliderMovedUnderABodyMovesWithIt) {
    StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Rigidbody* cart = DynamicBox("Cart", {0, 1, 0}, {2, 1, 2}, 5.f);
    GameObject* crate = StaticBox("Crate", {6, 3, 0}, {1, 1, 1});
    Step(10);
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    crate->transform()->SetParent(cart->transform(), true);
    Step();
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->attachedRigidbody(), cart);
    cart->SetVelocity({0, 0, 4});
    Step(25);
    RaycastHit hit;
    Vec3 at = crate->transform()->position();
    ASSERT_TRUE(Physics::Raycast(at + Vec3(0, 5, 0), {0, -1, 0}, hit, 10.f));
    EXPECT_EQ(hit.collider, crate->GetComponent<BoxCollider>()) << "the world holds the crate where it is drawn";
    EXPECT_GT(at.z, 1.f);
}

// ---------------------------------------------------------------- lean against plain

uint64_t Mix(uint64_t h, const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

class Counter : public Component {
public:
    int* total = nullptr;
    void OnCollisionEnter(const Collision& c) override { *total += 1 + c.contactCount(); }
    void OnCollisionExit(const Collision&) override { *total += 1000; }
    void OnTriggerEnter(Collider*) override { *total += 100000; }
    void OnTriggerExit(Collider*) override { *total += 10000000; }
};

class LeanAgainstPlain : public PhysicsTest {
protected:
    void TearDown() override {
        PhysicsWorld::Get().SetCheckEveryCollider(false);
        PhysicsWorld::Get().SetLeanBulletPasses(true);
        PhysicsTest::TearDown();
    }

    // A forest of still colliders that is cleared, replanted, moved and relayered while
    // bodies fall through it, a kinematic platform carries a trigger across it and bodies
    // come and go; a hash of every body's pose and of the events after each step.
    std::vector<uint64_t> Run(bool lean) {
        TearDown();
        PhysicsWorld::Get().SetCheckEveryCollider(!lean);
        PhysicsWorld::Get().SetLeanBulletPasses(lean);
        StartEngine();
        std::mt19937 rng(7);
        auto uni = [&](float a, float b) { return a + (b - a) * float(rng() % 10000) / 10000.f; };
        int events = 0;
        StaticBox("Ground", {0, -0.5f, 0}, {60, 1, 60}, 9);
        std::vector<GameObject*> trees;
        auto plant = [&](Vec3 p) {
            GameObject* t = Object("Tree", p, 9);
            auto* cap = t->AddComponent<CapsuleCollider>();
            cap->SetRadius(uni(0.3f, 0.9f));
            cap->SetHeight(uni(3.f, 6.f));
            cap->SetCenter({0, cap->height() * 0.5f, 0});
            trees.push_back(t);
        };
        for (int i = 0; i < 90; ++i) plant({uni(-25, 25), 0, uni(-25, 25)});
        std::vector<Rigidbody*> bodies;
        auto drop = [&] {
            Rigidbody* rb = bodies.size() % 2 ? DynamicSphere("Ball", {uni(-20, 20), uni(4, 12), uni(-20, 20)}, 0.6f)
                                              : DynamicBox("Box", {uni(-20, 20), uni(4, 12), uni(-20, 20)}, {1, 0.8f, 1.4f});
            rb->gameObject()->AddComponent<Counter>()->total = &events;
            rb->SetVelocity({uni(-3, 3), 0, uni(-3, 3)});
            bodies.push_back(rb);
        };
        for (int i = 0; i < 14; ++i) drop();
        Rigidbody* platform = DynamicBox("Platform", {-20, 0.6f, 0}, {4, 0.4f, 4}, 50.f);
        platform->isKinematic = true;
        GameObject* sensor = Object("Sensor", {0, 0, 0});
        sensor->transform()->SetParent(platform->transform(), false);
        sensor->transform()->SetLocalPosition({0, 1.5f, 0});
        auto* zone = sensor->AddComponent<BoxCollider>();
        zone->SetSize({3, 2, 3});
        zone->SetIsTrigger(true);
        sensor->AddComponent<Counter>()->total = &events;

        std::vector<uint64_t> out;
        for (int step = 0; step < 360; ++step) {
            platform->MovePosition({-20.f + 0.12f * float(step % 330), 0.6f, 8.f * std::sin(float(step) * 0.02f)});
            if (step % 7 == 3 && !trees.empty()) {  // a tree cut down (its object goes)
                size_t i = rng() % trees.size();
                Destroy(trees[i]);
                trees.erase(trees.begin() + long(i));
            }
            if (step % 11 == 5) plant({uni(-25, 25), 0, uni(-25, 25)});
            if (step % 13 == 2 && !trees.empty()) {  // cleared, then back later
                GameObject* t = trees[rng() % trees.size()];
                t->SetActive(!t->activeSelf());
            }
            if (step % 19 == 9 && !trees.empty()) trees[rng() % trees.size()]->SetLayer(step % 2 ? 4 : 9);
            if (step % 23 == 1 && !trees.empty())
                trees[rng() % trees.size()]->transform()->SetPosition({uni(-25, 25), 0, uni(-25, 25)});
            if (step % 29 == 4 && !trees.empty())
                trees[rng() % trees.size()]->GetComponent<CapsuleCollider>()->SetRadius(uni(0.3f, 1.2f));
            if (step % 17 == 8) {  // a body leaves, another drops in
                size_t i = rng() % bodies.size();
                Destroy(bodies[i]->gameObject());
                bodies.erase(bodies.begin() + long(i));
                drop();
            }
            Step();
            uint64_t h = 1469598103934665603ull;
            for (Rigidbody* rb : bodies) {
                Vec3 p = rb->transform()->position();
                Quat q = rb->transform()->rotation();
                h = Mix(h, &p, sizeof p);
                h = Mix(h, &q, sizeof q);
            }
            h = Mix(h, &events, sizeof events);
            out.push_back(h);
        }
        return out;
    }
};

TEST_F(LeanAgainstPlain, ABusySceneSimulatesBitForBitAsThePlainWay) {
    const std::vector<uint64_t> plain = Run(false);
    const std::vector<uint64_t> lean = Run(true);
    ASSERT_EQ(plain.size(), lean.size());
    for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], lean[i]) << "first difference after step " << i + 1;
}

// The real thing: a flight map with its town traffic (cars that spawn and go, their sensor
// triggers, parked and sleeping bodies, the forests), plain against lean: free flight, or a
// mission flown by the pilot (the helicopter draws the traffic along its way).
std::vector<uint64_t> FlyMap(const char* scene, bool lean, int mission = 0, int seconds = 30) {
    PhysicsWorld::Get().SetCheckEveryCollider(!lean);
    PhysicsWorld::Get().SetLeanBulletPasses(lean);
    EngineOptions o;
    o.headless = true;
    o.inMemoryPrefs = true;
    o.pilot = mission != 0;
    Engine::Init(o);
    MissionLaunch::noTutorial = true;
    MissionLaunch::requestedId = mission;
    std::vector<uint64_t> out;
    if (SceneManager::LoadSceneNow(scene)) {
        for (int second = 0; second < seconds; ++second) {
            for (int i = 0; i < 50; ++i) Engine::Frame(0.02f);
            uint64_t h = 1469598103934665603ull;
            for (Rigidbody* rb : PhysicsWorld::Get().bodies()) {
                Vec3 p = rb->transform()->position();
                Quat q = rb->transform()->rotation();
                h = Mix(h, &p, sizeof p);
                h = Mix(h, &q, sizeof q);
            }
            out.push_back(h ^ PhysicsWorld::Get().bodies().size());
        }
    }
    Engine::Shutdown();
    MissionLaunch::requestedId = 0;
    PhysicsWorld::Get().SetCheckEveryCollider(false);
    PhysicsWorld::Get().SetLeanBulletPasses(true);
    return out;
}

TEST(LeanAgainstPlainOnAMap, APilotFlightThroughTheSecondMapsTrafficSimulatesBitForBit) {
    const std::vector<uint64_t> plain = FlyMap("FreeFlight2", false, 31, 70);
    const std::vector<uint64_t> lean = FlyMap("FreeFlight2", true, 31, 70);
    ASSERT_EQ(plain.size(), 70u);
    ASSERT_EQ(lean.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], lean[i]) << "first difference after " << i + 1 << " s";
}

TEST(LeanAgainstPlainOnAMap, TheFirstMapWithTrafficSimulatesBitForBit) {
    const std::vector<uint64_t> plain = FlyMap("FreeFlight1", false);
    const std::vector<uint64_t> lean = FlyMap("FreeFlight1", true);
    ASSERT_EQ(plain.size(), 30u);
    ASSERT_EQ(lean.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], lean[i]) << "first difference after " << i + 1 << " s";
}

}  // namespace
}  // namespace wf::test
