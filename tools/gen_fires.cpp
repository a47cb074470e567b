// Writes the content templates of the firefighting missions (assets/templates/mission/M<Id>_Content.json)
// from their designs: loads each flight map headless, puts the fires on what stands at their
// places (the temple's roof and grounds, burning cars on the road, the village's roofs), finds
// water deep enough for the bucket near them, lays the stars on the way between the two, the
// end pad on level ground and the bucket's rope under the helicopter, and fails without
// writing when a mission's place has no water or no fire spot.
//
//   gen_fires [output folder]     (default: the source tree's assets/templates/mission)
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
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/terrain/Terrain.h"
#include "game/core/LandingSpot.h"
#include "game/missions/CourseLayout.h"
#include "game/world/MapBuilder.h"

using namespace wf;
using nlohmann::json;

namespace {

// Turns a table of firefighting missions into JSON templates by probing the loaded map. For each
// design, main opens the map, Build finds positions for fires, water, stars and pad, and Template
// turns them into a tree of objects with their components. Build collects problems instead of
// stopping, and main writes a file only if there are none. The probing helpers read the active
// terrain and the physics scene, so they need the design's map loaded first. Components find each
// other through paths such as "./Mission/Sling/Bucket", which must match the names given to the
// objects here.
enum class Kind { Forest, Village, Cars };

// One mission to generate. The place names are keys in the map's own table of places, resolved by
// PlaceOf once the scene is loaded.
struct Design {
    int id;
    const char* scene;
    const char* place;       // the layout's place of the fires
    const char* waterPlace;  // where to look for water first ("" : around the fires)
    Kind kind;
    // The second number is along world z: on a place at x 100, z 200 the offset {-6, 2} puts a
    // fire at x 94, z 202.
    std::vector<Vec2> fires;  // offsets from the place
    bool onRoofs;             // look for a roof near each offset
};

// Keep designs of one scene next to each other: MapSession reloads when the scene changes, so this
// order opens each of the two maps once.
const std::vector<Design>& Designs() {
    static const std::vector<Design> d = {
        {5, "FreeFlight1", "M5_Temple", "M5_Lake", Kind::Forest, {{-6, 2}, {7, -3}, {-24, 22}, {26, 18}}, false},
        {14, "FreeFlight1", "M14_CrashSite", "", Kind::Cars, {{-12, 0}, {2, 3}, {15, -2}}, false},
        {28, "FreeFlight2", "M28_Village", "M28_Lake", Kind::Cars, {{-40, 38}, {-30, 30}}, false},
        {38, "FreeFlight2", "M38_Village", "M28_Lake", Kind::Village, {{-25, -20}, {20, -18}, {22, 22}, {-12, 38}}, true},
    };
    return d;
}

// A layer mask, not a layer number: bit 9 alone, so the probing rays hit colliders on layer 9 and
// pass through the rest.
constexpr int kGround = 1 << 9;
constexpr float kRopeLink = 1.0f;  // hook to bucket in links of a metre
// With links of 1 m this makes a rope of 8 m; the positions and lengths in Sling() are derived
// from these constants.
constexpr int kRopeLinks = 8;
constexpr float kBucketHeight = 1.2f;
constexpr float kBucketDiameter = 1.6f;
constexpr int kSlingLayer = 17;  // collides with the world, never with the helicopter

// Height of the bare terrain, without anything standing on it; Surface() gives what lies on top.
// Zero when no terrain is active.
float Ground(float x, float z) {
    Terrain* t = Terrain::activeTerrain();
    return t ? t->WorldHeight(x, z) : 0.f;
}
// waterLevel is relative to the terrain object, so its own height is added to get a world height
// comparable with Surface().
float Water() {
    Terrain* t = Terrain::activeTerrain();
    return t ? t->transform()->position().y + t->waterLevel : 0.f;
}
// What stands under a point: a roof, a bridge, the ground; and whether it was built.
float Surface(float x, float z, bool* built = nullptr) {
    RaycastHit hit;
    // The ray starts at height 600 and reaches down to -600. Triggers are ignored, since a zone in
    // the air would otherwise pass for a roof.
    if (Physics::Raycast({x, 600.f, z}, {0.f, -1.f, 0.f}, hit, 1200.f, kGround, QueryTriggerInteraction::Ignore)) {
        // The margin keeps small bumps from counting as buildings: over terrain at 20, a hit at
        // 21.2 is ground and one at 26 is built.
        if (built) *built = hit.point.y > Ground(x, z) + 1.5f;
        return hit.point.y;
    }
    // Nothing hit: the terrain height serves instead, and the flag is still written so that the
    // caller does not read an old value.
    if (built) *built = false;
    return Ground(x, z);
}
// Samples a 5 by 5 grid over a square of half side r, so r = 14 probes at -14, -7, 0, 7 and 14 on
// both axes. Starting from the water level keeps the result from dropping to a lake bed.
float HighestAround(Vec2 p, float r) {
    float h = Water();
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) h = std::max(h, Surface(p.x + r * float(i) / 2.f, p.y + r * float(j) / 2.f));
    return h;
}

