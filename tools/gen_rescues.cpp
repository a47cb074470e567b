// Writes the content templates of the winch rescues (assets/templates/mission/M<Id>_Content.json):
// loads each flight map headless, stands the person on the surface at the rescue place (ground,
// ledge or bridge deck), finds a hover point beside them where the rotor clears the scenery with
// the ladder's hook low enough for the ladder to reach, lays out the slow zone, the check zone,
// the two stars along safe lines and the end pad near the mission's start, and fails without
// writing when a rescue has no clear hover point.
//
//   gen_rescues [output folder]     (default: the source tree's assets/templates/mission)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "MapSession.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/terrain/Terrain.h"
#include "game/core/LandingSpot.h"
#include "game/world/MapBuilder.h"

using namespace wf;
using nlohmann::json;

namespace {

// Multiply degrees by this to get radians, divide radians by it to get degrees; both uses occur
// below, since yaws are stored in degrees while sin, cos and atan2 work in radians.
constexpr float kDeg = 3.14159265f / 180.f;
// Solid scenery: not the helicopter, traffic, triggers or water.
constexpr int kSceneryMask = ~((1 << 2) | (1 << 4) | (1 << 8) | (1 << 10) | (1 << 16));
// The helicopter seen from its origin (the skids' bottom): the hook, the rotor disc.
constexpr float kHookAbove = 0.6f;
constexpr float kRotorAbove = 3.2f;
// HeliClear puts spheres of 1.5 m radius on this circle, so the space it really demands reaches
// 6.1 m from the hub.
constexpr float kRotorRadius = 4.6f;
// Height of the hook over the person's feet while winching (the ladder is 10 x 0.45 m).
constexpr float kHookOverFeet = 4.4f;

// One winch rescue. `scene` is the map to open, `place` a key in that map's MapBuilder::places(),
// and `id` goes into the marker looked up, the names written and the choice of the person's look.
struct Rescue {
    int id;
    const char* scene;
    const char* place;
    // The second component is an offset along world z, as in each Vec2 here that holds a ground
    // position.
    Vec2 offset{0.f};  // of the person from the place
    bool storm = false;
};

// An entry needs a place of that name and a marker "Missions/Marker<id>" in its scene. The
// person's look isn't set here: main picks it from the id.
const std::vector<Rescue>& Rescues() {
    static const std::vector<Rescue> r = {
        {2, "FreeFlight1", "M2_Ledge"},
        {15, "FreeFlight1", "M15_Bridge"},
        {16, "FreeFlight1", "M16_StormRidge", {0, 0}, true},
        {26, "FreeFlight2", "M26_Cliff", {24, -10}},
        {29, "FreeFlight2", "M29_StormRidge", {0, 0}, true},
    };
    return r;
}

// Vectors become plain [x, y, z] arrays; for a "rotation" the three numbers are angles in degrees.
json V(Vec3 v) { return json::array({v.x, v.y, v.z}); }
json C(float r, float g, float b, float a = 1.f) { return json::array({r, g, b, a}); }

// Gives the x and z of a named place in the open map. The stored height at index 1 is passed over
// because main works out the height with Surface. An unknown name is reported and gives (0, 0).
Vec2 PlaceOf(const std::string& name) {
    if (GameObject* w = GameObject::Find("World"))
        if (auto* mb = w->GetComponent<MapBuilder>(); mb && mb->places().contains(name)) {
            const json& p = mb->places()[name];
            return {p[0].get<float>(), p[2].get<float>()};
        }
    std::fprintf(stderr, "gen_rescues: no place %s\n", name.c_str());
    return {0, 0};
}

// Terrain height only, without bridges or roofs; use Surface where those count. Gives 0 when no
// terrain is active.
float Ground(float x, float z) {
    Terrain* t = Terrain::activeTerrain();
    return t ? t->WorldHeight(x, z) : 0.f;
}
// `waterLevel` counts from the terrain object's own height, so that height is added to get a world
// y.
float Water() {
    Terrain* t = Terrain::activeTerrain();
    return t ? t->transform()->position().y + t->waterLevel : 0.f;
}
// The surface a person stands on: the highest solid thing under (x, z) (a bridge deck, a roof),
// else the ground.
float Surface(float x, float z) {
    // The ray starts at y = 2000 and runs 4000 m down, so it covers heights from 2000 to -2000.
    RaycastHit hit;
    // Triggers are ignored so that zones don't pass for floors. The larger of hit and ground is
    // taken because a hit can lie below the terrain, which would bury the person.
    if (Physics::Raycast({x, 2000.f, z}, {0, -1, 0}, hit, 4000.f, kSceneryMask, QueryTriggerInteraction::Ignore))
        return std::max(hit.point.y, Ground(x, z));
    return Ground(x, z);
}
bool Blocked(Vec3 p, float r) { return Physics::CheckSphere(p, r, kSceneryMask, QueryTriggerInteraction::Ignore); }

// The helicopter's origin at `p` clears the scenery: the rotor disc and the cabin.
bool HeliClear(Vec3 p) {
    // Tests 16 directions, 22.5 degrees apart, at 2.3 m and 4.6 m from the hub. On the outer
    // circle the centres are about 1.8 m apart and the spheres 3 m wide, so they overlap; the
    // inner circle covers 0.8 to 3.8 m and the outer 3.1 to 6.1 m, which leaves no gap between
    // them. A larger rotor radius needs more or bigger spheres.
    const Vec3 hub = p + Vec3(0, kRotorAbove, 0);
    for (int k = 0; k < 16; ++k) {
        const float a = float(k) * 22.5f * kDeg;
        for (float r : {kRotorRadius * 0.5f, kRotorRadius})
            if (Blocked(hub + Vec3(std::sin(a), 0, std::cos(a)) * r, 1.5f)) return false;
    }
    // The hub sphere fills the middle that the circles leave open. The cabin sphere spans 0.4 m
    // below the origin to 2.8 m above it, so it meets the rotor spheres, which begin 1.7 m up.
    return !Blocked(hub, 1.5f) && !Blocked(p + Vec3(0, 1.2f, 0), 1.6f);
}

// Highest point of the ground and scenery along a line, for a safe flying height.
float HighestAlong(Vec3 a, Vec3 b) {
    // Starting from the water keeps a leg over a deep sea bed from giving a height under the
    // surface.
    float h = Water();
    // Samples lie roughly 4 m apart: 100 m gives 25 steps of 4 m. The minimum of 2 makes a short
    // line sample its ends and middle, and keeps the division below from dividing by zero.
    const int n = std::max(2, int(glm::length(b - a) / 4.f));
    for (int i = 0; i <= n; ++i) {
        const Vec3 p = a + (b - a) * (float(i) / float(n));
        // Nine samples in a 3 x 3 grid widen the line to 6 m on each side along x and z, so
        // scenery just beside the path counts too.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz) h = std::max(h, Surface(p.x + 6.f * float(dx), p.z + 6.f * float(dz)));
    }
    return h;
}

// Distance from a point to the nearest road surface's edge (traffic drives there).
float RoadClearance(Vec2 p) {
    // Stays at 1e9 when the map has no roads, which passes the distance test in PadSpot. A point
    // on a road gives a negative value.
    float best = 1e9f;
    if (GameObject* w = GameObject::Find("World"))
        if (auto* mb = w->GetComponent<MapBuilder>())
            for (const MapBuilder::RoadLine& r : mb->roadLines())
                for (size_t i = 0; i + 1 < r.points.size(); ++i) {
                    const Vec2 a = r.points[i], b = r.points[i + 1];
                    const Vec2 ab = b - a;
                    // Finds the nearest point of the segment: t is the projection of p, clamped so
                    // that it can't run past the ends, and the lower bound on the divisor covers
                    // two equal points. With a = (0, 0), b = (10, 0), p = (4, 8) and width 6, t is
                    // 0.4, the distance 8 and the clearance 8 - 3 = 5.
                    const float t = glm::clamp(glm::dot(p - a, ab) / std::max(1e-4f, glm::dot(ab, ab)), 0.f, 1.f);
                    best = std::min(best, glm::length(p - (a + ab * t)) - r.width * 0.5f);
                }
    return best;
}

// The ground within `r` of p (a whole helicopter, tail and rotor) rises less than `rise`, and is
// above the water and clear of scenery.
bool Level(Vec2 p, float r, float rise) {
    // Starting values beyond real heights, so that the first sample replaces both.
    float lo = 1e9f, hi = -1e9f;
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
            // Drops the corners of the 7 x 7 grid, leaving 29 samples inside the circle; with r =
            // 12 they are 4 m apart.
            if (i * i + j * j > 9) continue;
            const float h = Ground(p.x + r * float(i) / 3.f, p.y + r * float(j) / 3.f);
            lo = std::min(lo, h), hi = std::max(hi, h);
        }
    // The lowest sample must be 1.5 m above the water, so no part of the circle that was sampled
    // is on the shore line.
    if (hi - lo > rise || lo < Water() + 1.5f) return false;
    // The sphere hangs 1 m above the ground at p, so the ground there doesn't count as an
    // obstacle. For r = 12 its radius is 9.6 m and its centre 10.6 m up.
    return !Blocked({p.x, Ground(p.x, p.y) + r * 0.8f + 1.f, p.y}, r * 0.8f);
}

