/*
 * Gives a mission kind its scene references, score reset, intro shot and ways to succeed or fail.
 * Awake looks the objects up and Start only resets counters, so a derived kind can use the
 * pointers as soon as the base Awake has run. BeginIntro and EndIntro form a pair around isIntro,
 * which Update and OnDestroy both check. Scores and stars travel through static Config fields,
 * while a loss is sent to the manager as a message by name. A star in the content finds its
 * mission by walking up its parents, then calls getStar.
 */
#include "game/missions/MissionMain.h"

#include <cstdio>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "game/controls/ManageGUI.h"
#include "game/controls/PlayerMoveCopter2.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"
#include "game/screens/Write.h"
#include "game/view/CameraMove.h"

using namespace wf;

void MissionMain::Reflect(TypeBuilder<MissionMain>& t) {
    t.Field("introMaxSeconds", &MissionMain::introMaxSeconds);
    t.Method("getStar", &MissionMain::getStar);
    t.Method("GoalMet", &MissionMain::GoalMet);
}

void MissionMain::Awake() {
    FindSceneObjects();
    RegisterSecondButton();
}

void MissionMain::FindSceneObjects() {
    if (GameObject* p = GameObject::Find("Player")) {
        player = p->transform();
        myCar = p->GetComponent<HelicopterController>();
        playerMove = p->GetComponent<PlayerMoveCopter2>();
    }
    if (GameObject* l = GameObject::Find("PlayerLadder")) playerLadder = l->transform();
    if (GameObject* cam = GameObject::Find("Main Camera")) {
        myCam = cam->GetComponent<CameraMove>();
        myWrite = cam->GetComponent<Write>();
    }
    if (GameObject* g = GameObject::Find("GuiControl")) myGui = g->GetComponent<ManageGUI>();
    manageMission = GameObject::Find("Missions");
    // The pad of this mission's content first, else any live one in the scene.
    GameObject* pad = nullptr;
    Transform* root = transform();
    while (root->parent()) root = root->parent();
    if (Transform* t = root->Find("EndMission")) pad = t->gameObject();
    if (!pad) pad = GameObject::Find("EndMission");
    endMission = pad;
    if (pad) myWarn = pad->GetComponent<Clignote>();
    if (GameObject* b = GameObject::Find("Beacon")) beacon = b->transform();
}

// Writes this component into the one slot of the input adapter that matches the kind's type,
// through a pointer to member picked by the switch. It needs playerMove, so it must come after
// FindSceneObjects. A type without a case leaves the adapter as it was.
void MissionMain::RegisterSecondButton() {
    const int type = SecondButtonType();
    if (type == 0 || !playerMove) return;
    Ptr<Component> PlayerMoveCopter2::*slot = nullptr;
    switch (type) {
        case Config::typeRescueHeli: slot = &PlayerMoveCopter2::myRescueHeli; break;
        case Config::typeCanadair: slot = &PlayerMoveCopter2::myCanadairMain; break;
        case Config::typeWreck: slot = &PlayerMoveCopter2::myWreckMain; break;
        case Config::typeDockerBoat: slot = &PlayerMoveCopter2::myDockerBoat; break;
        case Config::typeDemolitionCount: slot = &PlayerMoveCopter2::myDemolitionMain; break;
        case Config::typeNoEscapeRocket: slot = &PlayerMoveCopter2::myEscapeRocket; break;
        case Config::typeNoEscapeMagnet: slot = &PlayerMoveCopter2::myEscapeMagnet; break;
        default: return;
    }
    (playerMove.get()->*slot) = Ptr<Component>(this);
}

void MissionMain::Start() {
    Config::winScore = "0";
    Config::currentScore = 0;
    Config::currentScore2 = 0;
    // The third counter keeps its old value unless the kind says it uses it.
    if (UsesScore3()) Config::currentScore3 = 0;
}

void MissionMain::Update() {
    if (!isIntro) return;
    introTime += FrameTime();
    // A tap during the first 2 s is dropped, not remembered: one at 1.5 s does nothing, one at 2.5
    // s ends the intro. With the default limit of 10 s the intro closes by itself on the first
    // frame past it.
    if ((introTime > 2.f && PointerPressed()) || introTime > introMaxSeconds) EndIntro();
}

void MissionMain::OnDestroy() {
    // A mission cleared in the middle of its intro gives the camera and the controls back.
    if (isIntro) EndIntro();
}

