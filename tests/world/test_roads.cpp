// Road surfaces: one strip per road that follows the ground, with no steps or gaps at the
// bends, facing up, left out over water, and streets that run into a road meet its surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/MapBuilder.h"
#include "game/core/MissionLaunch.h"

using namespace wf;

namespace {
using Ground = std::function<float(float, float)>;

bool InTriangleXZ(Vec2 p, Vec3 a, Vec3 b, Vec3 c) {
    auto cross = [](Vec2 o, Vec2 u, Vec2 v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    Vec2 A(a.x, a.z), B(b.x, b.z), C(c.x, c.z);
    float d1 = cross(A, B, p), d2 = cross(B, C, p), d3 = cross(C, A, p);
    bool neg = d1 < -1e-4f || d2 < -1e-4f || d3 < -1e-4f, pos = d1 > 1e-4f || d2 > 1e-4f || d3 > 1e-4f;
    return !(neg && pos);
}

// Whether some triangle of the mesh (in world space through `m`) covers x, z.
bool Covers(const Mesh& mesh, const Mat4& m, Vec2 p) {
    for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        Vec3 a = Vec3(m * Vec4(mesh.vertices[mesh.indices[k]].position, 1));
        Vec3 b = Vec3(m * Vec4(mesh.vertices[mesh.indices[k + 1]].position, 1));
        Vec3 c = Vec3(m * Vec4(mesh.vertices[mesh.indices[k + 2]].position, 1));
        if (InTriangleXZ(p, a, b, c)) return true;
    }
    return false;
}

// What every road mesh must be: finite, unit normals pointing up, triangles wound as their
// normals say, and each vertex just above the ground.
void CheckSurface(const Mesh& mesh, const Ground& ground, float lift) {
    ASSERT_FALSE(mesh.indices.empty());
    for (const Vertex& v : mesh.vertices) {
        ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
        EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-3f);
        EXPECT_GT(v.normal.y, 0.5f) << "a road surface facing sideways or down";
        const float above = v.position.y - ground(v.position.x, v.position.z);
        EXPECT_GT(above, lift - 0.02f) << "sunk into the ground at " << v.position.x << ", " << v.position.z;
        EXPECT_LT(above, lift + 0.6f) << "floating at " << v.position.x << ", " << v.position.z;
    }
    for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        const Vertex& a = mesh.vertices[mesh.indices[k]];
        const Vertex& b = mesh.vertices[mesh.indices[k + 1]];
        const Vertex& c = mesh.vertices[mesh.indices[k + 2]];
        Vec3 f = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(f) < 1e-6f) continue;
        EXPECT_GT(glm::dot(f, a.normal + b.normal + c.normal), 0.f) << "triangle " << k / 3 << " wound backwards";
    }
}

// The highest triangle of the mesh over x, z: its height and its u there.
bool TopAt(const Mesh& mesh, const Mat4& m, Vec2 p, float& y, float& u) {
    bool found = false;
    for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        const Vertex& va = mesh.vertices[mesh.indices[k]];
        const Vertex& vb = mesh.vertices[mesh.indices[k + 1]];
        const Vertex& vc = mesh.vertices[mesh.indices[k + 2]];
        Vec3 a = Vec3(m * Vec4(va.position, 1)), b = Vec3(m * Vec4(vb.position, 1)), c = Vec3(m * Vec4(vc.position, 1));
        float det = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::abs(det) < 1e-9f) continue;
        float l1 = ((b.z - c.z) * (p.x - c.x) + (c.x - b.x) * (p.y - c.z)) / det;
        float l2 = ((c.z - a.z) * (p.x - c.x) + (a.x - c.x) * (p.y - c.z)) / det;
        float l3 = 1.f - l1 - l2;
        if (l1 < -1e-4f || l2 < -1e-4f || l3 < -1e-4f) continue;
        float h = l1 * a.y + l2 * b.y + l3 * c.y;
        if (!found || h > y) {
            y = h;
            u = l1 * va.uv.x + l2 * vb.uv.x + l3 * vc.uv.x;
            found = true;
        }
    }
    return found;
}

struct RoadCase {
    const char* name;
    std::vector<Vec2> centre;
    Ground ground;
};
}  // namespace

