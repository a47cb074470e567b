#include "game/controls/PlayerMoveCopter2.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/controls/ControlSettings.h"
#include "game/controls/InputControls.h"
#include "game/controls/InputController.h"
#include "game/controls/MissionTool.h"
#include "game/controls/Receivers.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/view/CameraMove.h"

using namespace wf;

float PlayerMoveCopter2::Curved(const AnimationCurve& curve, float force) {
    return curve.Evaluate(std::fabs(force)) * Mathf::Sign(force);
}

bool PlayerMoveCopter2::PassStep(float force) {
    if (Config::Step == Config::stepInGame) return true;
    // Just after a (re)start the first real input makes the game live; that input itself is
    // dropped so the helicopter does not jump on the frame the state changes.
    if (Config::Step == Config::stepInGameButNotReady && force != 0.f) Config::Step = Config::stepInGame;
    return false;
}

void PlayerMoveCopter2::Forward(float force) {
    if (!PassStep(force)) return;
    tmpForce = Curved(Config::PadMode == 2 ? GYRO_CURVE : FORWARD_CURVE, force);
    if (copterPhysique) copterPhysique->forceForward = tmpForce;
}

void PlayerMoveCopter2::Turn(float force) {
    if (!PassStep(force)) return;
    tmpForce = Curved(Config::PadMode == 2 ? GYRO_CURVE : TURN_CURVE, force);
    if (copterPhysique) copterPhysique->forceRight = tmpForce;
}

void PlayerMoveCopter2::Strafe(float force) {
    // Climbing or descending hard locks out strafing.
    if (forceAltitude > 0.5f || forceAltitude < -0.5f) force = 0.f;
    if (!PassStep(force)) return;
    tmpForce = Curved(STRAFE_CURVE, force);
    if (copterPhysique) copterPhysique->forceStrafe = tmpForce;
}

void PlayerMoveCopter2::Altitude(float force) {
    if (!PassStep(force)) return;
    forceAltitude = force;
    tmpForce = Curved(THRUST_CURVE, force);
    if (copterPhysique) copterPhysique->forceAltitude = tmpForce;
}

static bool ViewStep() { return Config::Step == Config::stepInGame || Config::Step == Config::stepInGameButNotReady; }

void PlayerMoveCopter2::ResetView(bool b) {
    if (ViewStep() && myCameraMove) myCameraMove->isRetourAngleNormal = b;
}

void PlayerMoveCopter2::RotateView(float x, float y) {
    if (ViewStep() && myCameraMove) myCameraMove->setRotate(Vec3(x, y, 0.f));
}

void PlayerMoveCopter2::ShowMap(bool b) {
    if (!myMap) return;
    myMap->CallMethod(ViewStep() && b ? "wholemapShow" : "wholemapHide");
}

Component* PlayerMoveCopter2::SecondButtonReceiver(int type) const {
    switch (type) {
        case 34: return myRescueHeli.get();
        case 35: return myCanadairMain.get();
        case 37: return myWreckMain.get();
        case 39: return myDockerBoat.get();
        case 30: return myDemolitionMain.get();
        case 40: return myEscapeRocket.get();
        case 41: return myEscapeMagnet.get();
        default: return nullptr;
    }
}

void PlayerMoveCopter2::SecondBT() {
    int type = RunningMissionType();
    if (type < 0) return;
    if (Component* c = SecondButtonReceiver(type)) c->CallMethod("SecondBT");
}

void PlayerMoveCopter2::Reset() {
    if (copterPhysique) copterPhysique->SetForceReset();
}

void PlayerMoveCopter2::Repair() {
    if (copterPhysique) copterPhysique->RepairRespawnHeli();
}

void PlayerMoveCopter2::Awake() {
    copterPhysique = GetComponent<HelicopterController>();
    if (GameObject* cam = GameObject::FindIncludingInactive("Main Camera")) {
        myCameraMove = cam->GetComponent<CameraMove>();
        if (auto* settings = cam->GetComponent<ControlSettings>()) {
            FORWARD_CURVE = settings->FORWARD_CURVE;
            GYRO_CURVE = settings->GYRO_CURVE;
            TURN_CURVE = settings->TURN_CURVE;
            STRAFE_CURVE = settings->STRAFE_CURVE;
            THRUST_CURVE = settings->THRUST_CURVE;
        }
    }
    // Without response curves on the camera the tuned defaults apply, never a flat zero curve
    // that would leave the helicopter deaf to the keyboard.
    ControlSettings defaults;
    if (FORWARD_CURVE.length() == 0) FORWARD_CURVE = defaults.FORWARD_CURVE;
    if (GYRO_CURVE.length() == 0) GYRO_CURVE = defaults.GYRO_CURVE;
    if (TURN_CURVE.length() == 0) TURN_CURVE = defaults.TURN_CURVE;
    if (STRAFE_CURVE.length() == 0) STRAFE_CURVE = defaults.STRAFE_CURVE;
    if (THRUST_CURVE.length() == 0) THRUST_CURVE = defaults.THRUST_CURVE;
    myMap = FindReceiver("MapButton", "wholemapShow");
    fireToken_ = InputController::OnFireButtonClick.Subscribe([this] { SecondBT(); });
}

void PlayerMoveCopter2::OnDestroy() {
    InputController::OnFireButtonClick.Unsubscribe(fireToken_);
    fireToken_ = 0;
}

void PlayerMoveCopter2::Update() {
    // Camera drag (mouse motion on the desktop, the drag pad on phones): vertical drag
    // pitches, horizontal drag yaws. A zero drag adds nothing, so it is not sent: sending it
    // would only keep the camera's rotation flag raised after the view has sprung back.
    ::InputControls* controls = HelicopterController::InputControls();
    if (!controls) return;
    Vec2 v = controls->Player().CenterPad().ReadValueVec2();
    if (ViewStep() && myCameraMove && (v.x != 0.f || v.y != 0.f)) myCameraMove->setRotate(Vec3(-v.y, v.x, 0.f));
}

void PlayerMoveCopter2::Reflect(TypeBuilder<PlayerMoveCopter2>& t) {
    t.Field("copterPhysique", &PlayerMoveCopter2::copterPhysique);
    t.Field("myCameraMove", &PlayerMoveCopter2::myCameraMove);
    t.Field("forceAltitude", &PlayerMoveCopter2::forceAltitude);
    t.Method("SecondBT", &PlayerMoveCopter2::SecondBT);
    t.Method("Reset", &PlayerMoveCopter2::Reset);
    t.Method("Repair", &PlayerMoveCopter2::Repair);
}

WF_COMPONENT(PlayerMoveCopter2)
