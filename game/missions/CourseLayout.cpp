/*
 * Lays out the ring courses and writes them out as scene templates. A design gives a loop's shape
 * and a named place; Build fits that loop to the start point, spaces and raises the rings, picks
 * the pad and turns each ring along the course. Inspect is the shared judge: Build uses its
 * findings to lift blocked rings, and Check turns the same findings into a report with a time
 * estimate. Template then stores a layout as JSON, and FromTemplate reads the rings and the pad
 * back. Heights and obstacles come from the active terrain and the physics world, so the scene has
 * to be in place before Build or Check runs.
 */
#include "game/missions/CourseLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/terrain/Terrain.h"
#include "game/core/Config.h"
#include "game/core/LandingSpot.h"
#include "game/core/InitMissions.h"
#include "game/world/MapBuilder.h"

using namespace wf;
using nlohmann::json;

namespace course {

namespace {
constexpr float kDeg = 3.14159265f / 180.f;
constexpr float kRingRadius = kRingDiameter * 0.5f;
// Climb or dive per horizontal metre. Build raises rings to hold this grade, while Inspect lets
// 0.05 more pass before it reports a leg between rings.
constexpr float kMaxSlope = 0.3f;
// Solid scenery only: not the helicopter, traffic, trigger volumes or water (water is checked
// by height: flying into it is a crash).
constexpr int kSceneryMask = ~((1 << 2) | (1 << 4) | (1 << 8) | (1 << 10) | (1 << 16));

float Ground(float x, float z) {
    Terrain* t = Terrain::activeTerrain();
    return t ? t->WorldHeight(x, z) : 0.f;
}
// The water level is stored relative to the terrain object, so its own height is added. Without an
// active terrain both this and Ground give 0.
float Water() {
    Terrain* t = Terrain::activeTerrain();
    return t ? t->transform()->position().y + t->waterLevel : 0.f;
}
// Highest of the ground and the water over a square of half size `r` around (x, z).
float HighestAround(float x, float z, float r) {
    // Starting from the water makes a ring over the sea count its height from the surface, not
    // from the sea bed.
    float h = Water();
    // A grid of 5 by 5 samples, half of r apart: for r = 10 the offsets are -10, -5, 0, 5 and 10.
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) h = std::max(h, Ground(x + r * float(i) / 2.f, z + r * float(j) / 2.f));
    return h;
}
bool Blocked(Vec3 p, float radius) { return Physics::CheckSphere(p, radius, kSceneryMask, QueryTriggerInteraction::Ignore); }

Vec2 PlaceOf(const std::string& name) {
    // Runs at most once, as an if that can be left with break: w is never advanced, and the body
    // either returns or breaks. A missing world, builder or name all end at (0, 0).
    for (GameObject* w = GameObject::Find("World"); w;) {
        auto* mb = w->GetComponent<MapBuilder>();
        if (!mb || !mb->places().contains(name)) break;
        // Places are stored as x, y, z; only x and z are used, since heights are taken from the
        // terrain later.
        const json& p = mb->places()[name];
        return {p[0].get<float>(), p[2].get<float>()};
    }
    return {0, 0};
}

// A level, dry spot for the pad near (x, z), clear of scenery.
Vec3 PadSpot(float x, float z) {
    const Vec2 p = LandingSpot::Search(x, z, 150.f, 7.f, 1.2f, 1.5f);
    return {p.x, Ground(p.x, p.y), p.y};
}

float FlatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// How far the end pad stays from the start: the marker's volume and the helicopter's size.
constexpr float kPadFromStart = 15.f;

// Degrees from +z towards +x, height ignored: (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
float YawOf(Vec3 d) { return std::atan2(d.x, d.z) / kDeg; }

// Problems found, with which rings they concern (to raise them).
struct Finding {
    std::string what;
    // Zero-based indices into Layout::rings, though the messages count from 1. Build lifts every
    // ring listed here, so a finding that height should not answer, such as a sharp turn, leaves
    // the list empty.
    std::vector<size_t> rings;
};

// Measures the layout without changing it. The findings are the result, and pathLength is
// overwritten with the length from above the start to the last ring.
std::vector<Finding> Inspect(const Layout& l, float& pathLength) {
    std::vector<Finding> out;
    const float water = Water();
    char buf[200];
    if (FlatDistance(l.pad, l.start) < kPadFromStart) {
        std::snprintf(buf, sizeof buf, "the end pad lies %.0f m from the start, inside its marker",
                      FlatDistance(l.pad, l.start));
        out.push_back({buf, {}});
    }
    for (size_t i = 0; i < l.rings.size(); ++i) {
        const Vec3 c = l.rings[i];
        // The sphere is 1.5 m larger than the ring, so scenery just outside the rim counts too. A
        // blocked ring is not tested for water as well, which keeps it to one finding here.
        if (Blocked(c, kRingRadius + 1.5f)) {
            std::snprintf(buf, sizeof buf, "ring %zu at (%.0f, %.0f, %.0f) touches the scenery", i + 1, c.x, c.y, c.z);
            out.push_back({buf, {i}});
        } else if (c.y - kRingRadius < water + 2.f) {
            std::snprintf(buf, sizeof buf, "ring %zu dips into the water", i + 1);
            out.push_back({buf, {i}});
        }
    }
    // Legs: from above the start, between the rings, and down to the pad.
    pathLength = 0;
    // Point 0 hangs 12 m above the start, point i is ring number i, and the last hangs 12 m above
    // the pad. Eight rings make ten points and nine legs.
    std::vector<Vec3> pts;
    pts.push_back(l.start + Vec3(0, 12, 0));
    pts.insert(pts.end(), l.rings.begin(), l.rings.end());
    pts.push_back(l.pad + Vec3(0, 12, 0));
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
        const Vec3 a = pts[k], b = pts[k + 1];
        const float len = glm::length(b - a);
        // The last leg, down to the pad, is left out of the length, so the time estimate built on
        // it ends at the last ring.
        if (k + 2 < pts.size()) pathLength += len;
        std::vector<size_t> ends;
        // Leg k runs from rings[k - 1] to rings[k]. The first leg has no ring behind it and the
        // last none ahead, hence the two guards.
        if (k > 0) ends.push_back(k - 1);
        if (k < l.rings.size()) ends.push_back(k);
        // The horizontal distance counts as at least 1 m, so two points right above each other do
        // not divide by zero.
        const float rise = std::abs(b.y - a.y) / std::max(1.f, glm::length(Vec2(b.x - a.x, b.z - a.z)));
        // The first leg starts with a climb on the spot, so it may be steeper.
        if (k < l.rings.size() && rise > (k == 0 ? 0.6f : kMaxSlope + 0.05f)) {
            std::snprintf(buf, sizeof buf, "rings %zu and %zu are %.0f%% steep", k, k + 1, rise * 100.f);
            out.push_back({buf, {}});
        }
        if (k > 0 && k < l.rings.size() && len < 35.f) {
            std::snprintf(buf, sizeof buf, "rings %zu and %zu are only %.0f m apart", k, k + 1, len);
            out.push_back({buf, {}});
        }
        // Samples lie about 2 m apart and leave out both ends, as the rings have had their own
        // test. A leg of 41 m gives n = 20 and 19 samples, 2.05 m apart; a very short one still
        // gets its midpoint.
        const int n = std::max(2, int(len / 2.f));
        for (int s = 1; s < n; ++s) {
            const Vec3 p = a + (b - a) * (float(s) / float(n));
            if (Blocked(p, kHeliClearance) || p.y < water + kHeliClearance) {
                // Stays as it is when only the height test failed. Otherwise the last collider
                // found near the sample gives its name to the message.
                std::string what = "the water";
                for (Collider* c : Physics::OverlapSphere(p, kHeliClearance, kSceneryMask, QueryTriggerInteraction::Ignore))
                    what = c->gameObject()->name();
                std::snprintf(buf, sizeof buf, "leg %zu is blocked near (%.0f, %.0f, %.0f) by %s", k, p.x, p.y, p.z,
                              what.c_str());
                out.push_back({buf, ends});
                // One finding per leg is enough; more would lift the same rings several times in
                // one pass of Build.
                break;
            }
        }
    }
    // Turns: the course must not double back on itself at a ring.
    for (size_t i = 1; i + 1 < pts.size() - 1; ++i) {
        // The loop stops before the last ring, so the turn from there to the pad is not judged.
        const Vec3 in = pts[i] - pts[i - 1], outd = pts[i + 1] - pts[i];
        const Vec2 a = glm::normalize(Vec2(in.x, in.z)), b = glm::normalize(Vec2(outd.x, outd.z));
        // Rounding can push the dot product just past 1, where acos gives NaN; the clamp prevents
        // that. Straight on is 0 degrees, a full reversal 180.
        const float turn = std::acos(std::clamp(glm::dot(a, b), -1.f, 1.f)) / kDeg;
        if (turn > 100.f) {
            std::snprintf(buf, sizeof buf, "the turn at ring %zu is %.0f degrees", i, turn);
            out.push_back({buf, {}});
        }
    }
    return out;
}
}  // namespace

