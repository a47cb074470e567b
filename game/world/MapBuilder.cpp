/*
 * Builds the scenery of a map from a JSON layout when the component wakes, as objects under its
 * own. Awake drives it in an order the steps rely on: terrain and water level first, then road
 * centre lines, which towns and forests ask about through NearRoad. Roads and town streets are
 * only queued by BuildRoad; LayRoads later works out the junctions between them and has RoadMesh
 * make the surfaces. Clearings are gathered before the forests that respect them. Solid pieces
 * come mostly from Part and AddBox, and a JSON type error in one of the builders ends in Awake's
 * catch with what was built so far left standing.
 */
#include "game/world/MapBuilder.h"
#include "engine/core/JsonNumbers.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/render/Foliage.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrain/Terrain.h"
#include "game/world/TreeMeshes.h"

using namespace wf;
using nlohmann::json;

namespace {
// Bounds of what a layout may ask for (the maps are 3 km of terrain; the largest forest has a
// few hundred trees).
constexpr float kMaxMapExtent = 3000.f;
// Measured on the level: it places the ramp's foot and, with the drop, gives the slope. The box
// itself comes out longer, since it follows the slope and reaches under the deck.
constexpr float kRampLength = 6.f;      // bridge end ramps, metres along the road
constexpr float kRampThickness = 0.4f;
// Checked after the layout's count has been multiplied by treeDensity, so a high density can get a
// forest refused that fits at density 1.
constexpr int kMaxTreesPerForest = 5000;
// Room left free of trees around a named place (a mission's start, pad or target).
constexpr float kPlaceClearing = 22.f;

// Scenery uses its own generator so that the map is the same whatever --seed says.
struct Rng {
    // The state moves on with each draw, so the order of the calls is part of the map: one more
    // draw in the middle of a builder changes everything drawn after it from the same generator.
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Uses the low 24 bits, which a float holds exactly. Both ends are included: 0xFFFFFF
        // gives exactly 1, so code that turns the result into an array index has to scale by
        // slightly less than the array's size.
        return float(s & 0xFFFFFF) / float(0xFFFFFF);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

// Reads a ground point from [x, z] or [x, y, z]; with three elements the middle one is a height
// and is left to the caller. [10, 5, 20] gives (10, 20). Anything else that is not an array
// starting with two numbers gives the origin, without an error.
Vec2 XZ(const json& j) {
    if (j.is_array() && j.size() >= 2 && j[0].is_number() && j[1].is_number())
        return {j[0].get<float>(), j[j.size() == 3 ? 2 : 1].get<float>()};
    return {0, 0};
}
// Alpha is optional and becomes 1. An array shorter than three, or no array, gives the default,
// while a component of the wrong type throws and is reported by Awake.
Color ColorOf(const json& j, Color def) {
    if (j.is_array() && j.size() >= 3) return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.f};
    return def;
}
// Projects p on the line and clamps to the segment, so beyond an end the distance is to that end
// point. A segment of no length counts as the point a, which avoids dividing by zero.
float DistToSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float l2 = glm::dot(ab, ab);
    float t = l2 > 0 ? Mathf::Clamp01(glm::dot(p - a, ab) / l2) : 0.f;
    return glm::length(p - (a + ab * t));
}
}  // namespace

void MapBuilder::Reflect(TypeBuilder<MapBuilder>& t) {
    t.Field("layout", &MapBuilder::layout).Field("seed", &MapBuilder::seed).Field("treeDensity", &MapBuilder::treeDensity);
}

// Without a terrain the ground is flat at 0, so the builders can call this without checking for
// one.
float MapBuilder::GroundY(float x, float z) const {
    float y = terrain_ ? terrain_->WorldHeight(x, z) : 0.f;
    return y;
}

// Makes one visible piece: a child in the parent's space and on its layer, with a mesh and a
// renderer but no collider. What must be solid gets a separate AddBox call.
GameObject* MapBuilder::Part(GameObject* parent, const std::string& name, Vec3 localPos, Vec3 size,
                             const std::string& shape, Color color, Vec3 localEuler, int segments, const json& look) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(localPos);
    go->transform()->SetLocalEulerAngles(localEuler);
    go->SetLayer(parent->layer());
    go->AddComponentFromJson(
        {{"type", "MeshFilter"}, {"shape", shape}, {"size", {size.x, size.y, size.z}}, {"segments", segments}}, layout);
    json renderer = {{"type", "MeshRenderer"}, {"color", {color.r, color.g, color.b, color.a}}};
    // Keys in look replace those set above, so a look with its own "color" would win over the
    // color argument; the others are added, such as a texture.
    if (look.is_object()) renderer.update(look);
    go->AddComponentFromJson(renderer, layout);
    ++built_;
    return go;
}

// The centre is in the object's own space. The default use wraps a Part whose mesh is centred on
// its origin; BuildHouse passes a raised centre because its origin is at the foot of the walls.
void MapBuilder::AddBox(GameObject* go, Vec3 size, int layer, Vec3 center) {
    go->SetLayer(layer);
    go->AddComponentFromJson(
        {{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}, {"center", {center.x, center.y, center.z}}}, layout);
}

// The margin counts from the road's edge, not its centre line: a 10 m road with a margin of 4
// keeps 9 m clear on each side. Only roads from the layout's features are in roads_; the streets a
// town lays are not.
bool MapBuilder::NearRoad(float x, float z, float margin) const {
    for (size_t r = 0; r < roads_.size(); ++r) {
        const auto& pts = roads_[r];
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            if (DistToSegment({x, z}, pts[i], pts[i + 1]) < roadWidths_[r] * 0.5f + margin) return true;
    }
    return false;
}

