// Conventions and building blocks that need no GL: camera projection, procedural shapes,
// materials shared or owned, particle simulation.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <cmath>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TerrainMesh.h"
#include "engine/render/Texture.h"
#include "engine/terrain/Terrain.h"
#include "engine/core/Log.h"

using namespace wf;

struct Headless : ::testing::Test {
    void SetUp() override {
        EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        o.screenWidth = 800;
        o.screenHeight = 400;
        Engine::Init(o);
        ASSERT_TRUE(SceneManager::LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "empty"));
    }
    void TearDown() override { Engine::Shutdown(); }
    void Frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) Engine::Frame(dt);
    }
};

TEST_F(Headless, CameraLooksAlongPlusZWithPlusXRightAndPlusYUp) {
    auto* go = GameObject::Create("Main Camera");
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView = 60;
    struct Case {
        Vec3 euler, world;
        Vec3 expect;  // viewport x, y and depth
    } cases[] = {
        {{0, 0, 0}, {0, 0, 10}, {0.5f, 0.5f, 10}},
        {{0, 0, 0}, {1, 0, 10}, {0.5f + 0.5f * (0.1f / std::tan(glm::radians(30.f)) / 2.f), 0.5f, 10}},
        {{0, 0, 0}, {0, 1, 10}, {0.5f, 0.5f + 0.5f * (0.1f / std::tan(glm::radians(30.f))), 10}},
        // Yaw +90 turns right: the camera now looks along +X.
        {{0, 90, 0}, {10, 0, 0}, {0.5f, 0.5f, 10}},
        // Pitch +90 looks straight down.
        {{90, 0, 0}, {0, -5, 0}, {0.5f, 0.5f, 5}},
    };
    for (auto& c : cases) {
        go->transform()->SetEulerAngles(c.euler);
        Vec3 v = cam->WorldToViewportPoint(c.world);
        EXPECT_NEAR(v.x, c.expect.x, 1e-3f) << c.euler.y;
        EXPECT_NEAR(v.y, c.expect.y, 1e-3f);
        EXPECT_NEAR(v.z, c.expect.z, 1e-3f);
    }
    // Screen points are pixels from the bottom-left; rays go back through the same points.
    go->transform()->SetPosition({3, 4, 5});
    go->transform()->SetEulerAngles({10, 30, 0});
    Vec3 target(8, 2, 30);
    Vec3 s = cam->WorldToScreenPoint(target);
    EXPECT_NEAR(cam->ScreenToWorldPoint(s).x, target.x, 1e-2f);
    EXPECT_NEAR(cam->ScreenToWorldPoint(s).y, target.y, 1e-2f);
    EXPECT_NEAR(cam->ScreenToWorldPoint(s).z, target.z, 1e-2f);
    Ray r = cam->ScreenPointToRay(s);
    Vec3 toT = glm::normalize(target - go->transform()->position());
    EXPECT_GT(glm::dot(r.direction, toT), 0.9999f);
    // The view matrix is left-handed: a point ahead has positive view-space z.
    EXPECT_GT((cam->worldToCameraMatrix() * Vec4(go->transform()->position() + go->transform()->forward(), 1)).z, 0.f);
}

TEST_F(Headless, MainCameraIsTheTaggedOrNamedEnabledOne) {
    auto* other = GameObject::Create("Sky camera")->AddComponent<Camera>();
    other->depth = -10;
    EXPECT_EQ(Camera::main(), nullptr);
    auto* named = GameObject::Create("Main Camera")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), named);
    auto* tagged = GameObject::Create("Cam2");
    tagged->SetTag("MainCamera");
    auto* tc = tagged->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), tc);
    tc->SetEnabled(false);
    EXPECT_EQ(Camera::main(), named);
    auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], other);  // lower depth draws first
}

