/*
 * Starts and ends missions through trigger volumes on the map. A start marker counts the player's
 * colliders inside it and, once the helicopter is on the ground there and no mission is running,
 * hands itself to ManageMission. An end pad waits for a landing in the same way, lets WaitTime
 * pass, then has the mission kind do its scoring and reports the win. Both use the helicopter's
 * ForceStopEngine flag while waiting for the landing. Two small components pass on a weather fix
 * and a recount of the menu's progress.
 */
#include "game/core/StartMission.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Effects.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/controls/Receivers.h"
#include "game/core/AnselUtils.h"
#include "game/core/Clignote.h"
#include "game/core/Config.h"
#include "game/core/ManageMission.h"
#include "game/core/ProgressCounts.h"
#include "game/helicopter/HelicopterController.h"
#include "game/localization/FPLocalization.h"

using namespace wf;

namespace {
// StarsOne::OnTriggerEnter compares with the same layer number written out, so a change here has
// to be made there too.
constexpr int kPlayerLayer = 8;

bool FromPlayer(Collider* c) { return c && c->gameObject() && c->gameObject()->layer() == kPlayerLayer; }

// Null when there is no "Player" or it has no controller; the trigger handlers look again on a
// later call.
HelicopterController* FindHeli() {
    GameObject* p = GameObject::FindIncludingInactive("Player");
    return p ? p->GetComponent<HelicopterController>() : nullptr;
}

// A missing child gives null, which leaves that part of the marker unset; the methods that use the
// beacon, stars and title test for this.
template <class T> T* ChildComponent(Transform* root, const char* name) {
    Transform* t = root->Find(name);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}
}  // namespace

// ------------------------------------------------------------------ start markers

void StartMission::Reflect(TypeBuilder<StartMission>& t) {
    t.Field("ID", &StartMission::ID).Field("HideObject_M", &StartMission::HideObject_M);
    t.Field("Speed_M", &StartMission::Speed_M).Field("CamAngleY", &StartMission::CamAngleY);
    t.Field("CamUpY", &StartMission::CamUpY).Field("CamRight", &StartMission::CamRight);
    t.Field("CanCrash", &StartMission::CanCrash).Field("StartAir", &StartMission::StartAir);
    t.Field("emit1", &StartMission::emit1).Field("Star1", &StartMission::Star1);
    t.Field("Star2", &StartMission::Star2).Field("Star3", &StartMission::Star3);
    t.Field("Text", &StartMission::Text).Field("ReSpawn", &StartMission::ReSpawn);
    t.Field("SpawnStart", &StartMission::SpawnStart).Field("mapN", &StartMission::mapN);
    t.Field("nbMission", &StartMission::nbMission).Field("nbStar", &StartMission::nbStar);
    t.Field("nbEnter", &StartMission::nbEnter).Field("isGoingOn", &StartMission::isGoingOn);
}

int StartMission::Position() const { return AnselUtils::MissionGetPosFromId(ID); }

void StartMission::Awake() {
    // The marker's parts are found by their names when the scene does not set them.
    Transform* self = transform();
    if (!emit1) emit1 = ChildComponent<ParticleSystem>(self, "Beacon");
    if (!Star1) Star1 = ChildComponent<Renderer>(self, "Star1");
    if (!Star2) Star2 = ChildComponent<Renderer>(self, "Star2");
    if (!Star3) Star3 = ChildComponent<Renderer>(self, "Star3");
    if (!Text) Text = ChildComponent<TextMesh>(self, "Title");
    if (!ReSpawn) ReSpawn = self->Find("ReSpawn");
    if (!SpawnStart) SpawnStart = self->Find("SpawnStart");
    // ReSpawn must get its fallback before SpawnStart, which falls back to it. With neither child
    // present, both end up as the marker itself.
    if (!ReSpawn) ReSpawn = self;
    if (!SpawnStart) SpawnStart = ReSpawn;
    manageMission = GetComponentInParent<ManageMission>();
    myCar = FindHeli();
    Refresh();
}

void StartMission::Refresh() {
    const int p = Position();
    // Turns the catalogue position into the number shown on this map: position 0 gives 1 on the
    // first map, position 20 gives 1 on the second.
    nbMission = mapN == 2 ? p - 19 : p + 1;
    if (Text && FPLocalization::Instance) {
        const auto& arrays = FPLocalization::Instance->ArrayStrings;
        auto it = arrays.find("level_titles");
        // Both tutorials share the first title; otherwise Id 5 reads entry 4. An Id of 0 wraps to
        // a huge index, fails the size test below and shows "?".
        const size_t entry = (ID == 1 || ID == 41) ? 0 : size_t(ID - 1);
        // (Assigned from a std::string in both cases: GCC 12 warns wrongly of an overlapping
        // copy when a literal is assigned here.)
        static const std::string unknown = "?";
        Text->text = it != arrays.end() && entry < it->second.size() ? it->second[entry] : unknown;
    }
    if (!manageMission) manageMission = GetComponentInParent<ManageMission>();
    // Shows no stars while the manager or its table is lacking, or when the position lies outside
    // the table.
    nbStar = (manageMission && p >= 0 && size_t(p) < manageMission->tabStar.size()) ? manageMission->tabStar[size_t(p)] : 0;
    ShowStars(nbStar);
}

void StartMission::Particles(bool on) {
    if (!emit1) return;
    if (on) emit1->Play();
    else emit1->Stop();
}

