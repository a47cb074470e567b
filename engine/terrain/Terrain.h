#pragma once
// Heightmap terrain. The object's position is the terrain's corner (minimum x and z); the
// terrain spans size.x by size.z metres and heights go from 0 to size.y above the object.
// Heights come from a generator described in data (noise plus shaped features: hills,
// mountains, flats, basins, roads) or are set from code.
//
// The renderer draws it in chunks, physics builds a heightfield collider from it.
// Call EnsureGenerated() before reading `heights` directly.
#include <vector>
#include <nlohmann/json.hpp>
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {

class Terrain : public Component {
public:
    Vec3 size{1000.f, 200.f, 1000.f};
    int resolution = 257;             // samples per side
    std::vector<float> heights;       // resolution * resolution, row-major (z, then x), metres

    // Generator.
    int seed = 1;
    float baseHeight = 10.f;          // metres
    float noiseAmplitude = 20.f;      // metres
    float noiseScale = 400.f;         // metres per noise period of the first octave
    int octaves = 4;
    // [{ "kind": "hill"|"mountain"|"basin"|"flat"|"road"|"ridge"|"tint", ... }]  see Terrain.cpp
    nlohmann::json features = nlohmann::json::array();
    // Asset files whose "features" lists are applied after `features` (map layouts).
    std::vector<std::string> featureFiles;

    // Colours by height and slope, for the renderer's vertex colours.
    Color grassColor{0.33f, 0.55f, 0.22f, 1};
    Color dryColor{0.55f, 0.58f, 0.30f, 1};
    Color rockColor{0.45f, 0.42f, 0.38f, 1};
    Color snowColor{0.95f, 0.95f, 0.97f, 1};
    Color sandColor{0.80f, 0.75f, 0.55f, 1};
    float sandHeight = 2.5f;          // below this (above the object) the ground is sand
    float snowHeight = 300.f;
    float waterLevel = 0.f;           // relative to the terrain object

    // Detail settings the quality levels change (the renderer reads the ones it uses).
    float heightmapPixelError = 100.f;  // larger: coarser distant chunks
    float basemapDistance = 750.f;
    float treeDistance = 1250.f;
    float treeBillboardDistance = 30.f;
    float treeCrossFadeLength = 15.f;
    float detailObjectDensity = 0.f;
    float detailObjectDistance = 0.f;

    static void Reflect(TypeBuilder<Terrain>& t);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The first enabled terrain of the scene (nullptr when none).
    static Terrain* activeTerrain();
    static const std::vector<Terrain*>& activeTerrains();

    void EnsureGenerated();
    void Generate();
    void SetHeights(std::vector<float> h, int resolution);
    // Height of the ground under a world position, relative to the terrain object's y
    // (add transform()->position().y for a world height). Outside: nearest edge.
    float SampleHeight(Vec3 worldPos);
    float WorldHeight(float x, float z) { return SampleHeight({x, 0, z}) + transform()->position().y; }
    // Height at grid sample (ix, iz), clamped to the grid.
    float HeightAt(int ix, int iz) const;
    Vec3 NormalAt(float worldX, float worldZ);
    Color ColorAt(float worldX, float worldZ);
    float spacing() const { return resolution > 1 ? size.x / float(resolution - 1) : size.x; }
    uint64_t heightsVersion() const { return heightsVersion_; }

private:
    // Ground colour painted over a round area (forest floors): full inside radius - blend,
    // fading out to nothing at radius, broken up by noise so no rim shows.
    struct Tint {
        Vec2 center{0.f};
        float radius = 100.f, blend = 50.f, strength = 1.f;
        Color color;
    };
    std::vector<Tint> tints_;
    bool generated_ = false;
    uint64_t heightsVersion_ = 0;
};

}  // namespace wf
