#pragma once
// Escapes: vehicles racing along their routes are to be stopped before they get away, with
// rockets, with the magnet, or pushed off the bridge. A vehicle counts as stopped when its
// driver is destroyed (a rocket, water, a crash, lifted by the magnet, stuck) and as escaped
// when it reaches the end of its route; once every vehicle is accounted for the mission is
// won, or lost when none was stopped. NoEscapeOne is on each vehicle rockets can hit.
#include <string>
#include <vector>
#include "game/missions/MissionMain.h"
#include "game/traffic/AIMain.h"

class WeaponSystem;
class NoEscapeOne;
class Aimant;

// What the escape kinds share: the accounting of their vehicles. Each driver reports once,
// stopped (`isOUT`) or escaped (`finishOK`); once every vehicle of the mission (`opt2`) is
// accounted for, `missionFin` grades by those stopped, or loses when none was.
class EscapeMission : public MissionMain, public EscapeMissionListener {
public:
    wf::Ptr<wf::AudioSource> audioOk;

    void isOUT(bool playMusic) override;
    void finishOK() override;
    void missionFin();
    void PlayOk();

    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<EscapeMission>& t);

protected:
    // The explanation when every vehicle got away.
    virtual std::string EscapedText() const = 0;
    // What follows a graded end: the rocket and push kinds win at once.
    virtual void Won();
    // Whether a stopped vehicle plays audioOk a second later (the tool kinds do).
    virtual bool PlaysOk() const { return true; }
    void ResetScore();
    bool ended_ = false;
};

class NoEscapeRocket : public EscapeMission {
public:
    // Read by the mission text writer: set when the mission counts destroyed vehicles rather
    // than crashed gangsters.
    static bool single;

    wf::Ptr<WeaponSystem> myRockets;
    bool SingleMode = false;
    bool isTruck = false;
    bool isTank = false;

    void SecondBT();

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<NoEscapeRocket>& t);

protected:
    int SecondButtonType() const override { return 40; }
    std::string EscapedText() const override;
    static constexpr float kLockRange = 90.f, kLockAngle = 30.f;
    std::vector<wf::Ptr<NoEscapeOne>> vehicles_;
};

// The magnet escape: the vehicles are stopped by lifting them with the magnet (grabbing one
// destroys its driver); once all are accounted for the pad "EndMissionCopter" starts blinking
// and landing on it wins. The second button drops what hangs on the magnet.
class NoEscapeMagnet : public EscapeMission {
public:
    wf::Ptr<Aimant> myRockets;  // the magnet
    wf::Ptr<wf::GameObject> myBeacon;

    void SecondBT();

    void Awake() override;
    void Start() override;
    static void Reflect(wf::TypeBuilder<NoEscapeMagnet>& t);

protected:
    int SecondButtonType() const override { return 41; }
    std::string EscapedText() const override;
    void Won() override;

private:
    void FindPad();
};

// Push the opponents off the bridge (or crash them): the same accounting without a tool.
class NoescapeMain : public EscapeMission {
public:
    void Start() override;
    static void Reflect(wf::TypeBuilder<NoescapeMain>& t) { t.Base<EscapeMission>(); }

protected:
    std::string EscapedText() const override { return "All opponents are escaped..."; }
    bool PlaysOk() const override { return false; }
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