TEST(RoadMesh, FollowsTheGroundWithoutStepsOrGapsAndStopsAtTheWater) {
    const float width = 10.f, lift = 0.15f;
    const Ground flat = [](float, float) { return 5.f; };
    const Ground hill = [](float x, float z) { return 10.f + 8.f * std::sin(z * 0.02f) + 0.05f * x; };
    // A beach: flat and dry to x = 90, then sloping under the water (at 0) from x = 101 on.
    const Ground coast = [](float x, float) { return x < 90.f ? 4.f : 4.f - 0.35f * (x - 90.f); };
    const std::vector<RoadCase> cases = {
        {"straight", {{0, 0}, {0, 300}}, flat},
        {"right angle", {{0, 0}, {0, 100}, {100, 100}}, flat},
        {"hairpin", {{0, 0}, {0, 80}, {20, 80}, {20, 0}}, hill},
        {"zigzag over a hill", {{0, 0}, {40, 60}, {0, 120}, {40, 180}, {0, 240}}, hill},
        {"to the sea", {{0, 50}, {200, 50}}, coast},
    };
    for (const RoadCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        auto road = MapBuilder::RoadMesh(rc.centre, width, lift, rc.ground, 0.f);
        ASSERT_NE(road, nullptr);
        CheckSurface(*road, rc.ground, lift);
        // The centre line and both shoulders are covered all the way, bends included, except
        // over the water.
        for (size_t i = 0; i + 1 < rc.centre.size(); ++i) {
            Vec2 a = rc.centre[i], b = rc.centre[i + 1];
            Vec2 t = glm::normalize(b - a), side(t.y, -t.x);
            for (float s = 0.f; s <= glm::length(b - a); s += 1.f) {
                for (float off : {0.f, -0.45f * width, 0.45f * width}) {
                    Vec2 p = a + t * s + side * off;
                    const bool wet = rc.ground(p.x, p.y) < 0.f;
                    if (wet && rc.ground(p.x - 8.f, p.y) < 0.f) {
                        EXPECT_FALSE(Covers(*road, Mat4(1.f), p)) << "road over the sea at " << p.x << ", " << p.y;
                    } else if (!wet) {
                        EXPECT_TRUE(Covers(*road, Mat4(1.f), p)) << "gap at " << p.x << ", " << p.y;
                    }
                }
            }
        }
    }
    EXPECT_EQ(MapBuilder::RoadMesh({{0, 0}}, width, lift, flat, 0.f), nullptr) << "a road of one point";
    EXPECT_EQ(MapBuilder::RoadMesh({{300, 0}, {400, 0}}, width, lift, coast, 0.f), nullptr) << "all under water";
}

class MapRoads : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        EngineOptions o;
        o.inMemoryPrefs = true;
        Engine::Init(o);
        MissionLaunch::noTutorial = true;  // the map without the first-start lesson
        ASSERT_TRUE(SceneManager::LoadSceneNow(GetParam()));
        Engine::Frame(1.f / 60.f);
        builder = GameObject::Find("World")->GetComponent<MapBuilder>();
        ASSERT_NE(builder, nullptr);
    }
    void TearDown() override { Engine::Shutdown(); }
    // Calls `fn(road, other, end, foot, t)` for every end of a road (bridge ends left out)
    // within the other road's half width of its centre line, `foot` the nearest point of
    // that centre line and `t` where it lies on its segment (0 or 1: at a corner or an end).
    int ForEachEndOnARoad(
        const std::function<void(const MapBuilder::RoadLine&, const MapBuilder::RoadLine&, Vec2, Vec2, float)>& fn) {
        int found = 0;
        const auto& lines = builder->roadLines();
        for (size_t r = 0; r < lines.size(); ++r)
            for (Vec2 end : {lines[r].points.front(), lines[r].points.back()}) {
                if (builder->GroundY(end.x, end.y) < 0.5f) continue;  // a bridge end
                for (size_t o = 0; o < lines.size(); ++o) {
                    if (o == r) continue;
                    const auto& pts = lines[o].points;
                    for (size_t i = 0; i + 1 < pts.size(); ++i) {
                        Vec2 a = pts[i], b = pts[i + 1], ab = b - a;
                        float t = std::clamp(glm::dot(end - a, ab) / std::max(1e-6f, glm::dot(ab, ab)), 0.f, 1.f);
                        Vec2 q = a + ab * t;
                        if (glm::length(end - q) > lines[o].width * 0.5f) continue;
                        ++found;
                        fn(lines[r], lines[o], end, q, t);
                    }
                }
            }
        return found;
    }
    MapBuilder* builder = nullptr;
};

// On the real maps: every road surface is sound, and a street or road that ends on another
// road's centre line ends on its surface (the junction is closed).
TEST_P(MapRoads, SurfacesAreSoundAndJunctionsMeet) {
    const Ground ground = [&](float x, float z) { return builder->GroundY(x, z); };
    std::vector<std::pair<const Mesh*, Mat4>> surfaces;
    for (MeshFilter* f : FindObjectsOfType<MeshFilter>()) {
        if (f->gameObject()->name() != "Surface") continue;
        const Mesh* m = f->mesh().get();
        ASSERT_NE(m, nullptr);
        SCOPED_TRACE(f->transform()->parent()->gameObject()->name());
        CheckSurface(*m, ground, 0.1f);
        surfaces.push_back({m, f->transform()->localToWorldMatrix()});
    }
    ASSERT_GT(surfaces.size(), 5u);
    auto covered = [&](Vec2 p) {
        for (auto& [m, mat] : surfaces)
            if (Covers(*m, mat, p)) return true;
        return false;
    };
    const int junctions = ForEachEndOnARoad([&](const MapBuilder::RoadLine& r, const MapBuilder::RoadLine& o, Vec2 end,
                                                Vec2 q, float) {
        // The stretch between the end and the other road's centre is paved.
        for (float k = 0.f; k <= 1.f; k += 0.1f)
            EXPECT_TRUE(covered(end + (q - end) * k)) << r.name << " does not meet " << o.name << " near " << end.x << ", " << end.y;
    });
    EXPECT_GT(junctions, 3) << "no junctions found: the check did not run";
}

