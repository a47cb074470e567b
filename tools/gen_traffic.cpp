// Writes the road network of each flight map (assets/templates/traffic/Network<N>.json) from
// the roads its MapBuilder lays out: every road and town street gets a lane in each
// direction (one circular chain per road: out on the right-hand lane, back on the other),
// junctions where roads cross or meet, a turning loop at free road ends, and speed
// percentages that slow cars at bends and junctions. Heights come from the built map
// (terrain, bridge decks), so a changed road only needs this tool run again:
//     build/release/gen_traffic            (from the repository root; writes both maps)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/world/MapBuilder.h"

using nlohmann::json;
using wf::Vec2;
using wf::Vec3;

namespace {

constexpr float kSpacing = 12.f;     // metres between waypoints on straight road
constexpr float kMinRoad = 30.f;     // shorter roads get no lanes
constexpr float kSelfGap = 6.f;      // where a ring closes: from the join to its waypoints
constexpr float kStub = 20.f;        // road beyond its last junction too short for a loop
constexpr float kMaxGrade = 0.3f;    // nor roads that climb more than this (rise over run)
constexpr int kGroundLayer = 9;
constexpr float kLoopPct = 100.f;     // speed percentage round a turning loop
// What a turning loop keeps clear of: the world, and the wrecks and loads standing on it
// (the cars' front sensors stop for those, and a car at a road's end would wait for ever).
constexpr int kLoopBlockers = (1 << kGroundLayer) | (1 << 11);

struct Road {
    std::string name;
    std::vector<Vec2> pts;
    std::vector<float> cum;  // arc length at each point
    float width = 8.f;
    float length() const { return cum.back(); }
    bool street() const { return name == "Street"; }
    float laneOffset() const { return std::min(width * 0.25f, 3.f); }
    // Centre point and direction at arc length s.
    void At(float s, Vec2& p, Vec2& d) const {
        s = std::clamp(s, 0.f, length());
        size_t i = 0;
        while (i + 2 < pts.size() && cum[i + 1] < s) ++i;
        Vec2 a = pts[i], b = pts[i + 1];
        float seg = cum[i + 1] - cum[i];
        float t = seg > 0 ? (s - cum[i]) / seg : 0.f;
        p = a + (b - a) * t;
        d = seg > 0 ? (b - a) / seg : Vec2(0, 1);
    }
    // Arc length of the point nearest q, and its distance.
    float Project(Vec2 q, float& dist) const {
        float best = 1e30f, bs = 0;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec2 ab = pts[i + 1] - pts[i];
            float l2 = glm::dot(ab, ab);
            float t = l2 > 0 ? std::clamp(glm::dot(q - pts[i], ab) / l2, 0.f, 1.f) : 0.f;
            float d = glm::length(q - (pts[i] + ab * t));
            if (d < best) best = d, bs = cum[i] + t * std::sqrt(l2);
        }
        dist = best;
        return bs;
    }
};

Vec2 Right(Vec2 d) { return {d.y, -d.x}; }

struct Node {
    Vec2 at;
    std::vector<std::pair<int, float>> on;  // (road, arc length)
};

// One generated waypoint before numbering.
struct WP {
    Vec2 xz;
    float pct = 100.f;
    int role = 0;       // 0 plain, 1 junction approach, 2 junction exit, 3 turning loop
    int node = -1;      // junction of an approach or exit
    int lane = 0;       // 0 forward, 1 backward
    float s = -1.f;     // arc length along the road (plain and junction waypoints)
    float y = 0.f;
    std::vector<std::pair<int, int>> turns;  // (chain, index) of exits
};

struct Chain {
    int road;
    std::vector<WP> wps;
};

bool SegmentCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float& t, float& u) {
    Vec2 r = b - a, s = d - c;
    float den = r.x * s.y - r.y * s.x;
    if (std::fabs(den) < 1e-6f) return false;
    Vec2 ca = c - a;
    t = (ca.x * s.y - ca.y * s.x) / den;
    u = (ca.x * r.y - ca.y * r.x) / den;
    return t >= -1e-4f && t <= 1 + 1e-4f && u >= -1e-4f && u <= 1 + 1e-4f;
}

float Clearance(const Road& r) { return r.width * 0.5f + 4.f; }

json Vec(Vec3 v) {
    auto r = [](float x) { return std::round(x * 100.f) / 100.f; };
    return json::array({r(v.x), r(v.y), r(v.z)});
}