// The try covers the whole body, so an exception from a nested builder also lands in the catch at
// the end: steps already done stay, later ones are skipped. A layout that cannot be loaded returns
// quietly.
void MapBuilder::Awake() try {
    auto text = Resources::LoadText(layout);
    if (!text) return;
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // check reports. Later type errors do throw.
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("{}: the map layout is not valid JSON; no scenery built", layout);
        return;
    }
    terrain_ = Terrain::activeTerrain();
    if (terrain_) {
        // Heights are read from here on by nearly every step, so the terrain has to exist before
        // the first GroundY call.
        terrain_->EnsureGenerated();
        waterY_ = terrain_->transform()->position().y + terrain_->waterLevel;
    } else {
        Log::Warn("{}: no terrain in the scene; scenery stands at y = 0", layout);
    }
    // A "waterY" in the layout wins over the terrain's level. It decides which road stretches are
    // dry, how deep piers and quays reach, where ships float and how low trees may grow.
    waterY_ = j.value("waterY", waterY_);

    GameObject* root = gameObject();
    auto group = [&](const char* name, int layer) {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetParent(root->transform(), false);
        g->SetLayer(layer);
        return g;
    };

    // Roads are the terrain features of kind "road" that have a surface to draw.
    GameObject* roads = group("Roads", 9);
    for (auto& f : j.value("features", json::array())) {
        if (!f.is_object() || f.value("kind", "") != "road" || !f.value("draw", true)) continue;
        std::vector<Vec2> pts;
        for (auto& p : f.value("points", json::array())) pts.push_back(XZ(p));
        if (pts.size() < 2) continue;
        // roads_ and roadWidths_ are parallel arrays and must grow together, since NearRoad reads
        // both with one index. Filling them here, before towns and forests, is what keeps houses
        // and trees off these roads.
        roads_.push_back(pts);
        roadWidths_.push_back(f.value("width", 10.f));
        BuildRoad(f, roads);
    }
    GameObject* bridges = group("Bridges", 9);
    for (auto& b : j.value("bridges", json::array())) BuildBridge(b, bridges);
    GameObject* towns = group("Buildings", 9);
    for (auto& t : j.value("towns", json::array())) BuildTown(t, towns);
    // Has to follow the towns, because their streets join the same queue as the layout's roads,
    // and junctions can only be found once all lines are known.
    LayRoads();
    GameObject* pads = group("Pads", 9);
    for (auto& p : j.value("pads", json::array())) BuildPad(p, pads);
    GameObject* props = group("Props", 9);
    for (auto& p : j.value("props", json::array())) BuildProp(p, props);
    // Forests leave room around the places missions use, the pads and the bonus stars.
    if (auto pl = j.find("places"); pl != j.end() && pl->is_object())
        for (auto it = pl->begin(); it != pl->end(); ++it) clearings_.push_back({XZ(*it), kPlaceClearing});
    // A pad's clearing is measured from its edge: half its size plus the usual room, so a 20 m pad
    // keeps trees 32 m from its centre.
    for (auto& p : j.value("pads", json::array()))
        if (p.is_object()) clearings_.push_back({XZ(p.value("pos", json())), p.value("size", 20.f) * 0.5f + kPlaceClearing});
    for (auto& s : j.value("bonusStars", json::array())) clearings_.push_back({XZ(s), 10.f});
    GameObject* trees = group("Trees", 0);
    for (auto& f : j.value("forests", json::array())) BuildForest(f, trees);

    // Named places for missions and bonus stars: empty objects standing on the ground.
    GameObject* placesRoot = group("WorldPlaces", 0);
    if (auto pl = j.find("places"); pl != j.end() && pl->is_object()) {
        for (auto it = pl->begin(); it != pl->end(); ++it) {
            const json& v = *it;
            Vec2 p = XZ(v);
            float above = v.is_array() && v.size() == 3 ? 0.f : 0.f;
            // A place's middle value is an absolute height, whereas the bonus stars below take
            // theirs as metres above the ground. With two values the place stands on the ground.
            float y = v.is_array() && v.size() == 3 ? v[1].get<float>() : GroundY(p.x, p.y) + above;
            GameObject* g = GameObject::Create(it.key());
            g->transform()->SetParent(placesRoot->transform(), false);
            g->transform()->SetPosition({p.x, y, p.y});
            // The stored position is in world coordinates with the height resolved, so whoever
            // reads places_ gets three numbers even where the layout gave two.
            places_[it.key()] = {p.x, y, p.y};
        }
    }
    int starIndex = 0;
    json stars = json::array();
    for (auto& s : j.value("bonusStars", json::array())) {
        Vec2 p = XZ(s);
        // [100, 8, 40] hangs the star 8 m above the ground at (100, 40); with only two values it
        // hangs at 3 m.
        float y = GroundY(p.x, p.y) + (s.is_array() && s.size() == 3 ? s[1].get<float>() : 3.f);
        stars.push_back({p.x, y, p.y});
        GameObject* g = GameObject::Create("BonusStarSpot" + std::to_string(++starIndex));
        g->transform()->SetParent(placesRoot->transform(), false);
        g->transform()->SetPosition({p.x, y, p.y});
    }
    // Stars share the map of places under this one key, as an array of positions. The log line
    // below takes one off the count for it.
    places_["bonusStars"] = stars;
    Log::Info("{}: scenery built ({} parts, {} places)", layout, built_, places_.size() - 1);
} catch (const nlohmann::json::exception& e) {
    // A field of the wrong type: the message names the file and the field.
    Log::Error("{}: {}; the scenery is incomplete", layout, e.what());
}

// Records the centre line and creates the road's object, but draws nothing yet. The queue keeps an
// index into roadLines_ rather than a pointer, as that list still grows while more roads are
// added.
void MapBuilder::BuildRoad(const json& road, GameObject* parent) {
    std::vector<Vec2> pts;
    for (auto& p : road.value("points", json::array())) pts.push_back(XZ(p));
    float width = road.value("width", 10.f);
    Color asphalt = ColorOf(road.value("color", json()), Color(0.23f, 0.23f, 0.25f, 1));
    std::string name = road.value("name", "Road");
    roadLines_.push_back({name, pts, width});
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    g->SetLayer(9);
    // The surface is laid once every road is known (LayRoads): junctions decide which road
    // lies on top and where markings break.
    pendingRoads_.push_back({g, roadLines_.size() - 1, asphalt});
}

namespace {
// Arc length along a polyline of the point nearest to p, and that distance.
std::pair<float, float> Along(const std::vector<Vec2>& pts, Vec2 p) {
    // On equal distances the first segment wins because the test is strict. For the points (0,0),
    // (10,0), (10,5) and p = (12,3), the first segment is 3.6 m away and the second 2 m, 3 m along
    // it, so the result is {13, 2}.
    float best = 1e30f, at = 0.f, s = 0.f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec2 ab = pts[i + 1] - pts[i];
        float l2 = glm::dot(ab, ab), len = std::sqrt(l2);
        float t = l2 > 0 ? Mathf::Clamp01(glm::dot(p - pts[i], ab) / l2) : 0.f;
        float d = glm::length(p - (pts[i] + ab * t));
        if (d < best) {
            best = d;
            at = s + t * len;
        }
        s += len;
    }
    return {at, best};
}
float LengthOf(const std::vector<Vec2>& pts) {
    float s = 0.f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) s += glm::length(pts[i + 1] - pts[i]);
    return s;
}
// Solves a + r*t = c + q*u with 2D cross products; both t and u must lie in 0..1. The ends are
// included, so lines that merely touch count as crossing. Parallel lines, overlapping ones too,
// give false.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Vec2& at) {
    Vec2 r = b - a, q = d - c;
    float den = r.x * q.y - r.y * q.x;
    if (std::abs(den) < 1e-6f) return false;
    Vec2 ac = c - a;
    float t = (ac.x * q.y - ac.y * q.x) / den, u = (ac.x * r.y - ac.y * r.x) / den;
    if (t < 0.f || t > 1.f || u < 0.f || u > 1.f) return false;
    at = a + r * t;
    return true;
}
}  // namespace

