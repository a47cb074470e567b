// Scenery animators and props on real objects and engine time.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "../core/fixture.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrain/Terrain.h"
#include "game/world/Props.h"

using namespace wf;
using nlohmann::json;

namespace {
// Builds a small scene from inline JSON for each test and looks its components up by object name,
// so a test can load, step frames and compare fields with values worked out from elapsed time. Get
// also finds inactive objects, which the switching test needs, and uses the result unchecked, so
// the name must exist in the loaded scene.
struct PropsFixture : EngineFixture {
    void LoadObjects(json objects) { ASSERT_TRUE(SceneManager::LoadSceneFromJson({{"name", "P"}, {"objects", objects}})); }
    template <class T> T* Get(const char* name) { return GameObject::FindIncludingInactive(name)->GetComponent<T>(); }
};
// extra has to be an array of component objects, hence the additional brace level at the call
// sites even for a single component. Its entries are appended after the MeshRenderer whose
// material the scrollers move.
json Quad(const char* name, json extra) {
    json comps = {{{"type", "MeshFilter"}, {"shape", "quad"}}, {{"type", "MeshRenderer"}, {"texture", ""}}};
    for (auto& e : extra) comps.push_back(e);
    return {{"name", name}, {"components", comps}};
}
}  // namespace

TEST_F(PropsFixture, ScrollerRestartsFromZeroWhenReEnabled) {
    LoadObjects({Quad("Water", {{{"type", "Red_UVScroller"}, {"speedY", 0.5}, {"speedX", 0.25}}}),
          Quad("Glass", {{{"type", "Red_UVScroller_refr"}, {"speedY", 1.0}}})});
    Frames(61);  // one second of scrolling after the first frame
    auto* s = Get<Red_UVScroller>("Water");
    Material* m = GameObject::Find("Water")->GetComponent<Renderer>()->material();
    EXPECT_NEAR(m->GetTextureOffset("_MainTex").y, 0.5f, 0.02f);
    EXPECT_NEAR(m->GetTextureOffset("_MainTex").x, 0.25f, 0.01f);
    // No frame runs between the two calls and the checks, so the reset of offset and timer has to
    // happen in the enabling itself.
    s->SetEnabled(false);
    s->SetEnabled(true);
    EXPECT_EQ(m->GetTextureOffset("_MainTex"), Vec2(0, 0));
    EXPECT_EQ(s->timeWentY, 0.f);
    Material* g = GameObject::Find("Glass")->GetComponent<Renderer>()->material();
    // This variant moves two texture layers together. The offset is not wrapped: after one second
    // at speed 1 it reads about 1, not 0.
    EXPECT_NEAR(g->GetTextureOffset("_DistortTex").y, 1.0f, 0.03f);
    EXPECT_EQ(g->GetTextureOffset("_DistortTex"), g->GetTextureOffset("_RefractionLayer"));
}

TEST_F(PropsFixture, LakeWobbleSkipsFramesButAdvancesOneFrameOfTime) {
    LoadObjects({Quad("Lake", {{{"type", "TextureAnimatorLac"}, {"Speed", {6, 0}}, {"Amplitude", {1, 1}}, {"frameSkip", 3}}})});
    Frames(1);  // Start
    auto* a = Get<TextureAnimatorLac>("Lake");
    Frames(9);  // three advances
    // With frameSkip 3, nine frames give three steps, and each step adds one frame's worth of
    // time: 3 x 6 / 60 = 0.3. Counting the skipped frames too would give 0.9.
    EXPECT_NEAR(a->curCount.x, 3 * 6.f / 60.f, 1e-4f);
    EXPECT_NEAR(a->curPos.x, std::cos(a->curCount.x), 1e-5f);
}

TEST_F(PropsFixture, TurntableIdlesUnlessTheMouseHoldsIt) {
    LoadObjects({{{"name", "Heli"}, {"components", {{{"type", "RotateObjectAround"}, {"SensitivityX", 2}}}}}});
    Frames(1);
    Transform* t = GameObject::Find("Heli")->transform();
    float y0 = t->eulerAngles().y;
    Frames(60);
    EXPECT_NEAR(Mathf::DeltaAngle(y0, t->eulerAngles().y), -15.f, 0.5f);  // 15 degrees a second
    // The pointer is placed before the button goes down, so the drag is measured from x = 100: 110
    // - 100 = 10 px, times SensitivityX 2, gives a turn of 20 degrees in the negative direction.
    Input::FeedMousePosition({100, 100});
    Frames(1);
    y0 = t->eulerAngles().y;
    Input::FeedMouseButton(0, true);
    Frames(1);
    Input::FeedMousePosition({110, 100});
    Frames(1);
    EXPECT_NEAR(Mathf::DeltaAngle(y0, t->eulerAngles().y), -20.f, 0.5f);  // -(10 px x 2)
}

