#pragma once
// Capture missions: keep the target in view and close until the capture gauge fills from 0 to
// 100; the time it took grades the mission (shorter is better) and the capture wins at once.
//  - ChaseMission1: the night search. Reach the search area (DockerBslow2), then sweep the
//    helicopter's searchlight until its beam (checkSpotlight) touches the hidden target; from
//    then on the gauge fills without pause.
//  - ChaseMission: a fleeing car; the gauge fills while the camera is close to its marker and
//    falls twice as fast when it is not.
//  - RadarMission: the same with a vehicle found on a radar display.
// No camera intro, no end pad, no collectible stars; only a crash loses them.
#include <string>

#include "engine/core/Math.h"
#include "game/missions/MissionMain.h"

class CarAIControlLighto;
class captureTargeto;
namespace wf {
class AudioSource;
class Camera;
class Light;
class Renderer;
class UIText;
}  // namespace wf

// What the three capture kinds share: the clock, the capture marker, the on-screen target
// frame and the grading of the capture time.
class CaptureMissionBase : public MissionMain {
public:
    float mytime = 0.f;
    bool isFinnished = false;
    float speedAdd = 10.f;  // gauge points per second
    float distance = 0.f;
    wf::Ptr<wf::GameObject> targetUI;
    wf::Ptr<wf::UIText> distanceText;
    wf::Ptr<wf::GameObject> capturingText;
    wf::Ptr<captureTargeto> capture;
    wf::Ptr<wf::Renderer> bodyFix;
    wf::Ptr<wf::AudioSource> audioOk;
    wf::Ptr<wf::Camera> playerCamera;

    // Hides the capture marker, grades the capture time and wins the mission.
    void missionFin();
    // Stars of a capture time: the time is cut to whole seconds, then 3 within star3, 2 within
    // star2, else 1.
    static int CaptureStars(float seconds, float star3, float star2);

    static void Reflect(wf::TypeBuilder<CaptureMissionBase>& t);

protected:
    void FindCamera();
    // The renderer is shown and in front of the camera, inside the picture.
    bool OnScreen(const wf::Renderer* r) const;
    void ShowCaptureMarker(bool show);
    void PlayOkLater();
    void CountTime();

public:
    void PlayOk();
};

class ChaseMission1 : public CaptureMissionBase {
public:
    // The capture gauge (0 to 100 and more) and whether the searchlight has found the target;
    // read by the mission text writer.
    static float chasingProgress;
    static bool isCHASING;

    bool waypointPathed = false;
    wf::Ptr<wf::Transform> placeFind;
    wf::Ptr<wf::Transform> goalCapture;
    wf::Ptr<wf::GameObject> targetobj;
    wf::Ptr<wf::Renderer> fix2;
    bool isNightVision = false;
    bool isCowFind = false;
    wf::Color fogColor{0.02f, 0.03f, 0.06f, 1.f};
    float fogDensity = 0.006f;
    wf::Color ambientColor{0.05f, 0.06f, 0.1f, 1.f};
    wf::Color nightSky{0.06f, 0.07f, 0.14f, 1.f};  // tint of the sky dome at night
    wf::Ptr<wf::Transform> spotlighto;
    wf::Ptr<wf::Light> direct;

    void nextFind();
    void chasing();

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<ChaseMission1>& t);
};

class ChaseMission : public CaptureMissionBase {
public:
    static float chasingProgress;
    static bool isCHASING;

    float minDistance = 30.f;
    float sirenDist = 150.f;
    wf::Ptr<CarAIControlLighto> aicar;
    wf::Ptr<wf::AudioSource> siren;

    void chasing();

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<ChaseMission>& t);

private:
    float lastDistance_ = 1e9f;
};

class RadarMission : public CaptureMissionBase {
public:
    static float chasingProgress;
    static bool isCHASING;

    float minDistance = 30.f;
    wf::Ptr<wf::GameObject> Radar;

    void chasing();

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<RadarMission>& t);
};

// The search area of the night search: the helicopter entering it reaches the area (every
// time: the instruction is repeated).
class DockerBslow2 : public wf::Component {
public:
    wf::Ptr<ChaseMission1> myMission;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<DockerBslow2>& t);
};

// On the searchlight's beam (a trigger shaped like the light cone): a collider tagged
// "spotTarget" entering it is found.
class checkSpotlight : public wf::Component {
public:
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<checkSpotlight>&) {}
};
