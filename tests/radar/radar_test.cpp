// The radar disc and its blips, the proximity sweep, the level map and the map picture.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <filesystem>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "game/controls/GuiButton.h"
#include "game/core/Config.h"
#include "game/view/MapGui.h"
#include "game/view/RadarController.h"
#include "tests/support/HeadlessEngine.h"

using nlohmann::json;
using namespace wf;

namespace {
// Tests the radar from its angle and period formulas up to live blips, then the level map, the
// painted map picture and the marker spawner. For the blip tests, Build loads a camera, the radar
// and the tracked targets, and runs the frame in which the radar attaches itself to the camera.
// Registrations wait in a queue until a frame drains them, so tests step the engine between a
// change and its check. Config is static and is reset around each engine run.
struct RadarFixture : ::testing::Test {
    RadarController* radar = nullptr;
    GameObject* camera = nullptr;

    void SetUp() override {
        Config::ResetForTests();
        Engine::Init(wf::test::HeadlessOptions());
    }
    void TearDown() override {
        // The engine goes down before Config is reset, so nothing still running sees the values
        // change.
        Engine::Shutdown();
        Config::ResetForTests();
    }
    // A camera at the origin looking north and the radar template; extra objects are tracked
    // targets named T0, T1... at the given positions.
    void Build(const std::vector<Vec3>& targets, const json& radarFields = json::object()) {
        // The camera sits 30 m up at the origin and carries the radar, so target x and z are also
        // offsets from the radar's centre. Blip types cycle through 0 to 4 by target number.
        json objects = json::array();
        objects.push_back({{"name", "Main Camera"}, {"position", {0, 30, 0}}});
        json radarObj = {{"template", "radar/Radar"}};
        objects.push_back(radarObj);
        for (size_t k = 0; k < targets.size(); ++k)
            objects.push_back({{"name", "T" + std::to_string(k)},
                               {"position", {targets[k].x, targets[k].y, targets[k].z}},
                               {"components", {{{"type", "TrackedObject"}, {"BlipType", int(k % 5)}}}}});
        ASSERT_TRUE(SceneManager::LoadSceneFromJson({{"name", "RadarTest"}, {"objects", objects}}, "radar-test"));
        camera = GameObject::Find("Main Camera");
        Frame();  // started: the radar moved onto the camera
        GameObject* r = GameObject::Find("Main Camera/Radar");
        ASSERT_NE(r, nullptr) << "the radar rides on the camera";
        radar = r->GetComponent<RadarController>();
        ASSERT_NE(radar, nullptr);
        // Overrides are written to the live component after its start, not into the scene JSON.
        // Just these two keys are handled; any other is ignored without an error.
        for (auto it = radarFields.begin(); it != radarFields.end(); ++it) {
            if (it.key() == "RadarMode") radar->RadarMode = it.value();
            if (it.key() == "BeamSpeed") radar->BeamSpeed = it.value();
        }
        // No proximity target: the sweep period stays what the test sets.
        if (auto* pr = r->GetComponent<playerRadar>()) pr->SetEnabled(false);
    }
    void Frame(float dt = 0.02f) { Engine::Frame(dt); }
    // Gives null when the object does not exist or the radar is not tracking it, so callers check
    // the result before using it.
    BlipController* BlipOf(const std::string& name) {
        GameObject* g = GameObject::Find(name);
        if (!g) return nullptr;
        const auto* c = radar->ContainerOf(g->GetComponent<TrackedObject>());
        return c ? c->blip.get() : nullptr;
    }
};
}  // namespace

// Angles run counter-clockwise from east and are kept within 0 to 360: south is 270 rather than
// -90, and (-1, -1) is 225 rather than -135.
TEST(RadarBearing, NorthUpDisplayAngles) {
    struct Case {
        Vec2 p;
        float h;
    } cases[] = {{{0, 1}, 90}, {{1, 0}, 0}, {{0, -1}, 270}, {{-1, 0}, 180}, {{1, 1}, 45}, {{-1, -1}, 225}};
    for (const Case& c : cases) EXPECT_NEAR(RadarController::Bearing(c.p), c.h, 1e-3) << c.p.x << "," << c.p.y;
}

