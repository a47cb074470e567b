#pragma once
// Graphics levels, the one-second scenery refresh, distance culling of scenery, per-layer
// render distances and the map's edge.
#include <string>
#include <vector>
#include "engine/core/Reflect.h"

namespace wf {
class Camera;
class Terrain;
class Rigidbody;
}  // namespace wf

// On the object "Fps": applies a quality level to the terrains and the camera and runs the
// refresh clock that the scenery culling follows.
class ManageQuality : public wf::Component {
public:
    float refreshObjectQualityHZ = 1.f;
    float InitQuality = 1.f;
    bool Anisotropic = false;
    // Per level fast / normal / high.
    wf::Vec3 PixelError_C{200, 100, 50};
    wf::Vec3 BaseMapDistance_C{700, 750, 800};
    wf::Vec3 GrassDistance_C{0, 0, 150};
    wf::Vec3 CameraDistance_C{1500, 2500, 2500};
    wf::Vec3 ObjectDistance_C{300, 500, 550};
    // The 3D view's resolution as a fraction of the window's (the HUD stays sharp).
    wf::Vec3 RenderScale_C{0.6f, 0.8f, 1.f};
    // The most pixels of the 3D view in a window (large windows draw it at a lower scale;
    // 0: no limit): the pixels of 800 x 480 at the level's scale.
    wf::Vec3 RenderPixels_C{138240.f, 245760.f, 384000.f};
    // Values of the level in force.
    float PixelError = 0, BaseMapDistance = 0, TreeDistance = 0, TreeBillboard = 0, TreeFadeBillboard = 0,
          GrassDistance = 0, CameraDistance = 0, ObjectDistance = 0, RenderScale = 1, RenderPixels = 0;
    std::vector<wf::Terrain*> allTerrain;
    wf::Ptr<wf::Camera> mainCamera;

    static void Reflect(wf::TypeBuilder<ManageQuality>& t);
    void Awake() override;
    void Start() override;
    void Update() override;
    // i: 0 fast, 0.5 normal, 1 high; Config::Quality must hold the matching level.
    void SetQuality(float i);
};

struct LayerRenderLimitData {
    std::string LayerName;
    float RenderDistance = 0;
    void ReadJson(const nlohmann::json& j, wf::LoadContext& ctx);
    bool operator==(const LayerRenderLimitData&) const = default;
};

// On a camera: per-layer culling distances for the quality level.
class LimitRenderDistance : public wf::Component {
public:
    wf::Ptr<wf::Camera> SelfCamera;
    wf::Vec2 lowDist{300, 150}, normDist{500, 250}, highDist{700, 350};
    wf::Vec2 renderDist{0, 0};
    std::vector<LayerRenderLimitData> RenderLimitData;

    static void Reflect(wf::TypeBuilder<LimitRenderDistance>& t);
    void Awake() override;
    void ChangeValue();
};

// Markers: scenery switched on and off by distance from the camera.
class DistanceObject : public wf::Component {
public:
    static void Reflect(wf::TypeBuilder<DistanceObject>&) {}
};
class DistanceObjectMini : public wf::Component {
public:
    static void Reflect(wf::TypeBuilder<DistanceObjectMini>&) {}
};
class DistanceObjectMission : public wf::Component {
public:
    static void Reflect(wf::TypeBuilder<DistanceObjectMission>&) {}
};

class ManageObject : public wf::Component {
public:
    wf::Ptr<wf::Transform> player;
    std::vector<wf::Ptr<wf::GameObject>> allObjects, allObjectsMini, allObjectsMission;
    int objectTotal = 0, objectMiniTotal = 0, objectActive = 0, objectMiniActive = 0;

    static void Reflect(wf::TypeBuilder<ManageObject>& t);
    void Start() override;
    void Update() override;
    void Refresh();
    void Collect();
};

// On a scenery group: switches the group's objects with the helicopter's distance.
class ManageObjectDetail : public wf::Component {
public:
    float DistanceMult = 1.f;
    std::vector<wf::Ptr<wf::GameObject>> allActive;
    wf::Ptr<wf::Transform> player;
    wf::Ptr<wf::Transform> thisTransform;
    bool isActive = true;

    static void Reflect(wf::TypeBuilder<ManageObjectDetail>& t);
    void Awake() override;
    void Update() override;
};

// Shows `thisGameobject` (the edge warning) while the helicopter is beyond 1250 m.
class ManageLimit : public wf::Component {
public:
    wf::Ptr<wf::GameObject> thisGameobject;
    wf::Ptr<wf::Transform> player;
    bool isActive = true;

    static void Reflect(wf::TypeBuilder<ManageLimit>& t);
    void Update() override;
};

// A trigger volume at the map's edge that pushes the helicopter back in.
class RepousseLimite : public wf::Component {
public:
    int X = 0, Z = 0;
    float force = 20.f;
    bool activeRepousse = false;
    wf::Ptr<wf::Rigidbody> myPlayer;

    static void Reflect(wf::TypeBuilder<RepousseLimite>& t);
    void OnTriggerStay(wf::Collider* other) override;
    void FixedUpdate() override;
};

// Removes scenery the mobile build does not show.
class DetailShow : public wf::Component {
public:
    std::vector<wf::Ptr<wf::GameObject>> objects;
    static void Reflect(wf::TypeBuilder<DetailShow>& t);
    void Awake() override;
};
