/*
 * Reads the helicopter line-up from a JSON table on first use and builds game objects from its
 * entries. Every lookup goes through All(), which loads the table once and keeps it in shared
 * static state until Reload or SetForTests changes it. A number picks a spec, the spec names a
 * model template, and the template's JSON is copied and altered before it is instantiated. Flying
 * copies keep all their components and take the tuning values, while showcase copies are stripped
 * down to meshes.
 */
#include "game/menus/HeliLineup.h"

#include <algorithm>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/helicopter/HelicopterController.h"

using namespace wf;
using nlohmann::json;

namespace {
const char* const kTable = "menus/helicopters.json";

// Created on the first call, so other static initialisers can use it whatever order they run in.
std::vector<HeliSpec>& Lineup() {
    static std::vector<HeliSpec> v;
    return v;
}
bool g_loaded = false;

HeliSpec Fallback() {
    HeliSpec s;
    s.ID = "car1";
    s.model = "heli/Heli1";
    s.paint = {"Model/Fuselage"};
    s.defaultColor = Color(0.4862745f, 0.f, 0.f, 1.f);
    return s;
}

// Leaves c untouched on failure, so the caller's default colour survives. Entries after the third
// are ignored and alpha is always 1.
bool ReadColor(const json& j, Color& c) {
    if (!j.is_array() || j.size() < 3) return false;
    for (int i = 0; i < 3; ++i)
        if (!j[size_t(i)].is_number()) return false;
    c = Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), 1.f);
    return true;
}

void Load() {
    // Set before reading, so a missing or broken table is not read again on every lookup.
    g_loaded = true;
    Lineup().clear();
    std::vector<std::string> errors;
    if (auto text = Resources::LoadText(kTable)) {
        json j = json::parse(*text, nullptr, false);
        if (j.is_discarded()) errors.push_back("not valid JSON");
        else Lineup() = HeliLineup::Parse(j, &errors);
    }
    for (auto& e : errors) Log::Error("{}: {}", kTable, e);
    // The list must never be empty, because Get clamps to 1..size and then indexes.
    if (Lineup().empty()) Lineup().push_back(Fallback());
}

// Copies only what a showcase needs: the object tree with its meshes, nothing that moves,
// collides, listens or plays.
json ShowcaseCopy(const json& node) {
    static const std::set<std::string> kKeep = {"MeshFilter", "MeshRenderer"};
    json out = json::object();
    for (auto it = node.begin(); it != node.end(); ++it)
        if (it.key() != "components" && it.key() != "children") out[it.key()] = *it;
    out["components"] = json::array();
    if (node.contains("components") && node["components"].is_array())
        for (const auto& c : node["components"])
            if (c.is_object() && kKeep.count(c.value("type", ""))) out["components"].push_back(c);
    out["children"] = json::array();
    if (node.contains("children") && node["children"].is_array())
        for (const auto& ch : node["children"]) {
            // A skipped child takes its whole subtree with it. The others are filtered by the same
            // rules at every depth.
            if (!ch.is_object()) continue;
            const std::string n = ch.value("name", "");
            if (n == "OmbreParent" || n == "PropFast" || n == "TailPropFast") continue;  // ground shadow, blur discs
            out["children"].push_back(ShowcaseCopy(ch));
        }
    return out;
}

// Stores in used the model really taken, which differs from s.model after the fallback. The result
// can still be null if the fallback fails to load, so callers check it.
const Prefab* ModelPrefab(const HeliSpec& s, std::string* used) {
    const Prefab* p = Resources::Exists("templates/" + s.model + ".json") ? Resources::LoadPrefab(s.model) : nullptr;
    if (p) {
        if (used) *used = s.model;
        return p;
    }
    static std::set<std::string> reported;  // once per model, not once per use
    if (reported.insert(s.model).second) Log::Error("helicopter template \"{}\" is missing, using heli/Heli1", s.model);
    if (used) *used = "heli/Heli1";
    return Resources::LoadPrefab("heli/Heli1");
}
}  // namespace

