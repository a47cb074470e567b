#pragma once
// Wreck transport: grab an old car (or a broken tank) with the magnet, drop it in the wrecking
// yard (or the army base), then land on the end pad. Graded by the stars collected on the way.
#include <string>
#include <vector>

#include "game/missions/MissionMain.h"

class Aimant;
class CanMagnet;

class WreckMain : public MissionMain {
public:
    std::vector<wf::Ptr<CanMagnet>> allChildren;  // the loads under "AllMagnet"
    wf::Ptr<Aimant> myAimant;
    wf::Ptr<wf::GameObject> myBeacon;
    wf::Ptr<wf::Transform> beaconPos2;
    wf::Ptr<wf::GameObject> SlowModeGrab;
    bool tankDeliver = false;
    bool onceGrab = true;
    bool SlowMode = false;
    float initSpeedHeli = 0.f;
    bool isFinnished = false;
    wf::Ptr<wf::Transform> ForcePosHeli;
    wf::Ptr<wf::AudioSource> audioOk;
    wf::Ptr<wf::Transform> CameraFirstPos;

    void AttachCar();
    void OneMoreTrash();
    void EnterSlowMode(int id);
    void ExitSlowMode();
    void missionPREOK();
    void MissionOK();
    void SecondBT();

    // The help lines of this mission ("level_help_message_magnet_tank" or "..._wreck").
    std::string HelpKey() const;
    std::string Help(size_t i) const;

    void Awake() override;
    void Start() override;
    static void Reflect(wf::TypeBuilder<WreckMain>& t);

protected:
    int SecondButtonType() const override;
    void OnIntroEnd() override;
};

// The drop zone: a load entering it is delivered.
class WreckEnd : public wf::Component {
public:
    wf::Ptr<WreckMain> myMission;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<WreckEnd>& t);
};

// A slow zone: ID 0 around the load, another ID elsewhere (the drop zone's approach).
class WreckSlowmode : public wf::Component {
public:
    int ID = 0;
    int nbCol = 0;
    wf::Ptr<WreckMain> myMission;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    void OnTriggerExit(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<WreckSlowmode>& t);
};

class WreckStar : public MissionStar {
public:
    static void Reflect(wf::TypeBuilder<WreckStar>& t) { t.Base<MissionStar>(); }
};

// The loads of a magnet mission: the CanMagnet components under its "AllMagnet".
std::vector<wf::Ptr<CanMagnet>> CollectMagnetLoads(const wf::Component* from);

// Counts the helicopter's colliders in a zone: true on the first one in (enter) or the last
// one out (leave). Colliders of objects named "Trash" are not counted.
struct HeliZoneCount {
    static bool Enter(int& nbCol, const wf::Collider* c);
    static bool Leave(int& nbCol, const wf::Collider* c);
};