void MapBuilder::LayRoads() {
    const size_t n = roadLines_.size();
    // Junctions: centre lines that cross, and roads that end on another road. The road that
    // goes on (or the wider, or the one laid first) lies on top with its centre line through
    // the junction and its edge lines broken across the other's mouth; the other's strip
    // and markings end under it.
    std::vector<std::vector<Vec2>> mouths(n);
    // Both lists are indexed by the upper road: mouths holds arc-length ranges where another road
    // comes in, below holds the roads lying under it.
    std::vector<std::vector<size_t>> below(n);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b) {
            const RoadLine& A = roadLines_[a];
            const RoadLine& B = roadLines_[b];
            if (A.points.size() < 2 || B.points.size() < 2) continue;
            auto meet = [&](size_t top, size_t under, Vec2 p) {
                float s = Along(roadLines_[top].points, p).first;
                // Half the lower road's width and a metre to spare on each side. An 8 m street
                // meeting the upper road 50 m along breaks its edge lines from 45 to 55 m.
                float half = roadLines_[under].width * 0.5f + 1.f;
                mouths[top].push_back({s - half, s + half});
                below[top].push_back(under);
            };
            bool found = false;
            for (size_t i = 0; i + 1 < A.points.size(); ++i)
                for (size_t k = 0; k + 1 < B.points.size(); ++k) {
                    Vec2 p;
                    if (!SegmentsCross(A.points[i], A.points[i + 1], B.points[k], B.points[k + 1], p)) continue;
                    // Where one of them ends right there it is a T: the other goes on.
                    const auto [sa, da] = Along(A.points, p);
                    const auto [sb, db] = Along(B.points, p);
                    const float la = LengthOf(A.points), lb = LengthOf(B.points);
                    // A crossing within half a road's own width of its first or last point counts
                    // as its end, so a street drawn a little past the centre line still makes a T.
                    const bool aEnds = sa < A.width * 0.5f || sa > la - A.width * 0.5f;
                    const bool bEnds = sb < B.width * 0.5f || sb > lb - B.width * 0.5f;
                    // If exactly one road ends here, the other goes on top. Otherwise the wider
                    // one does, and equal widths favour a, the one laid first.
                    const bool aTop = aEnds != bEnds ? bEnds : A.width >= B.width;
                    meet(aTop ? a : b, aTop ? b : a, p);
                    found = true;
                }
            if (found) continue;
            // An end that stops short of (or runs just past) the other road's centre.
            for (int e = 0; e < 4 && !found; ++e) {
                // The four rounds test the first and last point of B against A, then those of A
                // against B. The first that fits ends the search, so a pair found this way gets a
                // single mouth.
                const RoadLine& end = e < 2 ? B : A;
                const RoadLine& on = e < 2 ? A : B;
                Vec2 p = e % 2 == 0 ? end.points.front() : end.points.back();
                auto [s, d] = Along(on.points, p);
                // The end has to reach the other road's surface or come within half a metre of its
                // edge: for a 10 m road that is 5.5 m from the centre line.
                if (d > on.width * 0.5f + 0.5f) continue;
                const float l = LengthOf(on.points);
                if (s <= 0.f || s >= l) continue;  // end to end: nothing to break
                const size_t top = e < 2 ? a : b, under = e < 2 ? b : a;
                Vec2 foot = p;
                for (size_t i = 0; i + 1 < on.points.size(); ++i) {
                    Vec2 ab = on.points[i + 1] - on.points[i];
                    float l2 = glm::dot(ab, ab);
                    float t = l2 > 0 ? Mathf::Clamp01(glm::dot(p - on.points[i], ab) / l2) : 0.f;
                    Vec2 q = on.points[i] + ab * t;
                    if (glm::length(q - p) <= d + 1e-3f) {
                        foot = q;
                        break;
                    }
                }
                meet(top, under, foot);
                found = true;
            }
        }
    // Heights: a road lies 15 cm above every road that ends or crosses under it (the strips
    // follow the ground in straight pieces, which crossing at an angle differ by a few cm).
    std::vector<int> level(n, 0);
    // Raises each road until it is one level above all those under it, repeating because a raised
    // road may itself lie under another. Roads that lie on each other in a ring would climb for
    // ever; the limits on passes and on the level stop that.
    for (size_t pass = 0; pass < n && pass < 8; ++pass) {
        bool changed = false;
        for (size_t a = 0; a < n; ++a)
            for (size_t b : below[a])
                if (level[a] < level[b] + 1 && level[b] < 6) {
                    level[a] = level[b] + 1;
                    changed = true;
                }
        if (!changed) break;
    }
    for (const PendingRoad& pr : pendingRoads_) {
        const RoadLine& line = roadLines_[pr.line];
        // Level 0 lies 10 cm above the ground, level 2 lies 40 cm above it. From level 3 on the
        // lift stays at 55 cm.
        const float lift = 0.1f + 0.15f * float(std::min(level[pr.line], 3));
        auto mesh = RoadMesh(line.points, line.width, lift, [this](float x, float z) { return GroundY(x, z); },
                             waterY_ + 0.5f, mouths[pr.line]);
        // No mesh comes back for a line with fewer than two usable points, a width of zero or a
        // road wholly under water. The road's object then remains without a surface.
        if (!mesh || !pr.road) continue;
        GameObject* surface = GameObject::Create("Surface");
        surface->transform()->SetParent(pr.road->transform(), false);
        surface->SetLayer(9);
        surface->AddComponentFromJson({{"type", "MeshFilter"}, {"shape", "plane"}}, layout);
        // The plane only gives the filter something to start with; the strip replaces it.
        surface->GetComponent<MeshFilter>()->SetMesh(mesh);
        const Color asphalt = pr.asphalt;
        // The colour is divided by the default asphalt, so a road without a colour of its own gets
        // a white tint and shows the texture unchanged. A red of 0.46 would double the texture's
        // red.
        surface->AddComponentFromJson({{"type", "MeshRenderer"},
                                       {"color", {asphalt.r / 0.23f, asphalt.g / 0.23f, asphalt.b / 0.25f, 1.f}},
                                       {"texture", "world/road"},
                                       {"castShadow", false}},
                                      layout);
        ++built_;
    }
    pendingRoads_.clear();
}

