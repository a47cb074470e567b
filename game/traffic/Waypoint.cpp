/*
 * Keeps a lookup grid of live waypoints and builds, links, numbers and speed-scales the chains
 * they form. A waypoint enters the grid in Awake and leaves it in OnDestroy; in between, Near
 * answers box queries from it. A holder settles its waypoint list first in Awake, because the base
 * speeds and checkpoint links are both taken from that list. The authoring operations append to,
 * ground or empty the same list, while globalChangeName goes by the object hierarchy instead.
 */
#include "game/traffic/Waypoint.h"

#include <cmath>
#include <unordered_map>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "game/traffic/AIMain.h"

using namespace wf;

namespace {
// Waypoints by grid cell of kCell metres (x, z). Waypoints do not move while driving.
constexpr float kCell = 32.f;
using CellKey = std::pair<int, int>;
// Packs x into the upper 32 bits and z into the lower. The uint32_t cast keeps a negative z from
// sign-extending over x: cell (1, -1) gives 0x1FFFFFFFF.
struct CellHash {
    size_t operator()(const CellKey& k) const { return std::hash<int64_t>()((int64_t(k.first) << 32) ^ uint32_t(k.second)); }
};
// Built on the first call, so no waypoint depends on the initialisation order of globals.
std::unordered_map<CellKey, std::vector<Waypoint*>, CellHash>& Grid() {
    static std::unordered_map<CellKey, std::vector<Waypoint*>, CellHash> g;
    return g;
}
// Floor, not truncation, keeps cells equally wide across zero: x = 40 gives cell 1 and x = -1
// gives cell -1, where a plain cast would put it in cell 0.
CellKey CellOf(Vec3 p) { return {int(std::floor(p.x / kCell)), int(std::floor(p.z / kCell))}; }
}  // namespace

void Waypoint::Awake() {
    // The cell is remembered so that OnDestroy finds the right bucket even if the object has moved
    // since.
    cell_ = CellOf(transform()->position());
    Grid()[cell_].push_back(this);
    registered_ = true;
}

// Does nothing for a waypoint that was never registered, whose cell_ is just the default. Emptied
// cells are erased, so the grid's size stays the count of occupied cells that Near compares
// against.
void Waypoint::OnDestroy() {
    if (!registered_) return;
    auto it = Grid().find(cell_);
    if (it != Grid().end()) {
        std::erase(it->second, this);
        if (it->second.empty()) Grid().erase(it);
    }
    registered_ = false;
}

// Cells narrow the search, then each candidate's position is tested against the box, edges
// included. The result has no useful order, and it is empty if lo exceeds hi on any axis.
std::vector<Waypoint*> Waypoint::Near(Vec3 lo, Vec3 hi) {
    std::vector<Waypoint*> out;
    CellKey a = CellOf(lo), b = CellOf(hi);
    auto& g = Grid();
    // Picks the cheaper walk. A box from 0 to 100 on x and z spans cells 0 to 3 each way, 16
    // lookups; with 10 occupied cells, scanning the grid costs less.
    if (int64_t(b.first - a.first + 1) * int64_t(b.second - a.second + 1) > int64_t(g.size())) {
        // A box larger than the network: look at every cell once.
        for (auto& [k, v] : g)
            for (Waypoint* w : v) {
                Vec3 p = w->transform()->position();
                if (p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z) out.push_back(w);
            }
        return out;
    }
    for (int x = a.first; x <= b.first; ++x)
        for (int z = a.second; z <= b.second; ++z) {
            // find rather than operator[], which would insert an empty cell for each miss.
            auto it = g.find({x, z});
            if (it == g.end()) continue;
            for (Waypoint* w : it->second) {
                Vec3 p = w->transform()->position();
                if (p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z) out.push_back(w);
            }
        }
    return out;
}

// Passes the request to the holder on the parent object, which appends at the end of its list.
// Without a parent or a holder nothing happens.
void Waypoint::addWaypoint(bool cameraEditor) {
    Transform* p = transform()->parent();
    if (!p) return;
    if (auto* h = p->gameObject()->GetComponent<Waypoints_Holder>()) h->addwaypoint(cameraEditor);
}

void Waypoint::ToGround() {
    RaycastHit hit;
    if (Physics::Raycast(transform()->position(), Vector3::down, hit, Physics::kMaxRayDistance,
                         Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore))
        transform()->SetPosition(hit.point);
}

void Waypoint::Reflect(TypeBuilder<Waypoint>& t) {
    t.Field("holderId", &Waypoint::holderId).Field("id", &Waypoint::id).Field("percentspeed", &Waypoint::percentspeed);
    t.Field("changedist", &Waypoint::changedist).Field("radius", &Waypoint::radius).Field("color", &Waypoint::color);
    t.Field("isTurn", &Waypoint::isTurn).Field("Turns", &Waypoint::Turns);
    t.Field("useByChecker", &Waypoint::useByChecker).Field("disabledForSpawn", &Waypoint::disabledForSpawn);
}
WF_COMPONENT(Waypoint)

void Waypoints_Holder::Awake() {
    // A list that is already filled wins; children are gathered in hierarchy order only when it is
    // empty.
    if (waypoints.empty())
        for (Transform* c : transform()->children())
            if (auto* w = c->gameObject()->GetComponent<Waypoint>()) waypoints.emplace_back(w);
    if (useInreaseSpeed) {
        // speeds[i] must belong to waypoints[i], so a null entry still takes a slot, with 100.
        speeds.clear();
        for (auto& w : waypoints) speeds.push_back(w ? w->percentspeed : 100.f);
    }
    if (checksMod) setChecks();
}