void StartMission::ShowStars(int n) {
    const Color on = manageMission ? manageMission->StarOn : Color(1.f, 0.84f, 0.1f, 1.f);
    const Color off = manageMission ? manageMission->StarOff : Color(0.3f, 0.3f, 0.34f, 1.f);
    Renderer* stars[3] = {Star1.get(), Star2.get(), Star3.get()};
    for (int i = 0; i < 3; ++i)
        if (stars[i])
            if (Material* m = stars[i]->material()) {
                // The first n stars are lit: n = 2 lights Star1 and Star2. A lit star also glows
                // at 60% of its colour, while an unlit one gets black emission.
                const Color c = i < n ? on : off;
                m->color = c;
                m->emission = i < n ? Color(c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, 1.f) : Color(0, 0, 0, 1);
            }
}

// A marker that is switched back on starts afresh, able to launch again, and picks up the stars
// stored in the manager's table since it was hidden.
void StartMission::OnEnable() {
    nbEnter = 0;
    Particles(true);
    isGoingOn = false;
    Refresh();
}

void StartMission::OnTriggerEnter(Collider* other) {
    if (FromPlayer(other)) nbEnter += 1;
}

void StartMission::OnTriggerStay(Collider* other) {
    if (Config::Step != Config::stepInGame && Config::Step != Config::stepInGameButNotReady) return;
    // Without this return, the next stay call after a launch would set ForceStopEngine again,
    // although the launch had just released it.
    if (isGoingOn) return;
    if (!myCar) myCar = FindHeli();
    if (!myCar) return;
    myCar->ForceStopEngine = true;
    // Being inside isn't enough: the helicopter must have touched down, and no other mission may
    // be in progress.
    if (FromPlayer(other) && myCar->IsOnGround && Config::MissionStep == Config::mstepNone) {
        Particles(false);
        isGoingOn = true;
        myCar->ForceStopEngine = false;
        if (manageMission) manageMission->PreLaunchMission(this);
    }
}

void StartMission::OnTriggerExit(Collider* other) {
    if (!FromPlayer(other)) return;
    const int before = nbEnter;
    nbEnter -= 1;
    // Only the last collider to leave resets the marker: with two inside, the first exit takes the
    // count from 2 to 1 and changes nothing else. An exit that finds the count already at 0, as
    // after OnEnable, is brought back to 0 instead of going negative.
    if (before <= 1) {
        nbEnter = 0;
        Particles(true);
        isGoingOn = false;
        if (myCar) myCar->ForceStopEngine = false;
    }
}

// ------------------------------------------------------------------ end pad

void EndMission::Reflect(TypeBuilder<EndMission>& t) {
    t.Field("isFin", &EndMission::isFin).Field("WaitTime", &EndMission::WaitTime).Field("myWarn", &EndMission::myWarn);
    // Invoke in OnTriggerStay finds FIN by this name.
    t.Method("FIN", &EndMission::FIN);
}

void EndMission::Start() {
    isFin = false;
    if (GameObject* m = GameObject::FindIncludingInactive("Missions")) manageMission = m->GetComponent<ManageMission>();
    if (!myWarn) myWarn = GetComponent<Clignote>();
    if (!myWarn) myWarn = GetComponentInChildren<Clignote>(true);
    myHeli = FindHeli();
}

void EndMission::OnTriggerStay(Collider* other) {
    if (Config::Step != Config::stepInGame) return;
    // A pad with a Clignote takes a landing only while that is warning; a pad without one is open
    // from the start.
    if (myWarn && !myWarn->isWarning) return;
    if (!myHeli) myHeli = FindHeli();
    if (!myHeli) return;
    myHeli->ForceStopEngine = true;
    if (FromPlayer(other) && !isFin && myHeli->IsOnGround) {
        // Set before the delay begins, so that further stay calls during WaitTime can't schedule
        // FIN a second time.
        isFin = true;
        Invoke("FIN", WaitTime);
        if (myWarn) myWarn->setWarning(false);
        myHeli->ForceStopEngine = false;
    }
}

void EndMission::FIN() {
    if (Config::Step != Config::stepInGame) return;  // lost or paused meanwhile
    // The kind's final scoring: its main component on "Mission" answers MissionOK.
    if (GameObject* mission = GameObject::Find("Mission"))
        if (Component* kind = FindReceiver(mission, "MissionOK")) kind->CallMethod("MissionOK");
    if (!manageMission)
        if (GameObject* m = GameObject::FindIncludingInactive("Missions")) manageMission = m->GetComponent<ManageMission>();
    // Comes after MissionOK because the win has to see the finished score.
    if (manageMission) manageMission->WinMission();
    isFin = false;
}

// ------------------------------------------------------------------ weather hook

void fixico::Reflect(TypeBuilder<fixico>& t) { t.Field("fixw", &fixico::fixw); }

void fixico::Awake() {
    if (!fixw) fixw = fixWeather::Current();
    fixm = fixw;
}

// Looks for the current weather fixer again if none existed at Awake, and does nothing when there
// is still none.
void fixico::fix() {
    if (!fixm) fixm = fixWeather::Current();
    if (fixm) fixm->fix();
}

// ------------------------------------------------------------------ map progress

void checkMapComplete::Recount() {
    // Without "Managers" or its counter component there is nothing to update, and the call simply
    // ends.
    GameObject* managers = GameObject::FindIncludingInactive("Managers");
    if (checkCompleteLevels* c = managers ? managers->GetComponent<checkCompleteLevels>() : nullptr) c->checkArray();
}

void checkMapComplete::Start() { Recount(); }

WF_COMPONENT(StartMission)
WF_COMPONENT(EndMission)
WF_COMPONENT(fixico)
WF_COMPONENT(checkMapComplete)
