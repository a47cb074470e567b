/*
 * Builds a terrain's height grid and answers height, normal and colour queries on it.
 * EnsureGenerated(), called by Awake() and SampleHeight(), either accepts heights that already
 * fill the grid or runs Generate(), which takes them from the asset cache or makes them from
 * noise, the ordered feature list and an optional rim. NormalAt() and ColorAt() build on
 * SampleHeight(), and ColorAt() also uses the tints collected by Generate(). heightsVersion_ goes
 * up with each new set of heights. Enabled terrains are kept in one list shared by all instances.
 */
#include "engine/terrain/Terrain.h"

#include <algorithm>
#include <stb/stb_perlin.h>
#include <cstring>
#include "engine/core/AssetCache.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace wf {

namespace {
// Raw pointers in the order of enabling: OnEnable() adds, OnDisable() removes, and the front one
// counts as the active terrain.
std::vector<Terrain*> g_active;

float Smooth01(float t) {
    t = Mathf::Clamp01(t);
    return t * t * (3.f - 2.f * t);
}

// Weight 1 inside `inner`, falling smoothly to 0 at `outer`.
float Falloff(float d, float inner, float outer) {
    if (d <= inner) return 1.f;
    if (d >= outer) return 0.f;
    return 1.f - Smooth01((d - inner) / std::max(1e-3f, outer - inner));
}

float DistToSegment(Vec2 p, Vec2 a, Vec2 b, float* tOut) {
    Vec2 ab = b - a;
    float l2 = glm::dot(ab, ab);
    float t = l2 > 0 ? Mathf::Clamp01(glm::dot(p - a, ab) / l2) : 0.f;
    if (tOut) *tOut = t;
    return glm::length(p - (a + ab * t));
}

// Anything that does not start with two numbers reads as (0, 0), so a feature without a usable
// centre sits at the world origin.
Vec2 ReadXZ(const nlohmann::json& j) {
    if (j.is_array() && j.size() >= 2 && j[0].is_number() && j[1].is_number())
        return {j[0].get<float>(), j[1].get<float>()};
    return {0, 0};
}
}  // namespace

void Terrain::Reflect(TypeBuilder<Terrain>& t) {
    t.Field("size", &Terrain::size)
        .Field("resolution", &Terrain::resolution)
        .Field("heights", &Terrain::heights)
        .Field("seed", &Terrain::seed)
        .Field("baseHeight", &Terrain::baseHeight)
        .Field("noiseAmplitude", &Terrain::noiseAmplitude)
        .Field("noiseScale", &Terrain::noiseScale)
        .Field("octaves", &Terrain::octaves)
        .Field("features", &Terrain::features)
        .Field("featureFiles", &Terrain::featureFiles)
        .Field("grassColor", &Terrain::grassColor)
        .Field("dryColor", &Terrain::dryColor)
        .Field("rockColor", &Terrain::rockColor)
        .Field("snowColor", &Terrain::snowColor)
        .Field("sandColor", &Terrain::sandColor)
        .Field("sandHeight", &Terrain::sandHeight)
        .Field("snowHeight", &Terrain::snowHeight)
        .Field("waterLevel", &Terrain::waterLevel)
        .Field("heightmapPixelError", &Terrain::heightmapPixelError)
        .Field("basemapDistance", &Terrain::basemapDistance)
        .Field("treeDistance", &Terrain::treeDistance)
        .Field("treeBillboardDistance", &Terrain::treeBillboardDistance)
        .Field("treeCrossFadeLength", &Terrain::treeCrossFadeLength)
        .Field("detailObjectDensity", &Terrain::detailObjectDensity)
        .Field("detailObjectDistance", &Terrain::detailObjectDistance);
}

void Terrain::Awake() { EnsureGenerated(); }
void Terrain::OnEnable() {
    if (std::find(g_active.begin(), g_active.end(), this) == g_active.end()) g_active.push_back(this);
}
void Terrain::OnDisable() { g_active.erase(std::remove(g_active.begin(), g_active.end(), this), g_active.end()); }

Terrain* Terrain::activeTerrain() { return g_active.empty() ? nullptr : g_active.front(); }
const std::vector<Terrain*>& Terrain::activeTerrains() { return g_active; }

// Largest height grid side: 4097 x 4097 samples is 64 MiB of heights.
constexpr int kMaxResolution = 4097;