void MissionMain::BeginIntro(Vec3 camPos, Vec3 lookAt, const std::string& firstLine, float duration, float delay) {
    isIntro = true;
    introTime = 0.f;
    Vec3 dir = lookAt - camPos;
    // Normalising a vector of no length would divide by zero, so when both points coincide the
    // tiny difference is passed on as it is.
    if (glm::length(dir) > 1e-4f) dir = glm::normalize(dir);
    if (myCam) myCam->DecrocheAndGo(camPos, lookAt, dir);
    if (myGui && myGui->AllControls) myGui->AllControls->SetActive(false);
    if (myWrite && !firstLine.empty()) myWrite->InstructionMsg(firstLine, duration, delay);
}

// The flag is cleared before anything else, so a second call, even one made from OnIntroEnd,
// returns at once. OnDestroy also comes through here, so an override of OnIntroEnd must cope with
// a mission that is being torn down. Each scene pointer is tested because its lookup may have
// found nothing.
void MissionMain::EndIntro() {
    if (!isIntro) return;
    isIntro = false;
    if (myWrite) myWrite->InstructionEnd();
    if (myCam) myCam->StopDecroche(true);
    if (myGui && myGui->AllControls) myGui->AllControls->SetActive(true);
    OnIntroEnd();
}

bool MissionMain::PointerPressed() {
    if (Input::GetMouseButtonDown(0)) return true;
    for (const Touch& t : Input::touches())
        if (t.phase == TouchPhase::Began) return true;
    return false;
}

float MissionMain::FrameTime() { return Time::deltaTime(); }

void MissionMain::getStar() {
    if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
    Config::currentScore += 1;
}

// Tests the highest threshold first. With star2 = 3 and star3 = 5, a count of 4 gives two stars
// and 5 gives three. The lowest result is one star, even for a count of 0 or with no current
// mission, so a loss has to go through Fail instead.
void MissionMain::StarsFromScore() {
    const OneMission* m = Config::currentMISSION;
    const float score = Config::currentScore;
    if (m && score >= m->star3) Config::winNbStar = 3;
    else if (m && score >= m->star2) Config::winNbStar = 2;
    else Config::winNbStar = 1;
    Config::winScore = std::to_string(int(score));
}

// Only marks the pad and shows the text; the manager is not told of a win here.
void MissionMain::GoalMet() {
    if (myWarn) myWarn->setWarning(true);
    if (myWrite) myWrite->ecrireTopLeft(FPLocalization::TS("msg_land_pad"), 2, false);
}

// The explanation is stored before the message goes out, so that it is in place when the manager
// handles the loss.
void MissionMain::Fail(const std::string& explanation) {
    if (myWrite) {
        myWrite->hasFailedExplication = true;
        myWrite->failedExplication = explanation;
    }
    if (manageMission) manageMission->SendMessage("LostMission");
}

// Rounds rather than cuts: 12.38 with one decimal gives "12.4". Text longer than 47 characters is
// cut to fit the buffer.
std::string MissionMain::Decimals(double v, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

bool MissionMain::IsHelicopter(const Collider* c) { return c && c->gameObject()->layer() == 8; }

// Starts at the object itself, so the nearest main component up the hierarchy wins over the one
// found by name. Callers must accept null.
MissionMain* MissionMain::FindMainAny(const Component* from) {
    if (!from) return nullptr;
    for (Transform* t = from->transform(); t; t = t->parent())
        if (auto* m = t->gameObject()->GetComponent<MissionMain>()) return m;
    if (GameObject* m = GameObject::Find("Mission")) return m->GetComponent<MissionMain>();
    return nullptr;
}

void MissionStar::Reflect(TypeBuilder<MissionStar>& t) { t.Field("myMission", &MissionStar::myMission); }

void MissionStar::Start() {
    if (!myMission) myMission = MissionMain::FindMainAny(this);
}

void MissionStar::OnTriggerEnter(Collider* other) {
    if (taken || !MissionMain::IsHelicopter(other)) return;
    // Set before the count, because the helicopter can enter with more than one collider and each
    // would otherwise add a star.
    taken = true;
    gameObject()->SetActive(false);
    if (!myMission) myMission = MissionMain::FindMainAny(this);
    if (myMission) myMission->getStar();
}

WF_COMPONENT(MissionMain)
WF_COMPONENT(MissionStar)
