#pragma once
// The scene's light and air: ambient light, fog, sky colours and the default sun. Read from
// the scene file's "settings": {"render": {...}} when a scene loads; game code changes them
// at run time (weather, missions at night).
#include <string>
#include <nlohmann/json.hpp>
#include "engine/core/Math.h"
#include "engine/render/RenderDevice.h"

namespace wf {

struct RenderSettings {
    static inline Color ambientLight = Color(0.36f, 0.38f, 0.42f, 1.f);
    static inline bool fog = false;
    static inline FogMode fogMode = FogMode::Linear;
    static inline Color fogColor = Color(0.7f, 0.76f, 0.82f, 1.f);
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 50.f;
    static inline float fogEndDistance = 600.f;
    static inline Color skyTop = Color(0.24f, 0.46f, 0.78f, 1.f);
    static inline Color skyHorizon = Color(0.7f, 0.8f, 0.9f, 1.f);
    static inline Color skyGround = Color(0.42f, 0.44f, 0.4f, 1.f);
    static inline Color skyTint = Color::White();  // multiplies the sky ("_Color" of the sky)
    // Used when the scene has no enabled directional light.
    static inline Vec3 sunDirection = Vec3(0.3f, -0.8f, 0.5f);  // the way the light travels
    static inline Color sunColor = Color(1.f, 0.96f, 0.88f, 1.f);
    static inline float sunIntensity = 1.f;
    // A cloud layer drifting over the sky: a tiling texture (cover in alpha) by name, empty
    // for a clear sky; how strongly it covers (0..1), its scale (tiles per unit of the
    // sky plane) and its drift in tiles per second.
    // How much of the sea's look is drawn (RenderDevice::SetWaterDetail): 0 or 1; set by
    // the quality levels, not by scenes.
    static inline int waterDetail = 1;
    // A ground grain texture over the terrain's colours ("terrainDetail" in a scene's render
    // settings). Off by default: on the software renderer it costs a fifth of the frame.
    static inline bool terrainDetail = false;
    static inline std::string clouds;
    static inline float cloudCover = 0.8f;
    static inline float cloudScale = 0.35f;
    static inline Vec2 cloudWind = Vec2(0.004f, 0.0015f);

    static void Reset();
    // Reads a "render" settings block; unknown or malformed keys are logged and skipped.
    static void Apply(const nlohmann::json& render);
};

}  // namespace wf