// Does its work once; later calls return at the flag. Heights that already fill the grid are kept
// as they are, and Generate() with its features does not run. The resolution is limited first,
// which also keeps its square within an int.
void Terrain::EnsureGenerated() {
    if (generated_) return;
    if (resolution < 2) resolution = 2;
    if (resolution > kMaxResolution) {
        Log::Error("Terrain \"{}\": resolution {} is above {}; using {}", gameObject() ? gameObject()->name() : "?",
                   resolution, kMaxResolution, kMaxResolution);
        resolution = kMaxResolution;
    }
    if (int(heights.size()) == resolution * resolution) {
        generated_ = true;
        ++heightsVersion_;
        return;
    }
    Generate();
}

// A grid that does not fit is refused and the old heights stay. Otherwise the flag is set, so that
// EnsureGenerated() does not replace the given heights.
void Terrain::SetHeights(std::vector<float> h, int res) {
    if (res < 2 || res > kMaxResolution || h.size() != size_t(res) * size_t(res)) {
        Log::Error("Terrain \"{}\": {} heights do not fill a {}x{} grid", gameObject() ? gameObject()->name() : "?",
                   h.size(), res, res);
        return;
    }
    heights = std::move(h);
    resolution = res;
    generated_ = true;
    ++heightsVersion_;
}

// Raise this whenever Generate() makes different heights from the same inputs: cached
// terrains made by the older code are then made again.
constexpr uint32_t kGeneratorVersion = 1;

