#pragma once
// A boat gliding on the water surface towards the checkpoint groups of its route, with a
// bow wave kept on the water.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "game/core/Param2Point.h"

class AIChecks;
namespace wf {
class AudioSource;
class Rigidbody;
}

class BoatMove : public wf::Component {
public:
    wf::Ptr<AIChecks> firstCheck, currentCheck;
    wf::Vec3 vGoal{0.f};
    bool isFinnish = false;
    float MAXSPEED = 1.f;
    float MAXTURN = 5.f;
    bool maxSpeedAccelerato = false;
    float maximumoSpeed = 10.f, accelSpeed = 2.f;
    bool seted = false;
    int layerMaskGun = 16;
    wf::Ptr<wf::Transform> watterEffect;
    wf::Vec3 heigthwaterT{0.f}, heigthwaterB{0.f};
    float currentSpeedMove = 0.f, currentSpeedTurn = 0.f;
    wf::Ptr<wf::AudioSource> sound;

    void Awake() override;
    void Start() override;
    void Update() override { checkMax(); }
    void FixedUpdate() override;
    void ForceFinnish();
    void checkMax();
    static void Reflect(wf::TypeBuilder<BoatMove>& t);

private:
    float moveGo(wf::Vec3 goal, float dt);
    Param2Point toGoal_, slope_;
    wf::Rigidbody* rb_ = nullptr;
    bool finishedOnce_ = false;
};
