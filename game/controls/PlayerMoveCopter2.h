#pragma once
// Curved-input adapter on the player helicopter. The platform adapters (InputClavier,
// InputTactil) call Forward/Turn/Strafe/Altitude every frame after the flight component copied
// the input actions, so the curved values written here win for that frame. It also routes the
// camera drag to CameraMove, opens and closes the full map, and sends the mission tool button
// (SecondBT) to the script of the running mission.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class HelicopterController;
class CameraMove;

class PlayerMoveCopter2 : public wf::Component {
public:
    wf::Ptr<HelicopterController> copterPhysique;
    wf::Ptr<CameraMove> myCameraMove;
    wf::Ptr<wf::Component> myMap;  // MapGui on "MapButton"

    // Last raw altitude input (drives the strafe lock-out) and last curved value written.
    float forceAltitude = 0.f;
    float tmpForce = 0.f;

    // Mission scripts that use the tool button register themselves here when created.
    wf::Ptr<wf::Component> myRescueHeli;      // type 34
    wf::Ptr<wf::Component> myCanadairMain;    // type 35
    wf::Ptr<wf::Component> myWreckMain;       // type 37
    wf::Ptr<wf::Component> myDockerBoat;      // type 39
    wf::Ptr<wf::Component> myDemolitionMain;  // type 30
    wf::Ptr<wf::Component> myEscapeRocket;    // type 40
    wf::Ptr<wf::Component> myEscapeMagnet;    // type 41

    void Forward(float force);
    void Turn(float force);
    void Strafe(float force);
    void Altitude(float force);
    void ResetView(bool b);
    void RotateView(float x, float y);
    void ShowMap(bool b);
    void SecondBT();
    void Reset();
    void Repair();

    // The mission script that SecondBT would reach for a mission type (null when none).
    wf::Component* SecondButtonReceiver(int type) const;
    // Curved value: curve(|force|) * Sign(force), Sign(0) = +1.
    static float Curved(const wf::AnimationCurve& curve, float force);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(wf::TypeBuilder<PlayerMoveCopter2>& t);

private:
    wf::AnimationCurve FORWARD_CURVE, GYRO_CURVE, TURN_CURVE, STRAFE_CURVE, THRUST_CURVE;
    int fireToken_ = 0;
    // Common gate of the four curved inputs: true when the value may be written.
    bool PassStep(float force);
};