// Makes the strip in four stages: sample the centre line, add samples where mouths begin and end,
// build the vertices and quads, then round the ends. Heights come from the ground function plus
// lift; mouths are arc-length ranges along the same line.
std::shared_ptr<Mesh> MapBuilder::RoadMesh(const std::vector<Vec2>& centre, float width, float lift,
                                           const std::function<float(float, float)>& ground, float waterY,
                                           const std::vector<Vec2>& mouths) {
    // Samples every 4 m or less, so the strip follows the ground's rises and dips.
    std::vector<Vec2> c;
    for (size_t i = 0; i + 1 < centre.size(); ++i) {
        Vec2 a = centre[i], b = centre[i + 1];
        float len = glm::length(b - a);
        // Written as negated comparisons so that a length that is not a number is skipped too.
        // Pieces under 1 cm go as well, as they have no usable direction.
        if (!(len > 0.01f) || !(len <= 2.f * kMaxMapExtent)) continue;
        int n = std::max(1, int(std::ceil(len / 4.f)));
        // Leaves out each piece's end, which is the next piece's start; only the very last point
        // is added afterwards. A 10 m piece becomes three steps of 3.33 m.
        for (int k = 0; k < n; ++k) c.push_back(a + (b - a) * (float(k) / float(n)));
    }
    if (!c.empty() && glm::length(centre.back() - c.back()) > 0.01f) c.push_back(centre.back());
    if (c.size() < 2 || !(width > 0.f)) return nullptr;
    // A sample on each end of every mouth, so the markings break exactly there.
    auto inMouth = [&](float s) {
        for (Vec2 m : mouths)
            if (s > m.x && s < m.y) return true;
        return false;
    };
    if (!mouths.empty()) {
        std::vector<float> cuts;
        for (Vec2 m : mouths) cuts.insert(cuts.end(), {m.x, m.y});
        std::sort(cuts.begin(), cuts.end());
        std::vector<Vec2> out{c[0]};
        float s0 = 0.f;
        size_t k = 0;
        for (size_t i = 0; i + 1 < c.size(); ++i) {
            float len = glm::length(c[i + 1] - c[i]);
            while (k < cuts.size() && cuts[k] <= s0) ++k;
            for (; k < cuts.size() && cuts[k] < s0 + len; ++k) {
                float t = (cuts[k] - s0) / len;
                Vec2 q = c[i] + (c[i + 1] - c[i]) * t;
                // A cut within 10 cm of a sample is dropped. That also removes repeated cuts, and
                // it keeps out pieces of no length, whose direction could not be normalized below.
                if (glm::length(q - out.back()) > 0.1f && glm::length(q - c[i + 1]) > 0.1f) out.push_back(q);
            }
            out.push_back(c[i + 1]);
            s0 += len;
        }
        c = std::move(out);
    }
    const size_t n = c.size();
    const float half = width * 0.5f;
    auto sideOf = [](Vec2 t) { return Vec2(t.y, -t.x); };  // to the right of travel
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "road";
    std::vector<bool> dry(n);
    std::vector<Vec3> mid(n);
    std::vector<float> at(n, 0.f);
    float along = 0.f;
    for (size_t i = 0; i < n; ++i) {
        Vec2 tin = glm::normalize(i > 0 ? c[i] - c[i - 1] : c[1] - c[0]);
        Vec2 tout = glm::normalize(i + 1 < n ? c[i + 1] - c[i] : tin);
        Vec2 sum = tin + tout;
        // The direction at a sample is halfway between those of its two pieces. On a full turn
        // back they cancel out, and the outgoing one is used instead of normalizing zero.
        Vec2 t = glm::length(sum) > 1e-3f ? glm::normalize(sum) : tout;
        // Mitre: the edges of both neighbouring stretches meet at the corner.
        float cosHalf = std::max(0.4f, glm::dot(sideOf(t), sideOf(tout)));
        Vec2 side = sideOf(t) * (half / cosHalf);
        if (i > 0) along += glm::length(c[i] - c[i - 1]);
        at[i] = along;
        float g = ground(c[i].x, c[i].y);
        dry[i] = g >= waterY;
        mid[i] = Vec3(c[i].x, g + lift, c[i].y);
        // Each sample twice: with the edge lines, and without them for the mouths.
        for (int set = 0; set < 2; ++set)
            for (int e = 0; e < 2; ++e) {
                Vec2 p = e == 0 ? c[i] - side : c[i] + side;
                float y = ground(p.x, p.y) + lift;  // each edge on its own ground: no overhang on a slope
                Vertex v;
                v.position = Vec3(p.x, y, p.y);
                // The first pair spans the full texture width, the second only the part between
                // the mouth coordinates. The other axis follows arc length, so the markings keep
                // their scale whatever the spacing of the samples.
                v.uv = Vec2(set == 0 ? float(e) : (e == 0 ? kMouthU0 : kMouthU1), along / kRoadTile);
                mesh->vertices.push_back(v);
            }
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        // A stretch with one dry end is kept, so the strip runs on to its first wet sample instead
        // of stopping short of the shore.
        if (!dry[i] && !dry[i + 1]) continue;
        // Each sample owns four vertices: left and right with edge lines, then left and right
        // without. For i = 2 inside a mouth the quad uses 10, 11, 14 and 15. Testing the middle is
        // enough because samples were placed at the mouths' ends.
        const uint32_t set = inMouth((at[i] + at[i + 1]) * 0.5f) ? 2u : 0u;
        uint32_t a = uint32_t(4 * i) + set, b = a + 1, cc = a + 4, d = a + 5;
        mesh->indices.insert(mesh->indices.end(), {a, cc, b, b, cc, d});
    }
    if (mesh->indices.empty()) return nullptr;
    // Round ends of plain asphalt: where a street runs into another road the corners fill.
    for (int end = 0; end < 2; ++end) {
        size_t i = end == 0 ? 0 : n - 1;
        if (!dry[i]) continue;
        Vec2 out = end == 0 ? glm::normalize(c[0] - c[1]) : glm::normalize(c[n - 1] - c[n - 2]);
        Vec2 right = sideOf(out);
        uint32_t centreIdx = uint32_t(mesh->vertices.size());
        Vertex cv;
        cv.position = mid[i];
        // The whole fan has one texture coordinate, so it takes a single spot of the texture and
        // no marking is stretched over it.
        cv.uv = Vec2(0.25f, 0.3f);
        mesh->vertices.push_back(cv);
        const int segs = 6;
        // Six steps of 30 degrees make seven rim vertices and six triangles. The rim vertices
        // follow the centre in the buffer, so step k joins rim points k-1 and k, at centreIdx + k
        // and centreIdx + k + 1.
        for (int k = 0; k <= segs; ++k) {
            float a = Mathf::PI * float(k) / float(segs);  // from one side round the front to the other
            Vec2 p = c[i] + (right * std::cos(a) + out * std::sin(a)) * half;
            Vertex v;
            v.position = Vec3(p.x, ground(p.x, p.y) + lift - 0.005f, p.y);
            v.uv = cv.uv;
            mesh->vertices.push_back(v);
            if (k > 0) mesh->indices.insert(mesh->indices.end(), {centreIdx, uint32_t(centreIdx + k), uint32_t(centreIdx + k + 1)});
        }
    }
    // Up-facing normals from the strip's own slope, then the winding to match them.
    for (auto& v : mesh->vertices) v.normal = Vec3(0, 0, 0);
    for (size_t k = 0; k + 2 < mesh->indices.size(); k += 3) {
        Vertex& a = mesh->vertices[mesh->indices[k]];
        Vertex& b = mesh->vertices[mesh->indices[k + 1]];
        Vertex& d = mesh->vertices[mesh->indices[k + 2]];
        // The cross product's length grows with the triangle's area, so large triangles weigh more
        // in the sum. It is turned upwards first, as the index order does not yet guarantee a
        // direction.
        Vec3 f = glm::cross(b.position - a.position, d.position - a.position);
        if (f.y < 0) f = -f;
        a.normal += f;
        b.normal += f;
        d.normal += f;
    }
    for (auto& v : mesh->vertices) {
        float l = glm::length(v.normal);
        // Vertices no triangle uses, such as the plain pairs outside mouths, have summed nothing
        // and get straight up rather than a division by zero.
        v.normal = l > 1e-6f ? v.normal / l : Vec3(0, 1, 0);
    }
    MeshBuilder::FixWinding(*mesh);
    mesh->MarkDirty();
    return mesh;
}