// The period is maxblip scaled by distance over range, then held between the two bounds. At 20 m
// it is 2 x 20 / 40 = 1 s; at 4 m the formula gives 0.2 s, which is raised to 0.25.
TEST(RadarProximity, SweepPeriodShortensAsTheTargetNears) {
    // maxblip 2 s, minblip 0.25 s over a 40 m range.
    struct Case {
        float d, period;
    } cases[] = {{80, 2.f}, {40, 2.f}, {20, 1.f}, {10, 0.5f}, {4, 0.25f}, {0, 0.25f}};
    // The cases run from far to near, so comparing each period with the one before also proves
    // that it never grows on approach.
    float last = 1e9f;
    for (const Case& c : cases) {
        const float p = playerRadar::Period(c.d, 40.f, 2.f, 0.25f);
        EXPECT_FLOAT_EQ(p, c.period) << c.d;
        EXPECT_LE(p, last);
        last = p;
    }
}

// A position scales by 2.5 / 40 onto the disc: 20 m east lands at 1.25 and 1 m north at 0.0625.
// The first target's bearing is atan(1 / 20) = 2.86 degrees, which is why the beam is expected
// below 2.9 when the blip appears.
TEST_F(RadarFixture, BlipIsPlacedWhenTheSweepPassesThenFades) {
    Build({{20, 0, 1}, {0, 0, 40}});  // just north of east inside the range; north exactly at the range
    // nowspeed is later set to this same 100, which makes a sweep due at once. The next one is
    // then 100 s away, far beyond the 3 s or so that this test plays, so nothing places the blip
    // anew while it fades.
    radar->RadarSpeed = 100.f;        // one sweep for the whole test
    Frame();                          // registration drained at the end of the frame
    BlipController* east = BlipOf("T0");
    BlipController* edge = BlipOf("T1");
    ASSERT_TRUE(east && edge);
    EXPECT_FALSE(east->gameObject()->activeSelf()) << "hidden until swept";
    // Start a sweep: the next physics step marks every blip dirty.
    radar->nowspeed = 100.f;
    bool shown = false;
    float alphaAtShow = 0.f;
    // Stops at the first frame that shows the blip, so scale and alpha are caught during the
    // flash. The cap of 80 frames, 1.6 s, keeps a blip that never appears from hanging the test.
    for (int k = 0; k < 80 && !shown; ++k) {
        Frame();
        if (east->gameObject()->activeSelf()) {
            shown = true;
            alphaAtShow = east->Alpha();
            EXPECT_FLOAT_EQ(east->transform()->localScale().x, 2.f) << "flash: stretched";
            EXPECT_NEAR(east->transform()->localPosition().x, 1.25f, 0.01f) << "half the range, east";
            EXPECT_NEAR(east->transform()->localPosition().y, 0.0625f, 0.01f);
            EXPECT_LT(radar->BeamAngle(), 2.9f) << "placed once the beam passed its bearing";
        }
    }
    ASSERT_TRUE(shown);
    EXPECT_FALSE(edge->gameObject()->activeSelf()) << "an object exactly at the range is not shown";
    // Ten frames are 0.2 s, enough to outlast the 0.1 s flash.
    for (int k = 0; k < 10; ++k) Frame();
    EXPECT_FLOAT_EQ(east->transform()->localScale().x, 1.f) << "back to normal size after 0.1 s";
    for (int k = 0; k < 50; ++k) Frame();
    EXPECT_LT(east->Alpha(), alphaAtShow - 0.4f) << "fades between sweeps";
    EXPECT_TRUE(east->gameObject()->activeSelf()) << "a faded blip is not moved until the next sweep";
}

