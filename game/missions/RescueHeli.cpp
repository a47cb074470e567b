/*
 * Runs a rescue by helicopter as a chain of steps: the intro, the flight to the marker, the slow
 * zone, the hold while a person climbs the ladder, and the flight back. The zones and the boarding
 * person move it on by calling the mission, and those calls check Step first, so one that comes
 * out of turn does nothing. In the ladder step the mission waits for the winch to raise
 * isLadderReady, then sends the person, who walks, turns and climbs in a state machine of its own
 * and calls back once aboard. The winch works in the physics step and adds or removes ladder
 * segments at the hook. MissionOK ends the mission with stars, DeathMan with a failure.
 */
#include "game/missions/RescueHeli.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Rigidbody.h"
#include "game/controls/ManageGUI.h"
#include "game/core/AnselUtils.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/Write.h"
#include "game/view/CameraMove.h"

using namespace wf;

// ================================================================== RescueHeli

void RescueHeli::Reflect(TypeBuilder<RescueHeli>& t) {
    t.Base<MissionMain>();
    t.Field("CameraFirstPos", &RescueHeli::CameraFirstPos)
        .Field("CameraClimbLadder", &RescueHeli::CameraClimbLadder)
        .Field("myMan", &RescueHeli::myMan)
        .Field("myLadder", &RescueHeli::myLadder)
        .Field("CheckLadder", &RescueHeli::CheckLadder)
        .Field("Beacon1pos", &RescueHeli::Beacon1pos)
        .Field("Beacon2pos", &RescueHeli::Beacon2pos)
        .Field("Beacon2bpos", &RescueHeli::Beacon2bpos)
        .Field("Star2", &RescueHeli::Star2)
        .Field("moveFirstCamera", &RescueHeli::moveFirstCamera);
    t.Method("StartCameraIntro", &RescueHeli::StartCameraIntro)
        .Method("EnterSlowMode", &RescueHeli::EnterSlowMode)
        .Method("EnterLadderCheck", &RescueHeli::EnterLadderCheck)
        .Method("SafeInCopter", &RescueHeli::SafeInCopter)
        .Method("MissionOK", &RescueHeli::MissionOK)
        .Method("DeathMan", &RescueHeli::DeathMan)
        .Method("SecondBT", &RescueHeli::SecondBT);
}

int RescueHeli::SecondButtonType() const { return Config::typeRescueHeli; }

void RescueHeli::Awake() {
    MissionMain::Awake();
    // The goal marker of this content, not another object of that name in the scene.
    Transform* root = transform();
    while (root->parent()) root = root->parent();
    // Done after the base Awake so that this choice is the last one; when no "Beacon" is found
    // under this root, `beacon` keeps the value it had.
    if (Transform* b = root->Find("Beacon")) beacon = b;
}

// manwoman must be settled before the texts are read, as it is part of their key: an opt1 of 1
// gives "level_help_message_rescue_woman". m1 serves the intro, m2 the slow zone, m3 the way back
// and m4 the failure, so all are loaded before StartCameraIntro uses the first.
void RescueHeli::Start() {
    MissionMain::Start();
    // Saved before the slow zone overwrites it with 15, so that SafeInCopter can put the normal
    // speed back.
    if (myCar) initSpeedHeli = myCar->FORWARD_MAXSPEED;
    if (Star2) Star2->SetActive(false);
    if (CheckLadder) CheckLadder->SetActive(false);
    if (Config::currentMISSION && Config::currentMISSION->opt1 == 1.f) manwoman = "woman";
    isFinnished = false;
    count = 0.f;
    Step = stepIntro;
    const std::string list = "level_help_message_rescue_" + manwoman;
    m1 = FPLocalization::Item(list, 0);
    m2 = FPLocalization::Item(list, 1);
    m3 = FPLocalization::Item(list, 2);
    m4 = FPLocalization::Item(list, 3);
    StartCameraIntro();
    ShowSecondButton(false);
}