TEST(MeshBuilder, ShapesHaveTheirDocumentedSizeAndOutwardFaces) {
    struct Case {
        const char* shape;
        Vec3 size;
        Vec3 extent;  // expected bounds size
        bool convex;
    } cases[] = {
        {"box", {2, 3, 4}, {2, 3, 4}, true},
        {"sphere", {2, 9, 9}, {2, 2, 2}, true},
        {"cylinder", {2, 5, 9}, {2, 5, 2}, true},
        {"cone", {2, 3, 9}, {2, 3, 2}, true},
        {"capsule", {1, 4, 9}, {1, 4, 1}, true},
        {"torus", {6, 1, 9}, {6, 6, 1}, false},
        {"plane", {10, 0, 4}, {10, 0, 4}, false},
        {"quad", {2, 0, 2}, {2, 0, 2}, false},
        {"wedge", {2, 2, 4}, {2, 2, 4}, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.shape);
        auto m = MeshBuilder::Shape(c.shape, c.size, Vec3(1, 2, 3), 16);
        ASSERT_NE(m, nullptr);
        ASSERT_FALSE(m->indices.empty());
        Vec3 ext = m->bounds().max - m->bounds().min;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(ext[i], c.extent[i], 0.02f * std::max(1.f, c.extent[i]));
        EXPECT_NEAR(m->bounds().center().x, 1, 1e-3f);  // offset moves the centre
        Vec3 centre = m->bounds().center();
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            const Vertex& a = m->vertices[m->indices[i]];
            const Vertex& b = m->vertices[m->indices[i + 1]];
            const Vertex& d = m->vertices[m->indices[i + 2]];
            Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            if (glm::length(face) < 1e-7f) continue;
            // Front faces are clockwise seen from outside: their cross product points outwards.
            EXPECT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.f);
            if (c.convex) {
                EXPECT_GT(glm::dot(face, (a.position + b.position + d.position) / 3.f - centre), -1e-4f);
            }
        }
    }
    EXPECT_EQ(MeshBuilder::Shape("teapot", Vec3(1), Vec3(0), 16), nullptr);
    // Planes face up; the torus ring faces +Z.
    EXPECT_GT(MeshBuilder::Plane(1, 1)->vertices[0].normal.y, 0.99f);
}

TEST(TerrainMeshTest, CoarserLevelsKeepTheEdgesAndHeights) {
    int res = 65;
    std::vector<float> h(size_t(res) * res);
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x) h[size_t(z) * res + x] = float(x) * 0.5f + float(z);
    TerrainSource src;
    src.size = {128, 100, 128};
    src.resolution = res;
    src.heights = &h;
    TerrainMesh tm;
    tm.Build(src);
    ASSERT_EQ(tm.chunks().size(), 4u);  // 64 quads per side in 32-quad chunks
    size_t prev = SIZE_MAX;
    for (int level = 0; level < TerrainMesh::kLevels; ++level) {
        Mesh& m = tm.LevelMesh(tm.chunks()[3], level);
        EXPECT_LT(m.triangleCount(), prev);
        prev = m.triangleCount();
        // Heights are those of the samples: the chunk's far corner (x = z = 64) is at 32 + 64.
        bool cornerFound = false;
        for (auto& v : m.vertices)
            if (std::fabs(v.position.x - 128) < 1e-3f && std::fabs(v.position.z - 128) < 1e-3f &&
                std::fabs(v.position.y - 96) < 1e-3f)
                cornerFound = true;
        EXPECT_TRUE(cornerFound) << "level " << level;
    }
    auto& c = tm.chunks()[0];
    EXPECT_EQ(tm.LevelFor(c, 0.f, 1.f), 0);
    EXPECT_GT(tm.LevelFor(c, 2000.f, 1.f), tm.LevelFor(c, 100.f, 1.f));
    // Bad data: no chunks, no crash.
    std::vector<float> tooShort(10);
    src.heights = &tooShort;
    tm.Build(src);
    EXPECT_TRUE(tm.empty());
}

TEST_F(Headless, SharedMaterialsDetachOnFirstInstanceAccess) {
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->materialName = b->materialName = "test/water";
    a->color = Color(0, 0, 1, 1);
    auto shared = Material::Shared("test/water");
    EXPECT_EQ(a->sharedMaterial(), shared);
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_EQ(shared->color, Color(0, 0, 1, 1));  // the first user defined it
    // Scrolling the shared material moves both.
    shared->SetTextureOffset("_DistortTex", {0.25f, 0.5f});
    EXPECT_EQ(b->sharedMaterial()->GetTextureOffset("_DistortTex"), Vec2(0.25f, 0.5f));
    // Asking for its own material gives A a copy; B keeps the shared one.
    Material* own = a->material();
    EXPECT_NE(own, shared.get());
    own->SetColor("_Color", Color(1, 0, 0, 0.5f));
    own->SetTextureScale("_MainTex", {2, 3});
    EXPECT_EQ(shared->color, Color(0, 0, 1, 1));
    EXPECT_EQ(a->material(), own);  // once detached it stays the same instance
    EXPECT_TRUE(own->isTransparent());
    EXPECT_EQ(own->mainTextureScale(), Vec2(2, 3));
    EXPECT_EQ(own->GetTextureOffset("_DistortTex"), Vec2(0.25f, 0.5f));
    // Unknown properties read back neutral values.
    EXPECT_EQ(own->GetTextureOffset("_Nothing"), Vec2(0.f));
    EXPECT_EQ(own->GetTextureScale("_Nothing"), Vec2(1.f));
}