// A level, dry spot for the end pad near `want`, off the roads and clear of the start marker.
Vec2 PadSpot(Vec2 want, Vec2 start) {
    // Searches outwards in rings of 10 m up to 120 m, with one try at the centre and 16 on each
    // further ring. The first spot that passes is returned, so nearer rings win.
    for (float r = 0.f; r <= 120.f; r += 10.f)
        for (int k = 0; k < (r == 0.f ? 1 : 16); ++k) {
            const float a = float(k) * 22.5f * kDeg;
            const Vec2 c = want + Vec2(std::sin(a), std::cos(a)) * r;
            // The tests below apply to the spot the search returns, not to c, as the two can
            // differ.
            const Vec2 p = LandingSpot::Search(c.x, c.y, 12.f, 12.f, 1.f, 1.5f);
            if (Level(p, 12.f, 1.2f) && RoadClearance(p) > 10.f && glm::length(p - start) > 16.f) return p;
        }
    // Reached when no candidate passed: a single search around `want` with a smaller size
    // argument, its result returned as it is.
    return LandingSpot::Search(want.x, want.y, 120.f, 7.f, 1.2f, 1.5f);
}

// World position where the mission begins: the marker's child "SpawnStart" if there is one, else
// the marker itself. Inactive markers are found as well. A missing marker is reported and gives
// the origin.
Vec3 MarkerStart(int id) {
    if (GameObject* m = GameObject::FindIncludingInactive("Missions/Marker" + std::to_string(id))) {
        Transform* spawn = m->transform()->Find("SpawnStart");
        return spawn ? spawn->position() : m->transform()->position();
    }
    std::fprintf(stderr, "gen_rescues: no marker %d\n", id);
    return {0, 0, 0};
}