// The target has already registered itself on start, so the two explicit calls are the second and
// third requests for the same object. Neither the tracked list nor the blips under the radar may
// grow.
TEST_F(RadarFixture, RegisteringTwiceKeepsOneBlipAndUnregisteringRemovesIt) {
    Build({{10, 0, 10}});
    Frame();
    auto* t = GameObject::Find("T0")->GetComponent<TrackedObject>();
    t->TrackObject();
    t->TrackObject();
    Frame();
    EXPECT_EQ(radar->trackedObjects.size(), 1u);
    int blips = 0;
    for (Transform* c : radar->transform()->children()) blips += c->gameObject()->GetComponent<BlipController>() ? 1 : 0;
    Frame();  // destroyed blips go at the end of the frame
    blips = 0;
    for (Transform* c : radar->transform()->children()) blips += c->gameObject()->GetComponent<BlipController>() ? 1 : 0;
    EXPECT_EQ(blips, 1);
    Destroy(t->gameObject());
    // The object goes at the end of the first frame; the second gives the radar time to apply the
    // removal.
    Frame();
    Frame();
    EXPECT_TRUE(radar->trackedObjects.empty()) << "a destroyed object stops being tracked";
}

// Four threads each send 50 rounds for 8 objects, 1600 requests in all, which must collapse to 8
// entries. No frame runs while the threads are working, so this covers concurrent queueing, not
// queueing during a drain.
TEST_F(RadarFixture, RegistrationsFromOtherThreadsAreAllApplied) {
    Build({});
    std::vector<GameObject*> objs;
    std::vector<TrackedObject*> tracked;
    for (int k = 0; k < 8; ++k) {
        GameObject* g = GameObject::Create("W" + std::to_string(k));
        g->transform()->SetPosition(Vec3(float(k), 0, 5));
        tracked.push_back(g->AddComponent<TrackedObject>());
    }
    Frame();  // their own Start registered them once
    std::vector<std::thread> threads;
    for (int th = 0; th < 4; ++th)
        threads.emplace_back([&] {
            for (int r = 0; r < 50; ++r)
                for (TrackedObject* t : tracked) RadarController::RegisterTrackedObject(t);
        });
    // All threads must be joined before the next frame, so that every request is queued when the
    // drain comes. It also keeps the captured list alive for as long as they read it.
    for (auto& th : threads) th.join();
    Frame();
    EXPECT_EQ(radar->trackedObjects.size(), tracked.size());
    EXPECT_EQ(RadarController::PendingCount(), 0u);
}

// Build switched the proximity component off, so it is enabled again here. Frames of 0.02 s each
// bring one physics step, which makes ten frames equal ten beeps.
TEST_F(RadarFixture, ZeroSweepPeriodBeepsEveryStepWhileTheTargetIsInRange) {
    Build({{5, 0, 5}, {0, 0, 60}});
    auto* pr = radar->gameObject()->GetComponent<playerRadar>();
    pr->SetEnabled(true);
    pr->maxblip = pr->minblip = 0.f;  // the period is 0 at any distance
    pr->car = GameObject::Find("T0")->transform();
    // A settling frame lets the new period and target take effect before the counter is read; the
    // same is done after the switch to the far target.
    Frame();
    const int before = pr->beeps;
    for (int k = 0; k < 10; ++k) Frame();
    EXPECT_EQ(pr->beeps - before, 10) << "every physics step is a new sweep with a beep";
    EXPECT_FLOAT_EQ(radar->RadarSpeed, 0.f);
    // Beyond the range (60 m horizontally, 30 m up from the camera): silent.
    pr->car = GameObject::Find("T1")->transform();
    Frame();
    const int far = pr->beeps;
    for (int k = 0; k < 10; ++k) Frame();
    EXPECT_EQ(pr->beeps, far);
}

