// The solid ground is the ground that is drawn: a downward ray onto a terrain's collider,
// the terrain's sampled height and the drawn terrain mesh agree everywhere, also inside
// cells whose four corners do not lie in one plane (where the two ways of cutting a cell
// into triangles are metres apart).
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/TerrainMesh.h"
#include "engine/terrain/Terrain.h"
#include "game/core/MissionLaunch.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/support/HeadlessEngine.h"

using namespace wf;

namespace {

// Height of the solid ground under (x, z) in world metres, from a ray cast straight down
// onto the terrain's own collider (nothing else in the scene can get in the way).
bool ColliderHeight(Terrain* t, float x, float z, float& y) {
    auto* c = t->gameObject()->GetComponent<TerrainCollider>();
    if (!c) return false;
    RaycastHit hit;
    float top = t->transform()->position().y + t->size.y + 50.f;
    if (!c->Raycast({x, top, z}, {0, -1, 0}, hit, t->size.y + 500.f)) return false;
    y = hit.point.y;
    return true;
}

// Height of the drawn full-detail mesh under (x, z) in world metres: the surface triangle
// of the chunk that holds the point, interpolated (skirts are vertical and never hold one).
class DrawnGround {
public:
    explicit DrawnGround(Terrain* t) : t_(t) {
        t->EnsureGenerated();
        TerrainSource src;
        src.size = t->size;
        src.resolution = t->resolution;
        src.heights = &t->heights;
        mesh_.Build(src);
    }
    bool Height(float x, float z, float& y) {
        Vec3 o = t_->transform()->position();
        float lx = x - o.x, lz = z - o.z;
        float chunkX = TerrainMesh::kChunkQuads * mesh_.spacingX(), chunkZ = TerrainMesh::kChunkQuads * mesh_.spacingZ();
        for (auto& c : mesh_.chunks()) {
            float x0 = c.x0 * mesh_.spacingX(), z0 = c.z0 * mesh_.spacingZ();
            if (lx < x0 - 1e-3f || lx > x0 + chunkX + 1e-3f || lz < z0 - 1e-3f || lz > z0 + chunkZ + 1e-3f) continue;
            Mesh& m = mesh_.LevelMesh(c, 0);
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                     d = m.vertices[m.indices[i + 2]].position;
                float area = (b.x - a.x) * (d.z - a.z) - (d.x - a.x) * (b.z - a.z);
                if (std::fabs(area) < 1e-6f) continue;
                float u = ((lx - a.x) * (d.z - a.z) - (d.x - a.x) * (lz - a.z)) / area;
                float v = ((b.x - a.x) * (lz - a.z) - (lx - a.x) * (b.z - a.z)) / area;
                const float e = -1e-5f;
                if (u < e || v < e || u + v > 1.f - e) continue;
                y = o.y + a.y + u * (b.y - a.y) + v * (d.y - a.y);
                return true;
            }
        }
        return false;
    }

private:
    Terrain* t_;
    TerrainMesh mesh_;
};

struct Disagreement {
    int points = 0, off = 0;
    float worst = 0.f;
    std::string where;
    void Add(float x, float z, float solid, float sampled, float drawn, float tolerance) {
        ++points;
        float d = std::max(std::fabs(solid - sampled), std::fabs(drawn - sampled));
        if (d > tolerance) ++off;
        if (d > worst) {
            worst = d;
            std::ostringstream s;
            s << "(" << x << ", " << z << "): collider " << solid << ", sampled " << sampled << ", drawn " << drawn;
            where = s.str();
        }
    }
};

// Compares the three grounds at (x, z).
void Compare(Terrain* t, DrawnGround& drawn, float x, float z, Disagreement& out, float tolerance) {
    float solid = 0.f, mesh = 0.f;
    ASSERT_TRUE(ColliderHeight(t, x, z, solid)) << "no ground under " << x << ", " << z;
    ASSERT_TRUE(drawn.Height(x, z, mesh)) << "nothing drawn under " << x << ", " << z;
    out.Add(x, z, solid, t->WorldHeight(x, z), mesh, tolerance);
}

// Points inside cell (ix, iz): off both diagonals, where the triangle cut shows most.
const float kInCell[][2] = {{0.5f, 0.5f}, {0.25f, 0.7f}, {0.7f, 0.25f}, {0.2f, 0.2f}, {0.8f, 0.8f}, {0.45f, 0.1f}};

}  // namespace