json Box(const std::string& name, Vec3 pos, Vec3 size, json color, json extra = json::object()) {
    json o = {{"name", name},
              {"position", V(pos)},
              {"components",
               {{{"type", "MeshFilter"}, {"shape", "box"}, {"size", V(size)}},
                {{"type", "MeshRenderer"}, {"color", color}, {"castShadow", true}}}}};
    // update() replaces whole top-level keys and doesn't merge arrays, so an `extra` holding
    // "components" would take the place of the mesh and renderer above.
    o.update(extra);
    return o;
}

// The object sits at the joint and its box hangs below it by half its length, so turning the
// object swings the limb from the shoulder or hip. A 0.62 m arm has its box centred 0.31 m under
// the pivot.
json Limb(const std::string& name, Vec3 pivot, Vec3 size, json color) {
    return {{"name", name},
            {"position", V(pivot)},
            {"children", {Box("Mesh", {0, -size.y * 0.5f, 0}, size, color)}}};
}

json Clip(const std::string& name, float length, const char* wrap, json curves) {
    return {{"name", name}, {"length", length}, {"wrap", wrap}, {"curves", curves}};
}
// `path` leads from the object with the animation down to the animated child, and an empty path
// means that object itself. `keys` is a list of [time in seconds, value] pairs.
json Curve(const std::string& path, const std::string& prop, json keys) {
    return {{"path", path}, {"property", prop}, {"keys", keys}};
}