TEST_F(Headless, ParticleEmissionLifetimeAndSpace) {
    auto* go = GameObject::Create("Dust");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->startLifetime = {10, 10};
    ps->startSpeed = {0, 0};
    ps->emissionRate = 30;
    ps->simulationSpace = "world";
    Frames(60);  // one second
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    // Emission off: the live ones stay, no new ones.
    ps->SetEmissionEnabled(false);
    Frames(30);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    // World-space particles stay behind when the emitter moves; local ones follow it.
    Vec3 before = ps->particles()[0].position;
    go->transform()->SetPosition({100, 0, 0});
    Frames(1);
    EXPECT_EQ(ps->particles()[0].position, before);
    // A burst, then every particle dies at the end of its lifetime.
    ps->Clear();
    ps->startLifetime = {0.5f, 0.5f};
    ps->Emit(12);
    EXPECT_EQ(ps->particleCount(), 12);
    Frames(35);
    EXPECT_EQ(ps->particleCount(), 0);
    // The cap holds.
    ps->maxParticles = 5;
    ps->Emit(50);
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(Headless, ParticlesFallWithGravityAndFreezeWhenPaused) {
    auto* ps = GameObject::Create("Spray")->AddComponent<ParticleSystem>();
    ps->enableEmission = false;
    ps->startSpeed = {0, 0};
    ps->startLifetime = {5, 5};
    ps->gravityModifier = 1;
    ps->simulationSpace = "world";
    ps->Emit(1);
    Frames(60);
    // About half of g·t² after one second.
    EXPECT_NEAR(ps->particles()[0].position.y, -4.9f, 0.2f);
    ps->Pause();
    float y = ps->particles()[0].position.y;
    Frames(10);
    EXPECT_EQ(ps->particles()[0].position.y, y);
    ps->Play();
    Frames(1);
    EXPECT_LT(ps->particles()[0].position.y, y);
}

TEST_F(Headless, OneShotSystemsStopAndLoopingOnesBurstEachCycle) {
    auto* ps = GameObject::Create("Boom")->AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->duration = 0.5f;
    ps->emissionRate = 0;
    ps->burstCount = 20;
    ps->startLifetime = {0.2f, 0.2f};
    Frames(2);
    EXPECT_EQ(ps->particleCount(), 20);
    Frames(60);
    EXPECT_TRUE(ps->isStopped());
    ps->looping = true;
    ps->startLifetime = {5, 5};
    ps->Play();
    Frames(61);  // a bit more than two cycles of 0.5 s
    EXPECT_EQ(ps->particleCount(), 60);
}

TEST(TerrainMeshTest, SurfaceFacesUpAndSkirtsFaceOutwards) {
    int res = 33;
    std::vector<float> h(size_t(res) * res, 5.f);
    TerrainSource src;
    src.size = {64, 10, 64};
    src.resolution = res;
    src.heights = &h;
    TerrainMesh tm;
    tm.Build(src);
    ASSERT_EQ(tm.chunks().size(), 1u);
    Mesh& m = tm.LevelMesh(tm.chunks()[0], 1);
    Vec3 centre(32, 5, 32);
    int up = 0, out = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
             c = m.vertices[m.indices[i + 2]].position;
        Vec3 f = glm::cross(b - a, c - a);
        if (glm::length(f) < 1e-6f) continue;
        if (std::fabs(f.y) > 1e-4f) {
            EXPECT_GT(f.y, 0.f);  // the ground is seen from above
            ++up;
        } else {
            Vec3 mid = (a + b + c) / 3.f - centre;
            EXPECT_GT(glm::dot(Vec3(f.x, 0, f.z), Vec3(mid.x, 0, mid.z)), 0.f);
            ++out;
        }
    }
    EXPECT_GT(up, 0);
    EXPECT_GT(out, 0);
}