// RadarMode 1 places blips without waiting for the beam. The scale is the same as in sweep mode:
// 10 m gives 10 x 2.5 / 40 = 0.625, and 20 m south gives -1.25.
TEST_F(RadarFixture, RealtimeBlipsFollowWithoutFlashOrFade) {
    Build({{10, 0, 0}}, {{"RadarMode", 1}});
    Frame();
    Frame();
    BlipController* b = BlipOf("T0");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->gameObject()->activeSelf());
    EXPECT_NEAR(b->transform()->localPosition().x, 0.625f, 1e-4);
    GameObject::Find("T0")->transform()->SetPosition(Vec3(0, 0, -20));
    Frame();
    EXPECT_NEAR(b->transform()->localPosition().y, -1.25f, 1e-4) << "moved the next frame, south is down";
    // 0.6 s is long enough for a flash to end and a fade to show, so full alpha here means that
    // neither applies in this mode.
    for (int k = 0; k < 30; ++k) Frame();
    EXPECT_FLOAT_EQ(b->transform()->localScale().x, 1.f);
    EXPECT_FLOAT_EQ(b->Alpha(), 1.f);
}

// Follows Step from 0 (closed) through 1 (opening) to 3 (open) and back. The button ends at x =
// 700 + 100 = 800, and the map grows leftwards from that edge, so at 330 wide it starts at 470.
TEST_F(RadarFixture, LevelMapOpensToFullSizeAndCloses) {
    json scene = {{"name", "MapTest"},
                  {"objects",
                   {{{"name", "Player"}, {"position", {300, 20, -600}}},
                    {{"name", "MapButton"},
                     {"components",
                      {{{"type", "GuiButtonRect"}, {"myRect", {700, 0, 100, 100}}}, {{"type", "MapGui"}}}}}}}};
    ASSERT_TRUE(SceneManager::LoadSceneFromJson(scene, "map-test"));
    auto* map = GameObject::Find("MapButton")->GetComponent<MapGui>();
    map->StartMe();
    EXPECT_FLOAT_EQ(map->wWholeMap, 330.f);  // min(480, 3.3 x 100)
    // The map spans 3000 m of world, from -1500 to 1500, across its 330 units. World 0 is
    // therefore at 165 and 1500 at the far edge.
    EXPECT_FLOAT_EQ(map->MapCoord(0.f), 165.f) << "the world origin is the map's centre";
    EXPECT_FLOAT_EQ(map->MapCoord(1500.f), 330.f);
    map->wholemapShow();
    EXPECT_EQ(map->Step, 1);
    // A single short frame must leave the width between its two ends, which shows that the opening
    // is animated and not a jump.
    Frame(0.05f);
    EXPECT_GT(map->currentW, 100.f);
    EXPECT_LT(map->currentW, 330.f);
    for (int k = 0; k < 5; ++k) Frame(0.05f);
    EXPECT_EQ(map->Step, 3);
    EXPECT_FLOAT_EQ(map->rectMap.width, 330.f);
    EXPECT_FLOAT_EQ(map->rectMap.x, 800.f - 330.f);
    map->wholemapHide();
    for (int k = 0; k < 6; ++k) Frame(0.05f);
    EXPECT_EQ(map->Step, 0);
    EXPECT_FLOAT_EQ(map->currentW, 100.f);
    // Cleared only after the map has closed, so the call that follows tests the refusal to open
    // and not an interrupted animation.
    map->isActive = false;
    map->wholemapShow();
    EXPECT_EQ(map->Step, 0) << "an inactive map does not open";
}