const std::vector<Design>& Designs() {
    // Loops wound around the places the map layouts keep for the courses; heights are above
    // the ground under each ring and raised where the scenery asks for it.
    static const std::vector<Design> designs = [] {
        std::vector<Design> v;
        auto add = [&](int id, const char* scene, const char* place, float a, float b, float yaw, bool cw, float agl,
                       Vec2 pad, Vec2 off = {0, 0}) {
            Design d;
            d.centerOffset = off;
            d.id = id, d.scene = scene, d.place = place;
            d.a = a, d.b = b, d.yaw = yaw, d.clockwise = cw, d.agl = agl, d.padOffset = pad;
            v.push_back(d);
        };
        // The loop's half axes are 110 and 58 m, so it spans 220 by 116 m, turned by 37 degrees.
        // The last pair shifts the middle the loop aims for away from the named place.
        add(4, "FreeFlight1", "M4_CourseValley", 110, 58, 37, false, 16, {18, 0}, {-90, 60});
        add(8, "FreeFlight1", "M8_CourseTown", 100, 65, 0, true, 30, {18, 0});
        add(19, "FreeFlight1", "M19_CourseCoast", 110, 55, 90, false, 15, {18, 0});
        add(27, "FreeFlight2", "M27_CourseIslands", 135, 55, 0, true, 15, {18, 0});
        add(37, "FreeFlight2", "M37_CourseHills", 100, 62, -30, false, 16, {18, 0});
        return v;
    }();
    return designs;
}

