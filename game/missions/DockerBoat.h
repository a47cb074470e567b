#pragma once
// Unloading a ship: lift the containers one by one with the magnet and put them down on the
// platform, right side up; then land on the end pad. A container in the water loses; one that
// tipped over costs the third star. The `delivery` variant carries one broken tank to a base.
#include <string>
#include <vector>

#include "game/missions/MissionMain.h"

class Aimant;
class CanMagnet;

class DockerBoat : public MissionMain {
public:
    std::vector<wf::Ptr<CanMagnet>> allChildren;
    wf::Ptr<Aimant> myAimant;
    bool delivery = false;
    wf::Ptr<wf::Transform> pos2;
    wf::Ptr<wf::GameObject> meshBeacon;
    wf::Ptr<wf::GameObject> slowModeGrab, slowModeDrop;
    bool isFinnished = false;
    wf::Ptr<wf::AudioSource> audioOk;
    wf::Ptr<wf::Transform> CameraFirstPos;

    void writeFire();
    void EnterSlowMode(int id);
    void ExitSlowMode() {}
    void OneMoreTrash();
    void missionPREOK();
    void MissionOK();
    void missionFAILED();
    void SecondBT();

    // Stars of an unloading: 3 with nothing tipped, else 2 with the star taken, else 1.
    static int Stars(float tipped, float starsCollected, float star2);
    std::string Help(size_t i) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<DockerBoat>& t);

protected:
    int SecondButtonType() const override;
    bool UsesScore3() const override { return true; }
};

class DockerBend : public wf::Component {
public:
    wf::Ptr<DockerBoat> myMission;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<DockerBend>& t);
};

// A help zone: ID 0 at the ship (grab), another ID at the platform (drop).
class DockerBslow : public wf::Component {
public:
    int ID = 0;
    int nbCol = 0;
    wf::Ptr<DockerBoat> myMission;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    void OnTriggerExit(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<DockerBslow>& t);
};

class DockerBstar : public MissionStar {
public:
    static void Reflect(wf::TypeBuilder<DockerBstar>& t) { t.Base<MissionStar>(); }
};

// The sea around the ship: the first thing that falls in loses the mission.
class loseWater : public wf::Component {
public:
    wf::Ptr<DockerBoat> mission;
    bool losed = false;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<loseWater>& t);
};
