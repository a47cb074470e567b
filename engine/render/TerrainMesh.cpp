/*
 * Cuts a height grid into chunks that are meshed on demand at several levels of detail, and trims
 * a flat water plane to what can show over such a terrain. Build() copies the samples and bakes
 * the colours into a Grid, then lays out chunks that hold only bounds. LevelFor() chooses a level,
 * and LevelMesh() has Grid::Fill() make that mesh on first request. The finished Grid is read-only
 * and shared with the meshes. WaterOverTerrain() stands apart: it reads the source heights
 * directly and touches no chunk state.
 */
#include "engine/render/TerrainMesh.h"

#include <algorithm>

namespace wf {

float TerrainMesh::Grid::H(int x, int z) const {
    x = std::clamp(x, 0, res - 1);
    z = std::clamp(z, 0, res - 1);
    return heights[size_t(z) * res + x];
}

Vec3 TerrainMesh::Grid::N(int x, int z) const {
    float hx = H(x + 1, z) - H(x - 1, z), hz = H(x, z + 1) - H(x, z - 1);
    return glm::normalize(Vec3(-hx / (2 * dx), 1.f, -hz / (2 * dz)));
}

namespace {
// Sand turns to grass over the lowest 4 % of the height range, grass to dark by t = 0.44, and snow
// starts at 0.75. Rock is mixed in last, from slope 0.18 to 0.43, so steep faces stay rock even in
// the snow zone. A terrain of one single height has t = 0 and comes out as sand.
Color DefaultColor(float h, float hmin, float hmax, Vec3 n) {
    float t = hmax > hmin ? (h - hmin) / (hmax - hmin) : 0.f;
    float slope = 1.f - n.y;  // 0 flat .. 1 vertical
    Color sand(0.76f, 0.7f, 0.5f), grass(0.33f, 0.52f, 0.22f), dark(0.24f, 0.4f, 0.18f);
    Color rock(0.45f, 0.42f, 0.38f), snow(0.92f, 0.93f, 0.95f);
    Color c = t < 0.04f ? Color::Lerp(sand, grass, t / 0.04f) : Color::Lerp(grass, dark, std::min(1.f, (t - 0.04f) * 2.5f));
    if (t > 0.75f) c = Color::Lerp(c, snow, std::min(1.f, (t - 0.75f) * 6.f));
    c = Color::Lerp(c, rock, std::clamp((slope - 0.18f) * 4.f, 0.f, 1.f));
    return c;
}
}  // namespace

// The old chunks and grid go first, so a source that is refused leaves the terrain empty instead
// of showing the previous one. Heights are copied and colours worked out here, so src and its
// callback are not needed after the return.
void TerrainMesh::Build(const TerrainSource& src) {
    chunks_.clear();
    grid_.reset();
    const int res = src.resolution;
    if (!src.heights || res < 2 || src.heights->size() < size_t(res) * res) return;
    auto g = std::make_shared<Grid>();
    g->res = res;
    g->heights = *src.heights;
    g->dx = src.size.x / float(res - 1);
    g->dz = src.size.z / float(res - 1);
    auto [mn, mx] = std::minmax_element(g->heights.begin(), g->heights.end());
    float hmin = *mn, hmax = *mx;
    g->colors.resize(g->heights.size());
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x) {
            float h = g->H(x, z);
            Vec3 n = g->N(x, z);
            Color c = src.color ? src.color(x, z, h, n) : DefaultColor(h, hmin, hmax, n);
            g->colors[size_t(z) * res + x] = Vec4(c.r, c.g, c.b, c.a);
        }
    // Quads lie between samples, so neighbouring chunks share their border samples. With res = 50
    // there are 49 quads a side: one chunk of 32 and a last one of 17.
    int quads = res - 1;
    for (int z0 = 0; z0 < quads; z0 += kChunkQuads)
        for (int x0 = 0; x0 < quads; x0 += kChunkQuads) {
            Chunk c;
            c.x0 = x0;
            c.z0 = z0;
            int qx = std::min(kChunkQuads, quads - x0), qz = std::min(kChunkQuads, quads - z0);
            c.quads = std::max(qx, qz);
            float lo = 1e30f, hi = -1e30f;
            for (int z = z0; z <= z0 + qz; ++z)
                for (int x = x0; x <= x0 + qx; ++x) {
                    lo = std::min(lo, g->H(x, z));
                    hi = std::max(hi, g->H(x, z));
                }
            Vec3 a(x0 * g->dx, lo, z0 * g->dz), b((x0 + qx) * g->dx, hi, (z0 + qz) * g->dz);
            c.center = (a + b) * 0.5f;
            c.radius = glm::length(b - a) * 0.5f;
            chunks_.push_back(std::move(c));
        }
    grid_ = std::move(g);
}

