/*
 * Stores a material's textures, colours and numbers by property name and fills them from JSON. A
 * few colour and number names lead to plain members, while other names live in maps. Shared loads
 * a material by name once and hands the same object to each caller; Clone gives a separate copy to
 * change.
 */
#include "engine/render/Material.h"
#include "engine/core/JsonNumbers.h"

#include <mutex>
#include <unordered_map>
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace wf {

// Creates the property if needed, with offset 0 and scale 1, and leaves an existing placement
// alone. A null texture still leaves the property in place.
void Material::SetTexture(const std::string& prop, std::shared_ptr<Texture> tex) { textures_[prop].texture = std::move(tex); }

std::shared_ptr<Texture> Material::GetTexture(const std::string& prop) const {
    auto* p = FindTextureProperty(prop);
    return p ? p->texture : nullptr;
}

void Material::SetTextureOffset(const std::string& prop, Vec2 offset) { textures_[prop].offset = offset; }
Vec2 Material::GetTextureOffset(const std::string& prop) const {
    auto* p = FindTextureProperty(prop);
    return p ? p->offset : Vec2(0.f);
}
void Material::SetTextureScale(const std::string& prop, Vec2 scale) { textures_[prop].scale = scale; }
Vec2 Material::GetTextureScale(const std::string& prop) const {
    auto* p = FindTextureProperty(prop);
    return p ? p->scale : Vec2(1.f);
}

// The three colour names are backed by members, so they count as present even when nothing was
// set.
bool Material::HasProperty(const std::string& prop) const {
    return textures_.count(prop) || colors_.count(prop) || floats_.count(prop) || prop == "_Color" ||
           prop == "_TintColor" || prop == "_EmissionColor";
}

// Lookups go through here rather than operator[], so reading does not create a property. The
// pointer stays good while others are added, because map nodes do not move.
const Material::TextureProperty* Material::FindTextureProperty(const std::string& prop) const {
    auto it = textures_.find(prop);
    return it == textures_.end() ? nullptr : &it->second;
}

// "_Color" and "_TintColor" are one value: setting either changes both.
void Material::SetColor(const std::string& prop, Color c) {
    if (prop == "_Color" || prop == "_TintColor") color = c;
    else if (prop == "_EmissionColor") emission = c;
    else colors_[prop] = c;
}

// An unknown name gives transparent black.
Color Material::GetColor(const std::string& prop) const {
    if (prop == "_Color" || prop == "_TintColor") return color;
    if (prop == "_EmissionColor") return emission;
    auto it = colors_.find(prop);
    return it == colors_.end() ? Color(0, 0, 0, 0) : it->second;
}

void Material::SetFloat(const std::string& prop, float v) {
    // The two known names go to their member and, below, to the map as well, since GetFloat looks
    // only in the map.
    if (prop == "_Cutoff") alphaCutoff = v;
    else if (prop == "_Distortion") distortion = v;
    floats_[prop] = v;
}

float Material::GetFloat(const std::string& prop, float def) const {
    auto it = floats_.find(prop);
    return it == floats_.end() ? def : it->second;
}

// Values and maps are copied, but the textures themselves stay shared with the source.
std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(*this);
    m->name = name + " (Instance)";
    return m;
}

namespace {
// Extra elements are ignored. On failure the first entries of out may already be overwritten, so
// callers use it only after true.
bool ReadVec(const nlohmann::json& j, float* out, int n) {
    if (!j.is_array() || int(j.size()) < n) return false;
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}
// Takes [r,g,b], [r,g,b,a], "#rrggbb" or "#rrggbbaa"; anything else gives def. "#ff8000" becomes
// (1, 0.502, 0, 1). A missing alpha keeps def's in an array but is 1 in a hex string.
Color ReadColorOr(const nlohmann::json& j, Color def) {
    float v[4] = {def.r, def.g, def.b, def.a};
    if (j.is_array() && j.size() >= 3 && ReadVec(j, v, 3)) {
        if (j.size() >= 4 && j[3].is_number()) v[3] = j[3].get<float>();
        return {v[0], v[1], v[2], v[3]};
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
            auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.f; };
            // stoi throws on a pair it can't read as a number; the empty catch then leads to def.
            try {
                return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f};
            } catch (...) {
            }
        }
    }
    return def;
}
}  // namespace

// Only keys that are present with the right type change anything, so an object can be read over
// values already set.
void Material::ReadJson(const nlohmann::json& j) {
    if (!j.is_object()) return;
    auto flag = [&](const char* k, bool& out) {
        // contains comes first because operator[] on a const JSON object requires the key to
        // exist.
        if (j.contains(k) && j[k].is_boolean()) out = j[k].get<bool>();
    };
    if (j.contains("color")) color = ReadColorOr(j["color"], color);
    if (j.contains("emission")) {
        Color e = ReadColorOr(j["emission"], emission);
        emission = Color(e.r, e.g, e.b, 1);
    }
    flag("unlit", unlit);
    flag("transparent", transparent);
    flag("additive", additive);
    flag("doubleSided", doubleSided);
    flag("vertexColors", vertexColors);
    flag("water", water);
    flag("metricUV", metricUV);
    if (j.contains("alphaCutoff") && j["alphaCutoff"].is_number()) alphaCutoff = j["alphaCutoff"].get<float>();
    if (j.contains("renderQueue") && j["renderQueue"].is_number()) renderQueue = JsonInt(j["renderQueue"], renderQueue);
    // Texture, scale and offset are independent: a placement can be given without a texture. A
    // texture that fails to load is logged and replaces the earlier one with null.
    auto readTex = [&](const std::string& prop, const char* texKey, const char* scaleKey, const char* offsetKey) {
        if (j.contains(texKey) && j[texKey].is_string() && !j[texKey].get<std::string>().empty()) {
            auto t = Resources::Load<Texture>(j[texKey].get<std::string>());
            if (!t) Log::Error("Material \"{}\": texture \"{}\" not found", name, j[texKey].get<std::string>());
            SetTexture(prop, t);
        }
        float v[2];
        if (j.contains(scaleKey) && ReadVec(j[scaleKey], v, 2)) SetTextureScale(prop, {v[0], v[1]});
        if (j.contains(offsetKey) && ReadVec(j[offsetKey], v, 2)) SetTextureOffset(prop, {v[0], v[1]});
    };
    readTex("_MainTex", "texture", "textureScale", "textureOffset");
    readTex("_DistortTex", "distortTexture", "distortScale", "distortOffset");
    readTex("_RefractionLayer", "refractionTexture", "refractionScale", "refractionOffset");
    if (j.contains("distortion") && j["distortion"].is_number()) distortion = j["distortion"].get<float>();
}

std::shared_ptr<Material> Material::Shared(const std::string& name) {
    static std::unordered_map<std::string, std::shared_ptr<Material>> cache;
    static std::mutex mu;
    // Held through loading too, so two threads asking for one name get one material. Nothing
    // called below may call Shared again, as the mutex is not recursive.
    std::lock_guard lock(mu);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    auto m = std::make_shared<Material>();
    m->name = name;
    if (auto text = Resources::LoadText("materials/" + name + ".json", false)) {
        // With exceptions switched off, bad JSON comes back as a discarded value.
        auto j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) Log::Error("Material \"{}\": materials/{}.json is not a JSON object", name, name);
        else m->ReadJson(j);
    }
    // Cached even when the file is absent or broken: later calls get the same default material
    // without another attempt.
    cache[name] = m;
    return m;
}

}  // namespace wf
