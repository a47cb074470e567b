/*
 * Turns a square grid of heights into drawable chunks. Build copies the heights, colours every
 * sample and lays out chunks with bounding spheres, but makes no triangles. For a given chunk,
 * LevelFor turns a viewing distance into a level, and LevelMesh builds that level's mesh on first
 * request and keeps it in the chunk. Build has to run first, because the other methods read the
 * grid, spacing and colours it stores.
 */
#include "engine/render/TerrainMesh.h"

#include <algorithm>

namespace wf {

// Clamping lets N ask for neighbours one past the border without reading outside the array.
float TerrainMesh::H(int x, int z) const {
    x = std::clamp(x, 0, res_ - 1);
    z = std::clamp(z, 0, res_ - 1);
    return heights_[size_t(z) * res_ + x];
}

Vec3 TerrainMesh::N(int x, int z) const {
    // Central differences: a ground rising 4 m across two 4 m steps gives hx / (2 * dx_) = 0.5, so
    // the normal leans away from the climb as (-0.5, 1, 0) before normalizing.
    float hx = H(x + 1, z) - H(x - 1, z), hz = H(x, z + 1) - H(x, z - 1);
    return glm::normalize(Vec3(-hx / (2 * dx_), 1.f, -hz / (2 * dz_)));
}

namespace {
Color DefaultColor(float h, float hmin, float hmax, Vec3 n) {
    float t = hmax > hmin ? (h - hmin) / (hmax - hmin) : 0.f;
    float slope = 1.f - n.y;  // 0 flat .. 1 vertical
    Color sand(0.76f, 0.7f, 0.5f), grass(0.33f, 0.52f, 0.22f), dark(0.24f, 0.4f, 0.18f);
    Color rock(0.45f, 0.42f, 0.38f), snow(0.92f, 0.93f, 0.95f);
    Color c = t < 0.04f ? Color::Lerp(sand, grass, t / 0.04f) : Color::Lerp(grass, dark, std::min(1.f, (t - 0.04f) * 2.5f));
    // Snow fades in from 75% of the height range and is full at about 92%. Rock is blended after
    // it, so steep faces stay bare even near the top.
    if (t > 0.75f) c = Color::Lerp(c, snow, std::min(1.f, (t - 0.75f) * 6.f));
    c = Color::Lerp(c, rock, std::clamp((slope - 0.18f) * 4.f, 0.f, 1.f));
    return c;
}
}  // namespace

void TerrainMesh::Build(const TerrainSource& src) {
    // This also drops the cached level meshes, so Chunk references taken before a rebuild are no
    // longer valid.
    chunks_.clear();
    res_ = src.resolution;
    // An unusable source leaves no chunks, so empty() reports true.
    if (!src.heights || res_ < 2 || src.heights->size() < size_t(res_) * res_) {
        res_ = 0;
        return;
    }
    // A copy is kept because LevelMesh reads heights long after src may be gone.
    heights_ = *src.heights;
    dx_ = src.size.x / float(res_ - 1);
    dz_ = src.size.z / float(res_ - 1);
    auto [mn, mx] = std::minmax_element(heights_.begin(), heights_.end());
    float hmin = *mn, hmax = *mx;
    colors_.resize(heights_.size());
    for (int z = 0; z < res_; ++z)
        for (int x = 0; x < res_; ++x) {
            float h = H(x, z);
            Vec3 n = N(x, z);
            Color c = src.color ? src.color(x, z, h, n) : DefaultColor(h, hmin, hmax, n);
            colors_[size_t(z) * res_ + x] = Vec4(c.r, c.g, c.b, c.a);
        }
    int quads = res_ - 1;
    for (int z0 = 0; z0 < quads; z0 += kChunkQuads)
        for (int x0 = 0; x0 < quads; x0 += kChunkQuads) {
            Chunk c;
            c.x0 = x0;
            c.z0 = z0;
            // The last chunk of a row or column can be narrower: 50 samples make 49 quads, split
            // into 32 and 17.
            int qx = std::min(kChunkQuads, quads - x0), qz = std::min(kChunkQuads, quads - z0);
            c.quads = std::max(qx, qz);
            float lo = 1e30f, hi = -1e30f;
            // The upper bounds are inclusive because neighbouring chunks share their border
            // samples.
            for (int z = z0; z <= z0 + qz; ++z)
                for (int x = x0; x <= x0 + qx; ++x) {
                    lo = std::min(lo, H(x, z));
                    hi = std::max(hi, H(x, z));
                }
            Vec3 a(x0 * dx_, lo, z0 * dz_), b((x0 + qx) * dx_, hi, (z0 + qz) * dz_);
            c.center = (a + b) * 0.5f;
            c.radius = glm::length(b - a) * 0.5f;
            chunks_.push_back(std::move(c));
        }
}

Mesh& TerrainMesh::LevelMesh(Chunk& c, int level) {
    level = std::clamp(level, 0, kLevels - 1);
    if (c.levels[level]) return *c.levels[level];
    auto m = std::make_shared<Mesh>();
    m->name = "terrain chunk";
    int step = 1 << level;
    int x1 = std::min(c.x0 + kChunkQuads, res_ - 1), z1 = std::min(c.z0 + kChunkQuads, res_ - 1);
    std::vector<int> xs, zs;
    for (int x = c.x0; x < x1; x += step) xs.push_back(x);
    // The far border is added whatever the step, so the chunk always reaches its neighbour. From
    // 32 to 49 with step 8 the samples are 32, 40, 48 and 49.
    xs.push_back(x1);
    for (int z = c.z0; z < z1; z += step) zs.push_back(z);
    zs.push_back(z1);
    int nx = int(xs.size()), nz = int(zs.size());
    // drop lowers only the position, so a skirt vertex keeps the normal, uv and colour of the
    // surface above it.
    auto vert = [&](int x, int z, float drop) {
        Vertex v;
        v.position = Vec3(x * dx_, H(x, z) - drop, z * dz_);
        v.normal = N(x, z);
        v.uv = Vec2(float(x) / float(res_ - 1), float(z) / float(res_ - 1));
        v.color = colors_[size_t(z) * res_ + x];
        return v;
    };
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
    float drop = std::max(dx_, dz_) * float(step) * 2.f + 1.f;
    auto skirt = [&](std::vector<std::pair<int, int>> edge, bool flip) {
        uint32_t base = uint32_t(m->vertices.size());
        for (auto [x, z] : edge) {
            m->vertices.push_back(vert(x, z, 0.f));
            m->vertices.push_back(vert(x, z, drop));
        }
        for (size_t k = 0; k + 1 < edge.size(); ++k) {
            // Each edge sample added a top and a bottom vertex, so sample k starts at base + 2k.
            uint32_t t0 = base + uint32_t(k) * 2, b0 = t0 + 1, t1 = t0 + 2, b1 = t0 + 3;
            // Front faces look outwards, away from the chunk (clockwise seen from outside).
            if (flip) m->indices.insert(m->indices.end(), {t0, b0, b1, t0, b1, t1});
            else m->indices.insert(m->indices.end(), {t0, t1, b1, t0, b1, b0});
        }
    };
    // All four edges are walked towards rising x or z, so opposite sides need opposite flip values
    // to face outwards.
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
    m->MarkDirty();
    c.levels[level] = m;
    return *m;
}

int TerrainMesh::LevelFor(const Chunk& c, float distance, float detail) const {
    float chunkSize = kChunkQuads * std::max(dx_, dz_);
    // Distance counts from the bounding sphere, in chunk sizes scaled by detail. With 125 m
    // chunks, radius 90 and distance 290 this is 200 / 125 = 1.6, level 1; detail 2 gives 0.8,
    // level 0. The lower limits keep the divisor above zero.
    float d = std::max(0.f, distance - c.radius) / std::max(chunkSize * std::max(detail, 0.05f), 1e-3f);
    if (d < 1.0f) return 0;
    if (d < 2.5f) return 1;
    if (d < 5.f) return 2;
    return 3;
}

}  // namespace wf