namespace HeliLineup {

std::vector<HeliSpec> Parse(const json& j, std::vector<std::string>* errors) {
    std::vector<HeliSpec> out;
    auto err = [&](const std::string& m) {
        if (errors) errors->push_back(m);
    };
    // Accepts a bare array or an object holding one under "helicopters". The conditional yields a
    // temporary copy, which the const reference keeps alive.
    const json& list = j.is_object() ? j.value("helicopters", json()) : j;
    if (!list.is_array()) {
        err("needs a \"helicopters\" list");
        return out;
    }
    std::set<std::string> ids;
    for (size_t i = 0; i < list.size(); ++i) {
        const json& h = list[i];
        // Positions count from 1 and include rejected entries. If the second of three entries is
        // not an object, the third still defaults to "car3" and "heli/Heli3", yet Get(2) returns
        // it.
        const std::string where = "helicopter " + std::to_string(i + 1);
        if (!h.is_object()) {
            err(where + ": not an object");
            continue;
        }
        HeliSpec s;
        s.ID = h.value("id", "car" + std::to_string(i + 1));
        // A repeated id is reported but the entry stays, and both helicopters then share one
        // UnlockKey.
        if (!ids.insert(s.ID).second) err(where + ": id \"" + s.ID + "\" is used twice");
        s.model = h.value("model", "heli/Heli" + std::to_string(i + 1));
        // Gives def when the key is absent or not a number, and otherwise clamps: "acc": 130
        // becomes 100.
        auto num = [&](const char* key, float def, float lo, float hi) {
            if (!h.contains(key)) return def;
            if (!h[key].is_number()) {
                err(where + ": \"" + key + "\" must be a number");
                return def;
            }
            return std::clamp(h[key].get<float>(), lo, hi);
        };
        s.Acc100 = num("acc", 50, 0, 100);
        s.Speed100 = num("speed", 50, 0, 100);
        s.Hand100 = num("hand", 50, 0, 100);
        s.StarToUnlock = int(num("stars", 0, 0, 100000));
        // The key's presence alone turns the lock on; a value that is not a number is reported and
        // counts as 1 day.
        if (h.contains("timeLockDays")) {
            s.TimeToUnlock = true;
            s.TimeToUnlockDay = num("timeLockDays", 1, 0, 10000);
        }
        s.DateToUnlock = h.value("dateLock", false);
        if (h.contains("mapLock")) {
            s.CompleteMapUnlock = true;
            s.mapNubmerUnlock = int(num("mapLock", 1, 0, 2));
        }
        if (h.contains("color") && !ReadColor(h["color"], s.defaultColor)) err(where + ": \"color\" needs [r, g, b]");
        if (h.contains("paint") && h["paint"].is_array())
            for (const auto& p : h["paint"])
                if (p.is_string()) s.paint.push_back(p.get<std::string>());
        if (h.contains("tuning")) {
            if (h["tuning"].is_object()) s.tuning = h["tuning"];
            else err(where + ": \"tuning\" must be an object");
        }
        out.push_back(std::move(s));
    }
    return out;
}

// References from here or from Get hold only until the list is next replaced by a load or
// SetForTests.
const std::vector<HeliSpec>& All() {
    if (!g_loaded) Load();
    return Lineup();
}
int Count() { return int(All().size()); }
// Out-of-range numbers go to the nearest end: with 5 helicopters, 0 gives the first and 9 the
// fifth.
const HeliSpec& Get(int number) {
    const auto& v = All();
    return v[size_t(std::clamp(number, 1, int(v.size())) - 1)];
}
void SetForTests(std::vector<HeliSpec> specs) {
    g_loaded = true;
    Lineup() = std::move(specs);
    if (Lineup().empty()) Lineup().push_back(Fallback());
}
// Only marks the list as stale; the next All() call rereads the table.
void Reload() { g_loaded = false; }

std::string UnlockKey(const std::string& id) { return "unlocked-" + id; }

json FlightTemplate(int number, std::string* usedModel) {
    const HeliSpec& s = Get(number);
    std::string used;
    const Prefab* p = ModelPrefab(s, &used);
    if (usedModel) *usedModel = used;
    if (!p) return json();
    // Works on a copy, so one helicopter's tuning never reaches the prefab's own JSON.
    json root = p->json();
    for (auto it = s.tuning.begin(); it != s.tuning.end(); ++it) {
        if (!it->is_object()) continue;
        bool found = false;
        for (auto& c : root["components"])
            if (c.is_object() && c.value("type", "") == it.key()) {
                // Merges field by field into every component of that type: tuning {"a": 2} over
                // {"a": 1, "b": 3} gives a 2 and b 3.
                for (auto f = it->begin(); f != it->end(); ++f) c[f.key()] = *f;
                found = true;
            }
        if (!found) Log::Warn("{}: tuning of helicopter {} names \"{}\", which {} does not have", kTable, number, it.key(), used);
    }
    return root;
}

GameObject* SpawnFlying(int number, Vec3 pos, Quat rot, Color paint) {
    std::string used;
    json root = FlightTemplate(number, &used);
    if (root.is_null()) return nullptr;
    Prefab p(used, std::move(root), used);
    GameObject* go = Instantiate(&p, pos, rot);
    if (!go) return nullptr;
    Trace::Set("player.car", number);
    Trace::Set("player.model", used);
    if (auto* heli = go->GetComponent<HelicopterController>()) Trace::Set("player.maxspeed", heli->FORWARD_MAXSPEED);
    if (paint.a > 0.f) Paint(go, Get(number), paint);  // alpha 0: no paint was ever restored
    return go;
}

// Uses the template without tuning and applies no paint, so the caller has to call Paint itself.
GameObject* SpawnShowcase(int number, Vec3 pos, Quat rot, Transform* parent) {
    const HeliSpec& s = Get(number);
    std::string used;
    const Prefab* src = ModelPrefab(s, &used);
    if (!src) return nullptr;
    json root = ShowcaseCopy(src->json());
    root["layer"] = 0;
    Prefab p(used + "(showcase)", std::move(root), src->file());
    return Instantiate(&p, pos, rot, parent);
}

// Paths in spec.paint are looked up from the helicopter's root. The colour is made opaque whatever
// alpha was passed.
void Paint(GameObject* heli, const HeliSpec& spec, Color c) {
    if (!heli) return;
    c.a = 1.f;
    for (const std::string& path : spec.paint) {
        Transform* t = heli->transform()->Find(path);
        if (!t) continue;  // another body shape: that part does not exist
        if (auto* r = t->gameObject()->GetComponent<MeshRenderer>()) r->material()->color = c;
    }
}

}  // namespace HeliLineup
