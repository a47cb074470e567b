/*
 * Holds the project-wide settings in file-local variables and fills them from project.json.
 * Defaults() runs once during static initialisation and again at the start of Load(), so the
 * getters have usable values with or without a file. Load() then lays the file's valid entries
 * over those defaults, and a JSON exception on the way puts the defaults back. Collision pairs go
 * through SetLayersCollide(), which keeps the matrix symmetric for LayersCollide() and
 * CollisionMask().
 */
#include "engine/core/ProjectSettings.h"

#include <nlohmann/json.hpp>
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace wf::ProjectSettings {
namespace {
std::array<std::string, 32> g_layers;
// Bit b of row a says whether layers a and b collide; the same fact is stored again as bit a of
// row b.
std::array<uint32_t, 32> g_matrix;
Vec3 g_gravity(0, -9.81f, 0);
float g_fixed = 0.02f;
Color g_loading{0.f, 0.f, 0.f, 1.f};
std::vector<std::string> g_tags;
void Defaults() {
    g_layers = {};
    g_layers[0] = "Default";
    g_layers[1] = "TransparentFX";
    g_layers[2] = "Ignore Raycast";
    g_layers[4] = "Water";
    g_layers[5] = "UI";
    g_matrix.fill(0xFFFFFFFFu);
    g_gravity = Vec3(0, -9.81f, 0);
    g_fixed = 0.02f;
    g_loading = Color(0.f, 0.f, 0.f, 1.f);
    g_tags = {"Untagged", "MainCamera", "Player"};
}
// Must stay below the variables above: initialisers in one source file run in order of
// declaration, and Defaults() needs g_tags to be constructed.
[[maybe_unused]] const bool g_init = (Defaults(), true);
}  // namespace

bool Load() try {
    Defaults();
    auto text = Resources::LoadText("project.json", false);
    if (!text) return false;
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("assets/project.json is not valid JSON; using default project settings");
        return false;
    }
    if (auto it = j.find("layers"); it != j.end() && it->is_object())
        for (auto l = it->begin(); l != it->end(); ++l) {
            int idx = std::atoi(l.key().c_str());
            if (idx >= 0 && idx < 32 && l->is_string()) g_layers[idx] = l->get<std::string>();
        }
    // Adds to the three built-in tags; Defaults() has reset the list, so loading twice does not
    // pile them up.
    if (auto it = j.find("tags"); it != j.end() && it->is_array())
        for (auto& t : *it)
            if (t.is_string()) g_tags.push_back(t.get<std::string>());
    if (auto it = j.find("loadingColor"); it != j.end()) {
        if (it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() && (*it)[2].is_number())
            g_loading = Color((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), 1.f);
        else
            Log::Error("assets/project.json: \"loadingColor\" must be [r, g, b]; using black");
    }
    if (auto it = j.find("physics"); it != j.end() && it->is_object()) {
        auto& p = *it;
        // The elements are not type-checked here: a string among them makes the float conversion
        // throw, and the handler below then drops everything read so far.
        if (auto g = p.find("gravity"); g != p.end() && g->is_array() && g->size() == 3)
            g_gravity = Vec3((*g)[0].get<float>(), (*g)[1].get<float>(), (*g)[2].get<float>());
        if (auto f = p.find("fixedDeltaTime"); f != p.end() && f->is_number()) g_fixed = f->get<float>();
        // "ignore": [[a, b], ...] pairs of layers that do not collide.
        if (auto ig = p.find("ignore"); ig != p.end() && ig->is_array())
            for (auto& pair : *ig)
                if (pair.is_array() && pair.size() == 2 && pair[0].is_number_integer() && pair[1].is_number_integer())
                    SetLayersCollide(pair[0].get<int>(), pair[1].get<int>(), false);
    }
    return true;
} catch (const nlohmann::json::exception& e) {
    // A field of the wrong type: the message names the file and the field.
    Log::Error("assets/project.json: {}; using default project settings", e.what());
    Defaults();
    return false;
}
const std::string& LayerName(int layer) {
    static const std::string none;
    return layer >= 0 && layer < 32 ? g_layers[layer] : none;
}
int NameToLayer(const std::string& name) {
    // Empty slots are skipped, so an empty name gives -1; with duplicate names the lowest index
    // wins.
    for (int i = 0; i < 32; ++i)
        if (!g_layers[i].empty() && g_layers[i] == name) return i;
    return -1;
}
// Unknown names add no bit. With the default layers, "Default" and "UI" give 1 | 32 = 33.
uint32_t GetMask(const std::vector<std::string>& names) {
    uint32_t m = 0;
    for (auto& n : names) {
        int l = NameToLayer(n);
        if (l >= 0) m |= 1u << l;
    }
    return m;
}
bool LayersCollide(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (g_matrix[a] >> b) & 1u;
}
// Both rows change together: (4, 5, false) clears bit 5 of row 4 and bit 4 of row 5.
void SetLayersCollide(int a, int b, bool c) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (c) {
        g_matrix[a] |= 1u << b;
        g_matrix[b] |= 1u << a;
    } else {
        g_matrix[a] &= ~(1u << b);
        g_matrix[b] &= ~(1u << a);
    }
}
uint32_t CollisionMask(int layer) { return layer >= 0 && layer < 32 ? g_matrix[layer] : 0; }
Vec3 Gravity() { return g_gravity; }
void SetGravity(Vec3 g) { g_gravity = g; }
Color LoadingColor() { return g_loading; }
float FixedDeltaTime() { return g_fixed; }
const std::vector<std::string>& Tags() { return g_tags; }
}  // namespace wf::ProjectSettings