// Without CameraFirstPos the camera stands 10 up and 20 back along the world axes, and the
// direction handed to it stays zero. With it, moveFirstCamera picks the marker's right and a look
// point 2 above the person's origin; otherwise the direction is straight back from the marker's
// view.
void RescueHeli::StartCameraIntro() {
    Vec3 station = CameraFirstPos ? CameraFirstPos->position() : transform()->position() + Vec3(0, 10, -20);
    Vec3 look = myMan ? myMan->transform()->position() : transform()->position();
    Vec3 dir(0.f);
    if (moveFirstCamera) {
        if (myMan) look += myMan->transform()->up() * 2.f;
        if (CameraFirstPos) dir = CameraFirstPos->right();
    } else if (CameraFirstPos) {
        dir = -CameraFirstPos->forward();
    }
    BeginIntro(station, look, m1, 0.f, 1.f);
    if (myCam) myCam->DecrocheAndGo(station, look, dir);
}

// The step check makes this work once: a second call, or one after the mission has ended, must not
// move the marker back to the first position.
void RescueHeli::OnIntroEnd() {
    if (isFinnished || Step != stepIntro) return;
    Step = stepGoBeacon;
    count = 0.f;
    if (beacon && Beacon1pos) {
        beacon->SetPosition(Beacon1pos->position());
        beacon->gameObject()->SetActive(true);
    }
    if (myWrite) myWrite->ecrireTopLeft(FPLocalization::TS("msg_help_" + manwoman), 0, true);
}

void RescueHeli::Update() {
    if (isFinnished) return;
    if (Step == stepIntro) count += FrameTime();
    MissionMain::Update();
    if (Step == stepManClimbLadder) {
        if (myCar) myCar->SetForceReset();
        // The ladder stays ready on later frames, so `once` keeps GoLadder from restarting the
        // walk. If the ladder was already fully out when the zone was entered, ExtandRope reports
        // ready at once and the person leaves on the next update.
        if (myLadder && myLadder->isLadderReady && once) {
            once = false;
            if (myMan) myMan->GoLadder();
        }
    }
    Trace::Set("rescue.step", Step);
}

void RescueHeli::ShowSecondButton(bool show) {
    if (myGui && myGui->guiBreak) myGui->guiBreak->SetActive(show);
}

void RescueHeli::ShowControls(bool show) {
    if (myGui && myGui->AllControls) myGui->AllControls->SetActive(show);
}

// The second button, which works the ladder by hand, is shown from here until EnterLadderCheck
// hides it. CheckLadder is switched on only now, so its pose cannot be reached before the slow
// zone.
void RescueHeli::EnterSlowMode() {
    if (isFinnished || Step != stepGoBeacon) return;
    Step = stepSlowMode;
    if (myCar) {
        myCar->FORWARD_MAXSPEED = 15.f;
        myCar->ChangeAllMaxspeed();
    }
    if (myWrite) myWrite->InstructionMsg(m2, 7.f, 0.3f);
    ShowSecondButton(true);
    if (beacon) beacon->gameObject()->SetActive(false);
    if (CheckLadder) CheckLadder->SetActive(true);
}

// Takes the helicopter out of the player's hands: the ladder goes out, the controls go, and the
// craft is put exactly on CheckLadder's pose so that the person has a fixed place to walk to.
// SafeInCopter undoes the hidden controls, the camera and the drag, so a change to one needs a
// look at the other.
void RescueHeli::EnterLadderCheck() {
    if (isFinnished || Step != stepSlowMode) return;
    Step = stepManClimbLadder;
    if (myLadder) myLadder->ExtandRope();
    ShowControls(false);
    Config::showGUI = false;
    ShowSecondButton(false);
    once = true;
    if (player && CheckLadder) {
        const Vec3 p = CheckLadder->transform()->position();
        const Quat q = CheckLadder->transform()->rotation();
        player->SetPositionAndRotation(p, q);
        // The transform and the body get the same pose, so that neither pulls the other back to
        // where the helicopter flew in.
        if (myCar)
            if (Rigidbody* rb = myCar->body()) {
                rb->SetPosition(p);
                rb->SetRotation(q);
                // Held means held: what the helicopter carried in would take it onto the person.
                rb->SetVelocity(Vec3(0.f));
                rb->SetAngularVelocity(Vec3(0.f));
            }
    }
    if (myCam && player) {
        const Vec3 station = CameraClimbLadder ? CameraClimbLadder->position() : player->position() + Vec3(8, 2, 8);
        myCam->DecrocheAndGo(station, player->position() - player->up() * 4.f + player->forward() * 8.f, Vec3(0.f));
    }
    // Holds for the climb only; SafeInCopter sets it back to 0.
    if (myCar) myCar->ForceDrag = 5.f;
    if (CheckLadder) CheckLadder->SetActive(false);
}

