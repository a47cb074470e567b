// Forests: the tree meshes are sound solids, and on the real maps the forests are dense, keep
// clear of the mission places, and every tree drawn has a body to strike.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Foliage.h"
#include "engine/render/Mesh.h"
#include "game/core/MissionLaunch.h"
#include "game/world/MapBuilder.h"
#include "game/world/TreeMeshes.h"

using namespace wf;
using nlohmann::json;

namespace {
// Every edge of a closed surface is shared by exactly two triangles that run along it in
// opposite directions (vertices welded by position: seams carry their own normals).
void ExpectClosedAndOutward(const Mesh& m) {
    auto key = [](Vec3 p) {
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    };
    std::map<std::tuple<long, long, long>, int> weld;
    std::vector<int> id(m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) id[i] = weld.try_emplace(key(m.vertices[i].position), int(weld.size())).first->second;
    std::map<std::pair<int, int>, int> edges;  // directed edge -> uses
    double volume = 0.0;
    for (size_t k = 0; k + 2 < m.indices.size(); k += 3) {
        const Vertex& a = m.vertices[m.indices[k]];
        const Vertex& b = m.vertices[m.indices[k + 1]];
        const Vertex& c = m.vertices[m.indices[k + 2]];
        Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        ASSERT_GT(glm::length(face), 1e-9f) << "a degenerate triangle " << k / 3;
        EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.f) << "triangle " << k / 3 << " wound against its normals";
        volume += glm::dot(a.position, glm::cross(b.position, c.position)) / 6.0;
        for (int e = 0; e < 3; ++e) ++edges[{id[m.indices[k + e]], id[m.indices[k + (e + 1) % 3]]}];
    }
    int open = 0;
    for (auto& [e, uses] : edges) {
        auto back = edges.find({e.second, e.first});
        if (uses != 1 || back == edges.end() || back->second != 1) ++open;
    }
    EXPECT_EQ(open, 0) << "edges not shared by exactly two opposite triangles";
    EXPECT_GT(volume, 0.0) << "the surface faces inwards";
}
}  // namespace

TEST(TreeMeshes, AreClosedOutwardSolidsWithUnitNormalsStandingOnTheOrigin) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        float crown;
    } cases[] = {
        {"pine", TreeMeshes::Pine(true), TreeMeshes::kPineCrown},
        {"pine far", TreeMeshes::Pine(false), TreeMeshes::kPineCrown},
        {"broadleaf", TreeMeshes::Broadleaf(true), TreeMeshes::kBroadleafCrown},
        {"broadleaf far", TreeMeshes::Broadleaf(false), TreeMeshes::kBroadleafCrown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.mesh, nullptr);
        ASSERT_FALSE(c.mesh->indices.empty());
        for (const Vertex& v : c.mesh->vertices) {
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
            EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
        }
        ExpectClosedAndOutward(*c.mesh);
        // About a metre tall on the origin, no wider than the crown the collision shape assumes.
        const Bounds& b = c.mesh->bounds();
        EXPECT_NEAR(b.max.y, 0.95f, 0.1f);
        EXPECT_GE(b.min.y, -1e-4f);
        EXPECT_LE(std::max(b.max.x, b.max.z), c.crown * 1.2f);
    }
    EXPECT_LT(TreeMeshes::Pine(false)->triangleCount() * 3, TreeMeshes::Pine(true)->triangleCount())
        << "the far pine is not cheaper";
    EXPECT_LT(TreeMeshes::Broadleaf(false)->triangleCount() * 2, TreeMeshes::Broadleaf(true)->triangleCount())
        << "the far broadleaf is not cheaper";
}

class MapForests : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        EngineOptions o;
        o.inMemoryPrefs = true;
        Engine::Init(o);
        MissionLaunch::noTutorial = true;
        ASSERT_TRUE(SceneManager::LoadSceneNow(GetParam()));
        Engine::Frame(1.f / 60.f);
        builder = GameObject::Find("World")->GetComponent<MapBuilder>();
        ASSERT_NE(builder, nullptr);
        GameObject* trees = GameObject::Find("Trees");
        ASSERT_NE(trees, nullptr);
        foliage = trees->GetComponent<Foliage>();
        ASSERT_NE(foliage, nullptr);
        auto text = Resources::LoadText(builder->layout);
        ASSERT_TRUE(text);
        layout = json::parse(*text);
    }
    void TearDown() override { Engine::Shutdown(); }
    MapBuilder* builder = nullptr;
    Foliage* foliage = nullptr;
    json layout;
};

TEST_P(MapForests, DenseSolidAndClearOfTheMissionPlaces) {
    // Every copy drawn stands on a solid body at its foot, wide enough for its crown.
    std::vector<Vec2> at;
    for (const Foliage::Plant& p : foliage->plants()) {
        GameObject* body = p.body.get();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->layer(), 9);
        auto* cap = body->GetComponent<CapsuleCollider>();
        ASSERT_NE(cap, nullptr);
        EXPECT_LT(glm::length(body->transform()->position() - p.position), 0.01f);
        EXPECT_GE(cap->radius(), p.scale.x * (p.kind == 0 ? TreeMeshes::kPineCrown : TreeMeshes::kBroadleafCrown) * 0.9f);
        EXPECT_NEAR(cap->height(), p.scale.y, 0.01f);
        at.push_back({p.position.x, p.position.z});
    }
    // Dense: at least one tree per 150 m² in the inner half of every compact forest (a
    // forest of trees 25 m apart reads as a scatter, not a forest).
    int compact = 0;
    for (const json& f : layout["forests"]) {
        const float radius = f["radius"].get<float>();
        if (radius > 300.f) continue;  // the countryside's scattered trees
        ++compact;
        const Vec2 c(f["center"][0].get<float>(), f["center"][1].get<float>());
        const float inner = radius * 0.5f;
        int inside = 0;
        for (Vec2 p : at)
            if (glm::length(p - c) < inner) ++inside;
        const float area = 3.14159f * inner * inner;
        EXPECT_GT(float(inside), area / 150.f) << "forest at " << c.x << ", " << c.y << ": " << inside << " trees";
    }
    EXPECT_GE(compact, 3);
    // No tree in the clearing of a mission place or a pad.
    for (auto it = layout["places"].begin(); it != layout["places"].end(); ++it) {
        const Vec2 c((*it)[0].get<float>(), (*it)[it->size() == 3 ? 2 : 1].get<float>());
        for (Vec2 p : at) EXPECT_GT(glm::length(p - c), 18.f) << "a tree at " << p.x << ", " << p.y << " in " << it.key();
    }
}

INSTANTIATE_TEST_SUITE_P(BothMaps, MapForests, ::testing::Values("FreeFlight1", "FreeFlight2"));