// Places are stored as x, y, z; the height is dropped and z becomes the second coordinate. An
// unknown name is reported on stderr and gives the origin.
Vec2 PlaceOf(const char* name) {
    if (GameObject* w = GameObject::Find("World"))
        if (auto* mb = w->GetComponent<MapBuilder>(); mb && mb->places().contains(name)) {
            const json& p = mb->places()[name];
            return {p[0].get<float>(), p[2].get<float>()};
        }
    std::fprintf(stderr, "gen_fires: the map has no place %s\n", name);
    return {0, 0};
}

// Prefers the marker's SpawnStart child, then the marker itself, then the fallback set on the
// terrain. The lookup includes inactive objects, so a marker that is switched off is still found.
Vec3 StartOf(int id, Vec2 fallback) {
    if (GameObject* m = GameObject::FindIncludingInactive("Missions/Marker" + std::to_string(id))) {
        Transform* spawn = m->transform()->Find("SpawnStart");
        return spawn ? spawn->position() : m->transform()->position();
    }
    return {fallback.x, Ground(fallback.x, fallback.y), fallback.y};
}

// Open water at least `depth` deep over a square of half size 7, nearest to `from`, with
// nothing built over it: the bucket goes down there.
bool WaterSpot(Vec2 from, float depth, Vec2& out) {
    const float water = Water();
    // Searches outwards in rings 4 m apart, so the first hit is also on the nearest ring that has
    // one. The number of points grows with the radius to keep them about 8 m apart: 32 points at
    // 40 m.
    for (float r = 0.f; r < 500.f; r += 4.f)
        for (int k = 0; k < std::max(1, int(r * 0.8f)); ++k) {
            // The max avoids a division by zero at r = 0, where the single sample is the centre
            // itself.
            const float a = 6.2831853f * float(k) / std::max(1.f, r * 0.8f);
            const Vec2 p = from + Vec2(std::cos(a), std::sin(a)) * r;
            bool ok = true;
            // Nine probes 7 m apart cover the square; the ok in both loop conditions ends the work
            // at the first bad one.
            for (int i = -1; i <= 1 && ok; ++i)
                for (int j = -1; j <= 1 && ok; ++j) {
                    bool built = false;
                    const float s = Surface(p.x + 7.f * i, p.y + 7.f * j, &built);
                    // With water at 10 and a depth of 3, the bottom must lie below 7 at each of
                    // the nine points.
                    ok = !built && s < water - depth;
                }
            if (ok) {
                out = p;
                return true;
            }
        }
    // The caller's point is left as it was, so Build keeps its initial value.
    return false;
}

// The roof nearest to `p` within 20 m, else `p` itself.
Vec2 RoofNear(Vec2 p) {
    for (float r = 0.f; r <= 30.f; r += 2.f)
        for (int k = 0; k < std::max(1, int(r)); ++k) {
            const float a = 6.2831853f * float(k) / std::max(1.f, r);
            const Vec2 q = p + Vec2(std::cos(a), std::sin(a)) * r;
            bool built = false;
            // Called for the flag alone; the height is probed again by Build for the point that is
            // chosen.
            Surface(q.x, q.y, &built);
            if (built) return q;
        }
    // The same point comes back when no roof is found, so the caller has to probe it again to tell
    // the two cases apart.
    return p;
}

