// Foliage: thousands of copies drawn by cell, the detailed mesh near the camera and the cheap
// one further out, thinned out there by the density, none beyond the draw distance, and a
// copy hidden while its body object is inactive.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Foliage.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "gl_fixture.h"

using namespace wf;

namespace {
std::shared_ptr<Mesh> Coloured(Vec4 c) {
    auto m = MeshBuilder::Box(Vec3(1.f));
    for (Vertex& v : m->vertices) v.color = c;
    m->MarkDirty();
    return m;
}
}  // namespace

TEST_F(GlFixture, FoliageDrawsNearAndFarCopiesAndHidesThoseWhoseBodyIsInactive) {
    ASSERT_TRUE(Load({{"settings", {{"render", {{"ambient", {1, 1, 1}}, {"sunIntensity", 0}}}}},
                      {"objects", {CameraObject()}}}));
    GameObject* body = GameObject::Create("Body");
    struct Case {
        const char* what;
        float z, density, drawDistance;
        bool bodyActive;
        int red, blue;  // expected at the centre: 1 lit, 0 dark
    } cases[] = {
        {"near: the detailed mesh", 20, 1, 500, true, 1, 0},
        {"its body inactive: hidden", 20, 1, 500, false, 0, 0},
        {"far: the cheap mesh", 80, 1, 500, true, 0, 1},
        {"far and thinned out to nothing", 80, 0, 500, true, 0, 0},
        {"near stays whole whatever the density", 20, 0, 500, true, 1, 0},
        {"beyond the draw distance", 80, 1, 40, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* holder = GameObject::Create("Forest");
        auto* f = holder->AddComponent<Foliage>();
        f->SetKinds({{Coloured({1, 0, 0, 1}), Coloured({0, 0, 1, 1})}});
        f->nearDistance = 30.f;
        f->cellSize = 16.f;
        f->farDensity = c.density;
        f->drawDistance = c.drawDistance;
        // One copy straight ahead, big enough to fill the centre of the view.
        Foliage::Plant p;
        p.position = {0, 0, c.z};
        p.scale = Vec3(c.z * 0.4f);
        p.body = body;
        f->Add(p);
        body->SetActive(c.bodyActive);
        Snap();
        auto px = At(kW / 2, kH / 2);
        EXPECT_EQ(px.r > 128, c.red == 1) << "red " << px.r;
        EXPECT_EQ(px.b > 128, c.blue == 1) << "blue " << px.b;
        DestroyImmediate(holder);
    }
}
