#pragma once
// Firefighting: a water bucket hangs on its rope under the helicopter. Dipped into water it
// fills; the second button releases the water as a falling column, and every fire under the
// column burns out after its time under the water. Once every fire is out the end pad
// blinks. Two collectible stars grade the mission. The same component serves the forest
// fire, the village fire and the car accident; only the help texts differ.
//
// Content layout (written by tools/gen_fires):
//   Mission            CanadairMain, AudioSource (fire out / star)
//     AllFire/<fire>   CanadairFire + trigger box; children Flames (effect1), ColFire
//     Sling            the rope: FirstJoin (kinematic, at the hook), links, Bucket, Reach
//     SlowZone         SlowModeCanadair + trigger
//     Star1, Star2     CanadairStar
//     WaterMark        where the water is (a buoy)
//   EndMission, Beacon
#include <vector>

#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "game/missions/MissionMain.h"

class Bucket;
class CanadairFire;
namespace wf {
class ParticleSystem;
class AudioSource;
class Rigidbody;
}  // namespace wf

class CanadairMain : public MissionMain {
public:
    std::vector<wf::Ptr<CanadairFire>> allChildren;
    wf::Ptr<Bucket> myBucket;
    wf::Ptr<wf::GameObject> myBeacon;
    float FillwaterCL = 0.f;
    bool isVidange = false;
    int nbFireExtinguish = 0;
    bool isFinnished = false;
    bool StepIntro = true;
    bool SlowMode = false;
    float initSpeedHeli = 39.f;
    bool invokeOnce = false;
    bool isFireInVillage = false;
    bool isCarAccident = false;
    wf::Ptr<wf::ParticleSystem> WaterFall;
    wf::Ptr<wf::AudioSource> audioWaterfall;
    wf::Res<wf::Texture> JaugeWater, JaugeFill;
    wf::Rect rectTexture, rectTextureFill;
    float fillwaterMin = 0.f, fillwaterMax = 0.f;
    wf::Ptr<wf::Transform> CameraFirstPos;
    // The water inside the bucket, seen through its canvas: a column standing on the bucket's
    // floor, as tall as the bucket when full, hidden when empty.
    wf::Ptr<wf::Transform> waterLevel;
    float waterLevelHeight = 1.1f;

    // Fill and drain rates per second: an empty bucket fills in about 7.1 s, a full one
    // releases for 25 s.
    static constexpr float kFillRate = 0.14f;
    static constexpr float kDrainRate = 0.04f;
    static constexpr float kWaterfallVolume = 0.65f;

    void StartCameraIntro();
    void writeFire();
    void missionPREOK();
    void MissionOK();
    void SecondBT();
    void EnterSlowMode();
    void ExitSlowMode();
    void StopVidange();
    int fireCount() const { return int(allChildren.size()); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnGUI() override;
    static void Reflect(wf::TypeBuilder<CanadairMain>& t);

protected:
    int SecondButtonType() const override;
    void OnIntroEnd() override;

private:
    void CollectFires();
    void ShowWaterLevel();
};

// One fire. Its trigger volume meets the water column (layer 14) under the bucket; while
// water falls through it the fire loses life and is out after `timeToExtinguish` seconds.
class CanadairFire : public wf::Component {
public:
    float isLife = 1.f;
    float timeToExtinguish = 2.6f;
    bool isPlayerIn = false;
    wf::Ptr<wf::ParticleSystem> effect1;  // the flames
    wf::Ptr<wf::ParticleSystem> smoke;    // stops with the flames
    wf::Ptr<wf::GameObject> colfire;      // child "ColFire": light, crackle, glow
    wf::Ptr<CanadairMain> myMain;
    // Placed on the surface below (a roof, a car, the ground) when created.
    bool snapToSurface = true;

    void Extinguish();
    bool isOut() const { return isLife <= 0.f; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(wf::Collider* other) override;
    void OnTriggerExit(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<CanadairFire>& t);
};

// The bucket at the end of its rope. The rope is a chain of bodies on joints whose top,
// `firstJoin`, is kinematic and held at the hook under the helicopter every fixed step, so
// the bucket swings with the helicopter's moves. On a crash the top lets go and the whole
// sling falls free.
//
// The sling starts stowed (inactive) while the helicopter stands on its marker and unrolls
// under the hook once the helicopter is high enough for the bucket to hang clear of the
// ground. The water column (`reach`, a trigger on layer 14) follows under the bucket.
class Bucket : public wf::Component {
public:
    bool isWatter = false;
    wf::Ptr<wf::Transform> firstJoin;
    wf::Ptr<wf::Transform> Target;  // "PlayerLadder"
    wf::Ptr<wf::Transform> thisT;
    float newY = 0.f, lastY = 0.f;
    wf::Ptr<wf::GameObject> sling;     // the rope's root, stowed until deployed
    wf::Ptr<wf::Transform> reach;      // the water column's reach zone
    float reachDrop = 0.5f;            // top of the reach zone below the bucket
    float ropeLength = 8.f;            // hook to bucket, to know when it hangs clear
    bool deployed = false;
    bool released = false;

    // Unrolls the sling under the hook now.
    void Deploy();
    // Unrolls it once the hook is high enough for the bucket to hang clear of the ground; the
    // mission calls this every fixed step (the stowed sling runs no code of its own).
    void TryDeploy();
    bool HighEnough() const;

    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerEnter(wf::Collider* other) override;
    void OnTriggerExit(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<Bucket>& t);

private:
    void Follow();
    void FindHook();
};

// The slow zone around the fires; counts the helicopter's colliders so that several of them
// crossing the boundary one after another make one entry.
class SlowModeCanadair : public wf::Component {
public:
    wf::Ptr<CanadairMain> myMission;
    int nbCol = 0;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    void OnTriggerExit(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<SlowModeCanadair>& t);
};

class CanadairStar : public MissionStar {
public:
    static void Reflect(wf::TypeBuilder<CanadairStar>& t) { t.Base<MissionStar>(); }
};