// Makes each mesh once and keeps it in the chunk, so the reference holds only while the chunk
// keeps that mesh; Build() drops them all.
Mesh& TerrainMesh::LevelMesh(Chunk& c, int level) {
    level = std::clamp(level, 0, kLevels - 1);
    if (c.levels[level]) return *c.levels[level];
    auto m = std::make_shared<Mesh>();
    m->name = "terrain chunk";
    if (grid_) {
        grid_->Fill(*m, c.x0, c.z0, level);
        m->MarkDirty();
        // The callback holds the Grid itself and not this object, so the mesh can still be
        // refilled after Build() has moved on to another grid.
        m->LetGoAfterUpload([grid = grid_, x0 = c.x0, z0 = c.z0, level](Mesh& again) { grid->Fill(again, x0, z0, level); });
    }
    c.levels[level] = m;
    return *m;
}

void TerrainMesh::Grid::Fill(Mesh& mesh, int x0, int z0, int level) const {
    Mesh* m = &mesh;
    m->vertices.clear();
    m->indices.clear();
    int step = 1 << level;
    int x1 = std::min(x0 + kChunkQuads, res - 1), z1 = std::min(z0 + kChunkQuads, res - 1);
    std::vector<int> xs, zs;
    // The far border is added separately, so a chunk ends exactly where the next begins even when
    // its width is no multiple of the step: 17 quads at step 8 give offsets 0, 8, 16 and 17.
    for (int x = x0; x < x1; x += step) xs.push_back(x);
    xs.push_back(x1);
    for (int z = z0; z < z1; z += step) zs.push_back(z);
    zs.push_back(z1);
    int nx = int(xs.size()), nz = int(zs.size());
    // Normal and colour ignore the drop, so the foot of a skirt is shaded like the edge above it.
    auto vert = [&](int x, int z, float drop) {
        Vertex v;
        v.position = Vec3(x * dx, H(x, z) - drop, z * dz);
        v.normal = N(x, z);
        v.uv = Vec2(float(x) / float(res - 1), float(z) / float(res - 1));
        v.color = colors[size_t(z) * res + x];
        return v;
    };
    // Exactly what is made below: vertices (the grid, then two a skirt point), indices.
    m->vertices.reserve(size_t(nx) * nz + 4 * size_t(nx + nz));
    m->indices.reserve(size_t(nx - 1) * (nz - 1) * 6 + 12 * size_t(nx + nz - 2));
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) m->vertices.push_back(vert(xs[i], zs[j], 0.f));
    auto idx = [&](int i, int j) { return uint32_t(j * nx + i); };
    for (int j = 0; j + 1 < nz; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            uint32_t a = idx(i, j), b = idx(i + 1, j), cc = idx(i + 1, j + 1), d = idx(i, j + 1);
            // Clockwise from above (+Y) in our left-handed world: a(-x,-z) -> d(-x,+z) -> c(+x,+z).
            m->indices.insert(m->indices.end(), {a, d, cc, a, cc, b});
        }
    // Skirts: a strip hanging below each edge, deep enough to cover a coarser neighbour.
    float drop = std::max(dx, dz) * float(step) * 2.f + 1.f;
    // Each edge point adds a top and a bottom vertex in turn, hence the stride of 2. Edges are
    // listed with rising x or z, so opposite sides of the chunk need opposite winding, which flip
    // selects.
    auto skirt = [&](std::vector<std::pair<int, int>> edge, bool flip) {
        uint32_t base = uint32_t(m->vertices.size());
        for (auto [x, z] : edge) {
            m->vertices.push_back(vert(x, z, 0.f));
            m->vertices.push_back(vert(x, z, drop));
        }
        for (size_t k = 0; k + 1 < edge.size(); ++k) {
            uint32_t t0 = base + uint32_t(k) * 2, b0 = t0 + 1, t1 = t0 + 2, b1 = t0 + 3;
            // Front faces look outwards, away from the chunk (clockwise seen from outside).
            if (flip) m->indices.insert(m->indices.end(), {t0, b0, b1, t0, b1, t1});
            else m->indices.insert(m->indices.end(), {t0, t1, b1, t0, b1, b0});
        }
    };
    std::vector<std::pair<int, int>> e;
    for (int x : xs) e.push_back({x, zs.front()});
    skirt(e, false);
    e.clear();
    for (int x : xs) e.push_back({x, zs.back()});
    skirt(e, true);
    e.clear();
    for (int z : zs) e.push_back({xs.front(), z});
    skirt(e, true);
    e.clear();
    for (int z : zs) e.push_back({xs.back(), z});
    skirt(e, false);
}

// Measures from the chunk's bounding sphere in units of chunk size. With 1 m spacing, radius 23
// and distance 100, (100 - 23) / 32 = 2.4 gives level 1; at detail 0.5 it is 4.8 and gives level
// 2. The lower limits keep the divisor above zero.
int TerrainMesh::LevelFor(const Chunk& c, float distance, float detail) const {
    float chunkSize = kChunkQuads * std::max(spacingX(), spacingZ());
    float d = std::max(0.f, distance - c.radius) / std::max(chunkSize * std::max(detail, 0.05f), 1e-3f);
    if (d < 1.0f) return 0;
    if (d < 2.5f) return 1;
    if (d < 5.f) return 2;
    return 3;
}