void MapBuilder::BuildBridge(const json& b, GameObject* parent) {
    Vec2 a = XZ(b.value("from", json())), c = XZ(b.value("to", json()));
    float width = b.value("width", 12.f);
    // By default the deck is level, 30 cm above the higher of its two ends.
    float deckY = b.value("deckY", std::max(GroundY(a.x, a.y), GroundY(c.x, c.y)) + 0.3f);
    Vec2 mid = (a + c) * 0.5f;
    float len = glm::length(c - a);
    // A bridge over a dip on sloping land: the deck runs from the ground at one end to the
    // ground at the other, so neither end stands a step above the road.
    float pitch = 0.f;
    if (b.value("followGround", false) && !b.contains("deckY") && len > 1.f) {
        const float ya = GroundY(a.x, a.y) + 0.3f, yc = GroundY(c.x, c.y) + 0.3f;
        deckY = (ya + yc) * 0.5f;
        // Negative because a positive pitch tilts the far end down. For 40 m with a rise of 3 m
        // the pitch is -4.3 degrees, and the deck is lengthened to 40.11 m so that it still
        // reaches both ends.
        pitch = -std::atan2(yc - ya, len) * Mathf::Rad2Deg;
        len = std::hypot(len, yc - ya);
    }
    // The comparisons are negated so that values that are not numbers are refused as well.
    if (!(len <= 2.f * kMaxMapExtent) || !std::isfinite(deckY) || !(width > 0.f && width <= 200.f)) {
        Log::Error("{}: bridge \"{}\" needs a length within {} m, a finite deck and a width up to 200 m; not built",
                   layout, b.value("name", "Bridge"), 2.f * kMaxMapExtent);
        return;
    }
    // Turns the bridge's own +Z from "from" towards "to", so below, length runs along z and width
    // along x.
    float yaw = std::atan2(c.x - a.x, c.y - a.y) * Mathf::Rad2Deg;
    GameObject* br = GameObject::Create(b.value("name", "Bridge"));
    br->transform()->SetParent(parent->transform(), false);
    br->SetLayer(9);
    br->transform()->SetPosition({mid.x, deckY, mid.y});
    br->transform()->SetEulerAngles({pitch, yaw, 0});
    // The box hangs below the origin, so the bridge's y = 0 is the top of the deck. The asphalt
    // laid over it is only drawn; wheels rest on the deck's collider.
    GameObject* deck = Part(br, "Deck", {0, -0.4f, 0}, {width, 0.8f, len}, "box", Color(0.45f, 0.44f, 0.42f, 1));
    AddBox(deck, {width, 0.8f, len}, 9);
    Part(br, "Asphalt", {0, 0.02f, 0}, {width - 1.5f, 0.05f, len}, "box", Color(0.23f, 0.23f, 0.25f, 1));
    for (int side = -1; side <= 1; side += 2) {
        GameObject* rail = Part(br, "Rail", {side * (width * 0.5f - 0.2f), 0.6f, 0}, {0.3f, 1.0f, len}, "box",
                                Color(0.75f, 0.3f, 0.2f, 1));
        AddBox(rail, {0.3f, 1.0f, len}, 9);
    }
    // A ramp down to the road at each end: the deck stands a step above the ground there,
    // an edge a car's body catches on when its wheels arrive low or at an angle.
    const float endTop[2] = {pitch != 0.f ? GroundY(a.x, a.y) + 0.3f : deckY, pitch != 0.f ? GroundY(c.x, c.y) + 0.3f : deckY};
    const Vec2 ends[2] = {a, c};
    for (int e = 0; e < 2; ++e) {
        const Vec2 out = glm::normalize(ends[e] - ends[1 - e]);
        const Vec2 foot = ends[e] + out * kRampLength, across(out.y, -out.x);
        // Its foot meets the lowest ground across the road; higher ground covers the rest.
        float footY = GroundY(foot.x, foot.y);
        for (float side : {-1.f, 1.f}) {
            const Vec2 q = foot + across * (side * (width * 0.5f - 0.4f));
            footY = std::min(footY, GroundY(q.x, q.y));
        }
        const float drop = endTop[e] - (footY + 0.02f);
        // Under 5 cm a ramp is not needed, and a drop of a metre or more gets none, as over 6 m it
        // would be too steep a patch. On flat ground with the default deck the drop is 0.28 m, a
        // slope of 2.7 degrees.
        if (!(drop > 0.05f && drop < 1.f)) continue;
        const float slope = std::atan2(drop, kRampLength);
        // A few centimetres longer, tucked under the deck's end, so no gap opens at the joint.
        const float overlap = 0.3f;
        const float rampLen = std::hypot(kRampLength, drop) + overlap;
        // The top face's middle, then down the ramp's own up axis (tilted outwards) to its centre.
        const float inward = overlap * 0.5f * std::cos(slope);
        // Half the overlap is taken inwards, so the extra length goes under the deck while the
        // ramp's foot stays where it was computed.
        const Vec2 mid2 = (ends[e] + foot) * 0.5f - out * inward;
        const float topMid = endTop[e] - drop * 0.5f + overlap * 0.5f * std::sin(slope);
        const Vec2 centre = mid2 - out * (kRampThickness * 0.5f * std::sin(slope));
        GameObject* ramp = GameObject::Create("Ramp");
        // Ramps hang from the group, not from the bridge object, whose pitch and yaw are its own.
        // Moving or hiding the bridge object alone leaves them where they are.
        ramp->transform()->SetParent(parent->transform(), false);
        ramp->SetLayer(9);
        ramp->transform()->SetPosition({centre.x, topMid - kRampThickness * 0.5f * std::cos(slope), centre.y});
        ramp->transform()->SetEulerAngles({slope * Mathf::Rad2Deg, std::atan2(out.x, out.y) * Mathf::Rad2Deg, 0});
        Part(ramp, "Asphalt", {0, 0, 0}, {width - 0.8f, kRampThickness, rampLen}, "box", Color(0.23f, 0.23f, 0.25f, 1));
        AddBox(ramp, {width - 0.8f, kRampThickness, rampLen}, 9);
    }
    // One pier for each full 35 m, at least one, spaced evenly between the ends: 80 m gives two,
    // 13.3 m either side of the middle.
    int piers = std::max(1, int(len / 35.f));
    for (int i = 1; i <= piers; ++i) {
        float z = -len * 0.5f + len * float(i) / float(piers + 1);
        float bottom = waterY_ - 6.f;
        float h = deckY - bottom;
        // The top is at -0.8, the underside of the deck, and the height is taken from the deck
        // down to below the water level.
        GameObject* pier = Part(br, "Pier", {0, -0.8f - h * 0.5f, z}, {3.f, h, 3.f}, "box", Color(0.5f, 0.5f, 0.5f, 1));
        AddBox(pier, {3.f, h, 3.f}, 9);
    }
}

// pos is the middle of the house's foot and size the walls alone; the roof comes on top.
void MapBuilder::BuildHouse(GameObject* parent, Vec3 pos, float yaw, Vec3 size, Color wall, Color roof) {
    GameObject* h = GameObject::Create("House");
    h->transform()->SetParent(parent->transform(), false);
    h->SetLayer(9);
    h->transform()->SetPosition(pos);
    h->transform()->SetEulerAngles({0, yaw, 0});
    // Plastered walls with a window every 3 m and a storey every 3 m, whatever the size.
    static const json facade = {{"texture", "world/facade"}, {"metricUV", true}, {"textureScale", {1.f / 6.f, 1.f / 3.f}}};
    static const json tiles = {{"texture", "world/roof"}, {"metricUV", true}, {"textureScale", {0.5f, 0.5f}}};
    Part(h, "Walls", {0, size.y * 0.5f, 0}, size, "box", wall, {0, 0, 0}, 12, facade);
    float roofH = std::min(size.x, size.z) * 0.35f;
    // BuildTown asks for walls of 4 to 7 m or 14 to 30 m, so its houses fall clearly on one side
    // of this limit.
    if (size.y > 12.f) {
        // Blocks of flats: a flat roof with a parapet and a machine room.
        roofH = 0.6f;
        Part(h, "Roof", {0, size.y + 0.3f, 0}, {size.x + 0.3f, 0.6f, size.z + 0.3f}, "box", Color(0.42f, 0.42f, 0.44f, 1));
        Part(h, "RoofRoom", {size.x * 0.15f, size.y + 1.4f, -size.z * 0.1f}, {size.x * 0.35f, 2.2f, size.z * 0.3f}, "box",
             Color(0.7f, 0.7f, 0.72f, 1), {0, 0, 0}, 12, facade);
    } else {
        // A gable roof: two slopes meeting at a ridge along x, with eaves over the walls.
        float depth = (size.z + 0.8f) * 0.5f;
        Part(h, "Roof", {0, size.y + roofH * 0.5f, -depth * 0.5f}, {size.x + 0.8f, roofH, depth}, "wedge", roof, {0, 0, 0},
             12, tiles);
        Part(h, "Roof", {0, size.y + roofH * 0.5f, depth * 0.5f}, {size.x + 0.8f, roofH, depth}, "wedge", roof,
             {0, 180, 0}, 12, tiles);
    }
    GameObject* door = Part(h, "Door", {0, 1.1f, size.z * 0.5f + 0.05f}, {1.2f, 2.2f, 0.1f}, "box", Color(0.35f, 0.22f, 0.12f, 1));
    door->AddComponentFromJson({{"type", "DistanceObjectMini"}}, layout);
    // One box stands for walls and roof, with only 60% of the roof's height since a gable narrows
    // upwards. Walls 6 m high and 8 m across have a 2.8 m roof and a box 7.68 m high, centred at
    // 3.84 m.
    AddBox(h, {size.x, size.y + roofH * 0.6f, size.z}, 9, {0, (size.y + roofH * 0.6f) * 0.5f, 0});
}

