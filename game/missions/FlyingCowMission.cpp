/*
 * Runs an airlift from pickup to delivery by moving Step through its values as trigger zones
 * report in. DockerBslow1 with ID 0 lowers the helicopter's speed limit, then LadderCheck1 swaps
 * the cow on the ground for the carried one and gives the speed back. From there the mission ends
 * in one of two ways: CowEnter calls landCow, which sends the win at once, or DockerBend1 calls
 * OneMoreTrash, which leaves the ending to a landing on the pad. The zones hold no mission state
 * of their own beyond a count or a used flag; they look the mission up in Start and call into it.
 */
#include "game/missions/FlyingCowMission.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/controls/ManageGUI.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/missions/Aimant.h"
#include "game/missions/WreckMain.h"
#include "game/screens/Write.h"
#include "game/view/CameraMove.h"

using namespace wf;

// Run-time state such as Step, SlowMode, isFinnished and maxSpeed is not registered here; the code
// sets it while the mission plays.
void FlyingCowMission::Reflect(TypeBuilder<FlyingCowMission>& t) {
    t.Base<MissionMain>();
    t.Field("Cow", &FlyingCowMission::Cow)
        .Field("cowNm", &FlyingCowMission::cowNm)
        .Field("cowPos", &FlyingCowMission::cowPos)
        .Field("cowRope", &FlyingCowMission::cowRope)
        .Field("rope", &FlyingCowMission::rope)
        .Field("aimant", &FlyingCowMission::aimant)
        .Field("yPosEnd", &FlyingCowMission::yPosEnd)
        .Field("yPosEndFrom", &FlyingCowMission::yPosEndFrom)
        .Field("CheckLadder", &FlyingCowMission::CheckLadder)
        .Field("Beacon2pos", &FlyingCowMission::Beacon2pos)
        .Field("slowModeGrab", &FlyingCowMission::slowModeGrab)
        .Field("slowModeDrop", &FlyingCowMission::slowModeDrop)
        .Field("myAimant", &FlyingCowMission::myAimant)
        .Field("audioOk", &FlyingCowMission::audioOk)
        .Field("cowSFX", &FlyingCowMission::cowSFX)
        .Field("CameraFirstPos", &FlyingCowMission::CameraFirstPos)
        .Field("hangOffset", &FlyingCowMission::hangOffset);
    t.Method("MissionOK", &FlyingCowMission::MissionOK)
        .Method("SecondBT", &FlyingCowMission::SecondBT)
        .Method("landCow", &FlyingCowMission::landCow)
        .Method("SafeInCopter", &FlyingCowMission::SafeInCopter);
}

void FlyingCowMission::Awake() {
    MissionMain::Awake();
    introMaxSeconds = 12.f;
    isFinnished = false;
    // Keeps the normal speed limit now, because EnterSlowMode overwrites it with 15 and
    // SafeInCopter needs the old value to put back.
    if (myCar) maxSpeed = myCar->FORWARD_MAXSPEED;
    // The carrying gear (rope, hook, carrying point) rides under the helicopter's hook.
    if (cowPos && playerLadder) {
        // When cowPos has a parent, that parent is moved, so whatever else hangs beside cowPos
        // comes along. Without one, cowPos moves alone.
        Transform* carry = cowPos->parent() ? cowPos->parent() : cowPos.get();
        // OnDestroy needs this pointer: once under playerLadder, the gear is no longer part of the
        // mission's own hierarchy.
        carry_ = carry;
        carry->SetParent(playerLadder.get(), false);
        carry->SetLocalPosition(Vec3(0.f));
        carry->SetLocalRotation(Quat(1, 0, 0, 0));
    }
}

void FlyingCowMission::Start() {
    MissionMain::Start();
    Config::currentScore3 = 0;
    // Read once, so the landing height stays the same even if yPosEndFrom moves during the flight.
    if (yPosEndFrom) yPosEnd = yPosEndFrom->position().y;
    if (myWrite) myWrite->ecrireTopLeft("Go to the Cow", 0, true);
    const Vec3 lookAt = (Cow ? Cow->transform()->position() : transform()->position()) + Vec3(0.f, 2.f, 0.f);
    // Without CameraFirstPos the intro is filmed from a fixed offset. For a cow at (100, 5, 40),
    // lookAt is (100, 7, 40) and the camera stands at (80, 17, 20).
    const Vec3 station = CameraFirstPos ? CameraFirstPos->position() : lookAt + Vec3(-20.f, 10.f, -20.f);
    BeginIntro(station, lookAt, std::string(), 0.f, 0.5f);
    if (myWrite) myWrite->InstructionMsg("Help the villagers rescue the lost cow", 13.f, 0.5f);
    if (myCam && CameraFirstPos) myCam->DecrocheAndGo(station, lookAt, CameraFirstPos->right());
    Trace::Set("cow.step", Step);
}