// Boats looping between the map's boat-route places over open water, and the
// computer-flown helicopter circling the main town.
bool WriteMovers(int map, const MapBuilder& mb, const std::string& outDir) {
    const json& places = mb.places();
    json root = {{"name", "Movers"},
                 {"comment", "Written by tools/gen_traffic.cpp: sea routes, boats and the computer-flown helicopter."},
                 {"children", json::array()}};
    auto place = [&](const char* key, Vec3& out) {
        auto it = places.find(key);
        if (it == places.end() || !it->is_array() || it->size() != 3) return false;
        out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        return true;
    };
    const char* routes[2][2] = {{"M11_BoatRouteStart", "M11_BoatRouteEnd"}, {"M22_BoatRouteStart", "M22_BoatRouteEnd"}};
    Vec3 a, b;
    int boats = 0;
    if (place(routes[map - 1][0], a) && place(routes[map - 1][1], b)) {
        // Out along one side of the line and back along the other, over deep water only and
        // clear of what stands in the sea (ships, quays): each side keeps the nearest offset
        // from the line along which every few metres are open water.
        Vec2 A(a.x, a.z), B(b.x, b.z), d = glm::normalize(B - A), rt = Right(d);
        const int n = std::max(2, int(glm::length(B - A) / 80.f));
        auto open = [&](Vec2 p) {
            return mb.GroundY(p.x, p.y) < -2.f && !wf::Physics::CheckSphere({p.x, 10.f, p.y}, 9.f, 1 << 9);
        };
        auto side = [&](float sign) {
            std::vector<Vec2> best;
            for (float off : {25.f, 45.f, 65.f, 90.f, 120.f}) {
                std::vector<Vec2> pts;
                for (int k = 0; k <= n; ++k) pts.push_back(A + (B - A) * (float(k) / n) + rt * (sign * off));
                bool clear = true;
                for (size_t k = 0; clear && k + 1 < pts.size(); ++k)
                    for (float t = 0.f; clear && t <= 1.f; t += 0.1f) clear = open(pts[k] + (pts[k + 1] - pts[k]) * t);
                if (clear) return pts;
                if (best.empty()) best = pts;  // nothing clear: the nearest, wet points only
            }
            std::erase_if(best, [&](Vec2 p) { return !open(p); });
            return best;
        };
        std::vector<Vec2> wet = side(1.f), back = side(-1.f);
        wet.insert(wet.end(), back.rbegin(), back.rend());
        if (wet.size() >= 4) {
            json route = {{"name", "SeaRoute"}, {"children", json::array()}};
            for (size_t k = 0; k < wet.size(); ++k) {
                const std::string name = "S" + std::to_string(k + 1);
                const std::string next = "./SeaRoute/S" + std::to_string((k + 1) % wet.size() + 1);
                route["children"].push_back({{"name", name},
                                             {"position", Vec({wet[k].x, 0.f, wet[k].y})},
                                             {"components", json::array({{{"type", "AIChecks"}, {"nextId", next},
                                                                          {"minDistanceOK", 25}}})}});
            }
            root["children"].push_back(route);
            for (int k = 0; k < 2; ++k) {
                size_t at = k * wet.size() / 2;
                Vec2 p = wet[at], q = wet[(at + 1) % wet.size()];
                float yaw = std::atan2(q.x - p.x, q.y - p.y) * 57.2958f;
                root["children"].push_back({{"template", "movers/Boat"},
                                            {"name", "Boat" + std::to_string(k + 1)},
                                            {"position", Vec({p.x, 2.f, p.y})},
                                            {"rotation", {0, std::round(yaw), 0}},
                                            {"overrides", {{".", {{"BoatMove", {{"firstCheck", "./SeaRoute/S" + std::to_string((at + 1) % wet.size() + 1)}}}}}}}});
                ++boats;
            }
        } else {
            std::fprintf(stderr, "map %d: the boat route has too little open water (%zu points)\n", map, wet.size());
        }
    }
    // The helicopter circles the first town at 70 m above the ground.
    auto text = wf::Resources::LoadText(map == 1 ? "world/map1.json" : "world/map2.json");
    json layout = text ? json::parse(*text, nullptr, false) : json();
    if (layout.is_object() && layout.contains("towns") && !layout["towns"].empty()) {
        const json& t = layout["towns"][0];
        Vec2 c(t["center"][0].get<float>(), t["center"][1].get<float>());
        json route = {{"name", "HeliRoute"}, {"children", json::array()}};
        float top = 0;
        for (int k = 0; k < 8; ++k) {
            float ang = float(k) / 8.f * 6.2831853f;
            Vec2 p = c + Vec2(std::sin(ang), std::cos(ang)) * 180.f;
            top = std::max(top, mb.GroundY(p.x, p.y));
        }
        for (int k = 0; k < 8; ++k) {
            float ang = float(k) / 8.f * 6.2831853f;
            Vec2 p = c + Vec2(std::sin(ang), std::cos(ang)) * 180.f;
            route["children"].push_back({{"name", "H" + std::to_string(k + 1)}, {"position", Vec({p.x, top + 70.f, p.y})}});
        }
        root["children"].push_back(route);
        Vec2 s0 = c + Vec2(0, 1) * 180.f;
        root["children"].push_back({{"template", "movers/AiHelicopter"},
                                    {"name", "AI"},
                                    {"position", Vec({s0.x, top + 70.f, s0.y})},
                                    {"rotation", {0, 90, 0}},
                                    {"components", json::array({{{"type", "AiRouteFlyer"}, {"route", "./HeliRoute"},
                                                                 {"reachDistance", 25}, {"loop", true}}})}});
    }
    const std::string path = outDir + "/Movers" + std::to_string(map) + ".json";
    std::ofstream f(path);
    f << root.dump(1) << "\n";
    std::printf("map %d: %d boats, helicopter route -> %s\n", map, boats, path.c_str());
    return bool(f);
}