// The person: a body of simple shapes with limbs on pivots, its animator states, its trigger.
json Person(Vec3 feet, float yaw, bool woman) {
    const json skin = C(0.93f, 0.76f, 0.62f), shirt = woman ? C(0.85f, 0.2f, 0.35f) : C(0.95f, 0.55f, 0.1f),
               trousers = C(0.2f, 0.25f, 0.45f), hair = woman ? C(0.45f, 0.25f, 0.1f) : C(0.15f, 0.1f, 0.05f);
    // Measured from the hips, 0.95 m above the feet. The legs are 0.92 m long, so they end 0.03 m
    // above the surface, and the hair tops out at 1.92 m.
    json hips = {{"name", "Hips"},
                 {"position", V({0, 0.95f, 0})},
                 {"children",
                  {Box("Torso", {0, 0.3f, 0}, {0.46f, 0.6f, 0.26f}, shirt),
                   Box("Head", {0, 0.78f, 0}, {0.24f, 0.27f, 0.25f}, skin),
                   Box("Hair", {0, 0.93f, -0.02f}, {0.26f, 0.08f, 0.27f}, hair),
                   Limb("ArmL", {-0.3f, 0.56f, 0}, {0.12f, 0.62f, 0.12f}, shirt),
                   Limb("ArmR", {0.3f, 0.56f, 0}, {0.12f, 0.62f, 0.12f}, shirt),
                   Limb("LegL", {-0.12f, 0.f, 0}, {0.16f, 0.92f, 0.18f}, trousers),
                   Limb("LegR", {0.12f, 0.f, 0}, {0.16f, 0.92f, 0.18f}, trousers)}}};
    // The Animator sits on "Man", so curve paths start at its child "Body". Renaming Body, Hips or
    // a limb means changing these paths too.
    const std::string H = "Body/Hips/";
    json states = json::array();
    // In the looping clips the first and last keys hold the same value, so the loop closes without
    // a jump.
    states.push_back({{"name", "idle3"},
                      {"clip", Clip("idle3", 3.f, "loop",
                                    {Curve(H + "ArmL", "localEulerAngles.z", {{0, -6}, {1.5, -9}, {3, -6}}),
                                     Curve(H + "ArmR", "localEulerAngles.z", {{0, 6}, {1.5, 9}, {3, 6}}),
                                     Curve("Body/Hips", "localEulerAngles.y", {{0, 0}, {1.5, 8}, {3, 0}})})}});
    states.push_back({{"name", "waving"},
                      {"clip", Clip("waving", 0.8f, "loop",
                                    {Curve(H + "ArmR", "localEulerAngles.z", {{0, 150}, {0.4, 115}, {0.8, 150}}),
                                     Curve(H + "ArmL", "localEulerAngles.z", {{0, -150}, {0.4, -115}, {0.8, -150}})})}});
    // Each arm swings against the leg on its own side: at time 0 the left leg is at 28 degrees and
    // the left arm at -22.
    states.push_back({{"name", "walking"},
                      {"clip", Clip("walking", 1.f, "loop",
                                    {Curve(H + "LegL", "localEulerAngles.x", {{0, 28}, {0.5, -28}, {1, 28}}),
                                     Curve(H + "LegR", "localEulerAngles.x", {{0, -28}, {0.5, 28}, {1, -28}}),
                                     Curve(H + "ArmL", "localEulerAngles.x", {{0, -22}, {0.5, 22}, {1, -22}}),
                                     Curve(H + "ArmR", "localEulerAngles.x", {{0, 22}, {0.5, -22}, {1, 22}})})}});
    states.push_back({{"name", "climbing"},
                      {"clip", Clip("climbing", 1.f, "loop",
                                    {Curve(H + "ArmL", "localEulerAngles.x", {{0, -160}, {0.5, -120}, {1, -160}}),
                                     Curve(H + "ArmR", "localEulerAngles.x", {{0, -120}, {0.5, -160}, {1, -120}}),
                                     Curve(H + "LegL", "localEulerAngles.x", {{0, -45}, {0.5, 0}, {1, -45}}),
                                     Curve(H + "LegR", "localEulerAngles.x", {{0, 0}, {0.5, -45}, {1, 0}})})}});
    // Plays once: the body tips by 88 degrees while the hips sink from 0.95 m to 0.2 m, so it ends
    // up lying on the surface. The first height must match the position of Hips above, or the body
    // jumps when the clip starts.
    states.push_back({{"name", "death"},
                      {"clip", Clip("death", 1.f, "once",
                                    {Curve("Body/Hips", "localEulerAngles.x", {{0, 0}, {1, -88}}),
                                     Curve("Body/Hips", "localPosition.y", {{0, 0.95}, {1, 0.2}})})}});
    // The object's origin is at the feet. The "./Mission/Man/..." references rely on this object
    // being named "Man" and being a child of "Mission", as main arranges.
    return {{"name", "Man"},
            {"position", V(feet)},
            {"rotation", V({0, yaw, 0})},
            {"components",
             {{{"type", "Animator"}, {"states", states}, {"defaultState", "idle3"}},
              {{"type", "ManBrain"}, {"HidePerso", "./Mission/Man/Body"}, {"audioDeath", "./Mission/Man/DeathCry"},
               {"MAXSPEED", 0.6f}, {"MAXTURN", 160.f}},
              {{"type", "AudioSource"}, {"clip", "sounds/radio"}, {"playOnAwake", false}, {"spatialBlend", 1}},
              {{"type", "CapsuleCollider"}, {"isTrigger", true}, {"center", V({0, 0.9f, 0})}, {"radius", 0.45f},
               {"height", 1.9f}}}},
            {"children",
             {{{"name", "Body"}, {"children", {hips}}},
              {{"name", "DeathCry"},
               {"components", {{{"type", "AudioSource"}, {"clip", "sounds/fail"}, {"playOnAwake", false}}}}}}}};
}

