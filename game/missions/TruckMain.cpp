/*
 * Ties the landing zone to the vehicle's mount and turns contacts with it into a win or a loss.
 * Triggers on the zone drive a counter that switches slow mode on and off, while touches on the
 * deck come separately through TruckPadDeck into PadContact. Update keeps the clock and the facing
 * flag that missionOK later reads for the stars. missionOK and missionFAILED both set isFinnished
 * on entry, so whichever comes first decides the result and the other does nothing.
 */
#include "game/missions/TruckMain.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "game/controls/ManageGUI.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"
#include "game/missions/CheckMain.h"
#include "game/screens/Write.h"
#include "game/traffic/AIMain.h"
#include "game/traffic/BoatMove.h"
#include "game/view/CameraMove.h"

using namespace wf;

namespace {
// Item 0 is the intro line, item 1 the hint on entering the zone, item 2 the failure text.
constexpr const char* kTruckHelp = "level_help_message_land_truck";
constexpr const char* kBoatHelp = "level_help_message_land_boat";
}  // namespace

void TruckMain::Reflect(TypeBuilder<TruckMain>& t) {
    t.Base<MissionMain>();
    t.Field("myTruckPad", &TruckMain::myTruckPad)
        .Field("isBoat", &TruckMain::isBoat)
        .Field("myCar", &TruckMain::myCar)
        .Field("myBoat", &TruckMain::myBoat)
        .Field("ForcePositionCopter", &TruckMain::ForcePositionCopter)
        .Field("CameraFirstPos", &TruckMain::CameraFirstPos);
    t.Method("StartCameraIntro", &TruckMain::StartCameraIntro);
    t.Method("missionOK", &TruckMain::missionOK);
    t.Method("missionFAILED", &TruckMain::missionFAILED);
    // missionOK schedules this method by the string "fin", so the two names have to stay the same.
    t.Method("fin", &TruckMain::fin);
}

// The limit itself still counts: with a limit of 30, a time of 30.0 gives 2 stars and 30.1 gives
// 1. Time plays no part in a backwards landing.
int TruckMain::LandingStars(double t, bool backwards, float limit) {
    if (backwards) return 3;
    return t <= double(limit) ? 2 : 1;
}

// Folds the difference into 0 to 180, since fmod keeps the sign of its input. Headings 10 and 350
// give -340, then 20, so not backwards; 190 and 0 give 190, then 170, so backwards.
bool TruckMain::FacesBackwards(float heliYaw, float vehicleYaw) {
    float d = std::fmod(heliYaw - vehicleYaw, 360.f);
    if (d < 0.f) d += 360.f;
    if (d > 180.f) d = 360.f - d;
    return d > 100.f;
}

// Rounds to whole tenths first, so the test for a whole number is exact: 12.04 becomes 120 tenths
// and prints "12", 12.34 becomes 123 and prints "12.3".
std::string TruckMain::PlainTenths(double t) {
    const double tenths = std::nearbyint(t * 10.0);
    if (std::fmod(tenths, 10.0) == 0.0) return Decimals(tenths / 10.0, 0);
    return Decimals(tenths / 10.0, 1);
}

void TruckMain::Awake() {
    MissionMain::Awake();
    introMaxSeconds = 12.f;
    // Has to come before FollowMount, which does nothing while myPad is null.
    myPad = transform();
    isFinnished = false;
    FollowMount();  // on the vehicle from the first physics step
}

void TruckMain::Start() {
    MissionMain::Start();
    mytime = 0.f;
    // Remembered so that ExitSlowMode can put the same top speed back.
    initSpeedHeli = Heli() ? Heli()->FORWARD_MAXSPEED : 39.f;
    if (myWrite) {
        myWrite->ecrireTopLeft(FPLocalization::TS(isBoat ? "msg_land_boat" : "msg_land_truck"), 0, true);
        myWrite->radarTarget = transform();
    }
    StartCameraIntro();
    if (AudioSource* a = GetComponent<AudioSource>()) a->PlayDelayed(2.f);
}

void TruckMain::StartCameraIntro() {
    StepIntro = true;
    const std::string line = FPLocalization::Item(isBoat ? kBoatHelp : kTruckHelp, 0);
    Transform* station = CameraFirstPos ? CameraFirstPos.get() : transform();
    Transform* mount = myTruckPad ? myTruckPad.get() : transform();
    // Aims two units below the mount along its own up axis, so the point tilts with the vehicle.
    const Vec3 look = mount->position() - mount->up() * 2.f;
    BeginIntro(station->position(), look, line, 0.f, 0.5f);
    // The camera drifts to its left while it watches the vehicle drive off.
    if (myCam) myCam->DecrocheAndGo(station->position(), look, -station->right());
}

Transform* TruckMain::Vehicle() const {
    if (isBoat) return myBoat ? myBoat->transform() : nullptr;
    return myCar ? myCar->transform() : nullptr;
}

// A vehicle that is not set counts as still driving, so it cannot lose the mission.
bool TruckMain::VehicleFinished() const {
    if (isBoat) return myBoat && myBoat->isFinnish;
    return myCar && myCar->isFinnish;
}

