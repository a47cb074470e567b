#pragma once
// Builds the scenery of a flight map from its layout file (assets/world/<map>.json): roads,
// bridges, the town and villages, forests, pads, harbour and landmark props, the named
// places that missions use, and the hidden bonus-star spots. The same file's "features"
// shape the terrain (the Terrain component lists it in its featureFiles).
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "engine/core/Reflect.h"

namespace wf {
class Foliage;
class Mesh;
class Terrain;
}

class MapBuilder : public wf::Component {
public:
    std::string layout = "world/map1.json";
    int seed = 1;
    // Scales the number of trees (quality levels may lower it).
    float treeDensity = 1.f;

    static void Reflect(wf::TypeBuilder<MapBuilder>& t);
    void Awake() override;

    // World positions of the named mission places and bonus-star spots of the last build.
    const nlohmann::json& places() const { return places_; }
    int builtObjects() const { return built_; }

    // Centre line and width of every road surface built (map roads and town streets), in
    // build order; the traffic network generator lays its lanes along them.
    struct RoadLine {
        std::string name;
        std::vector<wf::Vec2> points;  // x, z
        float width = 10.f;
    };
    const std::vector<RoadLine>& roadLines() const { return roadLines_; }

    // Ground height (world y) under x, z: terrain or the water surface, whichever is higher.
    float GroundY(float x, float z) const;

    // The surface of a road along its centre line: a strip `width` wide sampled every few
    // metres, mitred at the bends so it has neither steps nor gaps, each edge laid `lift`
    // above `ground` (world y at x, z), with round ends that close junctions; left out where
    // the ground is under `waterY` (bridges cross there). UV: u across (0 left, 1 right), v
    // along in tiles of kRoadTile metres. Within the `mouths` (from, to: metres along the
    // centre line, where another road joins) u keeps clear of the edge lines, so they break
    // there while the centre line runs on. Null when there is no dry stretch.
    static constexpr float kRoadTile = 12.f;
    static constexpr float kMouthU0 = 0.11f, kMouthU1 = 0.89f;
    static std::shared_ptr<wf::Mesh> RoadMesh(const std::vector<wf::Vec2>& centre, float width, float lift,
                                              const std::function<float(float, float)>& ground, float waterY,
                                              const std::vector<wf::Vec2>& mouths = {});

private:
    wf::GameObject* Part(wf::GameObject* parent, const std::string& name, wf::Vec3 localPos, wf::Vec3 size,
                         const std::string& shape, wf::Color color, wf::Vec3 localEuler = {0, 0, 0},
                         int segments = 12, const nlohmann::json& look = nullptr);
    void AddBox(wf::GameObject* go, wf::Vec3 size, int layer, wf::Vec3 center = {0, 0, 0});
    void BuildRoad(const nlohmann::json& road, wf::GameObject* parent);
    void LayRoads();
    void BuildBridge(const nlohmann::json& b, wf::GameObject* parent);
    void BuildTown(const nlohmann::json& t, wf::GameObject* parent);
    void BuildHouse(wf::GameObject* parent, wf::Vec3 pos, float yaw, wf::Vec3 size, wf::Color wall, wf::Color roof);
    void BuildForest(const nlohmann::json& f, wf::GameObject* parent);
    void BuildTree(wf::GameObject* parent, wf::Vec3 pos, float height, bool pine, float width, float yaw, float tint,
                   float rank);
    bool InClearing(wf::Vec2 p) const;
    void BuildPad(const nlohmann::json& p, wf::GameObject* parent);
    void BuildProp(const nlohmann::json& p, wf::GameObject* parent);
    bool NearRoad(float x, float z, float margin) const;

    wf::Terrain* terrain_ = nullptr;
    wf::Foliage* foliage_ = nullptr;
    struct Clearing {
        wf::Vec2 at;
        float radius;
    };
    std::vector<Clearing> clearings_;
    float waterY_ = 0.f;
    std::vector<std::vector<wf::Vec2>> roads_;
    std::vector<float> roadWidths_;
    std::vector<RoadLine> roadLines_;
    struct PendingRoad {
        wf::Ptr<wf::GameObject> road;
        size_t line;
        wf::Color asphalt;
    };
    std::vector<PendingRoad> pendingRoads_;
    nlohmann::json places_ = nlohmann::json::object();
    int built_ = 0;
};