void FlyingCowMission::Update() {
    // After a failure the base update is skipped and delayed calls are cancelled, so none of them
    // can carry the mission on.
    if (Config::Step == Config::stepFinFailed) {
        CancelInvoke();
        return;
    }
    MissionMain::Update();
    Trace::Set("cow.step", Step);
}

void FlyingCowMission::OnDestroy() {
    MissionMain::OnDestroy();
    // The carrying gear lives under the helicopter: it goes with the mission.
    if (carry_) {
        carry_->gameObject()->SetActive(false);
        Destroy(carry_->gameObject());
    }
}

// ID 0 is the only one that changes the mission's state; other IDs show a text and hide
// slowModeDrop. The lowered limit stays until SafeInCopter, even if the helicopter leaves the zone
// again.
void FlyingCowMission::EnterSlowMode(int id) {
    if (isFinnished) return;
    if (id != 0) {
        if (myWrite) myWrite->InstructionMsg("Good work, now put the cow in the designated place", 6.f, 0.3f);
        if (slowModeDrop) slowModeDrop->SetActive(false);
        return;
    }
    SlowMode = true;
    if (myCar) {
        myCar->FORWARD_MAXSPEED = 15.f;
        myCar->ChangeAllMaxspeed();
    }
    Step = stepSlowMode;
    if (myWrite) myWrite->InstructionMsg("Great, now go to the checkpoint", 6.f, 0.25f);
    if (slowModeGrab) slowModeGrab->SetActive(false);
}

// Acts only after the slow zone. One entry takes Step from 2 to 5 here and on to 6 in
// SafeInCopter, all in the same call. With Step at 0 or already at 6 both parts do nothing, so
// flying through again is ignored.
void FlyingCowMission::EnterLadderCheck() {
    if (isFinnished) return;
    if (Step == stepSlowMode) {
        if (cowRope) cowRope->SetActive(false);
        if (Cow) Cow->SetActive(false);
        if (rope) rope->SetActive(true);
        if (aimant) aimant->SetActive(true);
        if (cowNm) cowNm->gameObject()->SetActive(true);
        Step = stepManClimbLadder;
        if (myGui && myGui->AllControls) myGui->AllControls->SetActive(false);
        Config::showGUI = false;
        if (myGui && myGui->guiBreak) myGui->guiBreak->SetActive(false);
        if (CheckLadder && player) {
            const Vec3 p = CheckLadder->transform()->position();
            const Quat q = CheckLadder->transform()->rotation();
            // The body is moved together with the transform so that physics and scene agree on the
            // pose. Clearing both velocities keeps the approach speed from carrying the helicopter
            // off the spot.
            if (Rigidbody* rb = player->gameObject()->GetComponent<Rigidbody>()) {
                rb->SetPosition(p);
                rb->SetRotation(q);
                rb->SetVelocity(Vec3(0.f));
                rb->SetAngularVelocity(Vec3(0.f));
            }
            player->SetPosition(p);
            player->SetRotation(q);
        }
        // This drag and the hidden controls are undone by SafeInCopter below, so a change to one
        // method has to be matched in the other.
        if (myCar) myCar->ForceDrag = 5.f;
        if (CheckLadder) CheckLadder->SetActive(false);
        if (beacon && Beacon2pos) beacon->SetPosition(Beacon2pos->position());
    }
    SafeInCopter();
}