// The trigger sphere of 3 m sits on the still parent and only the "Model" child spins, one turn in
// 2 seconds. Layer 16 is among those kSceneryMask leaves out.
json StarObject(const std::string& name, Vec3 p) {
    return {{"name", name},
            {"position", V(p)},
            {"layer", 16},
            {"components",
             {{{"type", "RescueHeliStar"}}, {{"type", "SphereCollider"}, {"radius", 3}, {"isTrigger", true}}}},
            {"children",
             {{{"name", "Model"},
               {"rotation", V({90, 0, 0})},
               {"components",
                {{{"type", "MeshFilter"}, {"shape", "cylinder"}, {"size", V({2.2f, 0.35f, 2.2f})}, {"segments", 5}},
                 {{"type", "MeshRenderer"}, {"color", C(1, 0.8f, 0.1f)}, {"emission", V({0.6f, 0.45f, 0.05f})}},
                 {{"type", "Animation"},
                  {"inlineClips",
                   {Clip("spin", 2.f, "loop", {Curve("", "localEulerAngles.y", {{0, 0}, {1, 180}, {2, 360}})})}}}}}}}}};
}

// A bare transform used as a position for cameras and beacons; yaw is in degrees.
json Empty(const std::string& name, Vec3 p, float yaw = 0.f) {
    return {{"name", name}, {"position", V(p)}, {"rotation", V({0, yaw, 0})}};
}

// The disc is 0.2 m thick and raised by half of that, so its underside lies at p. The marks are
// 0.04 m thick and centred at 0.22 m, so they rest on top of the disc instead of flickering inside
// it.
json Pad(Vec3 p) {
    auto mark = [](const char* n, Vec3 at, Vec3 size) {
        return json{{"name", n},
                    {"position", V(at)},
                    {"components",
                     {{{"type", "MeshFilter"}, {"shape", "box"}, {"size", V(size)}},
                      {{"type", "MeshRenderer"}, {"color", C(1, 1, 1)}, {"castShadow", false}}}}};
    };
    // The trigger covers the disc's width and the first 5 m above p. The two long marks and the
    // bar between them form an H.
    return {{"name", "EndMission"},
            {"position", V(p)},
            {"layer", 16},
            {"components",
             {{{"type", "MeshFilter"}, {"shape", "cylinder"}, {"size", V({11, 0.2f, 11})}, {"offset", V({0, 0.1f, 0})},
               {"segments", 32}},
              {{"type", "MeshRenderer"}, {"color", C(1, 1, 1)}, {"castShadow", false}},
              {{"type", "Clignote"}, {"isWarning", false}, {"colorWarn", C(1, 0.35f, 0.05f)}},
              {{"type", "BoxCollider"}, {"isTrigger", true}, {"center", V({0, 2.5f, 0})}, {"size", V({11, 5, 11})}},
              {{"type", "EndMission"}}}},
            {"children",
             {mark("MarkLeft", {-1.6f, 0.22f, 0}, {0.7f, 0.04f, 5}), mark("MarkRight", {1.6f, 0.22f, 0}, {0.7f, 0.04f, 5}),
              mark("MarkBar", {0, 0.22f, 0}, {2.6f, 0.04f, 0.7f})}}};
}

// The goal marker: a column of glowing rings.
json BeaconObject(Vec3 p) {
    json rings = json::array();
    // Rings stand at 2, 9.5, 17 and 24.5 m above p and are numbered from 1.
    for (int i = 0; i < 4; ++i)
        rings.push_back({{"name", "BeaconRing" + std::to_string(i + 1)},
                         {"position", V({0, 2.f + 7.5f * float(i), 0})},
                         {"rotation", V({90, 0, 0})},
                         {"components",
                          {{{"type", "MeshFilter"}, {"shape", "torus"}, {"size", V({7, 0.45f, 7})}, {"segments", 28}},
                           {{"type", "MeshRenderer"},
                            {"color", C(1, 0.6f, 0.1f, 0.7f)},
                            {"emission", V({0.9f, 0.5f, 0.1f})},
                            {"transparent", true},
                            {"castShadow", false}}}}});
    return {{"name", "Beacon"}, {"position", V(p)}, {"children", rings}};
}

