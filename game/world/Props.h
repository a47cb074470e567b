/*
 * Declares components that mostly run on their own once attached to an object, with their settings
 * in public fields beside their running state. Reflect lists the fields that data may set;
 * counters, phases and cached values are left out and start from the defaults given here. A few
 * classes also wait for calls from outside: BillboardOne changes only when one of its setters is
 * called, RotateYMenu is told which car to turn, and TerrainHeight1 answers height queries.
 */
#pragma once
// Small components that make scenery and menu objects move or look alive: texture
// scrollers, spinners and swingers, billboards, a detail swapper, props that wake up when
// the helicopter touches them, self-destroying props and terrain settings.
#include <string>
#include <vector>
#include "engine/core/Reflect.h"

namespace wf {
class Renderer;
class Texture;
class Camera;
class Terrain;
class Rigidbody;
}  // namespace wf

class randomTexture : public wf::Component {
public:
    // With no renderer or an empty img list the material keeps the texture it already has.
    wf::Ptr<wf::Renderer> rend;
    std::vector<wf::Res<wf::Texture>> img;
    static void Reflect(wf::TypeBuilder<randomTexture>& t);
    void Start() override;
};

class Red_UVScroller : public wf::Component {
public:
    int targetMaterialSlot = 0;
    // Offset added per second, where 1 is one full texture repeat: at 0.5 the picture returns to
    // its start every two seconds.
    float speedY = 0.5f, speedX = 0.f;
    // Offset accumulated since the component was last enabled.
    float timeWentX = 0.f, timeWentY = 0.f;
    wf::Ptr<wf::Renderer> rend;
    static void Reflect(wf::TypeBuilder<Red_UVScroller>& t);
    void Awake() override;
    void OnEnable() override;
    void Update() override;

protected:
    // Names of the shader textures that scroll together. A subclass overrides this to scroll
    // others; Apply asks for the list on each call, so it may be called every frame.
    virtual std::vector<const char*> Properties() const { return {"_MainTex"}; }
    void Apply(wf::Vec2 offset);
};

// The same scroll applied to the refraction shader's two layers.
class Red_UVScroller_refr : public Red_UVScroller {
public:
    // Takes over the base class's fields, so slot and speeds are set in the same way for both
    // scrollers.
    static void Reflect(wf::TypeBuilder<Red_UVScroller_refr>& t) { t.Base<Red_UVScroller>(); }

protected:
    std::vector<const char*> Properties() const override { return {"_DistortTex", "_RefractionLayer"}; }
};

class TextureAnimatorLac : public wf::Component {
public:
    // Speed is in radians per second and Amplitude in texture offset. curCount holds the phase of
    // each axis and curPos the offset last computed from it; the axes run independently, so
    // different speeds give a wandering path.
    wf::Vec2 Speed{0.f}, Amplitude{0.f}, curPos{0.f}, curCount{0.f};
    int frameSkip = 0, frameCounter = 0;
    static void Reflect(wf::TypeBuilder<TextureAnimatorLac>& t);
    void Start() override;
    void Update() override;

private:
    wf::Ptr<wf::Renderer> rend_;
};

class RotateObjectAround : public wf::Component {
public:
    float SensitivityX = 2.f;
    wf::Ptr<wf::Transform> RotateObject;
    // True from the press of mouse button 0 until its release, wherever on the screen the press
    // happened.
    bool ButtonDown = false;
    static void Reflect(wf::TypeBuilder<RotateObjectAround>& t);
    void Update() override;
    // Changes only how strongly dragging turns the object; the idle turn keeps its speed.
    void RotateSlider(float RotateSpeed) { SensitivityX = RotateSpeed; }
};

class RotateY : public wf::Component {
public:
    float rotationSpeedInit = 400.f;
    wf::Vec3 rotation{0.f};
    static void Reflect(wf::TypeBuilder<RotateY>& t);
    void Start() override;
    void Update() override;
};

class RotateYMenu : public wf::Component {
public:
    float rotationSpeedInit = 30.f;
    // thisTransform is the one being turned. It can be set from data as the initial choice, and
    // SetCarActive then replaces it with one of the three cars.
    wf::Ptr<wf::Transform> Car1, Car2, Car3, thisTransform;
    wf::Vec3 rotation{0.f};
    static void Reflect(wf::TypeBuilder<RotateYMenu>& t);
    void Start() override;
    void Update() override;
    void SetCarActive(int i);
};

