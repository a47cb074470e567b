#pragma once
// Materials: main colour with alpha, emission, flags, and named texture properties with
// their own offset and scale. The names the scenes animate are "_MainTex" (the main
// texture), "_DistortTex" (distorts the main texture's coordinates, for heat haze and
// water) and "_RefractionLayer" (a second layer blended over the main one). Colours go by
// name too: "_Color" / "_TintColor" are the main colour, "_EmissionColor" the emission;
// any other name is stored for shaders that read it.
#include <map>
#include <memory>
#include <string>
#include <nlohmann/json.hpp>
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace wf {

class Material {
public:
    struct TextureProperty {
        std::shared_ptr<Texture> texture;
        Vec2 offset{0.f};
        Vec2 scale{1.f};
    };

    std::string name;
    Color color = Color::White();
    Color emission = Color(0, 0, 0, 1);
    bool unlit = false;
    bool transparent = false;
    bool additive = false;  // transparent with additive blending (glows, sparks, fire)
    bool doubleSided = false;
    bool vertexColors = false;
    // Sea surface: "_MainTex" holds wave normals (foam in alpha) scrolled over the world's
    // XZ plane at textureScale tiles per metre; the colour is the deep water's, its alpha
    // the opacity far from the shore. Depth tint and shore foam come from the terrain.
    bool water = false;
    // Texture coordinates in metres along the surface (u around the object, v up from its
    // base) times textureScale, whatever the object's size: windows on walls of any width.
    bool metricUV = false;
    float alphaCutoff = 0.f;  // > 0: pixels whose alpha is below it are dropped (foliage)
    float distortion = 0.05f;  // strength of "_DistortTex"
    int renderQueue = 0;       // extra ordering among transparent materials (higher draws later)

    // Texture properties by name ("_MainTex" is created on first use).
    void SetTexture(const std::string& prop, std::shared_ptr<Texture> tex);
    std::shared_ptr<Texture> GetTexture(const std::string& prop) const;
    void SetTextureOffset(const std::string& prop, Vec2 offset);
    Vec2 GetTextureOffset(const std::string& prop) const;
    void SetTextureScale(const std::string& prop, Vec2 scale);
    Vec2 GetTextureScale(const std::string& prop) const;
    bool HasProperty(const std::string& prop) const;
    const TextureProperty* FindTextureProperty(const std::string& prop) const;

    void SetColor(const std::string& prop, Color c);
    Color GetColor(const std::string& prop) const;
    void SetFloat(const std::string& prop, float v);
    float GetFloat(const std::string& prop, float def = 0.f) const;

    // The main texture and its placement (same as the "_MainTex" property).
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
    Vec2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(Vec2 v) { SetTextureOffset("_MainTex", v); }
    Vec2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(Vec2 v) { SetTextureScale("_MainTex", v); }

    bool isTransparent() const { return transparent || additive || color.a < 0.999f; }
    std::shared_ptr<Material> Clone() const;

    const std::map<std::string, TextureProperty>& textures() const { return textures_; }

    // A material shared by name: assets/materials/<name>.json when it exists, else an
    // empty white material registered under that name on first use.
    static std::shared_ptr<Material> Shared(const std::string& name);
    // Reads the material keys of a JSON object (the same keys a MeshRenderer takes).
    void ReadJson(const nlohmann::json& j);

private:
    std::map<std::string, TextureProperty> textures_;
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
};

}  // namespace wf