// Rounds to hundredths, that is to the centimetre: 12.3456 becomes about 12.35.
json V(Vec3 v) {
    auto r = [](float f) { return std::round(f * 100.f) / 100.f; };
    return {r(v.x), r(v.y), r(v.z)};
}
json C(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
// Gives a two-element array, mesh then renderer, to which callers may append more components. The
// extra keys are merged into the renderer and win over its own, including the colour.
json Mesh(const char* shape, Vec3 size, json color, json extra = json::object()) {
    json r = {{"type", "MeshRenderer"}, {"color", color}};
    r.update(extra);
    return json::array({{{"type", "MeshFilter"}, {"shape", shape}, {"size", V(size)}, {"segments", 16}}, r});
}
// A child object with a mesh and no collider; the position is relative to its parent.
json Part(const std::string& name, Vec3 pos, const char* shape, Vec3 size, json color, json extra = json::object()) {
    return {{"name", name}, {"position", V(pos)}, {"components", Mesh(shape, size, color, extra)}};
}

// A burnt car: body, cabin and wheels, blackened.
json CarWreck(float yaw) {
    const json soot = C(0.13f, 0.12f, 0.11f), paint = C(0.38f, 0.14f, 0.1f);
    json children = {Part("Body", {0, 0.75f, 0}, "box", {1.9f, 0.9f, 4.3f}, paint),
                     Part("Cabin", {0, 1.5f, -0.3f}, "box", {1.7f, 0.7f, 2.2f}, soot)};
    // The lowest bit of i picks the side and i < 2 the axle: 0 and 1 are the pair at z 1.4, 2 and
    // 3 the pair at -1.4. The quarter turn about z lays the cylinder along the axle.
    for (int i = 0; i < 4; ++i)
        children.push_back({{"name", "Wheel" + std::to_string(i + 1)},
                            {"position", V({i % 2 ? 0.9f : -0.9f, 0.35f, i < 2 ? 1.4f : -1.4f})},
                            {"rotation", {0, 0, 90}},
                            {"components", Mesh("cylinder", {0.7f, 0.3f, 0.7f}, C(0.05f, 0.05f, 0.05f))}});
    // The wreck blocks the road: solid, on the layer the traffic cars' front sensors see
    // (they stop behind it), and with a spawn blocker so that no car appears inside it.
    children.push_back({{"name", "SpawnBlocker"}, {"components", {{{"type", "wayDiabler"}, {"radius", 9}}}}});
    // Kinematic, so a collision does not push the wreck away. The collider is 1.6 high and centred
    // at 0.8, so it stands exactly on the object's origin, which is the surface found for the
    // fire.
    return {{"name", "Car"},
            {"layer", 11},
            {"rotation", {0, yaw, 0}},
            {"components",
             {{{"type", "Rigidbody"}, {"isKinematic", true}},
              {{"type", "BoxCollider"}, {"size", {1.9, 1.6, 4.3}}, {"center", {0, 0.8, 0}}}}},
            {"children", children}};
}

// A tree caught by the fire: charred trunk, scorched crown.
json BurningTree(float yaw) {
    return {{"name", "Tree"},
            {"rotation", {0, yaw, 0}},
            {"children",
             {Part("Trunk", {0, 2.5f, 0}, "cylinder", {0.6f, 5.f, 0.6f}, C(0.12f, 0.09f, 0.07f)),
              Part("Crown", {0, 6.5f, 0}, "cone", {4.f, 6.f, 4.f}, C(0.22f, 0.2f, 0.1f)),
              Part("Branch", {0.9f, 3.8f, 0}, "cylinder", {0.25f, 2.2f, 0.25f}, C(0.12f, 0.09f, 0.07f))}}};
}

// Builds one fire around a point on the surface: flames, smoke, a ColFire child with light and
// sound, and the burning car or tree if asked for. All child positions count from that point.
json FireObject(int i, Vec3 pos, bool car, bool tree, float yaw) {
    json flames = {{"type", "ParticleSystem"}, {"startLifetime", {0.7, 1.3}}, {"startSpeed", {2.0, 3.5}},
                   {"startSize", {2.4, 4.4}}, {"startRotation", {0, 360}}, {"angularVelocity", {-40, 40}},
                   {"startColor", C(1, 0.55f, 0.15f, 0.9f)}, {"emissionRate", 60}, {"shapeType", "cone"},
                   {"shapeAngle", 12}, {"shapeRadius", car ? 1.6 : 2.2}, {"endSizeMultiplier", 0.3},
                   {"texture", "fx/flame"}, {"additive", true}, {"maxParticles", 120}, {"gravityModifier", -0.1}};
    json smoke = {{"type", "ParticleSystem"}, {"startLifetime", {4.0, 6.0}}, {"startSpeed", {2.5, 4.0}},
                  {"startSize", {2.5, 4.5}}, {"startRotation", {0, 360}}, {"angularVelocity", {-15, 15}},
                  {"startColor", C(0.22f, 0.21f, 0.2f, 0.55f)}, {"emissionRate", 9}, {"shapeType", "cone"},
                  {"shapeAngle", 8}, {"shapeRadius", 1.5}, {"endSizeMultiplier", 2.6}, {"texture", "fx/smoke"},
                  {"maxParticles", 70}, {"simulationSpace", "world"}, {"lit", true}};
    json colfire = {{"name", "ColFire"},
                    {"position", {0, 1.5, 0}},
                    {"components",
                     {{{"type", "Light"}, {"lightType", "point"}, {"color", C(1, 0.55f, 0.2f)}, {"intensity", 2.2},
                       {"range", 22}},
                      {{"type", "AudioSource"}, {"clip", "sounds/fire"}, {"loop", true}, {"playOnAwake", true},
                       {"volume", 0.8}, {"spatialBlend", 1}, {"minDistance", 6}, {"maxDistance", 90}}}},
                    {"children",
                     {Part("Glow", {0, -1.2f, 0}, "sphere", {3.f, 0.6f, 3.f}, C(1, 0.45f, 0.1f, 0.7f),
                           {{"emission", {1.0, 0.45, 0.1}}, {"transparent", true}, {"unlit", true}, {"castShadow", false}})}}};
    // The flames start at the height of what burns: 1.2 on a car, 3.5 up in a tree, 0.3 on a bare
    // surface or roof. The -90 about x turns the cone upwards, where the bucket's waterfall uses
    // +90 to pour down.
    json children = {{{"name", "Flames"}, {"position", {0, car ? 1.2 : tree ? 3.5 : 0.3, 0}}, {"rotation", {-90, 0, 0}},
                      {"components", {flames}}},
                     {{"name", "Smoke"}, {"position", {0, 3.5, 0}}, {"rotation", {-90, 0, 0}}, {"components", {smoke}}},
                     colfire};
    if (car) children.push_back(CarWreck(yaw));
    if (tree) children.push_back(BurningTree(yaw));
    const std::string name = "Fire" + std::to_string(i + 1);
    // CanadairFire finds its effects by this path, so it has to follow the tree made in
    // Template(): Mission, then AllFire, then the numbered fire.
    const std::string self = "./Mission/AllFire/" + name;
    // The trigger box is 9 high and centred at 3.5, so it spans from 1 m below the surface to 8 m
    // above it. As a trigger it detects without blocking the helicopter.
    return {{"name", name},
            {"layer", 16},
            {"position", V(pos)},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {7, 9, 7}}, {"center", {0, 3.5, 0}}, {"isTrigger", true}},
              {{"type", "CanadairFire"}, {"timeToExtinguish", 2.6}, {"effect1", self + "/Flames"},
               {"smoke", self + "/Smoke"}, {"snapToSurface", false}}}},
            {"children", children}};
}