// The handler covers the whole body, since reading a field of the wrong type throws. Heights
// shaped up to that point stay but are not cached, because storing is the last step; once they
// fill the grid, the next EnsureGenerated() keeps them.
void Terrain::Generate() try {
    int n = std::max(2, resolution);
    resolution = n;
    // Feature positions are given in world coordinates, while grid positions count from the
    // terrain's own origin; local() converts the former to the latter.
    Vec3 origin = gameObject() ? transform()->position() : Vec3(0.f);
    auto local = [&](Vec2 world) { return world - Vec2(origin.x, origin.z); };

    if (!features.is_array()) features = nlohmann::json::array();
    // A copy, so that entries from files do not end up in the features field and pile up when this
    // runs again. They come after the terrain's own entries.
    nlohmann::json all = features;
    for (auto& file : featureFiles) {
        auto text = Resources::LoadText(file);
        if (!text) continue;
        auto j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("features") || !j["features"].is_array()) {
            Log::Error("Terrain: {} has no \"features\" list", file);
            continue;
        }
        for (auto& f : j["features"]) all.push_back(f);
    }
    tints_.clear();
    auto readTint = [&](const nlohmann::json& f) {
        // Colour only: {"center": [x, z], "radius", "blend", "color": [r, g, b], "strength"}.
        float radius = f.value("radius", 100.f);
        float blend = f.value("blend", radius * 0.5f);
        Tint t;
        auto c = f.value("center", nlohmann::json::array({0, 0}));
        auto col = f.value("color", nlohmann::json::array({0.2, 0.35, 0.15}));
        if (c.is_array() && c.size() == 2 && col.is_array() && col.size() == 3) {
            // Kept in world coordinates, unlike the centres of the shapes below, because ColorAt()
            // compares it with world positions.
            t.center = Vec2(c[0].get<float>(), c[1].get<float>());
            t.radius = std::max(1.f, radius);
            t.blend = Mathf::Clamp(blend, 0.f, t.radius);
            t.strength = Mathf::Clamp(f.value("strength", 1.f), 0.f, 1.f);
            t.color = Color(col[0].get<float>(), col[1].get<float>(), col[2].get<float>(), 1.f);
            tints_.push_back(t);
        } else {
            Log::Warn("Terrain: a \"tint\" needs \"center\": [x, z] and \"color\": [r, g, b]");
        }
    };

    // Everything the heights are made from, exactly: the same inputs give the same heights.
    std::string inputs;
    auto put = [&inputs](const auto& v) { inputs.append(reinterpret_cast<const char*>(&v), sizeof v); };
    // A new input to the shaping code has to be added here too, or the cache would return heights
    // made from its old value. The merged feature list follows as text, so an edit in a feature
    // file also changes the key.
    put(n), put(size), put(seed), put(baseHeight), put(noiseAmplitude), put(noiseScale), put(octaves), put(origin);
    inputs += all.dump();
    if (auto cached = AssetCache::Load("terrain", kGeneratorVersion, inputs)) {
        if (cached->size() == size_t(n) * size_t(n) * sizeof(float)) {
            heights.resize(size_t(n) * size_t(n));
            std::memcpy(heights.data(), cached->data(), cached->size());
            // The cache holds heights only, so the tints are read again from the features.
            for (auto& f : all)
                if (f.is_object() && f.value("kind", "") == "tint") readTint(f);
            generated_ = true;
            ++heightsVersion_;
            return;
        }
        Log::Warn("Terrain \"{}\": the cached heights do not fill its grid; making them again",
                  gameObject() ? gameObject()->name() : "?");
    }

    heights.assign(size_t(n) * size_t(n), baseHeight);
    float step = size.x / float(n - 1);
    float stepZ = size.z / float(n - 1);
    // The seed slides the window that is read from the noise: seed 1000 gives ox = 3 * 13.1 = 39.3
    // and oz = 63 * 7.7 = 485.1.
    float ox = float(seed % 997) * 13.1f, oz = float((seed * 7) % 991) * 7.7f;
    for (int iz = 0; iz < n; ++iz)
        for (int ix = 0; ix < n; ++ix) {
            float x = ix * step, z = iz * stepZ;
            // Each octave has half the amplitude and twice the frequency of the one before.
            // Dividing by the summed amplitudes, 1.75 for three octaves, keeps the range from
            // growing with their number.
            float amp = 1.f, freq = 1.f / std::max(1.f, noiseScale), sum = 0.f, norm = 0.f;
            for (int o = 0; o < std::max(1, octaves); ++o) {
                sum += amp * stb_perlin_noise3(x * freq + ox, z * freq + oz, float(o) * 3.3f, 0, 0, 0);
                norm += amp;
                amp *= 0.5f;
                freq *= 2.f;
            }
            heights[size_t(iz) * n + ix] = baseHeight + noiseAmplitude * (sum / norm);
        }

    auto forEach = [&](auto&& fn) {
        for (int iz = 0; iz < n; ++iz)
            for (int ix = 0; ix < n; ++ix) fn(heights[size_t(iz) * n + ix], Vec2(ix * step, iz * stepZ));
    };
    // Order matters: each shape works on the ground the earlier ones left, so a road listed after
    // a hill follows the hill.
    for (auto& f : all) {
        if (!f.is_object()) continue;
        std::string kind = f.value("kind", "");
        float radius = f.value("radius", 100.f);
        float height = f.value("height", 20.f);
        float blend = f.value("blend", radius * 0.5f);
        if (kind == "hill" || kind == "mountain") {
            Vec2 c = local(ReadXZ(f.value("center", nlohmann::json::array())));
            float plateau = f.value("plateau", 0.f);
            float rough = f.value("roughness", kind == "mountain" ? 0.25f : 0.f);
            forEach([&](float& h, Vec2 p) {
                float d = glm::length(p - c);
                if (d >= radius) return;
                float t = 1.f - d / radius;
                // The power makes a mountain's flanks fall away faster than a hill's: halfway out
                // a hill still has 0.5 of its height, a mountain 0.5 to the power 1.6, about 0.33,
                // before any roughness.
                float shape = kind == "mountain" ? std::pow(Smooth01(t), 1.6f) : Smooth01(t);
                if (rough > 0) {
                    float r = stb_perlin_ridge_noise3(p.x / 90.f, p.y / 90.f, 5.f, 2.f, 0.5f, 1.f, 4);
                    shape *= 1.f - rough + rough * r;
                }
                float add = height * shape;
                // A hill's plateau takes the value its smooth slope has at the plateau's edge, so
                // the two meet; a mountain's takes the full height.
                if (plateau > 0 && d < plateau) add = height * (kind == "mountain" ? 1.f : Smooth01(1.f - plateau / radius));
                h += add;
            });
            if (plateau > 0) {
                // A flat top: every sample inside the plateau takes the peak height.
                float top = -1e9f;
                // The highest sample must be known before any is moved, hence two passes. The
                // second one levels the plateau and fades out at 1.6 times its radius.
                forEach([&](float& h, Vec2 p) {
                    if (glm::length(p - c) < plateau) top = std::max(top, h);
                });
                forEach([&](float& h, Vec2 p) {
                    float w = Falloff(glm::length(p - c), plateau, plateau * 1.6f);
                    if (w > 0) h = Mathf::LerpUnclamped(h, top, w);
                });
            }
        } else if (kind == "basin" || kind == "flat") {
            Vec2 c = local(ReadXZ(f.value("center", nlohmann::json::array())));
            // "flat": set to `height`; "basin": lower to `depth` (may be below the water).
            float target = kind == "basin" ? f.value("depth", -8.f) : height;
            // These are half sizes: the distance is measured from a rectangle reaching ext to each
            // side of the centre, and is 0 inside it. With ext (50, 20), a point 80 and 10 away
            // from the centre is 30 outside.
            Vec2 ext = f.contains("extent") ? ReadXZ(f["extent"]) : Vec2(0.f);
            forEach([&](float& h, Vec2 p) {
                float d;
                if (ext.x > 0 && ext.y > 0) {
                    Vec2 q = glm::abs(p - c) - ext;
                    d = glm::length(glm::max(q, Vec2(0.f))) + radius * 0.f;
                } else {
                    d = glm::length(p - c);
                }
                float inner = ext.x > 0 ? 0.f : radius;
                float w = Falloff(d, inner, inner + blend);
                if (w > 0) h = Mathf::LerpUnclamped(h, target, w);
            });
        } else if (kind == "road" || kind == "ridge" || kind == "channel") {
            auto pts = f.value("points", nlohmann::json::array());
            if (!pts.is_array() || pts.size() < 2) continue;
            std::vector<Vec2> ps;
            for (auto& p : pts) ps.push_back(local(ReadXZ(p)));
            float width = f.value("width", kind == "road" ? 10.f : 60.f);
            float shoulder = f.value("shoulder", kind == "road" ? 12.f : width);
            bool fixedHeight = f.contains("height");
            // Road heights: either fixed, or the ground under each point after the
            // features so far (smoothed along the road), so roads follow the land.
            std::vector<float> ph;
            // Read before the pass below starts to change the heights, so the road's own cut does
            // not feed back into them.
            for (Vec2 p : ps) {
                if (fixedHeight) {
                    ph.push_back(height);
                } else {
                    int ix = std::clamp(int(std::round(p.x / step)), 0, n - 1);
                    int iz = std::clamp(int(std::round(p.y / stepZ)), 0, n - 1);
                    ph.push_back(heights[size_t(iz) * n + ix]);
                }
            }
            if (!fixedHeight && f.contains("minHeight"))
                for (float& h : ph) h = std::max(h, f["minHeight"].get<float>());
            forEach([&](float& h, Vec2 p) {
                float best = 1e9f, bestH = 0;
                for (size_t i = 0; i + 1 < ps.size(); ++i) {
                    float t;
                    float d = DistToSegment(p, ps[i], ps[i + 1], &t);
                    if (d < best) {
                        best = d;
                        bestH = ph[i] + (ph[i + 1] - ph[i]) * t;
                    }
                }
                if (kind == "ridge") {
                    float w = Falloff(best, 0.f, width);
                    if (w > 0) h += height * w;
                } else {
                    // A road 10 wide with a shoulder of 12 has its full height up to 5 from the
                    // middle line and is back at the ground at 17. It replaces the ground, where a
                    // ridge adds to it.
                    float w = Falloff(best, width * 0.5f, width * 0.5f + shoulder);
                    if (w > 0) h = Mathf::LerpUnclamped(h, bestH, w);
                }
            });
        } else if (kind == "tint") {
            readTint(f);
        } else if (kind == "rim") {
            // handled below
        } else if (!kind.empty()) {
            Log::Warn("Terrain: unknown feature kind \"{}\"", kind);
        }
    }
    // Edges rise gently so the map has a visible rim.
    float rim = 0;
    // Only the first rim entry counts, and it is applied after all other features wherever it
    // stands in the list.
    if (auto it = std::find_if(all.begin(), all.end(),
                               [](auto& f) { return f.is_object() && f.value("kind", "") == "rim"; });
        it != all.end())
        rim = (*it).value("height", 60.f);
    if (rim > 0) {
        float band = size.x * 0.06f;
        forEach([&](float& h, Vec2 p) {
            float d = std::min({p.x, p.y, size.x - p.x, size.z - p.y});
            if (d < band) h += rim * Smooth01(1.f - d / band);
        });
    }
    for (float& h : heights) h = Mathf::Clamp(h, -size.y, size.y);
    generated_ = true;
    ++heightsVersion_;
    AssetCache::Store("terrain", kGeneratorVersion, inputs, heights.data(), heights.size() * sizeof(float));
} catch (const nlohmann::json::exception& e) {
    // A field of the wrong type: the message names the file and the field.
    Log::Error("Terrain \"{}\": {}; some of its shape is missing", gameObject() ? gameObject()->name() : "?", e.what());
}