TEST(TextureTest, CorruptOrMissingImagesGiveNoTextureAndALoggedError) {
    const uint8_t garbage[] = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5};
    Log::ClearLastError();
    EXPECT_EQ(Texture::FromMemory(garbage, sizeof garbage, "broken"), nullptr);
    EXPECT_NE(Log::LastError().find("broken"), std::string::npos);
    EXPECT_EQ(Texture::LoadFile("/nonexistent/dir/x.png", "absent"), nullptr);
    // A tiny file whose header claims 16384 x 16384 pixels is refused before decoding.
    std::vector<uint8_t> png;
    const uint8_t px[4] = {255, 0, 0, 255};
    stbi_write_png_to_func([](void* ctx, void* d, int n) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(d), static_cast<uint8_t*>(d) + n);
    }, &png, 1, 1, 4, px, 4);
    ASSERT_GT(png.size(), 24u);
    ASSERT_NE(Texture::FromMemory(png.data(), png.size(), "tiny"), nullptr);
    for (int i : {16, 20}) png[i] = 0, png[i + 1] = 0, png[i + 2] = 0x40, png[i + 3] = 0;  // IHDR width, height
    Log::ClearLastError();
    EXPECT_EQ(Texture::FromMemory(png.data(), png.size(), "bomb"), nullptr);
    EXPECT_NE(Log::LastError().find("larger"), std::string::npos) << Log::LastError();
    // A pixel buffer of the wrong size becomes a 1x1 white image instead of reading past it.
    Texture t(4, 4, std::vector<uint8_t>(7, 0), "short");
    EXPECT_EQ(t.width(), 1);
    EXPECT_EQ(t.GetPixel(0, 0), Color::White());
}

TEST_F(Headless, LocalParticlesFollowTheEmitterAndChangeOverTheirLife) {
    auto* go = GameObject::Create("Exhaust");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->enableEmission = false;
    ps->startSpeed = {0, 0};
    ps->startLifetime = {2, 2};
    ps->startSize = {1, 1};
    ps->endSizeMultiplier = 3;
    ps->startColor = Color(1, 1, 1, 1);
    ps->colorOverLifetime = {Color(1, 0, 0, 1), Color(0, 0, 1, 0)};
    ps->shapeType = "point";
    ps->Emit(1);
    auto quad = [&](Vec3& centre, float& width, Vec4& colour) {
        std::vector<Vertex> v;
        std::vector<uint32_t> i;
        ps->BuildQuads(Vec3(0, 0, -10), Vec3(1, 0, 0), Vec3(0, 1, 0), v, i);
        ASSERT_EQ(v.size(), 4u);
        centre = (v[0].position + v[2].position) * 0.5f;
        width = glm::length(v[1].position - v[0].position);
        colour = v[0].color;
    };
    Vec3 c;
    float w0, w1;
    Vec4 col0, col1;
    quad(c, w0, col0);
    EXPECT_NEAR(c.x, 0, 1e-4f);
    go->transform()->SetPosition({5, 0, 0});
    Frames(60);  // half its life
    quad(c, w1, col1);
    EXPECT_NEAR(c.x, 5, 1e-3f);  // simulated in the emitter's space: it moved along
    EXPECT_NEAR(w0, 1.f, 0.05f);
    EXPECT_NEAR(w1, 2.f, 0.1f);  // halfway from 1x to 3x
    EXPECT_GT(col0.x, 0.95f);
    EXPECT_NEAR(col1.x, 0.5f, 0.05f);
    EXPECT_NEAR(col1.z, 0.5f, 0.05f);
    EXPECT_NEAR(col1.w, 0.5f, 0.05f);
}

// Height grids beyond the documented size are refused (46341 squared overflows an int).
TEST(TerrainSize, OversizedGridsAreRefused) {
    Terrain t;
    t.SetHeights(std::vector<float>(4, 1.f), 46341);
    EXPECT_TRUE(t.heights.empty() || t.heights.size() != 4u);
    t.SetHeights(std::vector<float>(9, 2.f), 3);
    EXPECT_EQ(t.resolution, 3);
    EXPECT_EQ(t.heights.size(), 9u);
}