void TruckMain::FollowMount() {
    if (myTruckPad && myPad) myPad->SetPositionAndRotation(myTruckPad->position(), myTruckPad->rotation());
}

void TruckMain::Update() {
    // Runs even after the result, so the zone keeps riding on the vehicle until the scene ends.
    FollowMount();
    if (isFinnished) return;
    MissionMain::Update();  // the intro, ended by a tap after 2 s or after 12 s
    if (VehicleFinished()) {
        missionFAILED();
        return;
    }
    // Refreshed each frame until the result; missionOK takes the last value written here as the
    // heading at touchdown.
    if (Transform* v = Vehicle(); v && player)
        Config::currentScore2 = FacesBackwards(player->eulerAngles().y, v->eulerAngles().y) ? 1 : 0;
    if (Config::Step == Config::stepInGame) {
        mytime += FrameTime();
        Config::winScore = Decimals(mytime, 1);
    }
    Trace::Set("truck.slow", SlowMode);
    Trace::Set("truck.time", mytime);
}

// Counts colliders, since several of the helicopter's may overlap the zone: with two inside, one
// leaving brings nbCol to 1 and slow mode stays on.
void TruckMain::OnTriggerEnter(Collider* other) {
    if (!IsHelicopter(other)) return;
    nbCol += 1;
    EnterSlowMode();
}

void TruckMain::OnTriggerExit(Collider* other) {
    if (!IsHelicopter(other)) return;
    nbCol -= 1;
    if (nbCol <= 0) {
        ExitSlowMode();
        // Keeps an unmatched exit from leaving the counter below zero, which would throw off the
        // next entry.
        nbCol = 0;
    }
}

void TruckMain::EnterSlowMode() {
    if (isFinnished || SlowMode) return;
    SlowMode = true;
    if (Heli()) {
        Heli()->FORWARD_MAXSPEED = 15.f;
        Heli()->ChangeAllMaxspeed();
        Heli()->ChangeBackwardMaxspeed();
        // The engine stops at the next touchdown; leaving the zone does not take it back.
        Heli()->ForceStopEngine = true;
    }
    if (myWrite) myWrite->InstructionMsg(FPLocalization::Item(kTruckHelp, 1), 5.f, 0.3f);
}

// After the result this returns early, so the lower speed cap stays in place once the helicopter
// has landed.
void TruckMain::ExitSlowMode() {
    if (isFinnished || !SlowMode) return;
    SlowMode = false;
    if (Heli()) {
        Heli()->FORWARD_MAXSPEED = initSpeedHeli;
        Heli()->ChangeAllMaxspeed();
    }
}

// Touching the deck is not enough; the flight model must also report ground contact, which may
// come later than the first touch.
void TruckMain::PadContact(Collider* other) {
    if (isFinnished || !IsHelicopter(other) || !Heli() || !Heli()->IsOnGround) return;
    missionOK();
}

void TruckMain::missionOK() {
    if (isFinnished) return;
    isFinnished = true;
    if (Heli()) Heli()->SetForceReset();
    if (myGui && myGui->AllControls) myGui->AllControls->SetActive(false);
    if (isBoat) {
        if (myBoat) myBoat->ForceFinnish();
    } else if (myCar) {
        myCar->ForceFinnish();
    }
    const double t = CheckMain::RoundTenths(mytime);
    // Without a mission record the limit is 0, so a forward landing with time on the clock earns 1
    // star.
    const float limit = Config::currentMISSION ? Config::currentMISSION->star2 : 0.f;
    Config::winNbStar = LandingStars(t, Config::currentScore2 != 0, limit);
    Config::winScore = PlainTenths(t);
    if (ForcePositionCopter) {
        // The left side is the global Config value, the right side this mission's own transform of
        // the same name.
        Config::ForcePositionCopter = ForcePositionCopter->position();
        Config::ForceRotationCopter = ForcePositionCopter->rotation();
    }
    Invoke("fin", 2.f);
}

void TruckMain::missionFAILED() {
    if (isFinnished) return;
    isFinnished = true;
    Fail(FPLocalization::Item(kTruckHelp, 2));
}

void TruckMain::fin() {
    if (manageMission) manageMission->SendMessage("WinMission");
}

// ---- TruckPadDeck ----

void TruckPadDeck::Reflect(TypeBuilder<TruckPadDeck>& t) { t.Field("mission", &TruckPadDeck::mission); }

void TruckPadDeck::Start() {
    if (!mission) mission = MissionMain::FindMain<TruckMain>(this);
}

void TruckPadDeck::OnCollisionEnter(const Collision& c) {
    if (mission) mission->PadContact(c.collider);
}

// Repeats the report while contact lasts, so a landing still registers if IsOnGround turns true
// only after the first touch.
void TruckPadDeck::OnCollisionStay(const Collision& c) {
    if (mission) mission->PadContact(c.collider);
}

WF_COMPONENT(TruckMain)
WF_COMPONENT(TruckPadDeck)