// The pointer leads into the static list and stays valid; an id without a ring course gives null.
const Design* FindDesign(int id) {
    for (const Design& d : Designs())
        if (d.id == id) return &d;
    return nullptr;
}

Vec3 StartOf(const Design& d) {
    // The marker may be switched off, so inactive objects are searched too. Its SpawnStart child
    // comes first, then the marker itself; without a marker the start is a landing spot near the
    // design's place.
    if (GameObject* m = GameObject::FindIncludingInactive("Missions/Marker" + std::to_string(d.id))) {
        Transform* spawn = m->transform()->Find("SpawnStart");
        return spawn ? spawn->position() : m->transform()->position();
    }
    const Vec2 p = PlaceOf(d.place);
    return PadSpot(p.x, p.y);
}

float StarTime(int id) {
    // Fills the mission table only when nothing has done so yet. An unknown id gives 0, which any
    // positive estimate in Check exceeds.
    if (Config::AllMissions.empty()) InitMissions::setAllMissions();
    for (const OneMission& m : Config::AllMissions)
        if (m.Id == id) return m.star2;
    return 0.f;
}

// The steps build on each other: the loop fixes x and z, the grade and scenery steps only ever
// raise y, and the yaws come last. What cannot be solved stays in the layout for Check to report.
Layout Build(const Design& d, Vec3 start) {
    Layout l;
    l.start = start;
    // The loop passes through the start; of the ways it can lie (by the angle at which it
    // meets the start), take the one whose middle is nearest the course's place.
    const Vec2 place = PlaceOf(d.place) + d.centerOffset;
    const float cy = std::cos(d.yaw * kDeg), sy = std::sin(d.yaw * kDeg);
    // A point of the ellipse relative to its middle, turned by the yaw. At yaw 0, 0 degrees lies
    // at +x and 90 at +z; at yaw 90 the long axis point (a, 0) moves to (0, -a).
    auto onLoop = [&](float deg) {
        const Vec2 e{d.a * std::cos(deg * kDeg), d.b * std::sin(deg * kDeg)};
        return Vec2(e.x * cy + e.y * sy, -e.x * sy + e.y * cy);
    };
    float best = 1e9f, startDeg = 0.f;
    for (int k = 0; k < 72; ++k) {
        const float deg = float(k) * 5.f;
        // Start minus onLoop(deg) is where the middle would lie if the loop met the start at that
        // angle. With a = 100, yaw 0 and the place 100 m along +x from the start, 180 degrees fits
        // exactly.
        const float dist = glm::length(Vec2(start.x, start.z) - onLoop(deg) - place);
        if (dist < best) best = dist, startDeg = deg;
    }
    const Vec2 center = Vec2(start.x, start.z) - onLoop(startDeg);
    const float dir = d.clockwise ? -1.f : 1.f;
    // Rings evenly spaced along the loop (by length, not by angle), from the gap after the
    // start to the end of the sweep.
    std::vector<float> degs, lens;
    float total = 0.f;
    for (int k = 0; k <= 720; ++k) {
        const float deg = startDeg + dir * (d.gapDeg + d.sweepDeg * float(k) / 720.f);
        // Adds the chord from the previous sample, which is still at the back of degs because the
        // new angle is pushed afterwards. At k = 0 the list is empty, so the length starts at 0.
        if (k > 0) total += glm::length(onLoop(deg) - onLoop(degs.back()));
        degs.push_back(deg);
        lens.push_back(total);
    }
    for (int i = 0; i < d.rings; ++i) {
        // First and last ring sit on the two ends of the sweep: five rings over 400 m stand at 0,
        // 100, 200, 300 and 400. The max keeps a single ring from dividing by zero.
        const float want = total * float(i) / float(std::max(1, d.rings - 1));
        size_t k = 0;
        while (k + 1 < lens.size() && lens[k] < want) ++k;
        const Vec2 p = center + onLoop(degs[k]);
        const float ground = HighestAround(p.x, p.y, kRingRadius + 4.f);
        // Rings alternate below and above the design height: agl 16 with a wave of 3 gives 13, 19,
        // 13. The floor keeps the lower rim 3 m above the highest ground or water found around the
        // ring.
        const float h = std::max(d.agl + (i % 2 ? d.wave : -d.wave), kRingRadius + 3.f);
        l.rings.push_back({p.x, ground + h, p.y});
    }
    // No steeper climb or dive between rings than a player flies at speed: a ring rises when
    // one further on needs the height.
    const std::vector<Vec3> need = l.rings;
    for (size_t i = 0; i < l.rings.size(); ++i)
        for (size_t j = 0; j < need.size(); ++j) {
            // Every pair is compared in both directions using the untouched heights in need, so
            // one pass settles climbs and dives alike. A ring at 20 m that lies 60 m from one at
            // 50 m rises to 50 - 0.3 * 60 = 32.
            const float dist = glm::length(Vec2(need[j].x - need[i].x, need[j].z - need[i].z));
            l.rings[i].y = std::max(l.rings[i].y, need[j].y - kMaxSlope * dist);
        }
    // The pad keeps clear of the start marker: a helicopter left on it after the win would
    // stand in the marker and launch the course again. When the clear spot nearest the design's
    // place is the marker's own ground, look around the start, a little further each turn.
    l.pad = PadSpot(start.x + d.padOffset.x, start.z + d.padOffset.y);
    for (int k = 1; k < 24 && FlatDistance(l.pad, start) < kPadFromStart; ++k) {
        // Eight directions, 45 degrees apart, at 1, then 1.5, then 2 times the offset. For (18,
        // 0), k = 1 tries about (12.7, 12.7) and k = 8 tries (27, 0). If no try is far enough, the
        // last one stays and Inspect reports it.
        const float a = float(k % 8) * 45.f * kDeg, scale = 1.f + float(k / 8) * 0.5f;
        const Vec2 o{d.padOffset.x * std::cos(a) - d.padOffset.y * std::sin(a),
                     d.padOffset.x * std::sin(a) + d.padOffset.y * std::cos(a)};
        l.pad = PadSpot(start.x + o.x * scale, start.z + o.y * scale);
    }
    // Raise what the scenery blocks, a few metres at a time.
    for (int pass = 0; pass < 12; ++pass) {
        float len = 0;
        bool raised = false;
        for (const Finding& f : Inspect(l, len))
            for (size_t i : f.rings) {
                // The findings were collected before this pass raised anything, so a ring named by
                // its own test and by both its legs rises 9 m at once. Findings without rings
                // raise nothing and do not keep the passes going.
                l.rings[i].y += 3.f;
                raised = true;
            }
        if (!raised) break;
    }
    l.yaws.resize(l.rings.size());
    for (size_t i = 0; i < l.rings.size(); ++i) {
        const Vec3 prev = i == 0 ? l.start : l.rings[i - 1];
        const Vec3 next = i + 1 < l.rings.size() ? l.rings[i + 1] : l.rings[i] + (l.rings[i] - prev);
        // The sum of two unit vectors halves the turn: arriving along +z and leaving along +x
        // gives a yaw of 45. The last ring has its way in extended straight on, so it faces the
        // way it is reached.
        Vec3 dir = glm::normalize(next - l.rings[i]) + glm::normalize(l.rings[i] - prev);
        l.yaws[i] = YawOf(dir);
    }
    return l;
}