// The rope and bucket, laid out hanging straight down from the top of the rope at `top`; stowed
// (inactive) until the helicopter is high enough for it to hang clear.
// Only the bucket is solid: the links are bodies without colliders, so the rope never snags
// the helicopter it hangs from nor the scenery it brushes.
json Sling(Vec3 top) {
    const json rope = C(0.16f, 0.14f, 0.12f);
    // Ties a body to the one above it: the three linear motions are locked (0) and the three
    // angular ones free (2), so the link swings but does not stretch away. The anchor lies `up`
    // metres above the body's own centre.
    auto joint = [](const std::string& to, float up) {
        return json{{"type", "ConfigurableJoint"}, {"connectedBody", to}, {"anchor", {0, up, 0}},
                    {"xMotion", 0}, {"yMotion", 0}, {"zMotion", 0},
                    {"angularXMotion", 2}, {"angularYMotion", 2}, {"angularZMotion", 2}};
    };
    json children = json::array();
    // The fixed end of the chain. Being kinematic it is not pulled down by the weight hanging from
    // it, and it goes where it is placed.
    children.push_back({{"name", "FirstJoin"},
                        {"position", {0, 0, 0}},
                        {"components",
                         {{{"type", "Rigidbody"}, {"mass", 1}, {"isKinematic", true}}}}});
    // Carries the path of the previous body through the loop: Link1 joins FirstJoin, Link2 joins
    // Link1, and after the loop the bucket joins Link8.
    std::string prev = "./Mission/Sling/FirstJoin";
    for (int i = 0; i < kRopeLinks; ++i) {
        const std::string name = "Link" + std::to_string(i + 1);
        json comps = Mesh("cylinder", {0.07f, kRopeLink, 0.07f}, rope, {{"castShadow", false}});
        comps.push_back({{"type", "Rigidbody"}, {"mass", 2}, {"drag", 0.4}, {"angularDrag", 1.5}});
        comps.push_back(joint(prev, kRopeLink * 0.5f));
        // Each link is placed by its centre: Link1 at -0.5, Link8 at -7.5. The joint anchor half a
        // link higher then falls on the lower end of the link before, so the rope starts without
        // tension.
        children.push_back({{"name", name}, {"position", {0, -kRopeLink * (i + 0.5f), 0}}, {"components", comps}});
        prev = "./Mission/Sling/" + name;
    }
    // Centre of the bucket, half its height below the rope's end: -8 - 0.6 = -8.6. The ropeLength
    // given to the Bucket component goes on to its underside, 8.6 + 0.6 = 9.2. The Reach column
    // starts at that same underside and extends 22 m down.
    const float bucketY = -kRopeLink * kRopeLinks - kBucketHeight * 0.5f;
    const std::string b = "./Mission/Sling/Bucket";
    // At mass 30 the bucket outweighs the eight links together (16), which helps to keep the rope
    // taut below the helicopter.
    json bucket = {
        {"name", "Bucket"},
        {"layer", kSlingLayer},
        {"position", {0, bucketY, 0}},
        {"components",
         {{{"type", "MeshFilter"}, {"shape", "cylinder"}, {"size", {kBucketDiameter, kBucketHeight, kBucketDiameter}}, {"segments", 20}},
          {{"type", "MeshRenderer"}, {"color", C(0.85f, 0.3f, 0.1f, 0.55f)}, {"transparent", true}},
          {{"type", "Rigidbody"}, {"mass", 30}, {"drag", 0.3}, {"angularDrag", 2}},
          {{"type", "CapsuleCollider"}, {"radius", kBucketDiameter * 0.5f}, {"height", kBucketHeight + 0.2f}},
          joint(prev, kBucketHeight * 0.5f + 0.1f),
          {{"type", "Bucket"}, {"firstJoin", "./Mission/Sling/FirstJoin"}, {"sling", "./Mission/Sling"},
           {"reach", "./Mission/Sling/Reach"}, {"reachDrop", 0.6}, {"ropeLength", -bucketY + kBucketHeight * 0.5f}}}},
        {"children",
         {Part("Rim", {0, kBucketHeight * 0.5f, 0}, "torus", {kBucketDiameter + 0.1f, 0.1f, kBucketDiameter + 0.1f},
               C(0.25f, 0.25f, 0.27f)),
          Part("WaterLevel", {0, -kBucketHeight * 0.5f, 0}, "cylinder", {kBucketDiameter - 0.12f, 1.f, kBucketDiameter - 0.12f},
               C(0.2f, 0.5f, 0.85f), {{"emission", {0.05, 0.12, 0.2}}}),
          {{"name", "WaterFall"},
           {"layer", 14},
           {"position", {0, -kBucketHeight * 0.5f, 0}},
           {"rotation", {90, 0, 0}},
           {"components",
            {{{"type", "ParticleSystem"}, {"playOnAwake", false}, {"startLifetime", {1.4, 1.9}}, {"startSpeed", {3, 5}},
              {"startSize", {0.6, 1.4}}, {"startColor", C(0.75f, 0.88f, 1, 0.65f)}, {"emissionRate", 140},
              {"shapeType", "cone"}, {"shapeAngle", 10}, {"shapeRadius", 0.6}, {"gravityModifier", 1},
              {"endSizeMultiplier", 2.2}, {"texture", "fx/droplet"}, {"maxParticles", 320},
              {"simulationSpace", "world"}},
             {{"type", "AudioSource"}, {"clip", "sounds/waterfall"}, {"loop", true}, {"playOnAwake", false},
              {"volume", 0.65}, {"spatialBlend", 0.5}}}}}}}};
    (void)b;
    children.push_back(bucket);
    // The reach of the falling water: a column under the bucket, followed every fixed step.
    children.push_back({{"name", "Reach"},
                        {"layer", 14},
                        {"position", {0, bucketY - 0.6, 0}},
                        {"components",
                         {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                          {{"type", "BoxCollider"}, {"size", {3.5, 22, 3.5}}, {"center", {0, -11, 0}}, {"isTrigger", true}}}}});
    // The name is part of the paths used by the joints, the Bucket component and CanadairMain;
    // renaming it means changing them too.
    return {{"name", "Sling"}, {"active", false}, {"position", V(top)}, {"children", children}};
}