void MapBuilder::BuildTown(const json& t, GameObject* parent) {
    Rng rng(uint32_t(seed) * 31u + uint32_t(JsonInt(t, "seed", 1)));  // wraps, as a seed may
    Vec2 c = XZ(t.value("center", json()));
    Vec2 ext = XZ(t.value("extent", json::array({150, 150})));
    float block = t.value("block", 40.f);
    float street = t.value("street", 12.f);
    float tall = t.value("tall", 0.f);  // share of tall buildings
    // A map is a few kilometres across; a town that would not end (a step of nothing, an
    // endless extent) is refused rather than built for ever.
    if (!(block >= 5.f && block <= 500.f && street >= 0.f && street <= 100.f && std::abs(c.x) <= kMaxMapExtent && std::abs(c.y) <= kMaxMapExtent &&
          ext.x >= 0.f && ext.x <= kMaxMapExtent && ext.y >= 0.f && ext.y <= kMaxMapExtent)) {
        Log::Error("{}: town \"{}\" needs a block of 5 to 500 m, a street of 0 to 100 m, a centre and an extent "
                   "within {} m; not built",
                   layout, t.value("name", "Town"), kMaxMapExtent);
        return;
    }
    GameObject* town = GameObject::Create(t.value("name", "Town"));
    town->transform()->SetParent(parent->transform(), false);
    town->SetLayer(9);
    static const Color walls[] = {{0.92f, 0.88f, 0.78f, 1}, {0.85f, 0.75f, 0.62f, 1}, {0.95f, 0.95f, 0.92f, 1},
                                  {0.78f, 0.82f, 0.86f, 1}, {0.88f, 0.70f, 0.55f, 1}};
    static const Color roofs[] = {{0.62f, 0.22f, 0.15f, 1}, {0.35f, 0.33f, 0.36f, 1}, {0.55f, 0.30f, 0.18f, 1}};
    // Streets on a grid; houses fill the blocks between them.
    for (float x = c.x - ext.x; x < c.x + ext.x; x += block + street) {
        for (float z = c.y - ext.y; z < c.y + ext.y; z += block + street) {
            Vec2 bc(x + block * 0.5f, z + block * 0.5f);
            // Skips the whole block when a layout road comes within half a block of its centre,
            // plus half the road's own width.
            if (NearRoad(bc.x, bc.y, block * 0.5f)) continue;
            // Two to four houses; five only when the draw is exactly 1.
            int n = 2 + int(rng.next() * 3.f);
            for (int k = 0; k < n; ++k) {
                float hx = bc.x + rng.range(-block * 0.3f, block * 0.3f);
                float hz = bc.y + rng.range(-block * 0.3f, block * 0.3f);
                bool high = rng.next() < tall;
                Vec3 size(rng.range(7, 11), high ? rng.range(14, 30) : rng.range(4, 7), rng.range(7, 11));
                float yaw = std::round(rng.range(0, 4)) * 90.f + rng.range(-3, 3);
                // Sunk 20 cm so the walls reach the ground on a slight slope. The factors 4.99 and
                // 2.99 keep the index within the five wall and three roof colours even when the
                // draw is 1.
                BuildHouse(town, {hx, GroundY(hx, hz) - 0.2f, hz}, yaw, size, walls[int(rng.next() * 4.99f)],
                           roofs[int(rng.next() * 2.99f)]);
            }
        }
        // Street surface along z.
    }
    // Starts half a street before the first block, so each line runs down the middle of a gap.
    // With blocks of 40 m, streets of 12 m and an extent of 150 m, they lie at -156, -104 and so
    // on from the centre, and the first block fills -150 to -110.
    for (float x = c.x - ext.x - street * 0.5f; x <= c.x + ext.x; x += block + street) {
        Vec2 a(x, c.y - ext.y), b(x, c.y + ext.y);
        // Asphalt takes 70% of the gap, 8.4 m of 12, and leaves a verge before the houses. A
        // street of 0 gives a width of 0, for which no surface is made.
        json road = {{"name", "Street"}, {"points", {{a.x, a.y}, {b.x, b.y}}}, {"width", street * 0.7f}};
        BuildRoad(road, town);
    }
    for (float z = c.y - ext.y - street * 0.5f; z <= c.y + ext.y; z += block + street) {
        Vec2 a(c.x - ext.x, z), b(c.x + ext.x, z);
        json road = {{"name", "Street"}, {"points", {{a.x, a.y}, {b.x, b.y}}}, {"width", street * 0.7f}};
        BuildRoad(road, town);
    }
}

void MapBuilder::BuildTree(GameObject* parent, Vec3 pos, float height, bool pine, float width, float yaw, float tint,
                           float rank) {
    // The tree's body: solid world like a house, a capsule as wide as the crown, so a rotor
    // that reaches into the leaves strikes the tree. What is drawn is a copy in the forest's
    // foliage, hidden with the body when a mission clears the spot.
    GameObject* tr = GameObject::Create(pine ? "Pine" : "Tree");
    tr->transform()->SetParent(parent->transform(), false);
    tr->transform()->SetPosition(pos);
    tr->SetLayer(9);
    const float crown = (pine ? TreeMeshes::kPineCrown : TreeMeshes::kBroadleafCrown) * width;
    tr->AddComponentFromJson({{"type", "CapsuleCollider"}, {"radius", height * crown * 0.92f}, {"height", height},
                              {"center", {0, height * 0.5f, 0}}},
                             layout);
    // Made with the first tree and shared by all later ones, whichever forest they belong to. The
    // order of the kinds must match p.kind below: 0 for pines, 1 for broadleaves.
    if (!foliage_) {
        foliage_ = parent->AddComponent<Foliage>();
        foliage_->SetKinds({{TreeMeshes::Pine(true), TreeMeshes::Pine(false)},
                            {TreeMeshes::Broadleaf(true), TreeMeshes::Broadleaf(false)}});
    }
    Foliage::Plant p;
    p.position = pos;
    // The same height and width factors as in the capsule, so what is drawn and what is struck
    // grow together.
    p.scale = Vec3(height * width, height, height * width);
    p.yaw = yaw;
    p.kind = pine ? 0 : 1;
    // Greens vary from tree to tree: a little lighter or darker, a little yellower.
    p.tint = Color(tint * (0.94f + 0.12f * rank), tint, tint * (0.9f + 0.1f * (1.f - rank)), 1.f);
    p.rank = rank;
    p.body = tr;
    foliage_->Add(p);
}