// Needs Step to be stepManClimbLadder and leaves it at stepGoBack, so a second call has no effect.
void FlyingCowMission::SafeInCopter() {
    if (isFinnished || Step != stepManClimbLadder) return;
    if (cowNm && cowPos) {
        // cowPos rides under playerLadder since Awake, so being its child is what makes the
        // carried cow follow the helicopter.
        cowNm->SetParent(cowPos.get(), true);
        cowNm->SetPosition(cowPos->position());
        cowNm->SetEulerAngles(cowPos->eulerAngles());
    }
    Step = stepGoBack;
    if (myGui && myGui->AllControls) myGui->AllControls->SetActive(true);
    if (myCam) myCam->StopDecroche(true);
    if (myCar) myCar->ForceDrag = 0.f;
    if (myWrite) {
        myWrite->InstructionMsg("Go back to the base", 6.f, 0.25f);
        myWrite->ecrireTopLeft("Go back to the base", 0, true);
    }
    Config::showGUI = true;
    if (player && Beacon2pos) {
        const Vec3 p = player->position();
        const Vec3 b = Beacon2pos->position();
        // The beacon's height is replaced by the helicopter's own, so it turns level instead of
        // dipping its nose. At height 30 with the beacon at height 2, it looks at a point at
        // height 30.
        player->LookAt(Vec3(b.x, p.y, b.z));
        if (Rigidbody* rb = player->gameObject()->GetComponent<Rigidbody>()) rb->SetRotation(player->rotation());
    }
    if (cowSFX) cowSFX->Play();
    SlowMode = false;
    if (myCar) {
        myCar->FORWARD_MAXSPEED = maxSpeed;
        myCar->ChangeAllMaxspeed();
    }
}

// Where the cow goes when it is let go of: back into the mission's content, so that it no
// longer follows the carrying point under the helicopter.
static void LetGoOfCow(Transform* cow, Transform* content) {
    if (!cow) return;
    cow->SetParent(content, true);
}

// A finished mission still passes while MissionStep is mstepInGame. OneMoreTrash sets isFinnished
// when the magnet lets go, so a cow reaching the destination after that can still be landed.
void FlyingCowMission::landCow() {
    if (isFinnished && Config::MissionStep != Config::mstepInGame) return;
    Transform* content = transform();
    while (content->parent()) content = content->parent();
    if (Cow && cowNm) {
        const Vec3 p = cowNm->position();
        // The ground cow takes over the spot and heading of the carried one, but neither its
        // height nor its tilt. Carried at (50, 18, -7) with a heading of 90 and yPosEnd 3, it
        // stands upright at (50, 3, -7), still facing 90.
        Cow->transform()->SetPosition(Vec3(p.x, yPosEnd, p.z));
        Cow->transform()->SetEulerAngles(Vec3(0.f, cowNm->eulerAngles().y, 0.f));
    }
    if (cowNm) cowNm->gameObject()->SetActive(false);
    if (aimant) aimant->SetActive(false);
    if (rope) rope->SetActive(false);
    if (Cow) Cow->SetActive(true);
    if (cowSFX && Cow) {
        cowSFX->transform()->SetPosition(Cow->transform()->position());
        cowSFX->Play();
    }
    LetGoOfCow(cowNm.get(), content);
    isFinnished = true;
    // The grade has to be set before the win message goes out.
    MissionOK();
    if (manageMission) manageMission->SendMessage("WinMission");
}

// The drop-zone ending. The isFinnished test makes currentScore2 rise once per mission, since
// missionPREOK sets the flag.
void FlyingCowMission::OneMoreTrash() {
    if (isFinnished) return;
    if (myAimant) myAimant->DettachObj();
    if (audioOk) audioOk->Play();
    Transform* content = transform();
    while (content->parent()) content = content->parent();
    LetGoOfCow(cowNm.get(), content);
    Config::currentScore2 += 1;
    missionPREOK();
}

// Sends no win itself: it points the beacon at the end pad and sets it blinking, and landing there
// ends the mission.
void FlyingCowMission::missionPREOK() {
    isFinnished = true;
    CancelInvoke();
    if (myWrite) myWrite->ecrireTopLeft("Good Job ! Land on the pad", 2, true);
    if (myWrite && endMission) myWrite->changeBeacon(endMission->transform());
    if (myWarn) myWarn->setWarning(true);
}

// Graded by the stars collected on the way, on both ends (set down at the destination, or
// landed on the pad after the drop zone).
void FlyingCowMission::MissionOK() { StarsFromScore(); }

// Releases the magnet without touching Step or isFinnished, so the mission goes on as before.
void FlyingCowMission::SecondBT() {
    if (myAimant) myAimant->DettachObj();
}

// ------------------------------------------------------------------ zones

