#include "game/world/TreeMeshes.h"

#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>
#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

using namespace wf;

namespace {
const Vec4 kBark(0.36f, 0.25f, 0.15f, 1.f);
const Vec4 kPineGreen(0.13f, 0.33f, 0.16f, 1.f);
const Vec4 kLeafGreen(0.22f, 0.45f, 0.18f, 1.f);

Vec4 Shade(Vec4 c, float f) { return Vec4(Vec3(c) * f, 1.f); }

uint32_t Push(Mesh& m, Vec3 p, Vec3 n, Vec4 c) {
    Vertex v;
    v.position = p;
    v.normal = glm::normalize(n);
    v.uv = Vec2(0.f);
    v.color = c;
    m.vertices.push_back(v);
    return uint32_t(m.vertices.size() - 1);
}

// A closed cone (or prism when `top` > 0) about the Y axis from y0 to y1: smooth sides, a
// flat disc underneath (and on top for a prism). Colours blend from `base` to `tip`.
void Frustum(Mesh& m, float y0, float y1, float r0, float r1, int segs, Vec4 base, Vec4 tip) {
    const float h = y1 - y0;
    auto dir = [&](int k) {
        float a = 2.f * Mathf::PI * float(k) / float(segs);
        return Vec3(std::cos(a), 0.f, std::sin(a));
    };
    // Sides: one quad (or triangle at an apex) per segment, each with its own vertices at
    // the apex so the shading stays smooth around it.
    for (int k = 0; k < segs; ++k) {
        Vec3 d0 = dir(k), d1 = dir(k + 1), dm = glm::normalize(d0 + d1);
        auto normal = [&](Vec3 d) { return d * h + Vec3(0, r0 - r1, 0); };
        uint32_t a = Push(m, d0 * r0 + Vec3(0, y0, 0), normal(d0), base);
        uint32_t b = Push(m, d1 * r0 + Vec3(0, y0, 0), normal(d1), base);
        if (r1 <= 0.f) {
            uint32_t t = Push(m, Vec3(0, y1, 0), normal(dm), tip);
            m.indices.insert(m.indices.end(), {a, t, b});
        } else {
            uint32_t c = Push(m, d1 * r1 + Vec3(0, y1, 0), normal(d1), tip);
            uint32_t d = Push(m, d0 * r1 + Vec3(0, y1, 0), normal(d0), tip);
            m.indices.insert(m.indices.end(), {a, d, c, a, c, b});
        }
    }
    // Caps: a fan about the centre, facing down (and up).
    for (int cap = 0; cap < (r1 > 0.f ? 2 : 1); ++cap) {
        const float y = cap == 0 ? y0 : y1, r = cap == 0 ? r0 : r1;
        const Vec3 n(0, cap == 0 ? -1.f : 1.f, 0);
        const Vec4 c = cap == 0 ? Shade(base, 0.8f) : tip;
        uint32_t centre = Push(m, Vec3(0, y, 0), n, c);
        uint32_t first = uint32_t(m.vertices.size());
        for (int k = 0; k < segs; ++k) Push(m, dir(k) * r + Vec3(0, y, 0), n, c);
        for (int k = 0; k < segs; ++k) {
            uint32_t a = first + uint32_t(k), b = first + uint32_t((k + 1) % segs);
            m.indices.insert(m.indices.end(), {centre, a, b});
        }
    }
}

// An icosphere of `levels` subdivisions, lumpy (a few waves over its directions), squashed
// to radii `r`, centred on `c`; smooth normals; greens darker underneath.
void Crown(Mesh& m, Vec3 c, Vec3 r, int levels, Vec4 green) {
    const float t = (1.f + std::sqrt(5.f)) * 0.5f;
    std::vector<Vec3> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                           {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& v : p) v = glm::normalize(v);
    std::vector<std::array<uint32_t, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int l = 0; l < levels; ++l) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
        auto midpoint = [&](uint32_t a, uint32_t b) {
            auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            p.push_back(glm::normalize(p[a] + p[b]));
            return mid[key] = uint32_t(p.size() - 1);
        };
        std::vector<std::array<uint32_t, 3>> next;
        for (auto& tri : f) {
            uint32_t a = midpoint(tri[0], tri[1]), b = midpoint(tri[1], tri[2]), cc = midpoint(tri[2], tri[0]);
            next.push_back({tri[0], a, cc});
            next.push_back({tri[1], b, a});
            next.push_back({tri[2], cc, b});
            next.push_back({a, b, cc});
        }
        f = std::move(next);
    }
    const uint32_t first = uint32_t(m.vertices.size());
    for (const Vec3& d : p) {
        float lump = 1.f + 0.10f * std::sin(d.x * 5.1f + d.z * 1.7f) * std::cos(d.y * 4.3f - d.z * 2.9f) +
                     0.06f * std::sin(d.z * 7.3f - d.x * 3.1f);
        Vec3 pos = c + d * r * lump;
        float shade = 0.62f + 0.48f * Mathf::Clamp01(d.y * 0.5f + 0.5f);
        Push(m, pos, d, Shade(green, shade));
    }
    for (auto& tri : f) m.indices.insert(m.indices.end(), {first + tri[0], first + tri[1], first + tri[2]});
}

