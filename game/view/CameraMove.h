#pragma once
// Follow camera of the player helicopter ("Main Camera"): stays behind and above it with
// damped heading and height, can be dragged around it and springs back, pulls in when ground
// or water comes between, can aim at a second target, and can be detached for scripted shots
// with a white fade.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace wf { class Camera; class Texture; }

class CameraMove : public wf::Component {
public:
    float DistanceDefault = 9.f;
    float AngleDefault = 19.f;
    float UpDefault = 3.f;
    float RightDefault = 0.f;
    float minAngle = -22.f;
    bool DynamicCam = true;
    float heightDamping = 0.1f;
    float rotationDamping = 0.13f;
    wf::Ptr<wf::Transform> target, target2;
    bool isTarget2 = false, isTarget2Seted = false;
    float waitTimeSet = 0.f;
    float smooth = 5.f;
    float distance = 9.f;
    float dezoom = 2.5f;
    float radiusCam = 0.6f;
    float currentDistance = 9.f;
    wf::Vec3 normalCam{0.f};
    int layerMask = 528;  // water (4) and ground (9)
    wf::Quat currentRotation{1, 0, 0, 0}, kote{1, 0, 0, 0};
    wf::Vec3 direction{0.f}, newDirection{0.f};
    wf::Vec3 backwardUp{0.f, 0.f, -1.f};
    wf::Vec3 rotateView{0.f, -110.f, 0.f};
    bool isRetourAngleNormal = true;
    bool isRotation = true;
    wf::Vec3 velocity{0.f};
    wf::Ptr<wf::Transform> myAircraft;
    wf::Vec3 targetPosition{0.f};
    float distanceFromheli = 9.f;
    float hitDistance = 0.f;  // last obstruction hit
    wf::Vec3 hitPoint{0.f};
    int ModeAngle = 0;
    wf::Res<wf::Texture> fadeTexture;  // full-screen image of the white fade (white when none)
    float currentHeight = 0.f, currentRotationAngle = 0.f;
    bool isFollowPitch = false;
    bool isDecroching = false;
    wf::Vec3 decrochePos{0.f}, decrocheView{0.f}, decrocheDir{0.f};
    float timeFade = 0.f;
    float cameraFreeRefreshDist = 0.f;
    wf::Vec3 cameraFreePos{0.f};
    bool playZoom = false, playDeZoom = false;

    void setRotate(wf::Vec3 rotate);
    void setResetView(bool b) { isRetourAngleNormal = b; }
    void SetAngle(float angleY);
    void setTarget2(bool chase);
    void DecrocheAndGo(wf::Vec3 pos, wf::Vec3 view, wf::Vec3 Direction);
    void StopDecroche(bool fade);
    void ChangeAngleCam(int mode);
    // Scene-control entry points (methods callable by name take no arguments).
    void ChangeAngleCam0() { ChangeAngleCam(0); }
    void ChangeAngleCam1() { ChangeAngleCam(1); }
    void ChangeAngleCam2() { ChangeAngleCam(2); }

    // Current alpha of the white fade (sin of its phase), 0 when none.
    float FadeAlpha() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnGUI() override;

    static void Reflect(wf::TypeBuilder<CameraMove>& t);

private:
    wf::Ptr<wf::Camera> cam;
    static wf::Vec3 BackwardUpFor(float angleDeg);
    void Follow(float dt);
    float AircraftClearance(wf::Vec3 dir);
    void KeepClearOfAircraft(wf::Vec3& dir, float& dist);
    void KeepClearAlongRay(wf::Vec3& dir, float& dist);
    bool TouchesAircraft(wf::Vec3 at) const;
    void PickFreeCameraPosition();
    static bool TrafficInMission();
};
