#pragma once
// The level map behind the map button: a small corner map that grows to a full-screen map of
// the 3000 m square around the world origin, with the mission start markers (their stars
// won) and the helicopter. GenerateMap is the development tool that paints the marker
// positions into a picture.
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"

namespace wf {
class Texture;
}
class GuiButtonRect;
class StartMission;

class MapGui : public wf::Component {
public:
    wf::Res<wf::Texture> txtMap, txtPlayer, txtLevel, txtStarOn, txtStarOff;
    float Speed = 10.f;
    float ZoomMiniMap = 0.3f;
    float ZoomMiniMapDIV2 = 0.15f;
    wf::Rect rectMap{0, 0, 0, 0}, rectMiniLevel{0, 0, 0, 0}, rectMiniPlayer{0, 0, 0, 0}, rectMiniMap{0, 0, 0, 0};
    float wMiniMap = 0.f, wWholeMap = 0.f, wFrom = 0.f, currentW = 0.f;
    float wMiniPlayer = 0.f, wWholePlayer = 0.f, wWholeLevel = 0.f, wStar = 0.f;
    wf::Vec2 centerPlayer{0.f};
    int Step = 0;  // 0 idle, 1 opening, 2 closing, 3 open
    float timeStep = 0.f;
    float ratioMap2D3D = 0.f;
    bool initFont = false;
    wf::Ptr<wf::Transform> playerPosition;
    std::vector<wf::Ptr<StartMission>> allLevelPositions;
    wf::Ptr<wf::Component> manageMission;
    wf::Ptr<GuiButtonRect> myButton;
    bool isActive = true;
    int mapN = 1;
    wf::Ptr<wf::GameObject> garageButton;
    // The full map's side on screens where the corner button has no size (a share of the
    // screen height).
    float wholeMapScreenShare = 0.9f;

    void StartMe();
    void wholemapShow();
    void wholemapHide();
    // A world x or z coordinate on the full map (pixels from the map's corner).
    float MapCoord(float v) const { return ratioMap2D3D * v + wWholeMap / 2.f; }

    void Awake() override;
    void Update() override;
    void OnGUI() override;
    static void Reflect(wf::TypeBuilder<MapGui>& t);

private:
    void Begin(int step);
    void FindMarkers();
};

class GenerateMap : public wf::Component {
public:
    int sizePNG = 512;
    float ratioMap2D3D = 0.f;
    std::vector<wf::Vec2> positions;  // marker x, z
    std::shared_ptr<wf::Texture> texture;
    std::string outputPath;  // empty: "Minimap.png" in the profile folder

    // The markers' picture: a red five-pixel cross per marker on a transparent square.
    static std::shared_ptr<wf::Texture> Paint(const std::vector<wf::Vec2>& markers, int size);
    // Writes a texture as PNG, every error checked; false (and a logged error) on failure.
    static bool WritePng(const wf::Texture& t, const std::string& path);
    // The marker positions under "Missions".
    void Collect();
    bool Generate();
    void GenerateNow() { Generate(); }

    void Awake() override;
    void OnGUI() override;
    static void Reflect(wf::TypeBuilder<GenerateMap>& t);
};