// Normals of the crown from its lumpy surface (the trunk keeps its own), then the winding
// to match them.
void Finish(Mesh& m, const char* name, size_t crownFrom) {
    std::vector<Vec3> acc(m.vertices.size(), Vec3(0.f));
    for (size_t k = 0; k + 2 < m.indices.size(); k += 3) {
        uint32_t a = m.indices[k], b = m.indices[k + 1], c = m.indices[k + 2];
        if (a < crownFrom) continue;
        Vec3 n = glm::cross(m.vertices[b].position - m.vertices[a].position, m.vertices[c].position - m.vertices[a].position);
        // Outward from the crown's centre, whichever way the triangle was listed.
        if (glm::dot(n, m.vertices[a].normal) < 0.f) n = -n;
        acc[a] += n;
        acc[b] += n;
        acc[c] += n;
    }
    for (size_t i = crownFrom; i < m.vertices.size(); ++i)
        if (glm::length(acc[i]) > 1e-9f) m.vertices[i].normal = glm::normalize(acc[i]);
    MeshBuilder::FixWinding(m);
    m.name = name;
    m.MarkDirty();
}
}  // namespace

namespace TreeMeshes {

std::shared_ptr<Mesh> Pine(bool detailed) {
    auto m = std::make_shared<Mesh>();
    if (detailed) {
        Frustum(*m, 0.f, 0.3f, 0.035f, 0.025f, 5, Shade(kBark, 0.8f), kBark);
        // Three tiers, each narrower and higher, overlapping like a real fir's.
        Frustum(*m, 0.20f, 0.62f, kPineCrown, 0.f, 8, Shade(kPineGreen, 0.62f), Shade(kPineGreen, 1.05f));
        Frustum(*m, 0.44f, 0.84f, kPineCrown * 0.78f, 0.f, 7, Shade(kPineGreen, 0.68f), Shade(kPineGreen, 1.1f));
        Frustum(*m, 0.65f, 1.0f, kPineCrown * 0.52f, 0.f, 6, Shade(kPineGreen, 0.75f), Shade(kPineGreen, 1.18f));
    } else {
        Frustum(*m, 0.18f, 1.0f, kPineCrown * 0.95f, 0.f, 5, Shade(kPineGreen, 0.66f), Shade(kPineGreen, 1.1f));
    }
    Finish(*m, detailed ? "pine" : "pine far", m->vertices.size());
    return m;
}

std::shared_ptr<Mesh> Broadleaf(bool detailed) {
    auto m = std::make_shared<Mesh>();
    size_t crownFrom = 0;
    if (detailed) {
        Frustum(*m, 0.f, 0.45f, 0.045f, 0.03f, 5, Shade(kBark, 0.8f), kBark);
        crownFrom = m->vertices.size();
        Crown(*m, Vec3(0, 0.64f, 0), Vec3(kBroadleafCrown, 0.33f, kBroadleafCrown), 1, kLeafGreen);
    } else {
        Crown(*m, Vec3(0, 0.64f, 0), Vec3(kBroadleafCrown, 0.33f, kBroadleafCrown), 0, kLeafGreen);
    }
    Finish(*m, detailed ? "broadleaf" : "broadleaf far", crownFrom);
    return m;
}

}  // namespace TreeMeshes