// Called by the person at the top of the climb. It gives back what EnterLadderCheck and
// EnterSlowMode took away (controls, camera, drag, top speed), pulls the ladder in and moves the
// marker to the second position for the flight home.
void RescueHeli::SafeInCopter() {
    if (isFinnished || Step != stepManClimbLadder) return;
    Step = stepGoBack;
    ShowControls(true);
    if (myLadder) myLadder->RetractRope();
    if (myCam) myCam->StopDecroche(true);
    if (myCar) myCar->ForceDrag = 0.f;
    if (myWarn) myWarn->setWarning(true);
    if (beacon && Beacon2pos) {
        beacon->SetPosition(Beacon2pos->position());
        beacon->gameObject()->SetActive(true);
    }
    if (myWrite) {
        myWrite->InstructionMsg(m3, 5.f, 1.f);
        myWrite->ecrireTopLeft(m3, 0, true);
    }
    if (myCar) {
        myCar->FORWARD_MAXSPEED = initSpeedHeli;
        myCar->ChangeAllMaxspeed();
    }
    Config::showGUI = true;
    if (player && Beacon2bpos) {
        // A pure heading change towards the way home.
        const Vec3 p = player->position();
        // The goal is taken at the helicopter's own height, so the new rotation is level and
        // clears any tilt.
        Vec3 d = Vec3(Beacon2bpos->position().x, p.y, Beacon2bpos->position().z) - p;
        // Directly above or below the goal the level direction has no length, and normalising it
        // would give an invalid rotation; the old heading is kept then.
        if (glm::length(d) > 1e-3f) {
            const Quat q = Quaternion::LookRotation(glm::normalize(d));
            player->SetRotation(q);
            if (myCar)
                if (Rigidbody* rb = myCar->body()) rb->SetRotation(q);
        }
    }
    if (Star2) Star2->SetActive(true);
}

// isFinnished stops Update and makes the step handlers return. The person has its own Update, so
// it still walks away from the helicopter after the mission has ended.
void RescueHeli::MissionOK() {
    isFinnished = true;
    if (myMan) myMan->OutCopter();
    StarsFromScore();
}

void RescueHeli::DeathMan() {
    isFinnished = true;
    Fail(m4);
}

// The direction comes from the flag alone, not from how much ladder is out, and the flag flips on
// each press, even without a ladder.
void RescueHeli::SecondBT() {
    if (myLadder) {
        if (SecondBTOn) myLadder->RetractRope();
        else myLadder->ExtandRope();
    }
    SecondBTOn = !SecondBTOn;
}

// ================================================================== Ladder

void Ladder::Reflect(TypeBuilder<Ladder>& t) {
    t.Field("LadderRigged", &Ladder::LadderRigged)
        .Field("MaxLadders", &Ladder::MaxLadders)
        .Field("HeightLadder", &Ladder::HeightLadder)
        .Field("MaxSpeed", &Ladder::MaxSpeed)
        .Field("AccSpeed", &Ladder::AccSpeed)
        .Field("treuilDebut", &Ladder::treuilDebut)
        .Field("treuilFin", &Ladder::treuilFin);
    t.Method("ExtandRope", &Ladder::ExtandRope).Method("RetractRope", &Ladder::RetractRope).Method("StopRope", &Ladder::StopRope);
}

// Makes one segment at the hook, kinematic because FixedUpdate places it by hand while it is the
// newest. Returns null without a hook or a template, so callers must check.
Transform* Ladder::NewSegment() {
    if (!Target) return nullptr;
    const Prefab* p = Resources::LoadPrefab(LadderRigged);
    if (!p) {
        Log::Error("Ladder: the segment template \"{}\" does not exist", LadderRigged);
        return nullptr;
    }
    GameObject* g = Instantiate(p, Target->position(), Target->rotation(), transform());
    if (!g) return nullptr;
    if (Rigidbody* rb = g->GetComponent<Rigidbody>()) rb->isKinematic = true;
    // Its own hinge waits for the segment above it.
    if (HingeJoint* j = g->GetComponent<HingeJoint>()) j->SetEnabled(false);
    return g->transform();
}

