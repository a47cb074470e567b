/*
 * Holds the default light and air of a scene and overwrites them with what the scene's JSON block
 * provides. Apply first calls Reset, so nothing carries over from the scene before, then walks the
 * block key by key. The two small readers leave their output alone when a key is absent or
 * malformed, which is how a default survives a partial block. The results go to static fields that
 * the renderer reads again for each camera pass, so later changes by game code show at once.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace wf {

// The values repeat the initialisers in the header, so both places have to change together.
// waterDetail is not touched: it belongs to the quality level and must outlive a scene change.
void RenderSettings::Reset() {
    ambientLight = Color(0.36f, 0.38f, 0.42f, 1.f);
    fog = false;
    fogMode = FogMode::Linear;
    fogColor = Color(0.7f, 0.76f, 0.82f, 1.f);
    fogDensity = 0.01f;
    fogStartDistance = 50.f;
    fogEndDistance = 600.f;
    skyTop = Color(0.24f, 0.46f, 0.78f, 1.f);
    skyHorizon = Color(0.7f, 0.8f, 0.9f, 1.f);
    skyGround = Color(0.42f, 0.44f, 0.4f, 1.f);
    skyTint = Color::White();
    sunDirection = Vec3(0.3f, -0.8f, 0.5f);
    sunColor = Color(1.f, 0.96f, 0.88f, 1.f);
    sunIntensity = 1.f;
    terrainDetail = false;
    clouds.clear();
    cloudCover = 0.8f;
    cloudScale = 0.35f;
    cloudWind = Vec2(0.004f, 0.0015f);
}

namespace {
// The contains test has to come first, because indexing a const json object with a missing key is
// undefined. An absent key is no error and returns false quietly.
bool ReadColor(const nlohmann::json& j, const char* key, Color& out) {
    if (!j.contains(key)) return false;
    const auto& v = j[key];
    if (v.is_array() && v.size() >= 3 && v[0].is_number() && v[1].is_number() && v[2].is_number()) {
        // Alpha is optional: [1, 0.5, 0] gives an opaque colour with alpha 1.
        out = Color(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                    v.size() >= 4 && v[3].is_number() ? v[3].get<float>() : 1.f);
        return true;
    }
    Log::Error("Scene render settings: \"{}\" should be [r, g, b]", key);
    return false;
}
bool ReadNumber(const nlohmann::json& j, const char* key, float& out) {
    if (!j.contains(key)) return false;
    if (j[key].is_number()) {
        out = j[key].get<float>();
        return true;
    }
    Log::Error("Scene render settings: \"{}\" should be a number", key);
    return false;
}
}  // namespace

// Null stands for a scene without a render block and leaves the pure defaults.
void RenderSettings::Apply(const nlohmann::json& r) {
    Reset();
    if (r.is_null()) return;
    if (!r.is_object()) {
        Log::Error("Scene render settings: \"render\" should be an object");
        return;
    }
    ReadColor(r, "ambient", ambientLight);
    if (r.contains("terrainDetail")) {
        if (r["terrainDetail"].is_boolean()) terrainDetail = r["terrainDetail"].get<bool>();
        else Log::Error("Scene render settings: \"terrainDetail\" should be true or false");
    }
    if (r.contains("fog")) {
        const auto& f = r["fog"];
        if (f.is_boolean()) {
            fog = f.get<bool>();
        } else if (f.is_object()) {
            // A fog object switches fog on by being there, unless "enabled" says otherwise:
            // {"end": 300} alone gives linear fog from 50 to 300.
            fog = true;
            if (f.contains("enabled") && f["enabled"].is_boolean()) fog = f["enabled"].get<bool>();
            std::string mode = f.value("mode", std::string("linear"));
            if (mode == "linear") fogMode = FogMode::Linear;
            else if (mode == "exp" || mode == "exponential") fogMode = FogMode::Exponential;
            else if (mode == "exp2") fogMode = FogMode::ExponentialSquared;
            else Log::Error("Scene render settings: unknown fog mode \"{}\" (linear, exp, exp2)", mode);
            ReadColor(f, "color", fogColor);
            ReadNumber(f, "start", fogStartDistance);
            ReadNumber(f, "end", fogEndDistance);
            ReadNumber(f, "density", fogDensity);
        } else {
            Log::Error("Scene render settings: \"fog\" should be an object");
        }
    }
    if (r.contains("sky")) {
        const auto& s = r["sky"];
        if (s.is_object()) {
            ReadColor(s, "top", skyTop);
            ReadColor(s, "horizon", skyHorizon);
            ReadColor(s, "ground", skyGround);
            if (s.contains("clouds")) {
                if (s["clouds"].is_string()) clouds = s["clouds"].get<std::string>();
                else Log::Error("Scene render settings: \"clouds\" should be a texture name");
            }
            // Clamped only when a number was read; the default is already within 0..1.
            if (ReadNumber(s, "cloudCover", cloudCover)) cloudCover = std::clamp(cloudCover, 0.f, 1.f);
            ReadNumber(s, "cloudScale", cloudScale);
            if (s.contains("cloudWind")) {
                const auto& w = s["cloudWind"];
                if (w.is_array() && w.size() == 2 && w[0].is_number() && w[1].is_number())
                    cloudWind = Vec2(w[0].get<float>(), w[1].get<float>());
                else
                    Log::Error("Scene render settings: \"cloudWind\" should be [x, z]");
            }
        }
    }
    if (r.contains("sunDirection")) {
        const auto& d = r["sunDirection"];
        if (d.is_array() && d.size() == 3 && d[0].is_number() && d[1].is_number() && d[2].is_number()) {
            Vec3 v(d[0].get<float>(), d[1].get<float>(), d[2].get<float>());
            // A vector close to zero has no direction and would normalise to NaN, so the default
            // stays. [0, -2, 0] becomes (0, -1, 0).
            if (glm::length(v) > 1e-5f) sunDirection = glm::normalize(v);
        } else {
            Log::Error("Scene render settings: \"sunDirection\" should be [x, y, z]");
        }
    }
    ReadColor(r, "sunColor", sunColor);
    ReadNumber(r, "sunIntensity", sunIntensity);
}

}  // namespace wf