// The trigger radius of 3.5 is well beyond the visible sphere, 2.2 across, so flying close by is
// enough to touch it.
json Star(int i, Vec3 p) {
    return {{"name", "Star" + std::to_string(i + 1)},
            {"layer", 16},
            {"position", V(p)},
            {"components",
             {{{"type", "MeshFilter"}, {"shape", "sphere"}, {"size", {2.2, 2.2, 2.2}}, {"segments", 14}},
              {{"type", "MeshRenderer"}, {"color", C(1, 0.85f, 0.1f)}, {"emission", {0.9, 0.7, 0.1}}},
              {{"type", "SphereCollider"}, {"radius", 3.5}, {"isTrigger", true}},
              {{"type", "CanadairStar"}}}}};
}

// What Build found on the map, in world coordinates, for Template to write out. An entry in
// problems means the positions are not fit to be written, and main then skips Template.
struct Built {
    std::vector<Vec3> fires;
    Vec3 water{0}, pad{0}, start{0};
    std::vector<Vec3> stars;
    std::vector<std::string> problems;
};

// The order matters: the centre of the fires is needed to look for water, and both are needed for
// the stars and the pad. Problems are gathered to the end, so one run reports everything wrong
// with a mission.
Built Build(const Design& d) {
    Built b;
    const Vec2 place = PlaceOf(d.place);
    b.start = StartOf(d.id, place);
    Vec2 centre{0};
    for (Vec2 off : d.fires) {
        Vec2 p = place + off;
        if (d.onRoofs) {
            // RoofNear hands back its input when it finds nothing, so the result is probed again
            // before it is accepted as a roof.
            p = RoofNear(p);
            bool built = false;
            Surface(p.x, p.y, &built);
            if (!built) b.problems.push_back("no roof near a fire of the village");
        }
        b.fires.push_back({p.x, Surface(p.x, p.y), p.y});
        // Adds up the average as it goes: with four fires each contributes a quarter of its
        // position.
        centre += p / float(d.fires.size());
    }
    Vec2 w(0.f);  // stays at the origin when no water is found (the problem is reported)
    // Tests the first character: an empty name means searching around the fires themselves, as
    // mission 14 does.
    const Vec2 from = *d.waterPlace ? PlaceOf(d.waterPlace) : centre;
    // The three metres leave room for the bucket, 1.2 m high, to go under completely.
    if (!WaterSpot(from, 3.f, w)) b.problems.push_back("no water deep enough for the bucket");
    b.water = {w.x, Water(), w.y};
    // Two stars on the way from the water to the fires.
    for (float t : {0.35f, 0.7f}) {
        // t runs from the water to the fires: with water at x 0 and the fires at x 100 the stars
        // stand at x 35 and 70.
        const Vec2 p = w + (centre - w) * t;
        // Measured from the highest thing sampled around the star, not from the ground below it,
        // so that a roof or hill nearby does not swallow it.
        b.stars.push_back({p.x, HighestAround(p, 14.f) + 17.f, p.y});
    }
    // The pad on level ground between the fires and the water, clear of the flames.
    const Vec2 dir = glm::length(w - centre) > 1.f ? glm::normalize(w - centre) : Vec2(1, 0);
    // Starts the search 60 m from the fires towards the water. If the two nearly coincide, dir
    // falls back to +x, because normalizing a zero vector has no valid result.
    const Vec2 near = centre + dir * 60.f;
    const Vec2 pad = LandingSpot::Search(near.x, near.y, 150.f, 7.f, 1.2f, 1.5f, {{b.start.x, b.start.z}}, 35.f);
    b.pad = {pad.x, Ground(pad.x, pad.y), pad.y};
    // The search returns a plain point, so the spot is tested here before it counts as usable.
    if (LandingSpot::Cluttered(pad.x, b.pad.y, pad.y, 6.f)) b.problems.push_back("no clear spot for the pad");
    return b;
}