// Target has to be found first, since NewSegment places the segment there. This first segment
// stays at the front of allLadder as the lowest one; later ones go to the back, and the last of
// them is ladderRoot.
void Ladder::Awake() {
    if (GameObject* l = GameObject::Find("PlayerLadder")) Target = l->transform();
    allLadder.clear();
    if (Transform* first = NewSegment()) {
        ladderRoot = first;
        allLadder.emplace_back(first);
    }
    isLadderReady = false;
    if (AudioSource* a = GetComponent<AudioSource>()) a->volume = 0.7f;
}

// The running clip loops, so it has to be stopped by hand.
void Ladder::OnDestroy() {
    if (AudioSource* a = GetComponent<AudioSource>()) a->Stop();
}

// Sounds play only when the target changes: the looping clip on a start or a reversal, the closing
// clip once on a stop. FixedUpdate can therefore ask for 0 on every step while the winch runs out
// without restarting the clip.
void Ladder::SetTargetSpeed(float v) {
    AudioSource* a = GetComponent<AudioSource>();
    if (v == 0.f && targetSpeed != 0.f) {
        if (a && treuilFin.ptr) {
            a->loop = false;
            a->SetClip(treuilFin.ptr);
            a->Play();
        }
    } else if (v != 0.f && v != targetSpeed) {
        if (a && treuilDebut.ptr) {
            a->loop = true;
            a->SetClip(treuilDebut.ptr);
            a->Play();
        }
    }
    targetSpeed = v;
}

// Sets the goal only; FixedUpdate does the moving and raises isLadderReady when the limit is
// reached. With the ladder already at the limit there is nothing to wait for, so it is ready at
// once.
void Ladder::ExtandRope() {
    isLadderReady = false;
    if (Segments() < MaxLadders - 1) SetTargetSpeed(MaxSpeed);
    else isLadderReady = true;
}

void Ladder::RetractRope() {
    isLadderReady = false;
    if (Segments() > 1) SetTargetSpeed(-MaxSpeed);
    else isLadderReady = true;
}

void Ladder::StopRope() {
    isLadderReady = false;
    SetTargetSpeed(0.f);
}

// A segment's position is its upper end, so the lowest point lies HeightLadder down that segment's
// own axis and follows its swing. Without segments it is the hook, and without a hook the origin.
Vec3 Ladder::BottomPoint() const {
    if (allLadder.empty() || !allLadder.front()) return Target ? Target->position() : Vec3(0.f);
    const Transform* low = allLadder.front().get();
    return low->position() - low->up() * HeightLadder;
}