bool BuildMap(int map, const std::string& outDir) {
    auto text = wf::Resources::LoadText("scenes/FreeFlight" + std::to_string(map) + ".json");
    if (!text) return false;
    json scene = json::parse(*text, nullptr, false);
    if (scene.is_discarded()) return false;
    json objects = json::array();
    for (auto& o : scene["objects"])
        if (o.is_object() && (o.value("name", "") == "Terrain" || o.value("name", "") == "Water" ||
                              o.value("name", "") == "World"))
            objects.push_back(o);
    json mini = {{"name", "Gen"}, {"settings", scene.value("settings", json::object())}, {"objects", objects}};
    if (!wf::SceneManager::LoadSceneFromJson(mini, "gen_traffic")) return false;
    wf::Engine::Frame(1.f / 60.f);
    wf::GameObject* world = wf::GameObject::Find("World");
    MapBuilder* mb = world ? world->GetComponent<MapBuilder>() : nullptr;
    if (!mb) {
        std::fprintf(stderr, "map %d: no MapBuilder\n", map);
        return false;
    }

    // Over water the roads run on the bridges: where a centre line crosses water, the lanes
    // follow the deck of the nearest bridge (a road may bend on a straight bridge, and its
    // outer lane would leave the deck).
    struct Bridge {
        Vec2 a, c;
        float width;
    };
    std::vector<Bridge> bridges;
    float waterY = 0.f;
    if (auto lt = wf::Resources::LoadText(map == 1 ? "world/map1.json" : "world/map2.json")) {
        json layout = json::parse(*lt, nullptr, false);
        if (layout.is_object()) {
            waterY = layout.value("waterY", 0.f);
            for (auto& b : layout.value("bridges", json::array()))
                if (b.contains("from") && b.contains("to"))
                    bridges.push_back({{b["from"][0].get<float>(), b["from"][1].get<float>()},
                                       {b["to"][0].get<float>(), b["to"][1].get<float>()},
                                       b.value("width", 12.f)});
        }
    }
    auto onDeck = [&](Vec2 p) {
        const Bridge* best = nullptr;
        float bd = 1e30f;
        Vec2 at = p;
        for (auto& b : bridges) {
            Vec2 ab = b.c - b.a;
            float t = std::clamp(glm::dot(p - b.a, ab) / std::max(1e-6f, glm::dot(ab, ab)), 0.f, 1.f);
            Vec2 q = b.a + ab * t;
            float d = glm::length(p - q);
            if (d < bd) bd = d, best = &b, at = q;
        }
        return best && bd < best->width * 0.5f + 40.f ? at : p;
    };
    int snapped = 0;

    std::vector<Road> roads;
    for (auto& l : mb->roadLines()) {
        Road r;
        r.name = l.name;
        r.width = l.width;
        std::vector<Vec2> line;
        for (size_t i = 0; i + 1 < l.points.size(); ++i) {
            Vec2 a = l.points[i], b = l.points[i + 1];
            int n = std::max(1, int(std::ceil(glm::length(b - a) / 4.f)));
            bool wet = false;
            for (int k = 0; k <= n && !wet; ++k) {
                Vec2 q = a + (b - a) * (float(k) / float(n));
                wet = mb->GroundY(q.x, q.y) < waterY;
            }
            if (!wet) n = 1;  // dry segments keep their points
            for (int k = 0; k < n; ++k) line.push_back(a + (b - a) * (float(k) / float(n)));
        }
        if (!l.points.empty()) line.push_back(l.points.back());
        for (Vec2& q : line)
            if (!bridges.empty() && mb->GroundY(q.x, q.y) < waterY) q = onDeck(q), ++snapped;
        for (Vec2 p : line)
            if (r.pts.empty() || glm::length(p - r.pts.back()) > 0.5f) r.pts.push_back(p);
        if (r.pts.size() < 2) continue;
        r.cum = {0.f};
        for (size_t i = 1; i < r.pts.size(); ++i) r.cum.push_back(r.cum.back() + glm::length(r.pts[i] - r.pts[i - 1]));
        if (r.length() < kMinRoad) continue;
        // Too steep for the traffic (the temple road up its hill): no car climbs it from a
        // standstill, and one that stops there rolls back down into the verge.
        float steepest = 0.f, lastY = 0.f;
        for (float at = 0.f; at <= r.length(); at += kSpacing) {
            Vec2 q, dir;
            r.At(at, q, dir);
            wf::RaycastHit hit;
            float y = mb->GroundY(q.x, q.y);
            if (wf::Physics::Raycast({q.x, 800.f, q.y}, wf::Vector3::down, hit, 1600.f, 1 << kGroundLayer,
                                     wf::QueryTriggerInteraction::Ignore))
                y = hit.point.y;
            if (at > 0.f) steepest = std::max(steepest, std::fabs(y - lastY) / kSpacing);
            lastY = y;
        }
        if (steepest > kMaxGrade) {
            std::printf("road %s: no lanes, too steep (%.0f %% in places)\n", r.name.c_str(), steepest * 100.f);
            continue;
        }
        roads.push_back(std::move(r));
    }

    // ---- junction candidates: crossings, then road ends that touch another road
    std::vector<Node> cand;
    for (int i = 0; i < int(roads.size()); ++i)
        for (int j = i + 1; j < int(roads.size()); ++j)
            for (size_t a = 0; a + 1 < roads[i].pts.size(); ++a)
                for (size_t b = 0; b + 1 < roads[j].pts.size(); ++b) {
                    float t, u;
                    if (!SegmentCross(roads[i].pts[a], roads[i].pts[a + 1], roads[j].pts[b], roads[j].pts[b + 1], t, u))
                        continue;
                    Vec2 at = roads[i].pts[a] + (roads[i].pts[a + 1] - roads[i].pts[a]) * t;
                    float si = roads[i].cum[a] + t * (roads[i].cum[a + 1] - roads[i].cum[a]);
                    float sj = roads[j].cum[b] + u * (roads[j].cum[b + 1] - roads[j].cum[b]);
                    cand.push_back({at, {{i, si}, {j, sj}}});
                }
    for (int i = 0; i < int(roads.size()); ++i)
        for (int end = 0; end < 2; ++end) {
            Vec2 q = end ? roads[i].pts.back() : roads[i].pts.front();
            for (int j = 0; j < int(roads.size()); ++j) {
                if (j == i) continue;
                float d;
                float sj = roads[j].Project(q, d);
                if (d > roads[j].width * 0.5f + 3.f) continue;
                Vec2 p, dir;
                roads[j].At(sj, p, dir);
                cand.push_back({p, {{i, end ? roads[i].length() : 0.f}, {j, sj}}});
            }
        }
    // Merge candidates that are the same place; keep nodes well apart along every road.
    std::vector<Node> nodes;
    for (auto& c : cand) {
        bool merged = false;
        for (auto& n : nodes)
            if (glm::length(n.at - c.at) < 6.f) {
                for (auto& [r, s] : c.on) {
                    bool has = false;
                    for (auto& [r2, s2] : n.on) has |= r2 == r;
                    if (!has) n.on.push_back({r, s});
                }
                merged = true;
                break;
            }
        if (!merged) nodes.push_back(c);
    }
    std::vector<Node> kept;
    for (auto& n : nodes) {
        bool ok = true;
        for (auto& k : kept)
            for (auto& [r, s] : n.on)
                for (auto& [r2, s2] : k.on)
                    if (r == r2) {
                        float gap = 2.f * Clearance(roads[size_t(r)]) + 8.f;
                        if (std::fabs(s - s2) < gap) ok = false;
                    }
        if (ok) kept.push_back(n);
    }
    nodes = kept;
    // A road that closes on itself (the ring road) runs on through where it closes: a
    // junction of the road with itself there, whose only way on is the same lane (two turning
    // loops at one place had the cars turn back there, across each other's loops).
    std::set<int> selfNodes;
    for (int i = 0; i < int(roads.size()); ++i) {
        const Road& r = roads[size_t(i)];
        if (glm::length(r.pts.front() - r.pts.back()) > 1.f) continue;
        bool near = false;
        for (auto& n : nodes)
            for (auto& [rr, s] : n.on)
                near |= rr == i && std::min(s, r.length() - s) < 2.f * Clearance(r) + 8.f;
        if (near) continue;
        selfNodes.insert(int(nodes.size()));
        nodes.push_back({r.pts.front(), {{i, 0.f}, {i, r.length()}}});
    }

    // ---- lanes: one circular chain per road
    std::vector<Chain> chains(roads.size());
    // exits[node] = list of (chain, index, lane) for the exit waypoints at that node
    std::map<int, std::vector<std::tuple<int, int, int>>> exits;
    for (int ri = 0; ri < int(roads.size()); ++ri) {
        const Road& r = roads[size_t(ri)];
        const float L = r.length();
        float c = 0;  // clearance around junctions on this road: the widest crossing road's
        struct J {
            float s;
            int node;
            float c;
        };
        std::vector<J> js;
        for (int n = 0; n < int(nodes.size()); ++n)
            for (auto& [rr, s] : nodes[size_t(n)].on)
                if (rr == ri) {
                    float cl = selfNodes.count(n) ? kSelfGap : 0.f;
                    for (auto& [r2, s2] : nodes[size_t(n)].on)
                        if (r2 != ri) cl = std::max(cl, Clearance(roads[size_t(r2)]));
                    js.push_back({s, n, cl});
                }
        std::sort(js.begin(), js.end(), [](const J& a, const J& b) { return a.s < b.s; });
        (void)c;
        // A road ends at its last junction when what runs on beyond it is too short for a
        // turning loop (one pulled back into the junction turned cars round in its mouth).
        bool startJ = !js.empty() && js.front().s < js.front().c + 2.f + kStub;
        bool endJ = !js.empty() && js.back().s > L - js.back().c - 2.f - kStub;
        if (js.size() == 1 && startJ && endJ) (js.front().s < L * 0.5f ? endJ : startJ) = false;
        const float o = r.laneOffset();
        Chain& ch = chains[size_t(ri)];
        ch.road = ri;
        auto lanePoint = [&](float s, int lane) {
            Vec2 p, d;
            r.At(s, p, d);
            return p + Right(d) * (lane == 0 ? o : -o);
        };
        // Stations along one lane in driving order: (s, role, node).
        auto laneStations = [&](int lane) {
            std::vector<std::tuple<float, int, int>> st;
            float s0 = startJ ? js.front().s + js.front().c : 0.f;
            float s1 = endJ ? js.back().s - js.back().c : L;
            if (startJ) s0 = std::max(s0, js.front().c);
            if (endJ) s1 = std::min(s1, L - js.back().c);
            // Segments between junctions, each sampled evenly.
            std::vector<std::pair<float, float>> spans;
            float from = s0;
            std::vector<std::tuple<float, int, int>> marks;  // junction approach/exit, forward sense
            for (auto& j : js) {
                bool isStart = startJ && &j == &js.front();
                bool isEnd = endJ && &j == &js.back();
                if (isStart) {
                    marks.push_back({s0, 2, j.node});
                    continue;
                }
                if (isEnd) {
                    spans.push_back({from, s1});
                    marks.push_back({s1, 1, j.node});
                    from = s1;
                    continue;
                }
                spans.push_back({from, j.s - j.c});
                marks.push_back({j.s - j.c, 1, j.node});
                marks.push_back({j.s + j.c, 2, j.node});
                from = j.s + j.c;
            }
            if (!endJ) spans.push_back({from, s1});
            std::vector<std::tuple<float, int, int>> fwd;
            for (auto& [a, b] : spans) {
                int n = std::max(1, int(std::round((b - a) / kSpacing)));
                for (int k = 0; k <= n; ++k) fwd.push_back({a + (b - a) * float(k) / float(n), 0, -1});
            }
            // Junction marks replace the plain stations at the same place.
            for (auto& m : marks) {
                bool placed = false;
                for (auto& f : fwd)
                    if (std::fabs(std::get<0>(f) - std::get<0>(m)) < 0.01f && std::get<1>(f) == 0) {
                        f = m;
                        placed = true;
                        break;
                    }
                if (!placed) fwd.push_back(m);
            }
            std::sort(fwd.begin(), fwd.end(), [](auto& a, auto& b) { return std::get<0>(a) < std::get<0>(b); });
            // Drop duplicates (a span end equals the next span start).
            std::vector<std::tuple<float, int, int>> out;
            for (auto& f : fwd) {
                if (!out.empty() && std::fabs(std::get<0>(out.back()) - std::get<0>(f)) < 1.f) {
                    if (std::get<1>(f) != 0) out.back() = f;
                    continue;
                }
                out.push_back(f);
            }
            if (lane == 1) {
                std::reverse(out.begin(), out.end());
                for (auto& f : out)
                    if (std::get<1>(f) != 0) std::get<1>(f) = 3 - std::get<1>(f);  // approach <-> exit
            }
            return out;
        };
        float endCut = 1e30f;  // the lane back from a pulled-back loop at the end starts here
        auto bulb = [&](bool atEnd) {
            Vec2 p, d;
            r.At(atEnd ? L : 0.f, p, d);
            if (!atEnd) d = -d;  // outwards
            Vec2 rt = Right(d);
            // From the lane arriving at this end round to the lane leaving it: a balloon of
            // radius `rad` on the road's axis, joined to each lane by a bend of the same
            // radius (out to the right, round to the left, back to the right), so that a
            // vehicle that can turn on that radius follows it all the way. The bus and the
            // truck need about 11.5 m; smaller loops only where nothing bigger fits.
            // Pulled back over the road's end when something stands where it would go (a
            // tree, a wall): nothing may stand a metre or more above the ground along it.
            struct Loop {
                std::vector<Vec2> pts;    // the waypoints
                std::vector<Vec2> trace;  // the way round, every couple of metres
                float rad = 0.f;
                float back = 0.f;
            };
            const float o = r.laneOffset();
            auto loopAt = [&](float rad, float back, float shift = 0.f) {
                Loop lp;
                lp.rad = rad;
                lp.back = back;
                // Local frame: x to the right of the way out, y outwards from the road's end.
                const Vec2 base = p - d * back + rt * shift;
                auto at = [&](Vec2 l) { return base + rt * l.x + d * l.y; };
                const float y1 = -6.f;  // where the bend out leaves the lane
                const float rise = std::sqrt(std::max(0.f, 4.f * rad * rad - (o + rad) * (o + rad)));
                const Vec2 c(0.f, y1 + rise), c1(o + rad, y1), c2(-o - rad, y1);
                const float t0 = std::atan2(c1.y - c.y, c1.x - c.x);  // where the bend meets the balloon
                const float t1 = 3.14159265f - t0;                   // and where it leaves it
                const float sweep = t1 - t0 + (t1 < t0 ? 6.2831853f : 0.f);
                auto ring = [&](float t) { return c + Vec2(std::cos(t), std::sin(t)) * rad; };
                // A waypoint every 36° or so (7 m on the big loop): the drivers aim at their
                // waypoint, and on a sparser ring they drive its chords and then turn at full
                // lock at each corner.
                for (int k = 0; k < 9; ++k) lp.pts.push_back(at(ring(t0 + sweep * float(k) / 8.f)));
                // The bends in and out, and the balloon, for the clearance check.
                const float a0 = std::atan2(c.y - c1.y, c.x - c1.x);
                for (float t = 3.14159265f; t >= a0; t -= 0.1f) lp.trace.push_back(at(c1 + Vec2(std::cos(t), std::sin(t)) * rad));
                for (float t = 0.f; t <= sweep; t += 2.f / rad) lp.trace.push_back(at(ring(t0 + t)));
                const float a1 = std::atan2(c.y - c2.y, c.x - c2.x);
                for (float t = a1; t >= 0.f; t -= 0.1f) lp.trace.push_back(at(c2 + Vec2(std::cos(t), std::sin(t)) * rad));
                return lp;
            };
            // Nor leave the level of the road's end (down a bank, into the harbour).
            const float endY = mb->GroundY(p.x, p.y);
            auto clear = [&](const Loop& lp) {
                for (Vec2 q : lp.trace)
                    if (const float y = mb->GroundY(q.x, q.y); std::fabs(y - endY) > 2.f || y < waterY + 0.5f) return false;
                for (Vec2 q : lp.trace)
                    if (wf::Physics::CheckSphere({q.x, mb->GroundY(q.x, q.y) + 3.5f, q.y}, 2.5f, kLoopBlockers,
                                                 wf::QueryTriggerInteraction::Ignore))
                        return false;
                return true;
            };
            // The small loop of before (about 9 m) where the big one does not fit (a street
            // between houses): cars and vans turn in it; long vehicles keep out of roads that
            // end in one (TrafficCar::CanDriveAhead).
            auto smallAt = [&](float back, float shift = 0.f) {
                Loop lp;
                lp.rad = 9.f;
                lp.back = back;
                const Vec2 q = p - d * back + rt * shift;
                lp.pts = {q + d * 6.f + rt * 9.f, q + d * 15.f + rt * 8.f, q + d * 20.f, q + d * 15.f - rt * 8.f,
                          q + d * 6.f - rt * 9.f};
                for (size_t k = 0; k + 1 < lp.pts.size(); ++k)
                    for (float t = 0.f; t <= 1.f; t += 0.25f) lp.trace.push_back(lp.pts[k] + (lp.pts[k + 1] - lp.pts[k]) * t);
                return lp;
            };
            if (getenv("WF_GEN_LOOPS")) {
                std::string what;
                for (Vec2 q : loopAt(12.f, std::atof(getenv("WF_GEN_LOOPS"))).trace)
                    for (wf::Collider* c : wf::Physics::OverlapSphere({q.x, mb->GroundY(q.x, q.y) + 3.5f, q.y}, 2.5f,
                                                                      kLoopBlockers, wf::QueryTriggerInteraction::Ignore))
                        what += fmt::format(" {}@({:.0f},{:.0f})", c->gameObject()->name(), q.x, q.y);
                std::printf("  big loop at %s of %s in the way:%s\n", atEnd ? "end" : "start", r.name.c_str(), what.c_str());
            }
            Loop best;
            bool found = false;
            for (float back : {0.f, 3.f, 6.f, 9.f, 12.f})
                if (!found)
                    if (Loop lp = loopAt(12.f, back); clear(lp)) best = lp, found = true;
            for (float shift : {-4.f, 4.f, -8.f, 8.f})
                if (!found)
                    if (Loop lp = loopAt(12.f, 0.f, shift); clear(lp)) best = lp, found = true;
            for (float back : {0.f, 6.f, 12.f, 18.f, 24.f})
                if (!found)
                    if (Loop lp = smallAt(back); clear(lp)) best = lp, found = true;
            // Still in the way (a quay beside the road's end): the loop swings out to the
            // other side of the road instead.
            for (float shift : {-6.f, 6.f, -9.f, 9.f, -12.f, 12.f})
                if (!found)
                    if (Loop lp = smallAt(0.f, shift); clear(lp)) best = lp, found = true;
            if (!found) {
                best = smallAt(0.f);
                std::string what;
                for (Vec2 q : best.trace)
                    for (wf::Collider* c : wf::Physics::OverlapSphere({q.x, mb->GroundY(q.x, q.y) + 3.5f, q.y}, 2.5f,
                                                                      kLoopBlockers, wf::QueryTriggerInteraction::Ignore))
                        what += " " + c->gameObject()->name();
                std::fprintf(stderr, "road %s: no clear place for the turning loop at its %s (in the way:%s)\n",
                             r.name.c_str(), atEnd ? "end" : "start", what.c_str());
            }
            std::printf("road %s: turning loop of %.0f m at its %s (%.0f, %.0f)\n", r.name.c_str(), best.rad,
                        atEnd ? "end" : "start", p.x, p.y);
            // Pulled back: the lanes end where the loop begins.
            if (best.back > 0.f) {
                auto beyond = [&](const WP& w) {
                    return w.role == 0 && w.s >= 0.f && (atEnd ? w.s > L - best.back : w.s < best.back);
                };
                while (!ch.wps.empty() && beyond(ch.wps.back())) ch.wps.pop_back();
                if (atEnd) endCut = L - best.back;
                else std::erase_if(ch.wps, [&](const WP& w) { return w.lane == 0 && beyond(w); });
            }
            for (Vec2 q : best.pts) {
                WP w;
                w.xz = q;
                w.role = 3;
                ch.wps.push_back(w);
            }
        };
        for (int lane = 0; lane < 2; ++lane) {
            for (auto& [s, role, node] : laneStations(lane)) {
                if (lane == 1 && role == 0 && s > endCut) continue;
                WP w;
                w.s = s;
                w.xz = lanePoint(s, lane);
                w.role = role;
                w.node = node;
                w.lane = lane;
                ch.wps.push_back(w);
            }
            if (lane == 0 && !endJ) bulb(true);
            if (lane == 1 && !startJ) bulb(false);
        }
        for (int k = 0; k < int(ch.wps.size()); ++k)
            if (ch.wps[size_t(k)].role == 2) exits[ch.wps[size_t(k)].node].push_back({ri, k, ch.wps[size_t(k)].lane});
    }
    // Junction exits: every exit at the node except this road's opposite lane (no U-turns
    // through a junction). An exit that ended up last in its chain is not offered.
    for (auto& ch : chains)
        for (auto& w : ch.wps) {
            if (w.role != 1) continue;
            for (auto& [cr, ck, lane] : exits[w.node]) {
                if (cr == ch.road && lane != w.lane) continue;
                if (ck >= int(chains[size_t(cr)].wps.size()) - 1) continue;
                w.turns.push_back({cr, ck});
            }
            if (w.turns.empty()) w.role = 0;
        }

    // ---- speeds from the bend at each waypoint
    for (auto& ch : chains) {
        const int n = int(ch.wps.size());
        const bool street = roads[size_t(ch.road)].street();
        for (int k = 0; k < n; ++k) {
            WP& w = ch.wps[size_t(k)];
            Vec2 a = ch.wps[size_t((k + n - 1) % n)].xz, b = w.xz, c = ch.wps[size_t((k + 1) % n)].xz;
            Vec2 d1 = b - a, d2 = c - b;
            float ang = 0;
            if (glm::length(d1) > 0.1f && glm::length(d2) > 0.1f)
                ang = std::acos(std::clamp(glm::dot(glm::normalize(d1), glm::normalize(d2)), -1.f, 1.f)) * 57.2958f;
            // Not below 60: the drivers take tight bends at the speed their steering allows,
            // and a low top speed narrows the steering of a long vehicle (see the loops).
            float pct = std::clamp(100.f - ang * 1.3f, 60.f, 100.f);
            if (street) pct = std::min(pct, 60.f);
            // (Where a ring closes on itself the lane just runs on.)
            const bool self = selfNodes.count(w.node) > 0;
            if (w.role == 1 && !self) pct = std::min(pct, 45.f);
            if (w.role == 2 && !self) pct = std::min(pct, 55.f);
            // Round a turning loop the drivers keep to the speed at which their own
            // steering takes its radius (see TrafficCar::BendSpeed); a low percentage here
            // would only take their steering away (it narrows with the speed over the top
            // speed the percentage gives).
            if (w.role == 3) pct = kLoopPct;
            w.pct = std::round(pct);
        }
        // Into and out of a turning loop likewise: the bends that join it to the lanes are
        // as tight as the loop.
        for (int k = 0; k < n; ++k) {
            const bool in = ch.wps[size_t((k + 1) % n)].role == 3, out = ch.wps[size_t((k + n - 1) % n)].role == 3;
            if (ch.wps[size_t(k)].role == 0 && (in || out)) ch.wps[size_t(k)].pct = kLoopPct;
        }
        // Slow down ahead of a slow waypoint: a waypoint's speed is for the way to it.
        for (int pass = 0; pass < 2; ++pass)
            for (int k = n - 1; k >= 0; --k) {
                WP& w = ch.wps[size_t(k)];
                const WP& next = ch.wps[size_t((k + 1) % n)];
                w.pct = std::min(w.pct, next.pct + 25.f);
            }
    }

    // ---- heights from the built map
    for (auto& ch : chains)
        for (auto& w : ch.wps) {
            wf::RaycastHit hit;
            w.y = mb->GroundY(w.xz.x, w.xz.y);
            if (wf::Physics::Raycast({w.xz.x, 800.f, w.xz.y}, wf::Vector3::down, hit, 1600.f, 1 << kGroundLayer,
                                     wf::QueryTriggerInteraction::Ignore))
                w.y = hit.point.y;
            w.y += 0.5f;
        }

    // ---- write the template
    std::ostringstream os;
    int total = 0, junctions = 0;
    for (auto& ch : chains) total += int(ch.wps.size());
    json mgr = {{"type", "LigtoFastTraffic"},
                {"hideDistance", 320},
                {"maxCount", 30},
                {"aiCarInst", {"traffic/Car", "traffic/Car2", "traffic/Van", "traffic/Police", "traffic/Truck", "traffic/Bus"}},
                {"posChecker", "./Checkers"},
                {"RepiatTime", 2},
                {"waitAfterMove", 0.3}};
    os << "{\n \"name\": \"LightoFastTraffisys\",\n \"comment\": \"Written by tools/gen_traffic.cpp from the map's roads; "
          "do not edit by hand.\",\n \"components\": ["
       << mgr.dump() << "],\n \"children\": [\n";
    // The spawn rig: four boxes round the camera.
    json rig = {{"name", "Checkers"}, {"position", {0, 0, 0}}, {"children", json::array()}};
    struct Box {
        const char* name;
        Vec3 pos, size;
    };
    for (const Box& b : {Box{"Ahead", {0, 0, 170}, {260, 1200, 110}}, Box{"Behind", {0, 0, -170}, {260, 1200, 110}},
                         Box{"Left", {-170, 0, 0}, {110, 1200, 230}}, Box{"Right", {170, 0, 0}, {110, 1200, 230}}}) {
        rig["children"].push_back(
            {{"name", b.name},
             {"position", Vec(b.pos)},
             {"components", json::array({{{"type", "checkerBox"}, {"Center", "./Checkers"}, {"size", Vec(b.size)}}})}});
    }
    os << "  " << rig.dump() << ",\n";
    os << "  {\"name\": \"Ways\", \"components\": [{\"type\": \"globalChangeName\", \"countWaypoints\": " << total
       << "}], \"children\": [\n";
    for (size_t ci = 0; ci < chains.size(); ++ci) {
        const Chain& ch = chains[ci];
        const std::string cname = "w" + std::to_string(ci + 1);
        os << "   {\"name\": \"" << cname << "\", \"comment\": \"" << roads[size_t(ch.road)].name
           << "\", \"components\": [{\"type\": \"Waypoints_Holder\"}], \"children\": [\n";
        const int n = int(ch.wps.size());
        for (int k = 0; k < n; ++k) {
            const WP& w = ch.wps[size_t(k)];
            const WP& nx = ch.wps[size_t((k + 1) % n)];
            // A waypoint faces the way the lane runs through it (halfway between the ways
            // in and out): the drivers slow for the angle between their heading and their
            // target's facing, and one facing the whole turn of a sharp bend ahead of it
            // had cars crawl the last twelve metres to it at walking pace.
            const WP& pv = ch.wps[size_t((k + n - 1) % n)];
            Vec2 din = w.xz - pv.xz, dout = nx.xz - w.xz;
            Vec2 face = dout;
            if (glm::length(din) > 0.1f && glm::length(dout) > 0.1f) {
                face = glm::normalize(din) + glm::normalize(dout);
                if (glm::length(face) < 0.2f) face = dout;  // turns right round
            }
            float yaw = std::atan2(face.x, face.y) * 57.2958f;
            // A junction waypoint faces along its lane, the way cars arrive: its chain
            // successor may be the U-turn into the other lane (at a road's end), and the
            // drivers slow for the angle between their heading and their target's facing.
            if (w.role == 1) {
                yaw = std::atan2(w.xz.x - pv.xz.x, w.xz.y - pv.xz.y) * 57.2958f;
            }
            json wp = {{"type", "Waypoint"}, {"holderId", ci + 1}, {"id", k + 1}, {"percentspeed", w.pct}};
            if (!w.turns.empty()) {
                wp["isTurn"] = true;
                json t = json::array();
                for (auto& [cr, ck] : w.turns)
                    t.push_back("./Ways/w" + std::to_string(cr + 1) + "/w" + std::to_string(cr + 1) + "w" + std::to_string(ck + 1));
                wp["Turns"] = t;
                ++junctions;
            }
            json o = {{"name", cname + "w" + std::to_string(k + 1)},
                      {"position", Vec({w.xz.x, w.y, w.xz.y})},
                      {"rotation", {0, std::round(yaw * 10.f) / 10.f, 0}},
                      {"components", json::array({wp})}};
            os << "    " << o.dump() << (k + 1 < n ? ",\n" : "\n");
        }
        os << "   ]}" << (ci + 1 < chains.size() ? ",\n" : "\n");
    }
    os << "  ]}\n ]\n}\n";
    const std::string path = outDir + "/Network" + std::to_string(map) + ".json";
    std::ofstream f(path);
    f << os.str();
    if (!WriteMovers(map, *mb, outDir)) return false;
    std::printf("map %d: %zu roads, %zu junctions, %d waypoints (%d junction approaches), %d centre points over water "
                "put on bridges -> %s\n",
                map, roads.size(), nodes.size(), total, junctions, snapped, path.c_str());
    return bool(f);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = "assets/templates/traffic";
    if (argc > 1) out = argv[1];
    wf::EngineOptions o;
    o.headless = true;
    o.inMemoryPrefs = true;
    wf::Engine::Init(o);
    wf::Log::SetLevel(wf::LogLevel::Warn);
    bool ok = BuildMap(1, out) && BuildMap(2, out);
    wf::Engine::Shutdown();
    return ok ? 0 : 1;
}