json Template(const Design& d, const Built& b, const std::string& name) {
    json fires = json::array();
    Vec3 centre{0};
    float spread = 0.f;
    // Averaged again because Built does not carry the centre; this one includes the height of the
    // fires.
    for (const Vec3& f : b.fires) centre += f / float(b.fires.size());
    for (size_t i = 0; i < b.fires.size(); ++i) {
        // A forest fire burns the trees where it is not on a roof.
        bool built = false;
        Surface(b.fires[i].x, b.fires[i].z, &built);
        // On a roof, such as the temple's, a forest fire gets flames and smoke but no tree.
        const bool tree = d.kind == Kind::Forest && !built;
        // The yaw differs from fire to fire (20, 67, 114, 161 degrees), so neighbouring wrecks or
        // trees do not look like copies.
        fires.push_back(FireObject(int(i), b.fires[i], d.kind == Kind::Cars, tree, float(i) * 47.f + 20.f));
        // Horizontal distance from the centre to the farthest fire; it sizes the slow zone and the
        // area probed for its height.
        spread = std::max(spread, glm::length(Vec2(b.fires[i].x - centre.x, b.fires[i].z - centre.z)));
    }
    const float ground = HighestAround({centre.x, centre.z}, spread + 10.f);
    // The opening shot: from the start's side of the fires, above them.
    Vec3 toStart = b.start - centre;
    // Flattened before normalizing, so a start high above the fires does not shorten the
    // horizontal distance of the camera.
    toStart.y = 0;
    toStart = glm::length(toStart) > 1.f ? glm::normalize(toStart) : Vec3(0, 0, -1);
    const Vec3 cam = centre + toStart * 45.f + Vec3(0, 0, 0);
    // The camera's height comes from the surroundings of its own position, 24 m above the highest
    // sample there, which keeps it out of hills and roofs.
    const float camY = HighestAround({cam.x, cam.z}, 10.f) + 24.f;
    // Faces back along toStart, with yaw 0 looking to +z: a start at -z of the fires gives 0, a
    // start at +x gives -90. The factor converts radians to degrees.
    const float camYaw = std::atan2(-toStart.x, -toStart.z) * 57.29578f;
    json stars = json::array();
    // The slow zone is a square around the fires reaching 25 m past the farthest: a spread of 30
    // makes it 110 m wide. It is 90 high and centred at 30, so it spans from 15 below its ground
    // level to 75 above.
    json children = {{{"name", "AllFire"}, {"children", fires}},
                     Sling({b.start.x, b.start.y + 30.f, b.start.z}),
                     {{"name", "SlowZone"},
                      {"layer", 16},
                      {"position", V({centre.x, ground, centre.z})},
                      {"components",
                       {{{"type", "BoxCollider"}, {"size", V({2 * spread + 50, 90, 2 * spread + 50})}, {"center", {0, 30, 0}},
                         {"isTrigger", true}},
                        {{"type", "SlowModeCanadair"}}}}},
                     {{"name", "WaterMark"},
                      {"position", V(b.water)},
                      {"components", Mesh("cylinder", {1.2f, 1.6f, 1.2f}, C(1, 0.45f, 0.05f), {{"emission", {0.5, 0.2, 0}}})},
                      {"children", {Part("Ring", {0, 0.1f, 0}, "torus", {9, 0.3f, 9}, C(1, 0.6f, 0.1f, 0.8f),
                                         {{"transparent", true}, {"unlit", true}, {"castShadow", false}})}}},
                     {{"name", "CameraFirstPos"}, {"position", V({cam.x, camY, cam.z})}, {"rotation", {0, camYaw, 0}}}};
    for (size_t i = 0; i < b.stars.size(); ++i) children.push_back(Star(int(i), b.stars[i]));
    // The values starting with "./" are looked up in the generated tree, so each has to match an
    // object built here or by Sling(). WaterFall and audioWaterfall share a path because one
    // object holds both the particles and the sound.
    json main = {{"type", "CanadairMain"},
                 {"myBucket", "./Mission/Sling/Bucket"},
                 {"myBeacon", "./Beacon"},
                 {"isFireInVillage", d.kind == Kind::Village},
                 {"isCarAccident", d.kind == Kind::Cars},
                 {"WaterFall", "./Mission/Sling/Bucket/WaterFall"},
                 {"audioWaterfall", "./Mission/Sling/Bucket/WaterFall"},
                 {"JaugeWater", "gauge/jauge_frame"},
                 {"JaugeFill", "gauge/jauge_fill"},
                 {"CameraFirstPos", "./Mission/CameraFirstPos"},
                 {"waterLevel", "./Mission/Sling/Bucket/WaterLevel"},
                 {"waterLevelHeight", kBucketHeight - 0.1f}};
    json mission = {{"name", "Mission"},
                    {"components", {main, {{"type", "AudioSource"}, {"clip", "sounds/splash"}, {"playOnAwake", false}}}},
                    {"children", children}};
    // Placed beside Mission under the root, not inside it, to fit the "./Beacon" path given to
    // CanadairMain.
    json beacon = course::BeaconObject({centre.x, ground, centre.z});
    char comment[200];
    // snprintf cuts the text at the buffer's size, so a long place name would shorten the comment
    // and not overrun it.
    std::snprintf(comment, sizeof comment, "Generated by tools/gen_fires: firefighting mission %d at %s.", d.id, d.place);
    return {{"comment", comment},
            {"root", {{"name", name}, {"children", {mission, course::PadObject(b.pad), beacon}}}}};
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(WF_ASSET_DIR) / "templates/mission";
    fs::create_directories(out);
    int failures = 0;
    tools::MapSession maps("gen_fires");
    for (const Design& d : Designs()) {
        // Without its map a design cannot be probed, so the run ends here with an error; templates
        // of earlier missions stay written.
        if (!maps.Open(d.scene)) return 1;
        const Built b = Build(d);
        std::printf("mission %d: %zu fires, water at (%.0f, %.0f), pad at (%.0f, %.1f, %.0f), start (%.0f, %.0f)\n", d.id,
                    b.fires.size(), b.water.x, b.water.z, b.pad.x, b.pad.y, b.pad.z, b.start.x, b.start.z);
        for (const Vec3& f : b.fires) std::printf("    fire (%.0f, %.1f, %.0f)\n", f.x, f.y, f.z);
        if (!b.problems.empty()) {
            for (const std::string& p : b.problems) std::fprintf(stderr, "  mission %d: %s\n", d.id, p.c_str());
            // One failed mission does not hold up the others: it is counted, skipped, and turned
            // into the exit code at the end.
            ++failures;
            continue;
        }
        const std::string name = "M" + std::to_string(d.id) + "_Content";
        // Opening the stream empties an existing template, which is why it happens after the
        // problem check: a mission that fails keeps its previous file.
        std::ofstream f(out / (name + ".json"));
        f << Template(d, b, name).dump(1) << "\n";
    }

    // Non-zero if a mission failed, so a calling script can stop on it.
    return failures == 0 ? 0 : 1;
}
