// Quality levels, the refresh clock, distance culling and the map's edge.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Foliage.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/terrain/Terrain.h"
#include "game/core/Config.h"
#include "game/world/Quality.h"

using namespace wf;
using nlohmann::json;

namespace {
// Config is static and outlives an engine, so each test resets it on both sides; otherwise a
// Quality or refresh timer set by one test would carry over into the next.
struct QualityFixture : ::testing::Test {
    void SetUp() override {
        Config::ResetForTests();
        EngineOptions o;
        // Preferences stay in memory, so settings saved on the machine neither change the results
        // nor get overwritten.
        o.inMemoryPrefs = true;
        Engine::Init(o);
    }
    void TearDown() override {
        Engine::Shutdown();
        // The reset comes after the shutdown, so whatever is written to Config during the teardown
        // is wiped as well.
        Config::ResetForTests();
    }
    // Time moves in fixed steps of 1/60 s, so 60 frames are one second whatever the speed of the
    // machine.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Frame(1.f / 60.f);
    }
    // A camera, a terrain, the quality manager, scenery markers at given distances.
    void Build(int quality, std::vector<std::pair<const char*, float>> markers) {
        // The level has to be set before the scene loads, so that components reading it as they
        // start see this one.
        Config::Quality = quality;
        json objs = json::array();
        objs.push_back({{"name", "Main Camera"}, {"tag", "MainCamera"}, {"components", {{{"type", "Camera"}}}}});
        objs.push_back({{"name", "Ground"},
                        {"components", {{{"type", "Terrain"}, {"size", {100, 10, 100}}, {"resolution", 9}}}}});
        objs.push_back({{"name", "Fps"}, {"components", {{{"type", "ManageQuality"}}, {{"type", "ManageObject"}}}}});
        // Markers are named Obj0, Obj1 and so on in the order given; Active(i) finds them by that
        // number.
        int i = 0;
        for (auto& [type, dist] : markers)
            objs.push_back({{"name", std::string("Obj") + std::to_string(i++)},
                            {"position", {dist, 0, 0}},
                            {"components", {{{"type", type}}}}});
        ASSERT_TRUE(SceneManager::LoadSceneFromJson({{"name", "Q"}, {"objects", objs}}));
    }
    // A culled marker is inactive, so the lookup has to include inactive objects.
    bool Active(int i) { return GameObject::FindIncludingInactive("Obj" + std::to_string(i))->activeSelf(); }
};
}  // namespace

TEST_F(QualityFixture, LevelsSetFarPlaneGrassAndCulling) {
    // The pixel budget is 800 x 480 = 384000 times the scale squared: 0.6 gives 138240, 0.8 gives
    // 245760 and 1 gives the full 384000.
    struct Case {
        int quality;
        float far, objects, density, grass, scale, pixels;
    } cases[] = {{-1, 1500, 300, 0, 0, 0.6f, 138240}, {0, 2500, 500, 0, 0, 0.8f, 245760}, {1, 2500, 550, 0.4f, 150, 1.f, 384000}};
    for (auto& c : cases) {
        Build(c.quality, {});
        Frames(1);
        EXPECT_FLOAT_EQ(Camera::main()->farClip, c.far) << c.quality;
        EXPECT_FLOAT_EQ(Config::ObjectDistance, c.objects) << c.quality;
        Terrain* t = Terrain::activeTerrain();
        EXPECT_FLOAT_EQ(t->detailObjectDensity, c.density) << c.quality;
        EXPECT_FLOAT_EQ(t->detailObjectDistance, c.grass) << c.quality;
        EXPECT_FLOAT_EQ(RenderSystem::ResolutionScale(), c.scale) << c.quality;
        // A 1280 x 720 window keeps about the pixels of a small one at the level's scale.
        EXPECT_FLOAT_EQ(RenderSystem::PixelBudget(), c.pixels) << c.quality;
        // At 800 x 480 the budget gives back the level's own scale, for example sqrt(138240 /
        // 384000) = 0.6.
        EXPECT_NEAR(RenderSystem::SceneScale(800, 480, true), c.scale, 1e-4) << c.quality;
        // 921600 is 1280 x 720. Level -1 would come to sqrt(0.15) = 0.39 and is held at the floor
        // of 0.5; level 0 gives about 0.52 and level 1 about 0.65.
        EXPECT_NEAR(RenderSystem::SceneScale(1280, 720, true), std::max(0.5f, std::sqrt(c.pixels / 921600.f)), 1e-3) << c.quality;
    }
    // Changing the level later (the pause screen) applies its scale at once.
    Build(1, {});
    Frames(1);
    Config::Quality = -1;
    // The scale expected next is the 0.6 of Config::Quality -1, not the 0.8 of level 0, so the
    // argument does not choose the level. No frame runs in between.
    GameObject::Find("Fps")->GetComponent<ManageQuality>()->SetQuality(0.f);
    EXPECT_FLOAT_EQ(RenderSystem::ResolutionScale(), 0.6f);
}