// The hover check zone, with its arrow and a translucent box showing where to hover.
json CheckZone(Vec3 p, float yaw) {
    // The trigger box and the visible "Zone" box share the same centre and size, so change both
    // together, or the pilot sees a different zone from the one that counts. Relative to the hover
    // point it spans 2.5 m to each side and from 0.5 m below to 3.5 m above. The arrow's head is
    // at its +z end, so `yaw` sets where it points.
    return {{"name", "CheckLadder"},
            {"position", V(p)},
            {"rotation", V({0, yaw, 0})},
            {"layer", 16},
            {"components",
             {{{"type", "LadderCheck"}, {"Fleches", "./Mission/CheckLadder/Fleches"}},
              {{"type", "BoxCollider"}, {"isTrigger", true}, {"center", V({0, 1.5f, 0})}, {"size", V({5, 4, 5})}}}},
            {"children",
             {{{"name", "Zone"},
               {"position", V({0, 1.5f, 0})},
               {"components",
                {{{"type", "MeshFilter"}, {"shape", "box"}, {"size", V({5, 4, 5})}},
                 {{"type", "MeshRenderer"},
                  {"color", C(0.2f, 1, 0.35f, 0.25f)},
                  {"emission", V({0.1f, 0.6f, 0.2f})},
                  {"transparent", true},
                  {"castShadow", false}}}}},
              {{"name", "Fleches"},
               {"position", V({0, 5.5f, 0})},
               {"children",
                {{{"name", "Shaft"},
                  {"position", V({0, 0, -0.6f})},
                  {"components",
                   {{{"type", "MeshFilter"}, {"shape", "box"}, {"size", V({0.5f, 0.15f, 1.8f})}},
                    {{"type", "MeshRenderer"}, {"color", C(0.2f, 1, 0.35f)}, {"emission", V({0.1f, 0.6f, 0.2f})}}}}},
                 {{"name", "Head"},
                  {"position", V({0, 0, 0.6f})},
                  {"rotation", V({90, 0, 0})},
                  {"components",
                   {{{"type", "MeshFilter"}, {"shape", "cone"}, {"size", V({1.2f, 0.9f, 1.2f})}},
                    {{"type", "MeshRenderer"}, {"color", C(0.2f, 1, 0.35f)}, {"emission", V({0.1f, 0.6f, 0.2f})}}}}}}}}}}};
}

// Rain around the helicopter, lightning with thunder, gusts with their wind.
json StormObject() {
    // Rain falls from a 40 x 40 m area 14 m up. At 700 drops a second living at most 1.4 s, about
    // 980 exist at once, under the limit of 1500; raise the limit along with the rate. The
    // lightning's light rests at intensity 0, and its clip flashes it to 6, down to 1, back to 5
    // and out within 0.35 s.
    return {{"name", "Storm"},
            {"components",
             {{{"type", "TempestSimple"}, {"myMission", "./Mission"}},
              {{"type", "AudioSource"}, {"clip", "sounds/wind"}, {"playOnAwake", false}, {"volume", 0.6f}}}},
            {"children",
             {{{"name", "Rain"},
               {"components",
                {{{"type", "UpdateRainPosition"}, {"rainObj", "./Mission/Storm/Rain"}},
                 {{"type", "AudioSource"}, {"clip", "sounds/rain"}, {"loop", true}, {"playOnAwake", true}, {"volume", 0.5f}}}},
               {"children",
                {{{"name", "Drops"},
                  {"position", V({0, 14, 0})},
                  {"rotation", V({90, 0, 0})},
                  {"components",
                   {{{"type", "ParticleSystem"},
                     {"looping", true},
                     {"duration", 5},
                     {"maxParticles", 1500},
                     {"emissionRate", 700},
                     {"startLifetime", json::array({1.0f, 1.4f})},
                     {"startSpeed", json::array({14, 18})},
                     {"startSize", json::array({0.05f, 0.08f})},
                     {"startColor", C(0.75f, 0.8f, 0.9f, 0.55f)},
                     {"shapeType", "box"},
                     {"shapeBox", V({40, 40, 0.5f})},
                     {"simulationSpace", "world"},
                     {"stretch", 6},
                     {"gravityModifier", 0.4f}}}}}}}},
              {{"name", "Lightning"},
               {"components",
                {{{"type", "LightningStrike"},
                  {"storm1", "sounds/thunder"},
                  {"storm2", "sounds/thunder"},
                  {"storm3", "sounds/thunder"},
                  {"storm4", "sounds/thunder"}},
                 {{"type", "AudioSource"}, {"clip", "sounds/thunder"}, {"playOnAwake", false}, {"volume", 0.9f}},
                 {{"type", "Light"}, {"lightType", "point"}, {"range", 400}, {"intensity", 0}},
                 {{"type", "Animation"},
                  {"playAutomatically", false},
                  {"inlineClips",
                   {Clip("lighting", 0.35f, "once", {Curve("", "Light.intensity", {{0, 6}, {0.08, 1}, {0.12, 5}, {0.35, 0}})})}}}}}}}}};
}

}  // namespace

