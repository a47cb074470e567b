#pragma once
// Bridge crossing: reach the end of the bridge without falling from it; the cars touched on
// the way are counted (fewer is better). FallBridge is the zone under the deck; DodgeCarHit
// on each car reports the helicopter touching it.
#include <string>
#include <vector>
#include "game/missions/MissionMain.h"

class AIMain;

class DodgeMain : public MissionMain {
public:
    std::string Msg1 = "Go to the end of the bridge";
    std::vector<wf::Ptr<AIMain>> aicars;
    bool isFinish = false;
    std::string balloonExplode;
    bool failed = false;

    void CollisionAi(AIMain* car);
    void MissionOK();
    void MissionFailed();
    // Stars from the cars touched: <= star3 three, <= star2 two, else one.
    static int Stars(int touched);

    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<DodgeMain>& t);
};

class FallBridge : public wf::Component {
public:
    wf::Ptr<DodgeMain> myCheckmain;
    void Start() override;
    void OnTriggerEnter(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<FallBridge>& t);
};

class DodgeCarHit : public wf::Component {
public:
    void OnCollisionEnter(const wf::Collision& c) override;
    static void Reflect(wf::TypeBuilder<DodgeCarHit>&) {}
};
