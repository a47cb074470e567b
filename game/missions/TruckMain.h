#pragma once
// Landing on a moving truck or boat. The object "Mission" is the landing pad zone that rides
// on the vehicle: every frame it takes the pose of the vehicle's pad mount. The player catches
// the vehicle, slows down over it (entering the zone caps the speed at 15 and allows the same
// speed backwards) and lands on the deck while it drives. The clock runs from the first frame;
// a landing facing backwards (more than 100 degrees off the vehicle's heading) earns 3 stars,
// else 2 within the mission's time limit, else 1. The win comes 2 s after the landing; the
// vehicle reaching the end of its route first loses the mission.
#include <string>

#include "engine/core/Reflect.h"
#include "game/missions/MissionMain.h"

class AIMain;
class BoatMove;
namespace wf {
class Collider;
}

class TruckMain : public MissionMain {
public:
    wf::Ptr<wf::Transform> myPad;        // own transform
    wf::Ptr<wf::Transform> myTruckPad;   // the pad mount on the vehicle
    bool isBoat = false;
    wf::Ptr<AIMain> myCar;               // the truck's driver
    wf::Ptr<BoatMove> myBoat;            // the boat's mover
    wf::Ptr<wf::Transform> ForcePositionCopter;  // where the helicopter stands after the mission
    wf::Ptr<wf::Transform> CameraFirstPos;       // intro camera station
    float mytime = 0.f;
    bool isFinnished = false;
    bool StepIntro = true;
    bool SlowMode = false;
    int nbCol = 0;
    float initSpeedHeli = 0.f;

    void StartCameraIntro();
    void EnterSlowMode();
    void ExitSlowMode();
    void missionOK();
    void missionFAILED();
    void fin();
    // A collider touching the vehicle's deck (from its TruckPadDeck): the landing once the
    // helicopter stands on it.
    void PadContact(wf::Collider* other);

    // Landing stars: 3 backwards, else 2 within `limit` seconds (time already rounded), else 1.
    static int LandingStars(double roundedTime, bool backwards, float limit);
    // The helicopter faces backwards on the vehicle: headings more than 100 degrees apart.
    static bool FacesBackwards(float heliYaw, float vehicleYaw);
    // A time of tenths as a plain number: "12.3", or "12" when it is whole.
    static std::string PlainTenths(double t);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(wf::Collider* other) override;
    void OnTriggerExit(wf::Collider* other) override;
    static void Reflect(wf::TypeBuilder<TruckMain>& t);

protected:
    void OnIntroEnd() override { StepIntro = false; }

private:
    // The player's flight model (the base's `myCar`, which the truck's driver shadows here).
    HelicopterController* Heli() const { return MissionMain::myCar.get(); }
    bool VehicleFinished() const;
    wf::Transform* Vehicle() const;
    void FollowMount();
};

// On the vehicle's deck collider (layer 9, part of the vehicle's body): passes its contacts
// to the mission.
class TruckPadDeck : public wf::Component {
public:
    wf::Ptr<TruckMain> mission;
    void Start() override;
    void OnCollisionEnter(const wf::Collision& c) override;
    void OnCollisionStay(const wf::Collision& c) override;
    static void Reflect(wf::TypeBuilder<TruckPadDeck>& t);
};