std::shared_ptr<Mesh> WaterOverTerrain(const TerrainSource& t, Vec3 o, const Mat4& model) {
    const int res = t.resolution;
    if (res < 2 || !t.heights || t.heights->size() < size_t(res) * res) return nullptr;
    // Only level planes with their sides along the terrain's grid.
    Vec3 ax(model[0]), ay(model[1]), az(model[2]);
    auto tiny = [](float v, float of) { return std::abs(v) <= 1e-5f * std::abs(of); };
    bool level = tiny(ax.y, glm::length(ax)) && tiny(az.y, glm::length(az)) && tiny(ay.x, ay.y) && tiny(ay.z, ay.y);
    bool aligned = (tiny(ax.z, ax.x) && tiny(az.x, az.z)) || (tiny(ax.x, ax.z) && tiny(az.z, az.x));
    if (!level || !aligned || glm::determinant(glm::mat3(model)) == 0.f) return nullptr;
    const Mat4 inv = glm::inverse(model);
    const float waterY = model[3].y;
    // The plane's extent in the world.
    Vec3 c0(model * Vec4(-0.5f, 0, -0.5f, 1)), c1(model * Vec4(0.5f, 0, 0.5f, 1));
    const float px0 = std::min(c0.x, c1.x), px1 = std::max(c0.x, c1.x), pz0 = std::min(c0.z, c1.z), pz1 = std::max(c0.z, c1.z);
    const float dx = t.size.x / float(res - 1), dz = t.size.z / float(res - 1);
    if (!(dx > 0.f && dz > 0.f)) return nullptr;

    auto mesh = std::make_shared<Mesh>();
    mesh->name = "water over terrain";
    // A world rectangle of the plane as one quad in the plane's coordinates.
    auto quad = [&](float x0, float z0, float x1, float z1) {
        // Clipping to the plane lets callers pass any rectangle: one that lies outside ends up
        // with no width or depth and adds nothing.
        x0 = std::max(x0, px0), x1 = std::min(x1, px1), z0 = std::max(z0, pz0), z1 = std::min(z1, pz1);
        if (!(x1 > x0 && z1 > z0)) return;
        uint32_t b = uint32_t(mesh->vertices.size());
        for (Vec2 p : {Vec2(x0, z0), Vec2(x1, z0), Vec2(x1, z1), Vec2(x0, z1)}) {
            // Corners go back through the inverse, so drawing with the model puts them where they
            // were worked out. The texture coordinates follow the position on the plane, so the
            // pattern runs on from quad to quad.
            Vec3 l(inv * Vec4(p.x, waterY, p.y, 1));
            Vertex v;
            v.position = Vec3(l.x, 0.f, l.z);
            v.normal = Vec3(0, 1, 0);
            v.uv = Vec2(l.x + 0.5f, l.z + 0.5f);
            mesh->vertices.push_back(v);
        }
        mesh->indices.insert(mesh->indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    };
    const float tx0 = o.x, tx1 = o.x + dx * float(res - 1), tz0 = o.z, tz1 = o.z + dz * float(res - 1);
    // Beyond the terrain the water is all there is.
    quad(px0, pz0, tx0, pz1);
    quad(tx1, pz0, px1, pz1);
    quad(tx0, pz0, tx1, tz0);
    quad(tx0, tz1, tx1, pz1);
    // Over it, cells of 16 quads; a cell is left out when every sample that any level of
    // detail may draw across it (8 samples around, the coarsest level's step) stands clear
    // of the water.
    constexpr int kCell = 16, kReach = 8;
    constexpr float kClear = 0.25f;
    const int cells = (res - 1 + kCell - 1) / kCell;
    const auto& h = *t.heights;
    bool dropped = false;
    for (int cz = 0; cz < cells; ++cz) {
        // Wet cells next to each other in a row become one quad. The extra turn at cx == cells is
        // never wet, so it closes a run that reaches the terrain's far side.
        int runStart = -1;
        for (int cx = 0; cx <= cells; ++cx) {
            bool wet = false;
            if (cx < cells) {
                int x0 = std::max(0, cx * kCell - kReach), x1 = std::min(res - 1, (cx + 1) * kCell + kReach);
                int z0 = std::max(0, cz * kCell - kReach), z1 = std::min(res - 1, (cz + 1) * kCell + kReach);
                for (int z = z0; z <= z1 && !wet; ++z)
                    for (int x = x0; x <= x1; ++x)
                        if (!(o.y + h[size_t(z) * res + x] > waterY + kClear)) {
                            wet = true;
                            break;
                        }
                dropped |= !wet;
            }
            if (wet && runStart < 0) runStart = cx;
            if (!wet && runStart >= 0) {
                quad(tx0 + float(runStart * kCell) * dx, tz0 + float(cz * kCell) * dz,
                     std::min(tx1, tx0 + float(cx * kCell) * dx), std::min(tz1, tz0 + float((cz + 1) * kCell) * dz));
                runStart = -1;
            }
        }
    }
    // With no cell dropped, cutting the plane up gains nothing. When every cell is dropped and the
    // plane does not reach beyond the terrain, the result is an empty mesh, not null.
    if (!dropped) return nullptr;
    MeshBuilder::FixWinding(*mesh);
    mesh->MarkDirty();
    return mesh;
}

}  // namespace wf
