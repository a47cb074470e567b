#pragma once
// Missions in which animals react to the helicopter.
//  - Herding (BirdExt with WolfOne animals): five animals stand in the countryside; flown close,
//    an animal runs from waypoint to waypoint of its own route (WolfCheck) to its end. Sheep are
//    driven home and graded by how many were hurt (opt1 2: they stop at every waypoint and
//    bleat); wolves (opt1 1) are frightened off the property against the clock and snap at a
//    helicopter that is near but not close.
//  - Wild animals on the route (SanglierMain with SanglierOne): reach the end pad before the
//    countdown runs out; animals set off as the helicopter approaches; every one hit costs stars.
//  - Birds (BirdExtOne): perch and call, take off when the helicopter comes close and land
//    further on. Scenery of the herding missions.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/core/Param2Point.h"
#include "game/missions/MissionMain.h"

namespace wf {
class Animator;
class AudioClip;
class AudioSource;
class Rigidbody;
}  // namespace wf
class HelicopterController;
class WolfOne;

class BirdExt : public MissionMain {
public:
    std::vector<wf::Ptr<WolfOne>> allChildren;
    int nbWolfFind = 0;
    bool isFinished = false;
    float mytime = 0.f;
    float refreshDist = 1.f;
    wf::Ptr<wf::AudioSource> audioHurt, audioOk;
    wf::Res<wf::AudioClip> clip1, clip2, clip3, succes;

    void PlayWolf();
    void TouchObject();
    void OneMore();
    void missionEnd();
    // 1: wolves, 2: sheep that stop and bleat, other: sheep.
    static int Variant();
    // Stars of the wolves: the time rounded to tenths (ties to even) within star2, and nothing
    // hurt for the third.
    static int WolfStars(double roundedTime, int hurt, float star2);
    static int SheepStars(int hurt, float star3, float star2);

    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<BirdExt>& t);

private:
    void WriteCount();
    wf::Ptr<wf::Transform> radarAnimal_;
};

class WolfCheck : public wf::Component {
public:
    wf::Ptr<WolfCheck> nextId;
    float minDistanceOK = 10.f;
    static void Reflect(wf::TypeBuilder<WolfCheck>& t);
};

class WolfOne : public wf::Component {
public:
    int stepAnim = 0;  // 0 standing, 1 attacking, 2 running
    bool isOut = false;
    bool isAlmostOut = false;
    int check = 0;
    wf::Ptr<WolfCheck> firstCheck, currentCheck;
    wf::Vec3 vGoal{0.f};
    float MAXSPEED = 0.1f;  // per fixed step
    float MAXTURN = 0.5f;   // degrees per fixed step
    float currentSpeedMove = 0.f;
    float countTime = 0.f;
    wf::Ptr<BirdExt> myMission;

    std::string SheepOrWolfAnim(const std::string& name);
    float moveGo(wf::Vec3 goal);
    void GoNextCheck();
    void Attack();
    void Death();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const wf::Collision& c) override;
    static void Reflect(wf::TypeBuilder<WolfOne>& t);

private:
    void Anim(const std::string& name, float fade = 0.2f);
    wf::Animator* anim_ = nullptr;
};

class BirdExtOne : public wf::Component {
public:
    int ID = 0;
    int AnimStep = 0;  // 0 perched, 2 flying
    int IdleStep = 0;
    bool isOut = false;
    float myCount = 0.f, myCounter = 0.f;
    wf::Vec3 currentGoal{0.f};
    float vitesseZ = 0.f;
    bool hauteurOK = false;
    float roll = 0.f, heading = 0.f;
    wf::Ptr<wf::Transform> firstCHECK, verylastCHECK;
    std::vector<wf::Res<wf::AudioClip>> birdSound;
    wf::Res<wf::AudioClip> flySound;
    float defaultPanLevel = 1.f;
    float MinDistance = 7.f;
    float HauteurY = 7.f;
    float RotateY = 40.f;
    int takeOffs = 0;  // flights started (diagnostics and tests)

    void Start() override;
    void FixedUpdate() override;
    static void Reflect(wf::TypeBuilder<BirdExtOne>& t);

private:
    void FlyTo(wf::Transform* goal);
    void Anim(const std::string& name);
    wf::Ptr<wf::Transform> heli_;
    wf::Animator* anim_ = nullptr;
    wf::AudioSource* audio_ = nullptr;
    float lastDistanceXZ_ = 1e9f;
    float idleTime_ = 0.f;
};

class SanglierMain : public MissionMain {
public:
    float mytime = 0.f;
    std::string Msg1 = "Drive quickly & safely to the goal";

    void TouchObject();
    void missionFAILED();
    void MissionOK();
    static int HitStars(int hits, float star3, float star2);

    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<SanglierMain>& t);
};

class SanglierOne : public wf::Component {
public:
    int ID = 0;
    float ActiveDist = 100.f;
    float distActiveMesh = 240.f;
    bool typeMoveSlow = false, typeMoveFast = false, typeTurnCircle = false, typeTurnZigZag = false;
    float maxSpeed = 1.f;  // per fixed step
    float accMove = 1.f;
    float accRot = 0.1f;
    float aRot = 0.1f;
    float distMove = 20.f;
    float vitesseXZ = 0.f;
    float distTotal = 0.f;
    bool isActivate = false, isOnceActivate = false, isDead = false, meshActive = false;
    wf::Ptr<SanglierMain> myMission;

    void Death();

    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const wf::Collision& c) override;
    static void Reflect(wf::TypeBuilder<SanglierOne>& t);

private:
    void ShowMesh(bool on);
    wf::Ptr<wf::Transform> heli_;
    wf::Animator* anim_ = nullptr;
    float gameTime_ = 0.f;
};
