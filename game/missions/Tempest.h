#pragma once
// Storm weather for missions: the rainy sky and gusts that push the flying helicopter sideways
// and up or down and add a turn disturbance, in random bursts. `TempestStorm` holds what every
// storm does the same way (the storm state, the gust cycle, the gust forces, the storm sky);
// `TempestSimple` is the storm alone that a mission's content adds (the winch rescue in a
// storm); the summit mission builds on the same base.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class HelicopterController;
class RescueHeli;

class TempestStorm : public wf::Component {
public:
    float rollforce = 0.33f;
    int isForceForce = 0;    // sideways gust direction: -1, 0 (calm) or +1
    int isForceForceUP = 0;  // vertical gust direction
    float isForceRoll = 0.f; // target turn disturbance
    wf::Ptr<wf::GameObject> skyNorm, skyRain;  // "SkyBox"/"SkyNorm" and "SkyBox"/"SkyRain"
    wf::Ptr<HelicopterController> myHeli;

    // Forces of a gust in the helicopter's own axes (newtons).
    static constexpr float kSideForce = 4500.f;

    void ForceForce();  // a gust starts
    void StopForce();   // calm

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<TempestStorm>& t);

    // The storm sky: the scene's rainy sky box when it has one, and a dark, misty sky of our
    // own sky dome in any case; off restores what was there before.
    void StormSky(bool on);

protected:
    virtual float UpForce() const { return 4400.f; }
    // Calm between two gusts: `calmBase` + 0 or 1 s.
    virtual float CalmBase() const { return 0.7f; }
    // No gust force at all in this step (besides the helicopter standing on the ground).
    virtual bool GustsPaused() const { return false; }

private:
    bool skyOn_ = false;
    struct Saved;
    Saved* saved_ = nullptr;
};

class TempestSimple : public TempestStorm {
public:
    wf::Ptr<RescueHeli> myMission;  // the rescue this storm blows over (scene value)
    bool findMission = false;       // scene value: no gusts at all

    void Awake() override;
    static void Reflect(wf::TypeBuilder<TempestSimple>& t);

protected:
    float UpForce() const override { return 4200.f; }
    float CalmBase() const override { return 1.f; }
    bool GustsPaused() const override;
};