// The clamping lets SampleHeight() ask for x0 + 1 on the last column or z0 + 1 on the last row.
// Nothing is generated here: without heights the answer is 0.
float Terrain::HeightAt(int ix, int iz) const {
    if (heights.empty()) return 0.f;
    ix = std::clamp(ix, 0, resolution - 1);
    iz = std::clamp(iz, 0, resolution - 1);
    return heights[size_t(iz) * resolution + ix];
}

// Positions outside the terrain get the height at its border. The result is relative to the
// terrain's own origin, as o.y is not added.
float Terrain::SampleHeight(Vec3 worldPos) {
    EnsureGenerated();
    Vec3 o = transform()->position();
    float fx = (worldPos.x - o.x) / size.x * float(resolution - 1);
    float fz = (worldPos.z - o.z) / size.z * float(resolution - 1);
    fx = Mathf::Clamp(fx, 0.f, float(resolution - 1));
    fz = Mathf::Clamp(fz, 0.f, float(resolution - 1));
    int x0 = int(std::floor(fx)), z0 = int(std::floor(fz));
    float tx = fx - x0, tz = fz - z0;
    // Same triangle split as the heightfield collider (diagonal from (0,0) to (1,1)).
    float h00 = HeightAt(x0, z0), h10 = HeightAt(x0 + 1, z0), h01 = HeightAt(x0, z0 + 1), h11 = HeightAt(x0 + 1, z0 + 1);
    // Walks from h00 along two sides of the triangle the point is in. With h00 = 0, h10 = 4, h11 =
    // 6, tx = 0.5 and tz = 0.25 the height is 2 + 0.5 = 2.5.
    if (tx >= tz) return h00 + (h10 - h00) * tx + (h11 - h10) * tz;
    return h00 + (h11 - h01) * tx + (h01 - h00) * tz;
}