// Where another road joins, the edge lines break across its mouth (u keeps clear of them)
// while the rest of the road keeps them, and the surface stays whole at the breaks.
TEST(RoadMesh, EdgeLinesBreakAcrossTheMouthsOnly) {
    const Ground flat = [](float, float) { return 2.f; };
    const float width = 10.f;
    struct Case {
        const char* name;
        std::vector<Vec2> centre;
        Vec2 mouth;  // metres along
    } cases[] = {
        {"straight", {{0, 0}, {0, 200}}, {93.f, 107.f}},
        {"at a bend", {{0, 0}, {0, 100}, {100, 100}}, {92.f, 108.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto road = MapBuilder::RoadMesh(c.centre, width, 0.1f, flat, 0.f, {c.mouth});
        ASSERT_NE(road, nullptr);
        CheckSurface(*road, flat, 0.1f);
        float s = 0.f;
        for (size_t i = 0; i + 1 < c.centre.size(); ++i) {
            Vec2 a = c.centre[i], b = c.centre[i + 1];
            Vec2 t = glm::normalize(b - a), side(t.y, -t.x);
            for (float k = 0.5f; k < glm::length(b - a); k += 1.f) {
                const float along = s + k;
                for (float off : {-0.47f, 0.47f}) {
                    float y = 0.f, u = 0.f;
                    ASSERT_TRUE(TopAt(*road, Mat4(1.f), a + t * k + side * (off * width), y, u)) << "gap at " << along;
                    const bool inMouth = along > c.mouth.x + 1.f && along < c.mouth.y - 1.f;
                    const bool clearOfIt = along < c.mouth.x - 6.f || along > c.mouth.y + 6.f;  // the bend's mitre
                    if (inMouth) {
                        EXPECT_TRUE(u > MapBuilder::kMouthU0 - 0.01f && u < MapBuilder::kMouthU1 + 0.01f) << along;
                    }
                    if (clearOfIt) {
                        EXPECT_TRUE(u < 0.05f || u > 0.95f) << "edge line missing at " << along;
                    }
                }
            }
            s += glm::length(b - a);
        }
    }
}

// On the real maps, at every junction one surface lies clearly on top (no flicker), and its
// edge lines do not run across the other road's mouth.
TEST_P(MapRoads, JunctionsHaveOneRoadOnTopWithItsEdgeLinesBroken) {
    struct Surface {
        const Mesh* mesh;
        Mat4 m;
    };
    std::vector<Surface> surfaces;
    for (MeshFilter* f : FindObjectsOfType<MeshFilter>())
        if (f->gameObject()->name() == "Surface") surfaces.push_back({f->mesh().get(), f->transform()->localToWorldMatrix()});
    const int junctions = ForEachEndOnARoad(
        [&](const MapBuilder::RoadLine& r, const MapBuilder::RoadLine& o, Vec2, Vec2 q, float t) {
            if (t <= 0.f || t >= 1.f) return;  // end to end, not a junction
            SCOPED_TRACE(r.name + " into " + o.name);
            const float reach = 0.45f * std::min(r.width, o.width);
            for (int k = 0; k < 8; ++k) {
                float ang = 6.2831853f * float(k) / 8.f;
                Vec2 p = q + Vec2(std::cos(ang), std::sin(ang)) * reach;
                std::vector<std::pair<float, float>> tops;  // height, u
                for (auto& sf : surfaces) {
                    float y = 0.f, u = 0.f;
                    if (TopAt(*sf.mesh, sf.m, p, y, u)) tops.push_back({y, u});
                }
                std::sort(tops.begin(), tops.end(), [](auto& x, auto& z) { return x.first > z.first; });
                ASSERT_FALSE(tops.empty()) << "a hole at " << p.x << ", " << p.y;
                if (tops.size() > 1) {
                    EXPECT_GT(tops[0].first - tops[1].first, 0.03f) << "flickers at " << p.x << ", " << p.y;
                }
                EXPECT_TRUE(tops[0].second > 0.09f && tops[0].second < 0.91f)
                    << "an edge line across the junction at " << p.x << ", " << p.y << " (u " << tops[0].second << ")";
            }
        });
    EXPECT_GT(junctions, 3);
}

INSTANTIATE_TEST_SUITE_P(BothMaps, MapRoads, ::testing::Values("FreeFlight1", "FreeFlight2"));
