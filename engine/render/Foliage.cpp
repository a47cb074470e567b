/*
 * Collects plants one by one and sorts them into square cells on the XZ plane for drawing. Add
 * only stores the plant and its matrix; the grid is built by the next call of cells(), which also
 * orders each cell by rank and gives it a bounding sphere. DrawnCount then says how many members,
 * counted from the front of that order, belong at a given distance.
 */
#include "engine/render/Foliage.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include "engine/core/GameObject.h"

namespace wf {

namespace {
std::vector<Foliage*>& Reg() {
    static std::vector<Foliage*> v;
    return v;
}
}  // namespace

Foliage::Foliage() { Reg().push_back(this); }
Foliage::~Foliage() { std::erase(Reg(), this); }
const std::vector<Foliage*>& Foliage::Registry() { return Reg(); }

void Foliage::Reflect(TypeBuilder<Foliage>& t) {
    t.Field("nearDistance", &Foliage::nearDistance)
        .Field("drawDistance", &Foliage::drawDistance)
        .Field("farDensity", &Foliage::farDensity)
        .Field("cellSize", &Foliage::cellSize);
}

// Set the kinds before cells() is called: the cell radii come from the near meshes, and new kinds
// alone do not cause a rebuild.
void Foliage::SetKinds(std::vector<Kind> kinds) { kinds_ = std::move(kinds); }

// plants_ and instances_ grow together, so one index names the same plant in both and in
// Cell::members. The matrix scales first, then turns, then moves.
void Foliage::Add(const Plant& p) {
    plants_.push_back(p);
    Mat4 m = glm::translate(Mat4(1.f), p.position) * glm::mat4_cast(Quaternion::Euler(0.f, p.yaw, 0.f)) *
             glm::scale(Mat4(1.f), p.scale);
    instances_.push_back({m, Vec4(p.tint.r, p.tint.g, p.tint.b, p.tint.a)});
    dirty_ = true;
}

const Material& Foliage::material() {
    if (!material_) {
        material_ = std::make_shared<Material>();
        material_->name = "foliage";
        material_->vertexColors = true;
    }
    return *material_;
}

const std::vector<Foliage::Cell>& Foliage::cells() {
    if (!dirty_) return cells_;
    dirty_ = false;
    // The copies are all added by now (a forest is built at once): no room kept for more.
    plants_.shrink_to_fit();
    instances_.shrink_to_fit();
    cells_.clear();
    // The lower limit keeps a zero or negative cellSize out of the divisions below.
    const float size = std::max(cellSize, 4.f);
    std::unordered_map<int64_t, size_t> at;
    for (uint32_t i = 0; i < plants_.size(); ++i) {
        const Vec3 p = plants_[i].position;
        // Such a plant joins no cell; NaN or infinity could not be converted to a cell number.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
        // The x cell fills the high 32 bits and the z cell the low ones; the mask stops a negative
        // z from spilling its sign into x. With size 64, x = -10 and z = 130 give cell (-1, 2).
        int64_t key = (int64_t(std::floor(p.x / size)) << 32) ^ (int64_t(std::floor(p.z / size)) & 0xffffffff);
        auto [it, fresh] = at.try_emplace(key, cells_.size());
        if (fresh) cells_.emplace_back();
        cells_[it->second].members.push_back(i);
    }
    for (Cell& c : cells_) {
        // Thinning takes the first members, so the lowest ranks must come first.
        std::sort(c.members.begin(), c.members.end(), [&](uint32_t a, uint32_t b) { return plants_[a].rank < plants_[b].rank; });
        // A sphere round the copies, meshes included (each a unit mesh scaled).
        auto reach = [&](const Plant& p) {
            if (p.kind < 0 || size_t(p.kind) >= kinds_.size() || !kinds_[p.kind].nearMesh) return 0.f;
            const Bounds& b = kinds_[p.kind].nearMesh->bounds();
            // The furthest a corner of the scaled box can be from the plant's origin, which holds
            // for any yaw. Bounds (-1,0,-1) to (1,4,1) at scale 2 give the length of (2,8,2),
            // about 8.5.
            return glm::length(glm::max(glm::abs(b.min), glm::abs(b.max)) * glm::abs(p.scale));
        };
        Vec3 lo(1e30f), hi(-1e30f);
        for (uint32_t i : c.members) {
            lo = glm::min(lo, plants_[i].position);
            hi = glm::max(hi, plants_[i].position);
        }
        c.center = (lo + hi) * 0.5f;
        c.radius = 0.f;
        for (uint32_t i : c.members)
            c.radius = std::max(c.radius, glm::length(plants_[i].position - c.center) + reach(plants_[i]));
    }
    return cells_;
}

// Rounding up keeps at least one plant in a filled cell while farDensity is above 0: 10 members at
// 0.25 give 3.
size_t Foliage::DrawnCount(const Cell& c, float d) const {
    if (d > drawDistance) return 0;
    if (d <= nearDistance) return c.members.size();
    const float share = std::clamp(farDensity, 0.f, 1.f);
    return size_t(std::ceil(float(c.members.size()) * share));
}

}  // namespace wf

WF_COMPONENT(wf::Foliage)