void Waypoints_Holder::Update() {
    if (!useInreaseSpeed) return;
    // Scales from the recorded base, so the factor does not compound: base 80 with increaseX 1.5
    // stays at 120 every frame. Waypoints appended after Awake have no base speed and are left
    // alone.
    for (size_t i = 0; i < waypoints.size() && i < speeds.size(); ++i)
        if (waypoints[i]) waypoints[i]->percentspeed = increaseX * speeds[i];
}

// Links each checkpoint to the one on the next waypoint; a neighbour without AIChecks leaves a
// null link. Three waypoints give 0 to 1 and 1 to 2, plus 2 to 0 when circleChecks is set.
void Waypoints_Holder::setChecks() {
    if (waypoints.empty()) return;
    auto checkOf = [](const Ptr<Waypoint>& w) { return w ? w->GetComponent<AIChecks>() : nullptr; };
    for (size_t i = 0; i + 1 < waypoints.size(); ++i)
        if (AIChecks* c = checkOf(waypoints[i])) c->nextId = checkOf(waypoints[i + 1]);
    if (circleChecks)
        if (AIChecks* last = checkOf(waypoints.back())) last->nextId = checkOf(waypoints.front());
}

Waypoint* Waypoints_Holder::At(int index) const {
    if (index < 0 || index >= int(waypoints.size())) return nullptr;
    return waypoints[size_t(index)].get();
}

Waypoint* Waypoints_Holder::Append(Vec3 pos, Quat rot) {
    GameObject* go = wayinst ? Instantiate(wayinst.get(), pos, rot, transform()) : GameObject::Create("w");
    if (!wayinst) {
        // Parent first, then pose, so that attaching to the holder cannot shift the requested
        // position.
        go->transform()->SetParent(transform(), false);
        go->transform()->SetPositionAndRotation(pos, rot);
    }
    // The template may already carry a Waypoint; a second one is not added.
    Waypoint* w = go->GetComponent<Waypoint>();
    if (!w) w = go->AddComponent<Waypoint>();
    waypoints.emplace_back(w);
    // Named after the append, so numbers start at 1.
    go->SetName("w" + std::to_string(waypoints.size()));
    return w;
}

// Starts from the last waypoint's pose, so the new one lies exactly on top of it until moved. An
// empty list, a null last entry or editorcamera uses the holder's pose.
Waypoint* Waypoints_Holder::addwaypoint(bool editorcamera) {
    Vec3 pos = transform()->position();
    Quat rot = transform()->rotation();
    if (!waypoints.empty() && waypoints.back() && !editorcamera) {
        pos = waypoints.back()->transform()->position();
        rot = waypoints.back()->transform()->rotation();
    }
    return Append(pos, rot);
}

// Casts no ray itself: the caller supplies the position, and the rotation is the holder's.
Waypoint* Waypoints_Holder::checkRay(Vec3 pos) { return Append(pos, transform()->rotation()); }

void Waypoints_Holder::groundall() {
    for (auto& w : waypoints)
        if (w) w->ToGround();
}

// Destroys the whole objects, then drops the entries, so the next append starts again at w1.
void Waypoints_Holder::deleteallwaypoints() {
    for (auto it = waypoints.rbegin(); it != waypoints.rend(); ++it)
        if (*it) Destroy((*it)->gameObject());
    waypoints.clear();
}

void Waypoints_Holder::Reflect(TypeBuilder<Waypoints_Holder>& t) {
    t.Field("waypoints", &Waypoints_Holder::waypoints).Field("wayinst", &Waypoints_Holder::wayinst);
    t.Field("useInreaseSpeed", &Waypoints_Holder::useInreaseSpeed).Field("increaseX", &Waypoints_Holder::increaseX);
    t.Field("speeds", &Waypoints_Holder::speeds).Field("checksMod", &Waypoints_Holder::checksMod);
    t.Field("circleChecks", &Waypoints_Holder::circleChecks).Field("EditMode", &Waypoints_Holder::EditMode);
    t.Field("AirMode", &Waypoints_Holder::AirMode).Field("showPoint", &Waypoints_Holder::showPoint);
    t.Field("showLines", &Waypoints_Holder::showLines).Field("color", &Waypoints_Holder::color);
    t.Field("colorizeWaypoints", &Waypoints_Holder::colorizeWaypoints).Field("loopGizmos", &Waypoints_Holder::loopGizmos);
    t.Field("nowPoint", &Waypoints_Holder::nowPoint);
}
WF_COMPONENT(Waypoints_Holder)

void globalChangeName::ChangeNames() {
    // Reset first, so running it again gives a fresh total.
    countWaypoints = 0;
    int i = 0;
    for (Transform* chain : transform()->children()) {
        ++i;
        const std::string name = "w" + std::to_string(i);
        chain->gameObject()->SetName(name);
        int j = 0;
        for (Transform* c : chain->children()) {
            auto* w = c->gameObject()->GetComponent<Waypoint>();
            if (!w) continue;
            ++j;
            // j counts only children that carry a Waypoint: if the second child of chain 3 has
            // none, the third child gets id 2 and the name w3w2.
            w->holderId = i;
            w->id = j;
            c->gameObject()->SetName(name + "w" + std::to_string(j));
            ++countWaypoints;
        }
    }
}

void globalChangeName::Reflect(TypeBuilder<globalChangeName>& t) {
    t.Field("countWaypoints", &globalChangeName::countWaypoints);
    t.Method("ChangeNames", &globalChangeName::ChangeNames);
}
WF_COMPONENT(globalChangeName)