// ladderOneLength is how far the newest segment hangs below the hook, between 0 and HeightLadder.
// The newest segment is kinematic and placed here, while those below hang from it by their hinges
// and are left to the physics.
void Ladder::FixedUpdate() {
    if (!Target || !ladderRoot) return;
    const int n = Segments();
    float& s = ladderSpeed;
    Rigidbody* rootBody = ladderRoot->gameObject()->GetComponent<Rigidbody>();
    // 1. The newest segment rides at the hook, lowered by what has been paid out of it.
    const Vec3 at = Target->position() - Vec3(0, 1, 0) * ladderOneLength;
    ladderRoot->SetPositionAndRotation(at, Target->rotation());
    if (rootBody) {
        rootBody->MovePosition(at);
        rootBody->MoveRotation(Target->rotation());
    }
    // 2. The winch speeds up and slows down smoothly.
    s = Mathf::Lerp(s, targetSpeed, Mathf::Clamp01(Time::fixedDeltaTime() * AccSpeed));
    // The smoothing only creeps towards 0, so a tiny rest counts as standing still. The return
    // comes after the placing above, so the ladder still follows the hook when the winch is
    // stopped.
    if (std::fabs(s) < 1e-6f) return;
    // Braking starts one segment early because the speed needs time to fall: with MaxLadders at 10
    // the winch is told to stop at nine segments and may run on a little. If that brings out the
    // tenth, the next check cuts the speed to zero.
    if (s > 0.f && n == MaxLadders - 1) {
        SetTargetSpeed(0.f);
        isLadderReady = true;
    }
    if (s > 0.f && n >= MaxLadders) {
        SetTargetSpeed(0.f);
        s = 0.f;
        return;
    }
    // The last segment is never removed, only drawn up until its length is 0, so that a later
    // extension has something to start from.
    if (s < 0.f && n < 2) {
        ladderOneLength += s;
        if (ladderOneLength < 0.f) {
            SetTargetSpeed(0.f);
            ladderOneLength = 0.f;
            s = 0.f;
        }
        if (rootBody) rootBody->MovePosition(ladderRoot->position() - Vec3(0, 1, 0) * s);
        return;
    }
    if (rootBody) rootBody->MovePosition(ladderRoot->position() - Vec3(0, 1, 0) * s);
    // The speed is added without a time factor, so MaxSpeed is a length per physics step: 0.02 at
    // 50 steps a second pays out 1 unit a second.
    ladderOneLength += s;
    // The newest segment is fully out. With HeightLadder 1, a length of 0.98 and a speed of 0.03
    // give 1.01: the length restarts at 0 with a fresh segment at the hook.
    if (ladderOneLength > HeightLadder) {
        ladderOneLength = 0.f;
        Transform* fresh = NewSegment();
        if (!fresh) return;
        Transform* last = allLadder.back().get();
        if (last) {
            Rigidbody* freshBody = fresh->gameObject()->GetComponent<Rigidbody>();
            // The hinge belongs to the lower segment and holds it to the one above. It is
            // connected before the segment stops being kinematic, otherwise it would be free to
            // fall.
            if (HingeJoint* j = last->gameObject()->GetComponent<HingeJoint>()) {
                j->SetConnectedBody(freshBody);
                j->SetEnabled(true);
            }
            if (Rigidbody* rb = last->gameObject()->GetComponent<Rigidbody>()) rb->isKinematic = false;
        }
        ladderRoot = fresh;
        allLadder.emplace_back(fresh);
    } else if (ladderOneLength < 0.f) {
        // The newest segment is fully drawn in and goes. The one below hangs a whole HeightLadder
        // under the hook, so the length starts from there and it takes over without a jump. It
        // loses its hinge and turns kinematic again, the reverse of the payout above.
        ladderOneLength = HeightLadder;
        Transform* last = allLadder.back().get();
        allLadder.pop_back();
        if (last) Destroy(last->gameObject());
        Transform* before = allLadder.empty() ? nullptr : allLadder.back().get();
        if (before) {
            if (HingeJoint* j = before->gameObject()->GetComponent<HingeJoint>()) {
                j->SetEnabled(false);
                j->SetConnectedBody(nullptr);
            }
            if (Rigidbody* rb = before->gameObject()->GetComponent<Rigidbody>()) rb->isKinematic = true;
        }
        ladderRoot = before;
    }
}

// ================================================================== ManBrain

void ManBrain::Reflect(TypeBuilder<ManBrain>& t) {
    t.Field("MAXSPEED", &ManBrain::MAXSPEED)
        .Field("MAXTURN", &ManBrain::MAXTURN)
        .Field("coefSpeedWalk", &ManBrain::coefSpeedWalk)
        .Field("coefSpeedClimb", &ManBrain::coefSpeedClimb)
        .Field("HidePerso", &ManBrain::HidePerso)
        .Field("audioDeath", &ManBrain::audioDeath);
    // Death hands "TellManDeath" to Invoke as text, so the two strings must stay the same.
    t.Method("GoLadder", &ManBrain::GoLadder)
        .Method("OutCopter", &ManBrain::OutCopter)
        .Method("Death", &ManBrain::Death)
        .Method("TellManDeath", &ManBrain::TellManDeath)
        .Method("SafeInCopter", &ManBrain::SafeInCopter);
}

// The mission is looked for on the direct parent only; a person placed deeper has none from here
// to report its boarding or death to.
void ManBrain::Awake() {
    if (Transform* p = transform()->parent()) myMission = p->gameObject()->GetComponent<RescueHeli>();
    animator_ = GetComponent<Animator>();
    if (!animator_) animator_ = GetComponentInChildren<Animator>(true);
    if (animator_) animator_->Play("idle3");
    stepAnim = 0;
    // Starting at 2 against a limit of 1 + 3 makes the first wave come after about 2 seconds
    // instead of 4.
    countTime = 2.f;
    nbRandom = 1.f;
    myParam2Point = Param2Point();
    if (GameObject* l = GameObject::Find("PlayerLadder")) ladderCheck = l->transform();
    if (GameObject* h = GameObject::Find("Player")) myHeli = h->transform();
    if (AudioSource* a = GetComponent<AudioSource>()) a->volume = 0.7f;
}

float ManBrain::Heading() const { return transform()->eulerAngles().y; }

void ManBrain::SetHeading(float deg) {
    Vec3 e = transform()->eulerAngles();
    e.y = deg;
    transform()->SetEulerAngles(e);
}