// Needs l.start, from which the first leg and the pad's distance are measured. A layout from
// FromTemplate has to be given its start first, as the template does not hold it.
Report Check(const Layout& l, float starTime) {
    Report r;
    for (const Finding& f : Inspect(l, r.pathLength)) r.problems.push_back(f.what);
    r.estimatedSeconds = kTakeOffSeconds + r.pathLength / kPlayerSpeed;
    if (r.estimatedSeconds > starTime) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "%.0f m of rings take %.1f s at a player's pace, over the %.0f s of the stars",
                      r.pathLength, r.estimatedSeconds, starTime);
        r.problems.push_back(buf);
    }
    return r;
}

namespace {
// Rounds to hundredths, 12.346 to 12.35, so a layout read back can differ slightly from the one
// written.
json V(Vec3 v) { return {std::round(v.x * 100.f) / 100.f, std::round(v.y * 100.f) / 100.f, std::round(v.z * 100.f) / 100.f}; }
json C(float r, float g, float b, float a = 1) { return {r, g, b, a}; }

// The ring's own box is the trigger for passing; the touch zones sit on the child Body with
// ConeTouched, so the two stay apart. Layer 16 is left out of kSceneryMask, which keeps rings from
// counting as scenery. CheckWarn paints the child named torusgrand along with the ring, so that
// name must stay.
json RingObject(size_t i, size_t count, Vec3 pos, float yaw) {
    const std::string name = "Ring" + std::to_string(i + 1);
    json body = json::array();
    constexpr int kZones = 16;
    const float r = kRingRadius - kRingTube * 0.5f;
    for (int k = 0; k < kZones; ++k) {
        // Sixteen spheres, 22.5 degrees apart in the ring's upright plane, stand in for the torus
        // and leave the middle open; k = 4 is the top.
        const float a = 2.f * 3.14159265f * float(k) / float(kZones);
        body.push_back({{"type", "SphereCollider"}, {"radius", kRingTube * 0.5f + 0.3f},
                        {"center", V({r * std::cos(a), r * std::sin(a), 0})}, {"isTrigger", true}});
    }
    body.push_back({{"type", "ConeTouched"}});
    json warn = {{"type", "CheckWarn"}, {"color1", C(1, 0.55f, 0.05f)}, {"color2", C(0.15f, 0.45f, 1)}};
    // Names count from 1, so ring 0 links to Ring2. The last ring gets no link, which ends the
    // chain.
    if (i + 1 < count) warn["nextCheck"] = "./Mission/Ring" + std::to_string(i + 2);
    return {{"name", name},
            {"layer", 16},
            {"position", V(pos)},
            {"rotation", {0, std::round(yaw * 10.f) / 10.f, 0}},
            {"components",
             {{{"type", "MeshFilter"}, {"shape", "torus"}, {"size", {kRingDiameter, kRingTube, kRingDiameter}}, {"segments", 40}},
              {{"type", "MeshRenderer"}, {"color", C(0.15f, 0.45f, 1)}, {"emission", {0.25f, 0.2f, 0.1f}}},
              {{"type", "BoxCollider"}, {"size", {kPassSize, kPassSize, 2.f}}, {"isTrigger", true}},
              warn}},
            {"children",
             {{{"name", "torusgrand"},
               {"components",
                {{{"type", "MeshFilter"}, {"shape", "torus"}, {"size", {kRingDiameter + 1.6f, 0.35f, kRingDiameter + 1.6f}}, {"segments", 40}},
                 {{"type", "MeshRenderer"}, {"color", C(0.15f, 0.45f, 1)}, {"emission", {0.6f, 0.6f, 0.6f}}, {"castShadow", false}}}}},
              {{"name", "Body"}, {"layer", 16}, {"components", body}}}}};
}

}  // namespace