// Samples on both sides give the slope over a distance of 2e: with e = 1, a height of 3 on the
// left and 5 on the right yields (-2, 2, 0) before normalising, a 45 degree slope.
Vec3 Terrain::NormalAt(float x, float z) {
    float e = spacing();
    float hl = SampleHeight({x - e, 0, z}), hr = SampleHeight({x + e, 0, z});
    float hd = SampleHeight({x, 0, z - e}), hu = SampleHeight({x, 0, z + e});
    return glm::normalize(Vec3(hl - hr, 2.f * e, hd - hu));
}

Color Terrain::ColorAt(float x, float z) {
    float h = SampleHeight({x, 0, z});
    Vec3 nrm = NormalAt(x, z);
    float slope = 1.f - nrm.y;  // 0 flat
    float n = Mathf::PerlinNoise(x / 60.f, z / 60.f);
    Color c = Color::Lerp(grassColor, dryColor, n * 0.8f);
    // Pure sand at the water level; towards the top of the belt up to 30 % of the ground colour
    // shows through.
    if (h < sandHeight + waterLevel) c = Color::Lerp(sandColor, c, Mathf::InverseLerp(waterLevel, sandHeight + waterLevel, h) * 0.3f);
    c = Color::Lerp(c, rockColor, Mathf::InverseLerp(0.18f, 0.35f, slope));
    if (h > snowHeight) c = Color::Lerp(c, snowColor, Mathf::InverseLerp(snowHeight, snowHeight + 40.f, h));
    for (const Tint& t : tints_) {
        float d = glm::length(Vec2(x, z) - t.center);
        if (d >= t.radius) continue;
        // The edge wanders with the noise, so the painted area has no circular rim.
        float edge = Mathf::InverseLerp(t.radius, t.radius - t.blend, d + (n - 0.5f) * t.blend * 0.8f);
        float w = Smooth01(Mathf::Clamp01(edge)) * t.strength * (0.8f + 0.2f * n);
        // The slope factor takes the tint away as the rock comes in, so cliffs inside a painted
        // area keep their colour.
        c = Color::Lerp(c, t.color, w * (1.f - Mathf::InverseLerp(0.18f, 0.35f, slope)));
    }
    return c;
}

}  // namespace wf

WF_COMPONENT(wf::Terrain)