void ManBrain::Anim(const std::string& state, float fade) {
    if (animator_) animator_->CrossFade(state, fade);
}

void ManBrain::AnimSpeed(float s) {
    if (animator_) animator_->speed = s;
}

// The states: 0 idle and 1 waving alternate until GoLadder sets 2, the walk; 22 turns to the
// ladder, 3 climbs, 10 is aboard, 11 walks away after the landing and 12 stands there. Death sets
// -1.
void ManBrain::Update() {
    const float dt = Time::deltaTime();
    // Taken anew each frame, as the hook can still move a little while the person walks and
    // climbs.
    if (ladderCheck) vGoal = ladderCheck->position() - ladderCheck->forward() * 0.45f;
    switch (stepAnim) {
        case 0:
            countTime += dt;
            if (countTime > nbRandom + 3.f) {
                countTime = 0.f;
                stepAnim = 1;
                Anim("waving", 0.3f);
                if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
            }
            break;
        case 1:
            countTime += dt;
            if (countTime >= 2.5f) {
                countTime = 0.f;
                stepAnim = 0;
                Anim("idle3", 0.3f);
                nbRandom = float(AnselUtils::nbRandom(3));
            }
            break;
        case 2:
            if (moveGo(vGoal) < 0.2f) {
                stepAnim = 22;
                AnimSpeed(0.2f);
            }
            break;
        case 22:
            if (movePositonCorrect()) {
                stepAnim = 3;
                countTime = 0.f;
                AnimSpeed(coefSpeedClimb);
                Anim("climbing", 0.3f);
                // The climb keeps its height relative to the goal; starting from the present
                // difference, which is negative below the hook, avoids a jump.
                currentY = transform()->position().y - vGoal.y;
            }
            break;
        case 3:
            ClimbLadder();
            // Boarding counts from 2 below the goal. A climb that starts 12 below covers 10, about
            // 18 seconds with coefSpeedClimb at 1.
            if (vGoal.y - transform()->position().y <= 2.f) SafeInCopter();
            break;
        case 11:
            if (myHeli && moveGo(myHeli->position() + myHeli->right() * 10.f) < 1.f) {
                stepAnim = 12;
                AnimSpeed(1.f);
                Anim("idle3", 0.3f);
            }
            break;
        default:
            break;
    }
}

// Takes one step towards the goal and returns the level distance measured before that step. The
// speed factor falls with the distance, from 1 at 2 or more to 0.6 at 1.2 or less, so the person
// slows down near the goal but never stalls short of it.
float ManBrain::moveGo(Vec3 goal) {
    const float dt = Time::deltaTime();
    const Vec3 p = transform()->position();
    myParam2Point.calculParam(p, goal, Heading());
    const float d = myParam2Point.distanceXZ;
    const float a = myParam2Point.angleXZ;
    const float m = Mathf::Clamp(d * 0.5f, 0.6f, 1.f);
    // 35 degrees or more off turns at the full rate, 17.5 at half; the smoothing below keeps the
    // turn from starting with a jerk.
    const float t = Mathf::Clamp(a / 35.f, -1.f, 1.f);
    currentSpeedTurn = Mathf::Lerp(currentSpeedTurn, t, dt * 4.f);
    const float heading = Heading() + currentSpeedTurn * dt * MAXTURN;
    SetHeading(heading);
    currentSpeedMove = Mathf::Lerp(currentSpeedMove, m, dt * 4.f);
    AnimSpeed(Mathf::Clamp01(currentSpeedMove * 1.2f));
    const float step = coefSpeedWalk * currentSpeedMove * dt * MAXSPEED;
    const float h = heading * Mathf::Deg2Rad;
    // Heading 0 walks along +z and 90 along +x. The height is kept, so the walk does not follow
    // uneven ground.
    transform()->SetPosition({p.x + step * std::sin(h), p.y, p.z + step * std::cos(h)});
    return d;
}

// Turns the short way round and counts as done within 4 degrees, as the easing only nears the
// exact angle. Without a ladder it reports done at once, so the sequence does not hang.
bool ManBrain::movePositonCorrect() {
    if (!ladderCheck) return true;
    const float target = ladderCheck->eulerAngles().y;
    SetHeading(Mathf::LerpAngle(Heading(), target, Time::deltaTime() * 7.f));
    return std::fabs(Mathf::DeltaAngle(Heading(), target)) < 4.f;
}

