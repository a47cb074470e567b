#pragma once
// The rocket pod under the helicopter and the demolition missions. The pod fires one of its
// four rockets per press, 2 s apart, and reloads 1.5 s after the fourth. A rocket flies
// straight (or homes on a target), accelerating, and explodes on contact or after 4 s. Road
// clearing (DemolitionHeli) counts the obstacles blown apart; the older touch variant
// (DemolitionCount) counts objects touched by the helicopter.
#include <string>
#include <vector>
#include "game/core/Param2Point.h"
#include "game/missions/MissionMain.h"

class HelicopterController;
namespace wf {
class Rigidbody;
}

class WeaponSystem : public wf::Component {
public:
    wf::Ptr<wf::GameObject> m1, m2, m3, m4;
    int currentM = 0;
    std::string RocketT = "fx/Rocket";
    float timeBeforeLaunch = 0.f;
    wf::Ptr<wf::Transform> Target;  // "PlayerLadder"
    wf::Ptr<wf::Transform> thisT;
    wf::Ptr<wf::Transform> ViseurPos;
    wf::Ptr<wf::Transform> currentTarget;
    bool isCarMission = false;
    wf::Ptr<HelicopterController> myHeli;
    int fired = 0;  // rockets launched, for traces

    // Fires the next rocket; nothing while cooling down. Returns the rocket (null when none).
    wf::GameObject* Launch();
    void Reload();
    void LaunchNow() { Launch(); }

    void Awake() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<WeaponSystem>& t);

private:
    wf::GameObject* Slot(int i) const;
};

class Rocket : public wf::Component {
public:
    float vitesseZ = 0.f;
    float forceZ = 30.f;
    float MAX_VITESSE = 30.f;
    float Life = 4.f;
    bool isTeteChercheuse = false;
    wf::Ptr<wf::Transform> currentTarget;
    float VitesseChercheuseY = 0.08f, VitesseChercheuseX = 0.08f;
    std::string rocketExplosion = "fx/RocketExplosion";
    Param2Point myParam2Point;
    bool exploded = false;

    void SetInit(float initSpeed);
    void Explode();

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(wf::Collider* other) override;
    void OnCollisionEnter(const wf::Collision& c) override;
    static void Reflect(wf::TypeBuilder<Rocket>& t);

private:
    wf::Ptr<wf::Rigidbody> body_;
};

class DemolitionHeli : public MissionMain {
public:
    wf::Ptr<WeaponSystem> myRockets;
    wf::Ptr<wf::GameObject> myBeacon;
    wf::Ptr<wf::Transform> CameraFirstPos, CameraFirstPosEnd;
    bool JustRoad = false;
    bool isFinnished = false;
    wf::Ptr<wf::AudioSource> audioOk;

    void touchObject();
    void MissionOK();
    void SecondBT();
    void PlayOk();

    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<DemolitionHeli>& t);

protected:
    int SecondButtonType() const override { return 30; }
    void OnIntroEnd() override;
};

// One obstacle: its pieces stay put until a rocket enters its trigger, then fly apart.
class DemolitionHeliOne : public wf::Component {
public:
    std::vector<wf::Ptr<wf::Rigidbody>> AllChildren;
    bool isDead = false;
    wf::Ptr<DemolitionHeli> myDemoCount;

    void AddForceExplosion();
    void Awake() override;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<DemolitionHeliOne>& t);
};

// The touch variant: objects count when the helicopter touches them.
class DemolitionCount : public MissionMain {
public:
    bool isFinnished = false;
    std::string Msg1 = "Clear the road : Remove all of the\nobjects on the road !";
    void touchObject();
    void MissionOK();
    void Start() override;
    static void Reflect(wf::TypeBuilder<DemolitionCount>& t);
};

class DemolitionOne : public wf::Component {
public:
    std::string balloonExplode;
    bool isDead = false;
    wf::Ptr<DemolitionCount> myDemoCount;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<DemolitionOne>& t);
};

// Spawns radar test markers around itself every second.
class RandomBallScript : public wf::Component {
public:
    std::string BallDot, BallRandom;
    float ballTimer = 0.f;
    void Update() override;
    static void Reflect(wf::TypeBuilder<RandomBallScript>& t);
};
