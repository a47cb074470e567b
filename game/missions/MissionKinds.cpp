/*
 * Keeps a fixed table of missions that can be started by name from the command line, each with its
 * map, start place, content and scoring record. The option handler looks the name up, remembers
 * the entry as the pending request and selects the free flight scene of its map. TakeRequest then
 * hands that entry out once, to a caller on the same map, and MakeMarker turns an entry into a
 * start marker on the ground.
 */
#include "game/missions/MissionKinds.h"

#include "engine/app/App.h"
#include "engine/core/GameObject.h"
#include "engine/terrain/Terrain.h"
#include "game/core/Config.h"
#include "game/core/StartMission.h"
#include "game/missions/FlyingCowMission.h"

using namespace wf;

namespace MissionKinds {

namespace {
// The star limits run either way depending on the type: the chase passes 40 then 60, the push-off
// 3 then 2.
OneMission Record(int type, float star3, float star2, float opt1 = 0.f, float opt2 = 0.f) {
    OneMission m;
    m.Id = 0;
    m.Type = type;
    m.star3 = star3;
    m.star2 = star2;
    m.opt1 = opt1;
    m.opt2 = opt2;
    return m;
}

// Points into the table of All(), so it owns nothing; null means no request is pending, and a
// later option replaces an earlier one.
const Kind* requested = nullptr;
}  // namespace

// Built on the first call and constant afterwards, so pointers to its entries stay valid while the
// game runs.
const std::vector<Kind>& All() {
    // Starts are on open, level ground of the maps (the layouts' flat areas).
    static const std::vector<Kind> kinds = {
        {"sheep", "herding: drive the five sheep home to the farm; every sheep hurt costs a star", 1,
         {240.f, 485.f}, 0.f, "mission/Kind_sheep_Content", Record(Config::typeBirds, 0, 1, 0)},
        {"bleating", "herding: the sheep stop and bleat at every waypoint; fly close again to move them on", 1,
         {240.f, 485.f}, 0.f, "mission/Kind_bleating_Content", Record(Config::typeBirds, 0, 1, 2)},
        {"wolves", "herding: frighten the five wolves off the property against the clock", 1, {240.f, 485.f}, 0.f,
         "mission/Kind_wolves_Content", Record(Config::typeBirds, 0, 120, 1)},
        {"boars", "wild animals on the route: reach the pad before the countdown; every animal hit costs a star",
         2, {186.f, 445.f}, 180.f, "mission/Kind_boars_Content", Record(Config::typePedestrian, 0, 1, 60)},
        {"chase", "car chase: stay close to the fleeing car until it is caught", 1, {230.f, -420.f}, 0.f,
         "mission/Kind_chase_Content", Record(Config::typeNoEscape, 40, 60)},
        {"radar", "radar search: find the vehicle shown on the radar and stay close to it", 2, {700.f, -800.f}, 45.f,
         "mission/Kind_radar_Content", Record(Config::typeRadar, 40, 60)},
        {"cow", "cow airlift: hook the cow stuck in the fields and fly it home to its pen", 2, {-150.f, 720.f}, -110.f,
         "mission/Kind_cow_Content", Record(FlyingCowMission::kType, 2, 1)},
        {"bridge", "bridge crossing: fly across the highway bridge, low, without touching its cars or falling under it", 1,
         {-520.f, 128.f}, 90.f, "mission/Kind_bridge_Content", Record(Config::typeDodge, 0, 2)},
        {"pushoff", "push-off: push the three gangster cars off the highway bridge before they get across", 1,
         {-300.f, 138.f}, -90.f, "mission/Kind_pushoff_Content", Record(Config::typeNoEscape, 3, 2, 0, 3)},
        {"touchclear", "road clearing by touch: come down onto each of the nine piles of junk on the road, then land on the pad",
         1, {240.f, 252.f}, 0.f, "mission/Kind_touchclear_Content", Record(Config::typeDemolitionCount, 9, 7)},
    };
    return kinds;
}

// The match is exact and case-sensitive; an unknown name gives null.
const Kind* Find(const std::string& name) {
    for (const Kind& k : All())
        if (k.name == name) return &k;
    return nullptr;
}

// A request for another map stays pending: with "radar" (map 2) requested, asking for map 1 gives
// null, asking for map 2 returns it, and asking again gives null.
const Kind* TakeRequest(int mapN) {
    const Kind* k = requested;
    if (!k || k->map != mapN) return nullptr;
    requested = nullptr;
    return k;
}

StartMission* MakeMarker(const Kind& k, int markerId) {
    float y = 0.f;
    // The start is a ground point, so its y is the world z; without a terrain the height stays 0.
    if (Terrain* t = Terrain::activeTerrain()) y = t->WorldHeight(k.start.x, k.start.y);
    GameObject* g = GameObject::Create("KindMarker_" + k.name);
    g->transform()->SetPosition({k.start.x, y + 0.35f, k.start.y});
    g->transform()->SetEulerAngles({0.f, k.heading, 0.f});
    auto* m = g->AddComponent<StartMission>();
    m->ID = markerId;
    m->mapN = k.map;
    // Both spawn references are the marker's own transform, so they share its position and
    // heading.
    m->ReSpawn = g->transform();
    m->SpawnStart = g->transform();
    return m;
}

namespace {
std::string Names() {
    std::string s;
    for (const Kind& k : All()) s += (s.empty() ? "" : ", ") + k.name;
    return s;
}

// Initialising this constant is what registers the option, before any call from this namespace.
const bool registered = RegisterGameOption(
    {"--mission-kind", "NAME", "launch a mission kind that is not in the catalogue (see README)",
     [](const std::string& value, AppOptions& o, std::string* error) {
         const Kind* k = Find(value);
         if (!k) {
             // A rejected name leaves the pending request and the scene unchanged.
             if (error) *error = "--mission-kind needs one of: " + Names() + " (not \"" + value + "\")";
             return false;
         }
         requested = k;
         // "cow" is on map 2, so this gives "FreeFlight2", the same number TakeRequest compares.
         o.scene = "FreeFlight" + std::to_string(k->map);
         return true;
     }});
}  // namespace

}  // namespace MissionKinds