// x and z are set from the goal on each frame, so the person stays on the ladder even if the hook
// drifts.
void ManBrain::ClimbLadder() {
    currentY += Time::deltaTime() * 0.55f * coefSpeedClimb;
    transform()->SetPosition({vGoal.x, vGoal.y + currentY, vGoal.z});
}

// Removes this object's colliders, so they can no longer set off OnTriggerEnter, where contact
// with the helicopter is deadly; the climb leads right up to it.
void ManBrain::GoLadder() {
    stepAnim = 2;
    for (Collider* c : GetComponents<Collider>()) Destroy(c);
    Anim("walking", 0.1f);
    AnimSpeed(coefSpeedWalk);
    currentSpeedMove = currentSpeedTurn = 0.f;
}

// State 10 has no case in Update, so the climb ends here and the mission is told once.
void ManBrain::SafeInCopter() {
    if (myMission) myMission->SafeInCopter();
    stepAnim = 10;
    if (HidePerso) HidePerso->SetActive(false);
}

// Puts the person 1.5 to the right of the helicopter and a little lower, already turned outwards;
// state 11 then walks it to a point 10 to the right.
void ManBrain::OutCopter() {
    stepAnim = 11;
    if (HidePerso) HidePerso->SetActive(true);
    if (animator_) animator_->Play("walking");
    if (myHeli) {
        transform()->SetEulerAngles(myHeli->eulerAngles() + Vec3(0, 130, 0));
        transform()->SetPosition(myHeli->position() + myHeli->right() * 1.5f - myHeli->up() * 0.8f);
    }
}

// The negative state stops Update and makes OnTriggerEnter ignore further contacts, so the person
// dies once. The mission hears of it a second later, which leaves time for the animation and the
// sound.
void ManBrain::Death() {
    stepAnim = -1;
    Anim("death", 1.f);
    if (audioDeath) audioDeath->Play();
    Invoke("TellManDeath", 1.f);
}

void ManBrain::TellManDeath() {
    if (myMission) myMission->DeathMan();
}

void ManBrain::OnTriggerEnter(Collider* other) {
    if (stepAnim >= 0 && MissionMain::IsHelicopter(other)) Death();
}

// ================================================================== zones

void LadderCheck::Reflect(TypeBuilder<LadderCheck>& t) {
    t.Field("myMission", &LadderCheck::myMission).Field("Fleches", &LadderCheck::Fleches).Field("tmp", &LadderCheck::tmp);
}

// A mission set in the scene comes first, then the one on the parent, then a search. SlowMode does
// the same.
void LadderCheck::Start() {
    if (!myMission)
        if (Transform* p = transform()->parent()) myMission = p->gameObject()->GetComponent<RescueHeli>();
    if (!myMission) myMission = MissionMain::FindMain<RescueHeli>(this);
    if (GameObject* h = GameObject::Find("Player")) myHeli = h->transform();
}

// The arrows take only the heading from the helicopter; tilt and roll stay at the values in `tmp`,
// so they do not lean with it.
void LadderCheck::Update() {
    if (Fleches && myHeli) Fleches->SetEulerAngles({tmp.x, myHeli->eulerAngles().y, tmp.z});
}

// Only a helicopter collider tagged "Body" counts here, whereas the slow zone accepts any of its
// colliders.
void LadderCheck::OnTriggerEnter(Collider* other) {
    if (!MissionMain::IsHelicopter(other) || !other->CompareTag("Body")) return;
    if (myMission) myMission->EnterLadderCheck();
}

void SlowMode::Reflect(TypeBuilder<SlowMode>& t) { t.Field("myMission", &SlowMode::myMission); }

void SlowMode::Start() {
    if (!myMission)
        if (Transform* p = transform()->parent()) myMission = p->gameObject()->GetComponent<RescueHeli>();
    if (!myMission) myMission = MissionMain::FindMain<RescueHeli>(this);
}

void SlowMode::OnTriggerEnter(Collider* other) {
    if (MissionMain::IsHelicopter(other) && myMission) myMission->EnterSlowMode();
}

WF_COMPONENT(RescueHeli)
WF_COMPONENT(Ladder)
WF_COMPONENT(ManBrain)
WF_COMPONENT(ManBrain1)
WF_COMPONENT(LadderCheck)
WF_COMPONENT(SlowMode)
WF_COMPONENT(RescueHeliStar)