// Handles the rescues one by one: place the person, find the hover point, then derive pad, stars
// and cameras from it and write the file. A rescue without a hover point is skipped and the others
// are still written, but the exit code becomes 1. A map that can't be opened ends the run at once,
// leaving the files already written.
int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(WF_ASSET_DIR) / "templates/mission";
    // Needed because opening an output stream doesn't create missing folders.
    fs::create_directories(out);
    int failures = 0;
    tools::MapSession maps("gen_rescues");
    for (const Rescue& r : Rescues()) {
        // Must come before the lookups below: places, markers, terrain and physics are all read
        // from the open map.
        if (!maps.Open(r.scene)) return 1;
        const Vec2 place = PlaceOf(r.place) + r.offset;
        const Vec3 feet{place.x, Surface(place.x, place.y), place.y};
        const Vec3 start = MarkerStart(r.id);
        // The hover point: beside the person, towards the start first, the rotor clear.
        Vec2 toStart = Vec2(start.x - feet.x, start.z - feet.z);
        // Normalizing a vector of nearly no length would give useless numbers, so a start within 1
        // m of the person counts as lying in the +x direction.
        toStart = glm::length(toStart) > 1.f ? glm::normalize(toStart) : Vec2(1, 0);
        // Yaw 0 points along +z and 90 along +x, hence atan2(x, z) and, below, sin for x and cos
        // for z.
        const float baseYaw = std::atan2(toStart.x, toStart.y) / kDeg;
        bool found = false;
        Vec3 hover{0.f};
        // Height is the outermost loop, so the lowest clear hover wins, then the shortest
        // distance, then the direction closest to the start. The distance loop has no test of its
        // own: once a point is found, the innermost loop doesn't run again.
        for (float lift = 0.f; lift <= 6.f && !found; lift += 1.f)
            for (float dist : {2.5f, 3.5f, 4.5f})
                for (int k = 0; k < 12 && !found; ++k) {
                    // Fans out from the start's direction to alternating sides: k = 0, 1, 2, 3, 4
                    // give 0, -30, +30, -60, +60 degrees, and k = 11 gives -180, which completes
                    // the circle.
                    const float a = (baseYaw + float((k + 1) / 2) * 30.f * ((k % 2) ? 1.f : -1.f)) * kDeg;
                    // This is the helicopter's origin, not the hook. Without lift it is 4.4 - 0.6
                    // = 3.8 m above the feet, which puts the hook at 4.4 m.
                    const Vec3 p{feet.x + std::sin(a) * dist, feet.y + kHookOverFeet + lift - kHookAbove,
                                 feet.z + std::cos(a) * dist};
                    if (HeliClear(p) && p.y > Water() + 2.f) {
                        hover = p;
                        found = true;
                    }
                }
        if (!found) {
            std::fprintf(stderr, "mission %d: no clear hover point beside the person at (%.0f, %.1f, %.0f)\n", r.id,
                         feet.x, feet.y, feet.z);
            // Counted rather than fatal, so that one run reports each rescue that has no hover
            // point.
            ++failures;
            continue;
        }
        // The helicopter hovers facing the person's side from the way it came.
        Vec3 toPerson = feet - hover;
        toPerson.y = 0;
        // baseYaw lies between -180 and 180, so this lies between 0 and 360. It also turns the
        // arrow in CheckZone.
        const float heliYaw = baseYaw + 180.f;
        const float manYaw = std::atan2(-toPerson.x, -toPerson.z) / kDeg + 180.f;  // facing the hover point
        // The end pad near the start, on level dry ground.
        const Vec2 padXZ = PadSpot({start.x + toStart.x * -28.f, start.z + toStart.y * -28.f}, {start.x, start.z});
        const Vec3 pad{padXZ.x, Ground(padXZ.x, padXZ.y), padXZ.y};
        // Stars: one on the way out, one on the way back, over the highest ground of their leg.
        const Vec3 s1xz = start + (hover - start) * 0.45f;
        // Only x and z of this midpoint are used; the height comes from HighestAlong.
        const Vec3 s2xz = hover + (pad - hover) * 0.5f;
        // 22 m above the highest surface found anywhere on the leg, not just under the star: a leg
        // with a 40 m peak puts it at 62 m.
        const Vec3 star1{s1xz.x, HighestAlong(start, hover) + 22.f, s1xz.z};
        const Vec3 star2{s2xz.x, HighestAlong(hover, pad) + 22.f, s2xz.z};
        // Cameras: the opening shot from in front of the person, the climb from the side.
        const Vec3 camFirst = feet + Vec3(std::sin(baseYaw * kDeg), 0, std::cos(baseYaw * kDeg)) * 14.f + Vec3(0, 5, 0);
        const float camFirstYaw = std::atan2(camFirst.x - feet.x, camFirst.z - feet.z) / kDeg;  // its back to the person
        // (cos, -sin) is at right angles to the direction (sin, cos) towards the start, so the
        // camera stands 11 m to the side and 1 m below the hover point.
        Vec3 camClimb = hover + Vec3(std::cos(baseYaw * kDeg), 0, -std::sin(baseYaw * kDeg)) * 11.f + Vec3(0, -1, 0);
        // Tries the opposite side next, then a place 12 m towards the start and 2 m higher, which
        // is taken without a further test.
        if (Blocked(camClimb, 1.f)) camClimb = hover - Vec3(std::cos(baseYaw * kDeg), 0, -std::sin(baseYaw * kDeg)) * 11.f;
        if (Blocked(camClimb, 1.f)) camClimb = hover + Vec3(toStart.x, 0, toStart.y) * 12.f + Vec3(0, 2, 0);

        // Changes only the colours of shirt and hair; ids not named here get the other look.
        const bool woman = r.id == 2 || r.id == 26;
        // The names given here are the ones the "./Mission/..." references refer to, so a rename
        // has to be made in both.
        json missionChildren = {Person(feet, manYaw, woman),
                                {{"name", "Ladder"},
                                 {"components",
                                  {{{"type", "Ladder"},
                                    {"LadderRigged", "mission/LadderSegment"},
                                    {"treuilDebut", "sounds/winch"},
                                    {"treuilFin", "sounds/touchdown"}},
                                   {{"type", "AudioSource"}, {"playOnAwake", false}}}}},
                                {{"name", "SlowZone"},
                                 {"position", V(hover)},
                                 {"layer", 16},
                                 {"components",
                                  {{{"type", "SlowMode"}},
                                   {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 45}}}}},
                                CheckZone(hover, heliYaw),
                                StarObject("Star1", star1),
                                StarObject("Star2", star2),
                                Empty("CameraFirstPos", camFirst, camFirstYaw),
                                Empty("CameraClimbLadder", camClimb),
                                Empty("Beacon1pos", {hover.x, feet.y, hover.z}),
                                Empty("Beacon2pos", pad),
                                Empty("Beacon2bpos", pad)};
        json mission = {{"name", "Mission"},
                        {"components",
                         {{{"type", "RescueHeli"},
                           {"CameraFirstPos", "./Mission/CameraFirstPos"},
                           {"CameraClimbLadder", "./Mission/CameraClimbLadder"},
                           {"myMan", "./Mission/Man"},
                           {"myLadder", "./Mission/Ladder"},
                           {"CheckLadder", "./Mission/CheckLadder"},
                           {"Beacon1pos", "./Mission/Beacon1pos"},
                           {"Beacon2pos", "./Mission/Beacon2pos"},
                           {"Beacon2bpos", "./Mission/Beacon2bpos"},
                           {"Star2", "./Mission/Star2"}},
                          {{"type", "AudioSource"}, {"clip", "sounds/star"}, {"playOnAwake", false}}}},
                        {"children", missionChildren}};
        // Must happen before `tpl` is built, because that takes a copy of `mission`.
        if (r.storm) mission["children"].push_back(StormObject());
        const std::string name = "M" + std::to_string(r.id) + "_Content";
        // The pad and the beacon stand beside "Mission" under the root, not inside it. The beacon
        // starts at the same point as Beacon1pos: below the hover point, at the height of the
        // person's feet.
        json tpl = {{"comment", "Generated by tools/gen_rescues: winch rescue of mission " + std::to_string(r.id) +
                                    " at " + r.place + "."},
                    {"root", {{"name", name}, {"children", {mission, Pad(pad), BeaconObject({hover.x, feet.y, hover.z})}}}}};
        std::printf("mission %d: person at (%.1f, %.1f, %.1f), hover at (%.1f, %.1f, %.1f), pad at (%.0f, %.1f, %.0f)\n",
                    r.id, feet.x, feet.y, feet.z, hover.x, hover.y, hover.z, pad.x, pad.y, pad.z);
        // Opening the stream empties an existing file, so a rerun replaces the old template.
        std::ofstream f(out / (name + ".json"));
        f << tpl.dump(1) << "\n";
    }

    return failures == 0 ? 0 : 1;
}