TEST_F(PropsFixture, SwitchesAndSpinnersFollowTheirRules) {
    LoadObjects({{{"name", "Mesh"}}, {{"name", "BB"}},
          {{"name", "Switch"}, {"components", {{{"type", "BillboardOne"}, {"theMesh", "Mesh"}, {"theBB", "BB"}}}}},
          {{"name", "Swing"}, {"rotation", {0, 30, 0}}, {"components", {{{"type", "SinRotate"}}}}},
          {{"name", "Wheel"}, {"components", {{{"type", "Muehlenrad"}}}}},
          {{"name", "Z"}, {"position", {1, 2, 3}}, {"components", {{{"type", "changeZ"}}}}}});
    auto* b = Get<BillboardOne>("Switch");
    // -1 stands for no choice made yet, which is why the first SetMESH is not taken for a repeat.
    EXPECT_EQ(b->currentState, -1);
    b->SetMESH();  // the first call acts although both are shown
    EXPECT_TRUE(GameObject::FindIncludingInactive("Mesh")->activeSelf());
    EXPECT_FALSE(GameObject::FindIncludingInactive("BB")->activeSelf());
    b->SetNO();
    EXPECT_FALSE(GameObject::FindIncludingInactive("Mesh")->activeSelf());
    Frames(1);
    // The component replaces the local z, 3 here, with 0.53 and leaves x and y alone.
    EXPECT_EQ(GameObject::Find("Z")->transform()->localPosition(), Vec3(1, 2, 0.53f));
    // Together with the single frame above this makes 61 frames, or 61/60 s. The swing then stands
    // at 30 + sin(1.017) x 45, about 68.3 degrees, and the wheel, at 10 degrees a second, at about
    // 10.2.
    Frames(60);
    // sin(1 rad) x 45 around the starting yaw of 30.
    EXPECT_NEAR(GameObject::Find("Swing")->transform()->localEulerAngles().y, 30.f + std::sin(61.f / 60.f) * 45.f, 0.6f);
    EXPECT_NEAR(GameObject::Find("Wheel")->transform()->localEulerAngles().z, 10.f * 61.f / 60.f, 0.3f);
}

TEST_F(PropsFixture, KinematicPropWakesWhenTheHelicopterHitsIt) {
    LoadObjects({{{"name", "Crate"}, {"position", {0, 5, 0}},
           {"components", {{{"type", "Rigidbody"}, {"isKinematic", true}, {"mass", 10}},
                           {{"type", "BoxCollider"}, {"size", {1, 1, 1}}},
                           {{"type", "AddGravity"}}, {{"type", "BeginKine"}}}}},
          {{"name", "Heli"}, {"layer", 8}, {"position", {0, 8, 0}},
           {"components", {{{"type", "Rigidbody"}, {"mass", 1000}}, {{"type", "BoxCollider"}, {"size", {2, 1, 2}}}}}}});
    GameObject* crate = GameObject::Find("Crate");
    auto* rb = crate->GetComponent<Rigidbody>();
    // The crate's top is at 5.5 and the other box's underside at 7.5. Falling 2 units takes about
    // 0.64 s at a gravity of 9.81, some 38 frames, so there is no contact after 20 frames but
    // there is one within the next 60.
    Frames(20);
    // Gravity, extra gravity included, adds nothing to a kinematic body.
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_FLOAT_EQ(crate->transform()->position().y, 5.f);
    Frames(60);  // the helicopter drops onto it
    EXPECT_FALSE(rb->isKinematic);
    Frames(30);
    EXPECT_LT(crate->transform()->position().y, 4.f);
}

TEST_F(PropsFixture, SelfDestroyAndTerrainTiles) {
    LoadObjects({{{"name", "Smoke"}, {"components", {{{"type", "DestroyTime"}, {"timeDestroy", 0.5}}}}},
          {{"name", "Tiles"},
           {"children",
            {{{"name", "T1"}, {"position", {0, 0, 0}},
              {"components", {{{"type", "Terrain"}, {"size", {100, 50, 100}}, {"resolution", 5}, {"baseHeight", 7},
                               {"noiseAmplitude", 0}}}}},
             {{"name", "T2"}, {"position", {100, 0, 0}},
              {"components", {{{"type", "Terrain"}, {"size", {100, 50, 100}}, {"resolution", 5}, {"baseHeight", 3},
                               {"noiseAmplitude", 0}}}}}}}},
          {{"name", "Finder"}, {"components", {{{"type", "TerrainHeight1"}, {"TerrainParent", "Tiles"}}}}}});
    // No frame has run yet, so the tile rectangles must be collected during the load. A tile
    // extends from its position: T1 covers x from 0 to 100 and T2 from 100 to 200. With
    // noiseAmplitude 0 the ground is flat at baseHeight, which gives 7 and 3.
    auto* f = Get<TerrainHeight1>("Finder");
    ASSERT_EQ(f->terrainRects.size(), 2u);
    EXPECT_NEAR(f->GetTerrainHeight({50, 0, 50}), 7.f, 1e-3f);
    EXPECT_NEAR(f->GetTerrainHeight({150, 0, 50}), 3.f, 1e-3f);
    EXPECT_FLOAT_EQ(f->GetTerrainHeight({250, 0, 50}), -1.f);  // outside every tile
    // timeDestroy is 0.5 s: 20 frames are 0.33 s, so the object is still there, and 40 frames are
    // 0.67 s, so it is gone.
    Frames(20);
    EXPECT_NE(GameObject::Find("Smoke"), nullptr);
    Frames(20);
    EXPECT_EQ(GameObject::Find("Smoke"), nullptr);
}