void MapBuilder::BuildForest(const json& f, GameObject* parent) {
    Rng rng(uint32_t(seed) * 131u + uint32_t(JsonInt(f, "seed", 7)));
    Vec2 c = XZ(f.value("center", json()));
    float radius = f.value("radius", 200.f);
    const float wanted = f.value("count", 50.f) * treeDensity;
    // A forest outside the limits is refused, not cut down to fit; the negated form also catches
    // values that are not numbers.
    if (!(wanted >= 0.f && wanted <= float(kMaxTreesPerForest)) || !(radius > 0.f && radius <= kMaxMapExtent)) {
        Log::Error("{}: a forest holds 0 to {} trees within {} m, not {} in {} m; not planted", layout, kMaxTreesPerForest,
                   kMaxMapExtent, wanted, radius);
        return;
    }
    int count = int(wanted);
    float pineShare = f.value("pines", 0.5f);
    // A wide area of scattered trees over the countryside (missions fly low through it, on
    // courses laid out between its trees) keeps where each tree stands; the looks of each
    // tree come from a generator of their own.
    if (f.value("scatter", radius > 300.f)) {
        // Separate draws mean the looks can change, or be skipped for a tree in a clearing,
        // without moving the trees that follow.
        Rng looks(uint32_t(seed) * 977u + uint32_t(JsonInt(f, "seed", 7)));
        // The limit on tries ends the loop where water, roads or cliffs leave too little ground;
        // such a forest ends up with fewer trees than asked for.
        for (int i = 0, tries = 0; i < count && tries < count * 6; ++tries) {
            // The square root spreads trees evenly over the area. With a plain draw half of them
            // would stand within half the radius, which is only a quarter of the disc.
            float a = rng.range(0, 6.2831853f), r = radius * std::sqrt(rng.next());
            float x = c.x + std::cos(a) * r, z = c.y + std::sin(a) * r;
            float y = GroundY(x, z);
            if (y < waterY_ + 1.5f || NearRoad(x, z, 4.f)) continue;
            if (terrain_ && terrain_->NormalAt(x, z).y < 0.8f) continue;  // no trees on cliffs
            const bool pine = rng.next() < pineShare;  // in this order: how they were always drawn
            const float height = rng.range(7.f, 15.f);
            // Counted before the clearing test, and after the tree's draws: a clearing removes its
            // own trees but neither moves nor adds any elsewhere.
            ++i;
            if (InClearing({x, z})) continue;
            const float width = looks.range(0.85f, 1.15f), yaw = looks.range(0.f, 360.f);
            const float tint = looks.range(0.82f, 1.12f), rank = looks.next();
            BuildTree(parent, {x, y - 0.3f, z}, height, pine, width, yaw, tint, rank);
        }
        return;
    }
    // Trees keep a little room between their trunks; a grid of buckets finds the neighbours.
    const float spacing = f.value("spacing", 3.5f);
    // A bucket is at least as wide as the spacing, so a trunk that is too near lies in the same
    // bucket or one of the eight around it. The minimum of 1 also avoids dividing by a spacing of
    // zero.
    const float cell = std::max(spacing, 1.f);
    std::unordered_map<int64_t, std::vector<Vec2>> near;
    // Packs both cell numbers into one key, x in the upper half. The mask matters for negative z:
    // without it the sign bits would spill over the x half.
    auto key = [&](int ix, int iz) { return (int64_t(ix) << 32) ^ (int64_t(iz) & 0xffffffff); };
    auto crowded = [&](Vec2 p) {
        int ix = int(std::floor(p.x / cell)), iz = int(std::floor(p.y / cell));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz) {
                auto it = near.find(key(ix + dx, iz + dz));
                if (it == near.end()) continue;
                for (Vec2 q : it->second)
                    if (glm::length(q - p) < spacing) return true;
            }
        return false;
    };
    // Clumps and glades: the chance to stand somewhere follows a slow wave pattern, and the
    // forest thins out towards its rim instead of stopping at a circle.
    const float phase = rng.range(0.f, 6.2831853f);
    // The waves give 0.04 to 1.2 before clamping. The second factor is 1 up to 70% of the radius
    // and falls smoothly to 0.15 at the rim; at 85% it is 0.575.
    auto chance = [&](Vec2 p, float r) {
        float clump = 0.62f + 0.38f * std::sin(p.x * 0.041f + phase) * std::sin(p.y * 0.037f - phase * 0.7f) +
                      0.2f * std::sin((p.x + p.y) * 0.09f + phase * 1.3f);
        float t = Mathf::Clamp01((r / radius - 0.7f) / 0.3f);
        float rim = 1.f - t * t * (3.f - 2.f * t);
        return Mathf::Clamp01(clump) * (0.15f + 0.85f * rim);
    };
    for (int i = 0, tries = 0; i < count && tries < count * 8; ++tries) {
        float a = rng.range(0, 6.2831853f), r = radius * std::sqrt(rng.next());
        Vec2 p(c.x + std::cos(a) * r, c.y + std::sin(a) * r);
        if (rng.next() > chance(p, r)) continue;
        float y = GroundY(p.x, p.y);
        // Unlike in the scattered kind, a spot in a clearing is simply a failed try, so the forest
        // makes up for it elsewhere while tries last.
        if (y < waterY_ + 1.5f || NearRoad(p.x, p.y, 4.f) || InClearing(p) || crowded(p)) continue;
        if (terrain_ && terrain_->NormalAt(p.x, p.y).y < 0.8f) continue;  // no trees on cliffs
        const bool pine = rng.next() < pineShare;
        const float height = rng.range(7.f, 15.f), width = rng.range(0.85f, 1.15f), yaw = rng.range(0.f, 360.f);
        const float tint = rng.range(0.82f, 1.12f), rank = rng.next();
        BuildTree(parent, {p.x, y - 0.3f, p.y}, height, pine, width, yaw, tint, rank);
        // Entered only once the tree is planted, so rejected spots keep nobody away.
        near[key(int(std::floor(p.x / cell)), int(std::floor(p.y / cell)))].push_back(p);
        ++i;
    }
}

bool MapBuilder::InClearing(Vec2 p) const {
    for (const Clearing& c : clearings_)
        if (glm::length(p - c.at) < c.radius) return true;
    return false;
}

void MapBuilder::BuildPad(const json& p, GameObject* parent) {
    Vec2 c = XZ(p.value("pos", json()));
    float size = p.value("size", 20.f);
    std::string style = p.value("style", "helipad");
    GameObject* pad = GameObject::Create(p.value("name", "Pad"));
    pad->transform()->SetParent(parent->transform(), false);
    pad->SetLayer(9);
    float y = p.contains("y") ? p["y"].get<float>() : GroundY(c.x, c.y);
    pad->transform()->SetPosition({c.x, y, c.y});
    // The slab's top is 30 cm above the pad's origin. The painted marks are centred at 33 cm and 4
    // cm thick, so they stand just proud of it; they have no colliders.
    GameObject* base = Part(pad, "Base", {0, 0.15f, 0}, {size, 0.3f, size}, "box",
                            style == "hangar" ? Color(0.5f, 0.5f, 0.52f, 1) : Color(0.3f, 0.32f, 0.34f, 1));
    AddBox(base, {size, 0.3f, size}, 9);
    if (style == "helipad") {
        // Turned 90 degrees about x so that the ring lies flat on the slab.
        Part(pad, "Ring", {0, 0.32f, 0}, {size * 0.8f, 0.2f, 0}, "torus", Color(1, 1, 1, 1), {90, 0, 0});
        Part(pad, "H1", {-size * 0.12f, 0.33f, 0}, {size * 0.07f, 0.04f, size * 0.36f}, "box", Color(1, 1, 1, 1));
        Part(pad, "H2", {size * 0.12f, 0.33f, 0}, {size * 0.07f, 0.04f, size * 0.36f}, "box", Color(1, 1, 1, 1));
        Part(pad, "H3", {0, 0.33f, 0}, {size * 0.24f, 0.04f, size * 0.07f}, "box", Color(1, 1, 1, 1));
    } else if (style == "hangar") {
        // The hall is 16 m deep and centred 8 m behind the pad's edge, so its front is flush with
        // that edge and the slab stays free.
        GameObject* hall = Part(pad, "Hangar", {0, 6.f, -size * 0.5f - 8.f}, {size, 12.f, 16.f}, "box",
                                Color(0.62f, 0.64f, 0.68f, 1));
        AddBox(hall, {size, 12.f, 16.f}, 9);
        Part(pad, "HangarDoor", {0, 5.f, -size * 0.5f + 0.05f}, {size * 0.7f, 10.f, 0.2f}, "box",
             Color(0.85f, 0.55f, 0.15f, 1));
    }
}