class Rotatewh : public wf::Component {
public:
    // Source whose world angles are copied each frame; while it is unset the object keeps its own
    // rotation.
    wf::Ptr<wf::Transform> wh;
    static void Reflect(wf::TypeBuilder<Rotatewh>& t);
    void Update() override;
};

class SinRotate : public wf::Component {
public:
    // HzX is in radians per second, not cycles: at 1 a full swing takes about 6.28 seconds. DistX
    // is the largest deviation to either side of Init, and timeX is the current phase.
    float timeX = 0.f, HzX = 1.f, DistX = 45.f, Init = 0.f;
    static void Reflect(wf::TypeBuilder<SinRotate>& t);
    void Start() override;
    void Update() override;
};

class Muehlenrad : public wf::Component {
public:
    static void Reflect(wf::TypeBuilder<Muehlenrad>&) {}
    void Update() override;
};

class copyRotation : public wf::Component {
public:
    wf::Ptr<wf::Transform> tr;
    static void Reflect(wf::TypeBuilder<copyRotation>& t);
    void Update() override;
};

class changeZ : public wf::Component {
public:
    static void Reflect(wf::TypeBuilder<changeZ>&) {}
    void Start() override;
};

class BillboardLook : public wf::Component {
public:
    wf::Ptr<wf::Camera> m_Camera;
    static void Reflect(wf::TypeBuilder<BillboardLook>& t);
    void Awake() override;
    void Update() override;
};

class BillboardOne : public wf::Component {
public:
    wf::Ptr<wf::GameObject> theMesh, theBB;
    // 0 shows the mesh, 1 the billboard and 2 neither. The initial -1 matches none of them, so the
    // first setter call always takes effect.
    int currentState = -1;
    static void Reflect(wf::TypeBuilder<BillboardOne>& t);
    void SetMESH();
    void SetBB();
    void SetNO();
};

class AddGravity : public wf::Component {
public:
    static void Reflect(wf::TypeBuilder<AddGravity>&) {}
    void FixedUpdate() override;
};

class BeginKine : public wf::Component {
public:
    static void Reflect(wf::TypeBuilder<BeginKine>&) {}
    void OnCollisionEnter(const wf::Collision& c) override;
};

class DestroyTime : public wf::Component {
public:
    // Seconds from creation to removal; Awake reads it, so a later change has no effect.
    float timeDestroy = 3.f;
    static void Reflect(wf::TypeBuilder<DestroyTime>& t);
    void Awake() override;
};

class TerrainDetail : public wf::Component {
public:
    int heightmapMaximumLOD = 0;
    float heightmapPixelError = 5.f;
    float basemapDistance = 5000.f;
    bool castShadows = false;
    // Switches trees and detail objects together; the terrain surface itself does not depend on
    // it.
    bool draw = true;
    float treeDistance = 20000.f;
    float detailObjectDistance = 250.f;
    float detailObjectDensity = 1.f;
    float treeBillboardDistance = 200.f;
    float treeCrossFadeLength = 50.f;
    int treeMaximumFullLODCount = 50;
    static void Reflect(wf::TypeBuilder<TerrainDetail>& t);
    void Awake() override;
};

// Stands its object on the ground (terrain or water surface) plus `height`, when created:
// scene data gives x and z only.
class SnapToGround : public wf::Component {
public:
    // Added on top of whichever surface is higher, so over water it counts from the water surface.
    float height = 0.f;
    static void Reflect(wf::TypeBuilder<SnapToGround>& t);
    void Awake() override;
};

class TerrainHeight1 : public wf::Component {
public:
    wf::Ptr<wf::GameObject> TerrainParent;
    // terrains and terrainRects run in parallel: entry i of one belongs to entry i of the other,
    // so both must be changed together.
    std::vector<wf::Ptr<wf::Transform>> terrains;
    std::vector<wf::Rect> terrainRects;
    wf::Ptr<wf::Transform> cube;
    static void Reflect(wf::TypeBuilder<TerrainHeight1>& t);
    void Awake() override;
    void Update() override;
    // Looks only at x and z, so the height of the position does not matter. Returns null outside
    // the tiles, and before Awake has filled the lists.
    wf::Terrain* GetTerrainTile(wf::Vec3 position);
    float GetTerrainHeight(wf::Vec3 position);
};