// The name EndMission is what FromTemplate and the pilot look for. The trigger box is 5 m high and
// centred at 2.5, so it stands on the pad instead of reaching below it.
json PadObject(Vec3 pad) {
    // A round pad with an H, blinking while it is live.
    auto bar = [](const char* name, Vec3 p, Vec3 s) {
        return json{{"name", name},
                    {"position", V(p)},
                    {"components",
                     {{{"type", "MeshFilter"}, {"shape", "box"}, {"size", V(s)}},
                      {{"type", "MeshRenderer"}, {"color", C(1, 1, 1)}, {"castShadow", false}}}}};
    };
    return {{"name", "EndMission"},
            {"layer", 16},
            {"position", V(pad)},
            {"components",
             {{{"type", "MeshFilter"}, {"shape", "cylinder"}, {"size", {11, 0.2f, 11}}, {"offset", {0, 0.1f, 0}}, {"segments", 32}},
              {{"type", "MeshRenderer"}, {"color", C(1, 1, 1)}, {"castShadow", false}},
              {{"type", "Clignote"}, {"isWarning", false}, {"colorWarn", C(1, 0.35f, 0.05f)}},
              {{"type", "BoxCollider"}, {"size", {11, 5, 11}}, {"center", {0, 2.5f, 0}}, {"isTrigger", true}},
              {{"type", "EndMission"}}}},
            {"children",
             {bar("MarkLeft", {-1.6f, 0.22f, 0}, {0.7f, 0.04f, 5.f}), bar("MarkRight", {1.6f, 0.22f, 0}, {0.7f, 0.04f, 5.f}),
              bar("MarkBar", {0, 0.22f, 0}, {2.6f, 0.04f, 0.7f})}}};
}