// With 3000 m across 512 pixels, the origin falls on pixel 256 and -1500 on pixel 0. The marker at
// 5000 would land near pixel 1109, outside the picture, and must be skipped without harm.
TEST(MapPicture, CrossesAtMarkersClippedToThePicture) {
    wf::test::HeadlessEngine engine;
    // Centre, a corner marker (cross clipped) and one off the picture.
    auto tex = GenerateMap::Paint({{0, 0}, {-1500, -1500}, {5000, 0}}, 512);
    // Map rows count up from the bottom but GetPixel counts from the top, hence 511 - yUp. Alpha
    // is checked too, since the background is transparent.
    auto red = [&](int x, int yUp) { return tex->GetPixel(x, 511 - yUp).r > 0.5f && tex->GetPixel(x, 511 - yUp).a > 0.5f; };
    for (auto [x, y] : std::vector<std::pair<int, int>>{{256, 256}, {257, 256}, {255, 256}, {256, 257}, {256, 255}})
        EXPECT_TRUE(red(x, y)) << x << "," << y;
    EXPECT_FALSE(red(257, 257)) << "a plus, not a square";
    // In the corner, the arms pointing left and down fall outside the picture, so just the centre
    // and the two inner arms remain.
    EXPECT_TRUE(red(0, 0) && red(1, 0) && red(0, 1));
    EXPECT_EQ(tex->GetPixel(300, 300).a, 0.f) << "transparent elsewhere";
    // The process id in the name keeps test programs running at the same time from overwriting
    // each other's file.
    const auto path = std::filesystem::temp_directory_path() / ("wf_minimap_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(GenerateMap::WritePng(*tex, path.string()));
    auto back = Texture::LoadFile(path.string(), "back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 512);
    EXPECT_GT(back->GetPixel(256, 511 - 256).r, 0.5f);
    std::filesystem::remove(path);
    EXPECT_FALSE(GenerateMap::WritePng(*tex, "/nonexistent-dir/x/Minimap.png")) << "a write failure is reported";
}

// The radar's test ground: its spawner drops two markers a second within 30 m of itself, one
// a dot and one of a random shape other than the cross, and each marker goes again.
TEST(RadarTestGround, TheSpawnerDropsADotAndARandomMarkerEverySecond) {
    Config::ResetForTests();
    Engine::Init(wf::test::HeadlessOptions());
    ASSERT_TRUE(SceneManager::LoadSceneNow("RadarTest"));
    GameObject* spawner = GameObject::Find("Spawner");
    ASSERT_NE(spawner, nullptr);
    // Markers are checked relative to the spawner, so moving it in the scene does not break the
    // test.
    const Vec3 at = spawner->transform()->position();
    std::set<int> shapes;
    int dots = 0, others = 0;
    // 210 frames of 0.02 s make 4.2 s: the fourth drop has happened and the fifth is still well
    // off, so the counts of 4 below are exact.
    for (int i = 0; i < 4 * 50 + 10; ++i) Engine::Frame(0.02f);  // a little over 4 s
    for (GameObject* g : SceneManager::GetActiveScene()->GetRootGameObjects()) {
        auto* t = g->GetComponent<TrackedObject>();
        if (!t) continue;
        const Vec3 p = g->transform()->position();
        // The scatter is along x alone; height and depth are fixed offsets from the spawner, 1 m
        // up and 1 m back.
        EXPECT_LE(std::abs(p.x - at.x), 30.f);
        EXPECT_FLOAT_EQ(p.y, at.y + 1.f);
        EXPECT_FLOAT_EQ(p.z, at.z - 1.f);
        // The two kinds are told apart by object name, because a random marker's BlipType alone
        // does not say which kind it is.
        if (g->name().find("TestBallDot") != std::string::npos) {
            ++dots;
            EXPECT_EQ(t->BlipType, int(BlipTypes::Dot));
        } else {
            ++others;
            shapes.insert(t->BlipType);
        }
    }
    EXPECT_EQ(dots, 4);
    EXPECT_EQ(others, 4);
    EXPECT_EQ(shapes.count(int(BlipTypes::X)), 0u) << "never the cross";
    // Six seconds on, the first ones are gone again.
    for (int i = 0; i < 6 * 50; ++i) Engine::Frame(0.02f);
    // About 10 s have now passed. At two markers a second, some 20 would be present if none were
    // removed, so a limit of 14 shows that old ones go. Those already marked for destruction are
    // left out of the count.
    int alive = 0;
    for (GameObject* g : SceneManager::GetActiveScene()->GetRootGameObjects())
        if (g->GetComponent<TrackedObject>() && !g->IsDestroyPending()) ++alive;
    EXPECT_LE(alive, 14);
    Engine::Shutdown();
    Config::ResetForTests();
}
