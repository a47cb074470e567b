#pragma once
// Rocket escapes: vehicles racing along their routes are to be stopped before they get away.
// A vehicle counts as stopped when its driver is destroyed (a rocket, water, a crash, stuck)
// and as escaped when it reaches the end of its route; once every vehicle is accounted for
// the mission is won, or lost when none was stopped. NoEscapeOne is on each vehicle rockets
// can hit.
#include <vector>
#include "game/missions/MissionMain.h"
#include "game/traffic/AIMain.h"

class WeaponSystem;
class NoEscapeOne;

class NoEscapeRocket : public MissionMain, public EscapeMissionListener {
public:
    // Read by the mission text writer: set when the mission counts destroyed vehicles rather
    // than crashed gangsters.
    static bool single;

    wf::Ptr<WeaponSystem> myRockets;
    bool SingleMode = false;
    bool isTruck = false;
    bool isTank = false;
    wf::Ptr<wf::AudioSource> audioOk;

    void isOUT(bool playMusic) override;
    void finishOK() override;
    void missionFin();
    void SecondBT();
    void PlayOk();

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<NoEscapeRocket>& t);

protected:
    int SecondButtonType() const override { return 40; }
    // The explanation when every vehicle got away.
    virtual std::string EscapedText() const;
    static constexpr float kLockRange = 90.f, kLockAngle = 30.f;
    bool ended_ = false;
    std::vector<wf::Ptr<NoEscapeOne>> vehicles_;
};

// Push the opponents off the bridge (or crash them): the same accounting without a tool.
class NoescapeMain : public NoEscapeRocket {
public:
    void Start() override;
    static void Reflect(wf::TypeBuilder<NoescapeMain>& t) { t.Base<NoEscapeRocket>(); }

protected:
    int SecondButtonType() const override { return 0; }
    std::string EscapedText() const override { return "All opponents are escaped..."; }
};

class NoEscapeOne : public wf::Component {
public:
    wf::Ptr<AIMain> myAi;
    bool isDead = false;

    void AddForceExplosion();
    void Start() override;
    void OnCollisionEnter(const wf::Collision& c) override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<NoEscapeOne>& t);

private:
    void Hit(wf::GameObject* by);
};