// Four rings 7.5 m apart divide the 30 m between minY and maxY evenly, so the spacing holds when
// one wraps around. Ring positions are relative to the beacon but the limits are world heights: a
// pad at 12 gives 13 and 43.
json BeaconObject(Vec3 pad) {
    json rings = json::array();
    for (int k = 0; k < 4; ++k)
        rings.push_back({{"name", "BeaconRing" + std::to_string(k + 1)},
                         {"position", {0, 2.f + 7.5f * float(k), 0}},
                         {"rotation", {90, 0, 0}},
                         {"components",
                          {{{"type", "MeshFilter"}, {"shape", "torus"}, {"size", {7, 0.45f, 7}}, {"segments", 28}},
                           {{"type", "MeshRenderer"}, {"color", C(1, 0.6f, 0.1f, 0.7f)}, {"emission", {0.9f, 0.5f, 0.1f}},
                            {"transparent", true}, {"castShadow", false}},
                           {{"type", "BeaconRing"}}}}});
    return {{"name", "Beacon"},
            {"position", V(pad)},
            {"components", {{{"type", "Beacon"}, {"minY", std::round((pad.y + 1.f) * 100.f) / 100.f},
                             {"maxY", std::round((pad.y + 31.f) * 100.f) / 100.f}, {"Speed", 5}}}},
            {"children", rings}};
}

json Template(const Design& d, const Layout& l, const std::string& instanceName) {
    json rings = json::array();
    // Children go in flight order; the pilot takes the first ring still shown, and FromTemplate
    // rebuilds the list in this order.
    for (size_t i = 0; i < l.rings.size(); ++i) rings.push_back(RingObject(i, l.rings.size(), l.rings[i], l.yaws[i]));
    json mission = {{"name", "Mission"},
                    {"components",
                     {{{"type", "CheckMain"}, {"firstCheck", "./Mission/Ring1"}},
                      {{"type", "AudioSource"}, {"clip", "sounds/ring"}, {"playOnAwake", false}}}},
                    {"children", rings}};
    char comment[160];
    std::snprintf(comment, sizeof comment, "Generated by tools/gen_courses: ring course of mission %d around %s.", d.id,
                  d.place.c_str());
    return {{"comment", comment},
            {"root", {{"name", instanceName}, {"children", {mission, PadObject(l.pad), BeaconObject(l.pad)}}}}};
}

// Takes a whole template or just its root object. Only positions and yaws come back; the beacon
// and the start do not.
Layout FromTemplate(const json& tpl) {
    Layout l;
    const json& root = tpl.contains("root") ? tpl["root"] : tpl;
    auto vec = [](const json& j) { return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>()); };
    for (const json& c : root.value("children", json::array())) {
        const std::string name = c.value("name", "");
        if (name == "EndMission") l.pad = vec(c["position"]);
        if (name != "Mission") continue;
        for (const json& r : c.value("children", json::array())) {
            // True only for names that begin with Ring, so other children of the mission are
            // passed over.
            if (r.value("name", "").rfind("Ring", 0) != 0) continue;
            l.rings.push_back(vec(r["position"]));
            l.yaws.push_back(r["rotation"][1].get<float>());
        }
    }
    return l;
}

}  // namespace course
