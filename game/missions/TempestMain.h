#pragma once
// The summit in a storm: fly through the storm to the mountain top, land next to the oxygen
// cylinders to take them aboard, fly back and land on the end pad. Graded by the stars collected
// on the way. The storm itself (sky, gusts) is the storm component on the mission's "Storm"
// object; this component starts its gust cycle ("ForceForce") once the intro is over and
// cancels it on the pad, by method name, so it works with any storm that has that cycle.
#include "game/missions/MissionMain.h"

namespace wf {
class AudioSource;
}

class TempestMain : public MissionMain {
public:
    wf::Ptr<wf::GameObject> Colis;       // the cylinders at the summit (the intro's subject)
    wf::Ptr<wf::GameObject> Star2;       // a second star, shown when the intro ends
    wf::Ptr<wf::Transform> myBeacon;     // the goal marker
    wf::Ptr<wf::Transform> beaconPos2;   // where it goes once the cylinders are aboard
    wf::Ptr<wf::Transform> CameraFirstPos;
    wf::Ptr<wf::AudioSource> audioOk;    // pick-up sound
    wf::Ptr<wf::Component> storm;        // the storm of this mission (found on "Storm" when not set)
    bool SlowMode = false;               // in the summit zone
    bool StepIntro = true;
    bool isFinnished = false;            // landed at the summit
    bool cylindersAboard = false;

    void StartCameraIntro();
    void EnterSlowMode();
    void ExitSlowMode();
    void missionPREOK();
    void MissionOK();
    void StartGusts();

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<TempestMain>& t);

protected:
    void OnIntroEnd() override;
};

// The summit zone: the helicopter's colliders are counted in and out; the first in arms the
// landing, the last out disarms it.
class TempestSlowmode : public wf::Component {
public:
    wf::Ptr<TempestMain> myMission;
    int nbCol = 0;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    void OnTriggerExit(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<TempestSlowmode>& t);
};

class TempestStar : public MissionStar {
public:
    static void Reflect(wf::TypeBuilder<TempestStar>& t) { t.Base<MissionStar>(); }
};
