#pragma once
// Winch rescues: a person waits on difficult ground. The player flies to the marked spot,
// enters a zone where the helicopter is slowed down, hovers into a check zone where it is held
// in place while the rope ladder pays out; the person walks to the ladder and climbs aboard;
// then the player flies back to the end pad. Two collectible stars grade the mission; touching
// the person before they walk to the ladder kills them and loses the mission.
//
//   RescueHeli      the mission's main component, on "Mission"
//   Ladder          the rope ladder: a chain of hinged segments hanging from "PlayerLadder"
//   ManBrain        the person (ManBrain1: the same for a second character model)
//   LadderCheck     the hover check zone; SlowMode the slow zone; RescueHeliStar a star
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "game/core/Param2Point.h"
#include "game/missions/MissionMain.h"

class ManBrain;
class Ladder;
namespace wf {
class AudioClip;
class AudioSource;
class Animator;
class Rigidbody;
}  // namespace wf

class RescueHeli : public MissionMain {
public:
    static constexpr int stepIntro = 0, stepGoBeacon = 1, stepSlowMode = 2, stepLadder = 3, stepMenInCopter = 4,
                         stepManClimbLadder = 5, stepGoBack = 6;

    int Step = stepIntro;
    bool isFinnished = false;
    float count = 0.f;
    bool once = false;
    bool SecondBTOn = false;
    float initSpeedHeli = 0.f;
    std::string manwoman = "man";
    std::string m1, m2, m3, m4;

    wf::Ptr<wf::Transform> CameraFirstPos, CameraClimbLadder;
    wf::Ptr<ManBrain> myMan;
    wf::Ptr<Ladder> myLadder;
    wf::Ptr<wf::GameObject> CheckLadder;
    wf::Ptr<wf::Transform> Beacon1pos, Beacon2pos, Beacon2bpos;
    wf::Ptr<wf::GameObject> Star2;
    bool moveFirstCamera = false;

    void StartCameraIntro();
    void EnterSlowMode();
    void EnterLadderCheck();
    void SafeInCopter();
    void MissionOK();
    void DeathMan();
    void SecondBT();

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<RescueHeli>& t);

protected:
    int SecondButtonType() const override;
    void OnIntroEnd() override;

private:
    void ShowSecondButton(bool show);
    void ShowControls(bool show);
};

class Ladder : public wf::Component {
public:
    std::string LadderRigged = "mission/LadderSegment";  // template of one segment
    int MaxLadders = 10;
    float HeightLadder = 0.45f;
    float MaxSpeed = 0.01f;
    float AccSpeed = 1.f;
    bool isLadderReady = false;
    std::vector<wf::Ptr<wf::Transform>> allLadder;  // oldest (lowest) first
    wf::Ptr<wf::Transform> ladderRoot;              // the newest, held at the hook
    float ladderOneLength = 0.f;
    float ladderSpeed = 0.f;
    wf::Ptr<wf::Transform> Target;  // "PlayerLadder"
    wf::Res<wf::AudioClip> treuilDebut, treuilFin;

    float TargetSpeed() const { return targetSpeed; }
    void SetTargetSpeed(float v);
    void ExtandRope();
    void RetractRope();
    void StopRope();
    int Segments() const { return int(allLadder.size()); }
    // The lowest point of the ladder (the bottom of its oldest segment), world space.
    wf::Vec3 BottomPoint() const;

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<Ladder>& t);

private:
    wf::Transform* NewSegment();
    float targetSpeed = 0.f;
};

class RescueHeli;

class ManBrain : public wf::Component {
public:
    int stepAnim = 0;  // -1 dead, 0 idle, 1 waving, 2 walking, 22 aligning, 3 climbing, 10 aboard, 11 leaving, 12 standing
    float countTime = 2.f;
    float nbRandom = 1.f;
    float MAXSPEED = 0.3f;
    float MAXTURN = 2.f;
    float coefSpeedWalk = 1.9f;
    float coefSpeedClimb = 1.8f;
    float currentSpeedMove = 0.f, currentSpeedTurn = 0.f;
    float currentY = 0.f;
    wf::Vec3 vGoal{0.f};
    Param2Point myParam2Point;
    wf::Ptr<wf::Transform> ladderCheck;  // "PlayerLadder"
    wf::Ptr<wf::Transform> myHeli;       // "Player"
    wf::Ptr<wf::GameObject> HidePerso;
    wf::Ptr<wf::AudioSource> audioDeath;
    wf::Ptr<RescueHeli> myMission;

    void GoLadder();
    void OutCopter();
    void Death();
    void TellManDeath();
    void SafeInCopter();
    void ClimbLadder();
    float moveGo(wf::Vec3 goal);
    bool movePositonCorrect();

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<ManBrain>& t);

protected:
    float Heading() const;
    void SetHeading(float deg);
    void Anim(const std::string& state, float fade);
    void AnimSpeed(float s);
    wf::Animator* animator_ = nullptr;
};

// The same person with a second character model.
class ManBrain1 : public ManBrain {
public:
    static void Reflect(wf::TypeBuilder<ManBrain1>& t) { t.Base<ManBrain>(); }
};

class LadderCheck : public wf::Component {
public:
    wf::Ptr<RescueHeli> myMission;
    wf::Ptr<wf::Transform> myHeli;
    wf::Ptr<wf::Transform> Fleches;  // the arrow model
    wf::Vec3 tmp{0.f};

    void Start() override;
    void Update() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<LadderCheck>& t);
};

class SlowMode : public wf::Component {
public:
    wf::Ptr<RescueHeli> myMission;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<SlowMode>& t);
};

class RescueHeliStar : public MissionStar {
public:
    static void Reflect(wf::TypeBuilder<RescueHeliStar>& t) { t.Base<MissionStar>(); }
};