// Forests: the lower levels draw their trees less far and thin out the far ones more, while
// every tree near the camera (the ones a rotor can strike) is drawn on every level.
TEST_F(QualityFixture, ForestsThinOutOnTheLowerLevelsButNeverNearTheCamera) {
    struct Drawn {
        size_t nearCell, farCell;
        float drawDistance;
    };
    // Filled from the lowest level to the highest, so the comparisons below can set each entry
    // against the one before it.
    std::vector<Drawn> levels;
    for (int quality : {-1, 0, 1}) {
        Build(quality, {});
        GameObject* forest = GameObject::Create("Forest");
        auto* f = forest->AddComponent<Foliage>();
        f->SetKinds({{MeshBuilder::Box(Vec3(1.f)), nullptr}});
        // A 10 x 10 grid one metre apart, small enough to fall into the single cell asserted
        // below. Each plant has its own rank, from 0 to 0.99.
        for (int i = 0; i < 100; ++i) {
            Foliage::Plant p;
            p.position = {float(i % 10), 0.f, float(i / 10)};
            p.rank = float(i) / 100.f;
            f->Add(p);
        }
        // The forest is added after the scene was loaded, so Start is called by hand to apply the
        // level's settings to it as well.
        GameObject::Find("Fps")->GetComponent<ManageQuality>()->Start();
        ASSERT_EQ(f->cells().size(), 1u);
        const Foliage::Cell& cell = f->cells()[0];
        levels.push_back({f->DrawnCount(cell, 5.f), f->DrawnCount(cell, 200.f), f->drawDistance});
        EXPECT_EQ(f->DrawnCount(cell, f->drawDistance + 1.f), 0u) << quality;
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].nearCell, 100u) << "level " << i;
        EXPECT_GT(levels[i].farCell, 0u) << "level " << i;
        // Strictly greater: two levels that drew the same number of far trees, or equally far,
        // would fail.
        if (i > 0) {
            EXPECT_GT(levels[i].farCell, levels[i - 1].farCell) << "level " << i;
            EXPECT_GT(levels[i].drawDistance, levels[i - 1].drawDistance) << "level " << i;
        }
    }
}

TEST_F(QualityFixture, MiniScenerySwitchesAtAThirdOfTheDistance) {
    for (int q : {0, -1}) {
        Build(q, {{"DistanceObject", 200}, {"DistanceObjectMini", 150}, {"DistanceObject", 520}});
        Config::refreshObjectQualityTime = 999;  // as after a teleport: refresh on the next frame
        Frames(1);
        EXPECT_TRUE(Active(0)) << q;               // 200 <= 300 and <= 500
        EXPECT_EQ(Active(1), q == 0) << q;         // 150 <= 500/3 but > 300/3
        EXPECT_FALSE(Active(2)) << q;              // 520 beyond both
    }
}

TEST_F(QualityFixture, NothingIsCulledWithoutMiniScenery) {
    // 900 is three times the 300 m of level -1. The same component is switched off at 520 in the
    // test above, where the scene also holds a mini marker.
    Build(-1, {{"DistanceObject", 900}});
    Config::refreshObjectQualityTime = 999;
    Frames(2);
    EXPECT_TRUE(Active(0));
}

TEST_F(QualityFixture, RefreshTicksLastOneFrameOncePerSecond) {
    Build(0, {});
    // The first frame after the load is left out of the count.
    Frames(1);
    int ticks = 0;
    // 180 frames are three seconds. A tick that stayed set for a second frame would push the sum
    // past 3; 2 is allowed because the last tick may fall just outside the window.
    for (int i = 0; i < 180; ++i) {
        Frames(1);
        ticks += Config::refreshObjectQuality;
    }
    EXPECT_GE(ticks, 2);
    EXPECT_LE(ticks, 3);
}

