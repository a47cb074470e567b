#pragma once
// The radar: a small disc with a turning sweep beam. Objects carrying a TrackedObject show as
// blips of five shapes; in the realistic mode a blip is placed when the beam passes its
// bearing, flashes (stretched for a tenth of a second) and fades until the next sweep.
// playerRadar turns the radar into a proximity sensor: the nearer the target, the shorter the
// sweep period and the more often it beeps.
//
// Tracked objects may register from anywhere at any time: the two pending lists are shared
// class-wide and each is guarded by its own lock; the radar drains them once per frame.
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace wf {
class AudioSource;
class Renderer;
}
class TrackedObject;
class playerRadar;

enum class BlipTypes { Dot = 0, Diamond = 1, X = 2, Square = 3, Triangle = 4 };
enum class RadarModes { Realistic = 0, Realtime = 1 };

class BlipController : public wf::Component {
public:
    wf::Ptr<TrackedObject> trackedObject;
    bool stretcherEnabled = false;
    float stretchTimer = 0.f;
    bool enableOpacityChange = false;
    float opacityTimer = 0.f;
    wf::Vec3 blipScale{1.f};

    // Stretched to (2, 1, 1), fully opaque, and the tenth-of-a-second stretch begins.
    void EnableStretcher();
    void SetOpacityChange(bool b) { enableOpacityChange = b; }
    void setTrackedObject(TrackedObject* t);
    // Colour of the blip's sprites (the renderers of the blip and its children).
    void SetColor(wf::Color c);
    float Alpha() const;

    void Update() override;
    static void Reflect(wf::TypeBuilder<BlipController>& t);

private:
    void SetAlpha(float a);
};

// Marks an object to show on every radar.
class TrackedObject : public wf::Component {
public:
    int BlipType = int(BlipTypes::Dot);
    float BlipSize = 1.f;
    bool OverrideBlipColor = false;
    wf::Color OverrideColor{0.f, 1.f, 0.f, 1.f};

    void TrackObject();
    void DoNotTrackObject();

    void Start() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<TrackedObject>& t);
};

class RadarController : public wf::Component {
public:
    struct BlipContainer {
        wf::Ptr<TrackedObject> trackedObject;
        const TrackedObject* key = nullptr;  // identity, valid after the object is gone
        wf::Ptr<BlipController> blip;
        bool dirty = false;
    };

    bool copterradar = false;
    wf::Ptr<playerRadar> radaro;
    wf::Ptr<wf::Transform> RadarCenter;
    float BeamSpeed = 5.f;
    float RadarSpeed = 1.f;
    float nowspeed = 0.f;
    float RadarRange = 40.f;
    wf::Color DefaultBlipColor{0.f, 1.f, 0.f, 1.f};
    bool FixedRadarRotation = true;
    int RadarMode = int(RadarModes::Realistic);
    // Blip templates in the order Dot, Diamond, X, Square, Triangle.
    std::string BlipDot = "radar/BlipDot";
    std::string BlipDiamond = "radar/BlipDiamond";
    std::string BlipX = "radar/BlipX";
    std::string BlipSquare = "radar/BlipSquare";
    std::string BlipTriangle = "radar/BlipTriangle";
    bool BlipOpacityChange = true;
    wf::Ptr<wf::Transform> Beam;
    // Where the disc sits in front of the camera when it is carried by it (local position and
    // scale); a zero scale leaves the radar where the scene put it.
    wf::Vec3 cameraOffset{0.f};
    float cameraScale = 0.f;
    std::vector<BlipContainer> trackedObjects;

    static void RegisterTrackedObject(TrackedObject* t);
    static void UnregisterTrackedObject(TrackedObject* t);
    // Empties both pending lists (a new radar starts from none).
    static void ClearPending();
    static size_t PendingCount();

    // The bearing on the display, degrees in [0, 360), of a blip at display position p.
    static float Bearing(wf::Vec2 p);
    // The beam's current local angle about the display axis, degrees in [0, 360).
    float BeamAngle() const;
    const BlipContainer* ContainerOf(const TrackedObject* t) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<RadarController>& t);

private:
    void ApplyPending();
    void RemoveBlipOf(const TrackedObject* t);
    std::string TemplateFor(int type) const;
    float beamAngle_ = 0.f;

    static std::mutex trackLock_, stopLock_;
    // Pending objects to track are held weakly (one may die before the radar sees it); the
    // stop list keeps identities only.
    static std::unique_ptr<std::vector<wf::Ptr<TrackedObject>>> objectsToTrack_;
    static std::unique_ptr<std::vector<const TrackedObject*>> objectsToStopTracking_;
};

// Proximity sensor: the sweep period follows the distance between the camera and the target.
class playerRadar : public wf::Component {
public:
    wf::Ptr<wf::Transform> copter;  // "Main Camera"
    wf::Ptr<wf::Transform> car;     // the target
    float dist = 0.f;
    float maxdist = 40.f;
    wf::Ptr<RadarController> radar;
    float maxblip = 2.f;
    float minblip = 0.25f;
    float blip = 2.f;
    wf::Ptr<wf::AudioSource> sfx;
    bool complete = false;
    int beeps = 0;  // beeps sounded, for traces

    void sfxRadar();
    // The sweep period at a distance (clamped to the radar's range).
    static float Period(float distance, float maxdist, float maxblip, float minblip);

    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<playerRadar>& t);
};