void LadderCheck1::Reflect(TypeBuilder<LadderCheck1>& t) { t.Field("myMission", &LadderCheck1::myMission); }
// A mission assigned beforehand is kept; the search only fills an empty field.
void LadderCheck1::Start() {
    if (!myMission) myMission = MissionMain::FindMain<FlyingCowMission>(this);
}
void LadderCheck1::OnTriggerEnter(Collider* other) {
    // Requiring the "Body" tag on top keeps other colliders of the helicopter from hooking the cow
    // early.
    if (!MissionMain::IsHelicopter(other) || !other->gameObject()->CompareTag("Body")) return;
    if (myMission) myMission->EnterLadderCheck();
}

void DockerBslow1::Reflect(TypeBuilder<DockerBslow1>& t) {
    t.Field("ID", &DockerBslow1::ID).Field("myMission", &DockerBslow1::myMission);
}
void DockerBslow1::Start() {
    if (!myMission) myMission = MissionMain::FindMain<FlyingCowMission>(this);
}
void DockerBslow1::OnTriggerEnter(Collider* other) {
    // The count comes first in the condition so that nbCol stays in step with Leave even when no
    // mission was found.
    if (HeliZoneCount::Enter(nbCol, other) && myMission) myMission->EnterSlowMode(ID);
}
void DockerBslow1::OnTriggerExit(Collider* other) {
    if (HeliZoneCount::Leave(nbCol, other) && myMission) myMission->ExitSlowMode();
}

void DockerBend1::Reflect(TypeBuilder<DockerBend1>& t) { t.Field("myMission", &DockerBend1::myMission); }
void DockerBend1::Start() {
    if (!myMission) myMission = MissionMain::FindMain<FlyingCowMission>(this);
}
// Deliver runs before the mission is checked, so it sees each collider that enters.
void DockerBend1::OnTriggerEnter(Collider* other) {
    if (CanMagnet::Deliver(other) && myMission) myMission->OneMoreTrash();
}

void CowEnter::Reflect(TypeBuilder<CowEnter>& t) { t.Field("mission", &CowEnter::mission); }
void CowEnter::Start() {
    if (!mission) mission = MissionMain::FindMain<FlyingCowMission>(this);
}
void CowEnter::OnTriggerEnter(Collider* other) {
    if (used || !other) return;
    // The tag may sit on the object with the rigidbody or on the collider's own object, and either
    // one is enough.
    GameObject* g = other->attachedRigidbody() ? other->attachedRigidbody()->gameObject() : other->gameObject();
    if (!g->CompareTag("cow") && !other->gameObject()->CompareTag("cow")) return;
    // Set before landCow, which switches on and moves cow objects that could enter this zone
    // again.
    used = true;
    if (mission) mission->landCow();
    Destroy(gameObject());
    gameObject()->SetActive(false);
}

void CowStruggle::Reflect(TypeBuilder<CowStruggle>& t) {
    t.Field("speed", &CowStruggle::speed).Field("legSwing", &CowStruggle::legSwing);
}
// Legs are found by a name starting with "Leg", and i counts only those, so every second leg
// swings half a turn behind. With speed 7 and legSwing 35, a cycle lasts about 0.9 seconds; when
// time * speed reaches a quarter turn, the first leg is at 35 degrees and the second at -35.
void CowStruggle::Update() {
    time += Time::deltaTime();
    int i = 0;
    for (Transform* c : transform()->children()) {
        const std::string& n = c->gameObject()->name();
        if (n.rfind("Leg", 0) == 0) {
            const float phase = (i++ % 2 == 0) ? 0.f : 3.14159f;
            c->SetLocalEulerAngles(Vec3(legSwing * std::sin(time * speed + phase), 0.f, 0.f));
        } else if (n == "Head") {
            // Nodding and turning run at different rates, about 1.8 and 3 seconds a cycle at speed
            // 7, so the head does not look mechanical.
            c->SetLocalEulerAngles(Vec3(10.f * std::sin(time * speed * 0.5f), 25.f * std::sin(time * speed * 0.3f), 0.f));
        }
    }
}

WF_COMPONENT(FlyingCowMission)
WF_COMPONENT(LadderCheck1)
WF_COMPONENT(DockerBslow1)
WF_COMPONENT(DockerBend1)
WF_COMPONENT(DockerBstar1)
WF_COMPONENT(CowEnter)
WF_COMPONENT(CowStruggle)