TEST_F(QualityFixture, EdgeWarningFollowsThePlayerAcross1250) {
    json scene = {{"name", "E"},
                  {"objects",
                   {{{"name", "Player"}, {"position", {0, 50, 0}}},
                    {{"name", "EdgeWarning"}},
                    {{"name", "Fps"}, {"components", {{{"type", "ManageQuality"}}}}},
                    {{"name", "Limit"}, {"components", {{{"type", "ManageLimit"}, {"thisGameobject", "EdgeWarning"}}}}}}}};
    ASSERT_TRUE(SceneManager::LoadSceneFromJson(scene));
    // Fetched while the warning is still active; the pointer then serves to read its state after
    // it has been switched off.
    GameObject* warn = GameObject::Find("EdgeWarning");
    GameObject* player = GameObject::Find("Player");
    // Forces a refresh on the next frame instead of waiting up to a second for it.
    auto tick = [&] {
        Config::refreshObjectQualityTime = 999;
        Frames(1);
    };
    tick();
    EXPECT_FALSE(warn->activeSelf());  // inside: switched off on the first tick
    // 1300 and 1200 lie 50 m either side of the limit, and only x changes, so this covers the east
    // edge alone.
    player->transform()->SetPosition({1300, 50, 0});
    tick();
    EXPECT_TRUE(warn->activeSelf());
    player->transform()->SetPosition({1200, 50, 0});
    tick();
    EXPECT_FALSE(warn->activeSelf());
}

TEST_F(QualityFixture, EdgeVolumePushesThePlayerBackIn) {
    // The trigger is 200 wide around x = 1350, so it spans 1250 to 1450 and the player starts
    // inside it. Gravity and drag are off, leaving the push as the one thing that sets the
    // velocity.
    json scene = {
        {"name", "Push"},
        {"objects",
         {{{"name", "Player"}, {"layer", 8}, {"position", {1300, 50, 0}},
           {"components", {{{"type", "Rigidbody"}, {"mass", 1000}, {"useGravity", false}, {"drag", 0}},
                           {{"type", "BoxCollider"}, {"size", {2, 2, 2}}}}}},
          {{"name", "EdgeEast"}, {"position", {1350, 50, 0}},
           {"components", {{{"type", "BoxCollider"}, {"size", {200, 400, 3000}}, {"isTrigger", true}},
                           {{"type", "RepousseLimite"}, {"X", -1}, {"Z", 0}, {"force", 20}}}}}}}};
    ASSERT_TRUE(SceneManager::LoadSceneFromJson(scene));
    Frames(60);
    auto* rb = GameObject::Find("Player")->GetComponent<Rigidbody>();
    // As plain newtons, 20 on 1000 kg would give only 0.02 m/s after this one second, so the limit
    // of 5 demands a far stronger push.
    EXPECT_LT(rb->velocity().x, -5.f);             // pushed west, back into the map
    // With Z at 0 the push must not make the player drift along the edge.
    EXPECT_NEAR(rb->velocity().z, 0.f, 1e-3f);
}

TEST_F(QualityFixture, LayerDistancesNeedACamera) {
    // At level 1 the distances come from highDist, matched by position with RenderLimitData: Props
    // takes 700 and Traffic 90 in place of the 0 in their entries.
    Config::Quality = 1;
    json scene = {{"name", "L"},
                  {"objects",
                   {{{"name", "Cam"},
                     {"components",
                      {{{"type", "Camera"}},
                       {{"type", "LimitRenderDistance"}, {"highDist", {700, 90}},
                        {"RenderLimitData", {{{"LayerName", "Props"}, {"RenderDistance", 0}},
                                             {{"LayerName", "Traffic"}, {"RenderDistance", 0}}}}}}}},
                    {{"name", "NoCam"}, {"components", {{{"type", "LimitRenderDistance"}}}}}}}};
    // Cleared first, so the message checked below can only come from this load. NoCam causes it,
    // and the load still succeeds.
    Log::ClearLastError();
    ASSERT_TRUE(SceneManager::LoadSceneFromJson(scene));
    EXPECT_EQ(Log::LastError(), "LimitRenderDistance was not attached to a camera!");
    auto* cam = GameObject::Find("Cam")->GetComponent<Camera>();
    // One entry per layer; the size is asserted first because the lines below index up to 15.
    ASSERT_EQ(cam->layerCullDistances.size(), 32u);
    EXPECT_FLOAT_EQ(cam->layerCullDistances[15], 700);  // "Props"
    EXPECT_FLOAT_EQ(cam->layerCullDistances[10], 90);   // "Traffic"
    // A layer that RenderLimitData does not list keeps 0.
    EXPECT_FLOAT_EQ(cam->layerCullDistances[0], 0);
}