void MapBuilder::BuildProp(const json& p, GameObject* parent) {
    std::string kind = p.value("kind", "");
    Vec2 c = XZ(p.value("pos", json()));
    // An explicit "y" is an absolute height; otherwise the prop stands on the ground under its
    // position. Ships replace it with the water level further down.
    float y = p.contains("y") ? p["y"].get<float>() : GroundY(c.x, c.y);
    float yaw = p.value("yaw", 0.f);
    GameObject* g = GameObject::Create(p.value("name", kind.empty() ? std::string("Prop") : kind));
    g->transform()->SetParent(parent->transform(), false);
    g->SetLayer(9);
    g->transform()->SetPosition({c.x, y, c.y});
    g->transform()->SetEulerAngles({0, yaw, 0});
    if (kind == "temple") {
        GameObject* base = Part(g, "Base", {0, 1, 0}, {24, 2, 16}, "box", Color(0.82f, 0.78f, 0.66f, 1));
        AddBox(base, {24, 2, 16}, 9);
        for (int i = 0; i < 6; ++i)
            for (int s = -1; s <= 1; s += 2) {
                // Two rows of six, x from -10 to 10. A column is 8 m high around y = 6, so it
                // stands on the 2 m base and reaches 10 m, slightly into the roof that begins at
                // 9.75 m.
                GameObject* col = Part(g, "Column", {-10.f + i * 4.f, 6.f, s * 6.5f}, {1.4f, 8.f, 1.4f}, "cylinder",
                                       Color(0.9f, 0.88f, 0.8f, 1));
                AddBox(col, {1.4f, 8.f, 1.4f}, 9);
            }
        GameObject* roof = Part(g, "Roof", {0, 11.f, 0}, {26, 2.5f, 18}, "wedge", Color(0.7f, 0.35f, 0.2f, 1));
        AddBox(roof, {26, 2.5f, 18}, 9);
    } else if (kind == "quay") {
        Vec2 ext = XZ(p.value("extent", json::array({60, 20})));
        // Makes the block tall enough to go under water. With the ground at 2 and water at 0, h is
        // 6: the top is at 3.5 and the bottom at -2.5. The containers start at 1.4 m above the
        // prop, just inside the top at 1.5 m.
        float h = y - (waterY_ - 4.f);
        GameObject* q = Part(g, "Quay", {0, -h * 0.5f + 1.5f, 0}, {ext.x, h, ext.y}, "box", Color(0.55f, 0.53f, 0.5f, 1));
        AddBox(q, {ext.x, h, ext.y}, 9);
        for (int i = 0; i < 3; ++i) {
            GameObject* crate = Part(g, "Container", {-ext.x * 0.3f + i * 7.f, 2.7f, 0}, {6, 2.6f, 2.5f}, "box",
                                     i % 2 ? Color(0.2f, 0.4f, 0.7f, 1) : Color(0.75f, 0.25f, 0.2f, 1));
            AddBox(crate, {6, 2.6f, 2.5f}, 9);
        }
    } else if (kind == "ship") {
        float len = p.value("length", 60.f);
        g->transform()->SetPosition({c.x, waterY_, c.y});
        // The hull reaches from 1.5 m below the water to 4.5 m above it, where the deckhouse
        // begins.
        GameObject* hull = Part(g, "Hull", {0, 1.5f, 0}, {len * 0.18f, 6.f, len}, "box", Color(0.2f, 0.25f, 0.35f, 1));
        AddBox(hull, {len * 0.18f, 6.f, len}, 9);
        GameObject* deck = Part(g, "Deckhouse", {0, 7.f, -len * 0.35f}, {len * 0.14f, 5.f, len * 0.12f}, "box",
                                Color(0.92f, 0.92f, 0.9f, 1));
        AddBox(deck, {len * 0.14f, 5.f, len * 0.12f}, 9);
    } else if (kind == "wreck") {
        GameObject* body = Part(g, "WreckBody", {0, 0.8f, 0}, {2.0f, 1.3f, 4.4f}, "box", Color(0.45f, 0.3f, 0.25f, 1),
                                {4, 0, 8});
        // The wreck's body goes on layer 11, while the other solid props use 9.
        AddBox(body, {2.0f, 1.3f, 4.4f}, 11);
    } else if (kind == "yard") {
        Vec2 ext = XZ(p.value("extent", json::array({40, 30})));
        // The ground slab and the scrap piles are only drawn; the two fences along the x sides are
        // what is solid in a yard.
        Part(g, "Ground", {0, 0.05f, 0}, {ext.x, 0.1f, ext.y}, "box", Color(0.42f, 0.38f, 0.33f, 1));
        for (int s = -1; s <= 1; s += 2) {
            GameObject* f1 = Part(g, "Fence", {s * ext.x * 0.5f, 1.f, 0}, {0.2f, 2.f, ext.y}, "box", Color(0.6f, 0.6f, 0.6f, 1));
            AddBox(f1, {0.2f, 2.f, ext.y}, 9);
        }
        for (int i = 0; i < 4; ++i)
            Part(g, "ScrapPile", {-ext.x * 0.3f + i * ext.x * 0.2f, 1.0f, -ext.y * 0.3f}, {4, 2, 5}, "box",
                 Color(0.4f, 0.32f, 0.28f, 1), {0, float(i * 23), 0});
    } else if (kind == "tower") {
        float h = p.value("height", 30.f);
        GameObject* t = Part(g, "Mast", {0, h * 0.5f, 0}, {2, h, 2}, "cylinder", Color(0.85f, 0.2f, 0.15f, 1));
        AddBox(t, {2, h, 2}, 9);
        Part(g, "Light", {0, h + 0.5f, 0}, {1, 1, 1}, "sphere", Color(1, 0.9f, 0.6f, 1));
    } else if (kind == "barracks") {
        GameObject* b = Part(g, "Barracks", {0, 3, 0}, {30, 6, 10}, "box", Color(0.45f, 0.5f, 0.35f, 1));
        AddBox(b, {30, 6, 10}, 9);
    } else if (kind == "lighthouse") {
        GameObject* t = Part(g, "Tower", {0, 10, 0}, {5, 20, 5}, "cylinder", Color(0.95f, 0.95f, 0.95f, 1));
        AddBox(t, {5, 20, 5}, 9);
        // A little wider than the tower, so the band shows outside it instead of sharing its
        // surface.
        Part(g, "Band", {0, 12, 0}, {5.2f, 3, 5.2f}, "cylinder", Color(0.85f, 0.15f, 0.12f, 1));
        Part(g, "Lamp", {0, 21.5f, 0}, {3, 3, 3}, "sphere", Color(1, 0.95f, 0.7f, 1));
    } else {
        // The object made above stays in the scene, empty, at its position and under its name.
        Log::Warn("{}: unknown prop kind \"{}\"", layout, kind);
    }
}

WF_COMPONENT(MapBuilder)
