#pragma once
// The cow airlift: a cow is stuck in the countryside. Fly to it, slow down in the zone around
// it, hover into the check zone: the cow is hooked under the helicopter at once. Set it down in
// the destination zone to win; in the drop-zone variant the magnet lets it go in the drop zone
// and the mission ends on the end pad. Not a catalogue mission: played with --mission-kind cow.
#include "game/missions/MissionMain.h"

class Aimant;

class FlyingCowMission : public MissionMain {
public:
    // Mission type of the cow airlift: none of the catalogue's codes (it is played with
    // --mission-kind cow, see MissionKinds.cpp).
    static constexpr int kType = 45;

    // The rescue mission's step numbering; the values used here.
    static constexpr int stepIntro = 0, stepSlowMode = 2, stepManClimbLadder = 5, stepGoBack = 6;
    int Step = stepIntro;
    bool isFinnished = false;
    bool SlowMode = false;
    float maxSpeed = 0.f;
    wf::Ptr<wf::GameObject> Cow;
    wf::Ptr<wf::Transform> cowNm;
    wf::Ptr<wf::Transform> cowPos;
    wf::Ptr<wf::GameObject> cowRope;
    wf::Ptr<wf::GameObject> rope, aimant;
    float yPosEnd = 0.f;
    wf::Ptr<wf::Transform> yPosEndFrom;  // when set, yPosEnd is its height at start
    wf::Ptr<wf::GameObject> CheckLadder;
    wf::Ptr<wf::Transform> Beacon2pos;
    wf::Ptr<wf::GameObject> slowModeGrab, slowModeDrop;
    wf::Ptr<Aimant> myAimant;
    wf::Ptr<wf::AudioSource> audioOk, cowSFX;
    wf::Ptr<wf::Transform> CameraFirstPos;
    // Hanging gear under the hook while carrying: carried along by "PlayerLadder".
    wf::Vec3 hangOffset{0.f, -6.f, 0.f};

    void EnterSlowMode(int id);
    void ExitSlowMode() {}
    void EnterLadderCheck();
    void SafeInCopter();
    void landCow();
    void OneMoreTrash();
    void missionPREOK();
    void MissionOK();
    void SecondBT();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<FlyingCowMission>& t);

private:
    wf::Ptr<wf::Transform> carry_;
};

// The check zone over the cow: the helicopter's body entering it hooks the cow.
class LadderCheck1 : public wf::Component {
public:
    wf::Ptr<FlyingCowMission> myMission;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<LadderCheck1>& t);
};

// The zones at the cow (ID 0: slow down) and at the destination (other IDs: help text).
class DockerBslow1 : public wf::Component {
public:
    int ID = 0;
    int nbCol = 0;
    wf::Ptr<FlyingCowMission> myMission;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    void OnTriggerExit(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<DockerBslow1>& t);
};

// The drop zone of the variant that ends on the pad.
class DockerBend1 : public wf::Component {
public:
    wf::Ptr<FlyingCowMission> myMission;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<DockerBend1>& t);
};

class DockerBstar1 : public MissionStar {
public:
    static void Reflect(wf::TypeBuilder<DockerBstar1>& t) { t.Base<MissionStar>(); }
};

// The destination: the carried cow (tagged "cow") entering it is set down; works once.
class CowEnter : public wf::Component {
public:
    wf::Ptr<FlyingCowMission> mission;
    bool used = false;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<CowEnter>& t);
};

// The carried cow kicks its legs and swings its head.
class CowStruggle : public wf::Component {
public:
    float speed = 7.f;
    float legSwing = 35.f;
    float time = 0.f;
    void Update() override;
    static void Reflect(wf::TypeBuilder<CowStruggle>& t);
};