namespace wf::test {

// A small heightfield whose one cell is a steep saddle: two opposite corners 5 m up, the
// other two at the bottom. Cut one way the cell's middle is 5 m high, cut the other way it
// is on the floor. Cells are not square and the terrain does not sit at the origin.
TEST_F(PhysicsTest, SolidGroundOfASaddleCellIsTheDrawnGround) {
    GameObject* go = Object("Terrain", {-37.f, 4.f, 21.f}, 9);
    Terrain* t = go->AddComponent<Terrain>();
    const int res = 5;
    t->size = Vec3(16.f, 50.f, 24.f);  // cells 4 m by 6 m
    std::vector<float> h(size_t(res) * res, 2.f);
    auto at = [&](int x, int z) -> float& { return h[size_t(z) * res + size_t(x)]; };
    at(1, 1) = 7.f;  // saddle cell (1, 1): high at its -x-z and +x+z corners
    at(2, 2) = 7.f;
    at(3, 1) = 6.f;  // a cell beside it leans the other way
    t->SetHeights(h, res);
    go->AddComponent<TerrainCollider>();
    Step();

    DrawnGround drawn(t);
    float sx = t->size.x / float(res - 1), sz = t->size.z / float(res - 1);
    Vec3 o = go->transform()->position();
    Disagreement d;
    for (int iz = 0; iz + 1 < res; ++iz)
        for (int ix = 0; ix + 1 < res; ++ix)
            for (auto& p : kInCell) Compare(t, drawn, o.x + (ix + p[0]) * sx, o.z + (iz + p[1]) * sz, d, 0.02f);
    EXPECT_EQ(d.off, 0) << d.off << " of " << d.points << " points off; worst " << d.worst << " at " << d.where;
    // Which cut it is: the saddle's middle lies on its high diagonal.
    EXPECT_NEAR(t->WorldHeight(o.x + 1.5f * sx, o.z + 1.5f * sz), o.y + 7.f, 0.01f);

    // Bodies rest on that ground too: balls held to a vertical line, dropped from just
    // above the top into both triangles of the saddle cell. On a slope a ball touches its triangle's plane,
    // so its centre is r / cos(slope) above the ground straight under it.
    const float r = 0.3f;
    const float spots[][2] = {{1.3f, 1.7f}, {1.7f, 1.3f}, {3.4f, 1.3f}};
    std::vector<Rigidbody*> balls;
    for (auto& sp : spots) {
        Rigidbody* b = DynamicSphere("Ball", {o.x + sp[0] * sx, o.y + 8.5f, o.z + sp[1] * sz}, r, 1.f);
        b->constraints = FreezePositionX | FreezePositionZ;
        balls.push_back(b);
    }
    StepSeconds(3.f);
    for (Rigidbody* b : balls) {
        Vec3 p = b->transform()->position();
        SCOPED_TRACE(testing::Message() << "ball at " << p.x << ", " << p.z);
        float ground = t->WorldHeight(p.x, p.z);
        // The triangle's own slope (the map normal is smoothed over neighbouring cells).
        const float e = 0.01f;
        Vec3 n = glm::normalize(Vec3(t->WorldHeight(p.x - e, p.z) - t->WorldHeight(p.x + e, p.z), 2.f * e,
                                     t->WorldHeight(p.x, p.z - e) - t->WorldHeight(p.x, p.z + e)));
        EXPECT_NEAR(p.y - ground, r / n.y, 0.03f);
    }
}

}  // namespace wf::test

// The two flight maps: many scattered points plus the cells where the cut matters most.
class MapGround : public ::testing::TestWithParam<const char*> {};

TEST_P(MapGround, SolidGroundIsTheDrawnGround) {
    EngineOptions o = test::HeadlessOptions();
    test::HeadlessEngine engine(o);
    MissionLaunch::noTutorial = true;
    ASSERT_TRUE(SceneManager::LoadSceneNow(GetParam()));
    Engine::Frame(1.f / 60.f);
    ASSERT_FALSE(Terrain::activeTerrains().empty());
    for (Terrain* t : Terrain::activeTerrains()) {
        SCOPED_TRACE(t->gameObject()->name());
        ASSERT_NE(t->gameObject()->GetComponent<TerrainCollider>(), nullptr);
        DrawnGround drawn(t);
        int res = t->resolution;
        float sx = t->size.x / float(res - 1), sz = t->size.z / float(res - 1);
        Vec3 corner = t->transform()->position();
        Disagreement d;
        // Scattered points (a fixed sequence, the same every run).
        uint32_t s = 12345u;
        auto next = [&] {
            s = s * 1664525u + 1013904223u;
            return float(s >> 8) / float(1u << 24);
        };
        for (int i = 0; i < 3000; ++i) {
            float x = corner.x + next() * t->size.x, z = corner.z + next() * t->size.z;
            Compare(t, drawn, x, z, d, 0.03f);
        }
        // The most twisted cells: corners furthest from one plane.
        struct Cell {
            float twist;
            int x, z;
        };
        std::vector<Cell> cells;
        for (int z = 0; z + 1 < res; ++z)
            for (int x = 0; x + 1 < res; ++x) {
                float tw = std::fabs(t->HeightAt(x, z) + t->HeightAt(x + 1, z + 1) - t->HeightAt(x + 1, z) -
                                     t->HeightAt(x, z + 1));
                cells.push_back({tw, x, z});
            }
        size_t keep = std::min<size_t>(200, cells.size());
        std::partial_sort(cells.begin(), cells.begin() + long(keep), cells.end(),
                          [](const Cell& a, const Cell& b) { return a.twist > b.twist; });
        for (size_t i = 0; i < keep; ++i)
            for (auto& p : kInCell)
                Compare(t, drawn, corner.x + (cells[i].x + p[0]) * sx, corner.z + (cells[i].z + p[1]) * sz, d, 0.03f);
        EXPECT_EQ(d.off, 0) << d.off << " of " << d.points << " points off; worst " << d.worst << " m at " << d.where;
        EXPECT_GT(cells.front().twist, 1.f) << "the map should have steep twisted cells to check";
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, MapGround, ::testing::Values("FreeFlight1", "FreeFlight2"));
