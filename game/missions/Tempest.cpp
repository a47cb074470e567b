/*
 * Runs storm weather as two separate parts, a sky swap and a gust cycle. Awake puts the storm sky
 * up and OnDestroy puts the old one back. ForceForce and StopForce schedule each other by name, so
 * one ForceForce call keeps the cycle going until it is cancelled. They set direction fields,
 * which FixedUpdate turns into force and roll on the helicopter. The base class does not start the
 * cycle itself; TempestSimple does so from its Awake.
 */
#include "game/missions/Tempest.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSettings.h"
#include "game/core/AnselUtils.h"
#include "game/helicopter/HelicopterController.h"
#include "game/missions/RescueHeli.h"

using namespace wf;

// What the storm sky replaced, put back when the storm ends.
struct TempestStorm::Saved {
    // StormSky fills this by position, so the field order must match its initialiser list.
    Color skyTint, fogColor, ambient, skyTop, skyHorizon;
    float fogDensity = 0.f;
    float sunIntensity = 1.f;
};

void TempestStorm::Reflect(TypeBuilder<TempestStorm>& t) {
    t.Field("rollforce", &TempestStorm::rollforce);
    t.Method("ForceForce", &TempestStorm::ForceForce).Method("StopForce", &TempestStorm::StopForce);
}

void TempestStorm::Awake() {
    if (GameObject* p = GameObject::Find("Player")) myHeli = p->GetComponent<HelicopterController>();
    if (GameObject* box = GameObject::FindIncludingInactive("SkyBox")) {
        if (Transform* n = box->transform()->Find("SkyNorm")) skyNorm = n->gameObject();
        if (Transform* r = box->transform()->Find("SkyRain")) skyRain = r->gameObject();
    }
    StormSky(true);
}

void TempestStorm::OnDestroy() {
    CancelInvoke();
    StormSky(false);
    // FixedUpdate will no longer ease the disturbance back, so it is cleared here.
    if (myHeli) myHeli->tempestRight = 0.f;
}

void TempestStorm::StormSky(bool on) {
    // A repeated call must stop here: saving again during the storm would record the storm's own
    // colours as the ones to restore.
    if (on == skyOn_) return;
    skyOn_ = on;
    if (skyNorm) skyNorm->SetActive(!on);
    if (skyRain) skyRain->SetActive(on);
    if (on) {
        saved_ = new Saved{RenderSettings::skyTint, RenderSettings::fogColor, RenderSettings::ambientLight,
                           RenderSettings::skyTop, RenderSettings::skyHorizon, RenderSettings::fogDensity,
                           RenderSettings::sunIntensity};
        // Low clouds: a grey sky, thick grey mist, little sun.
        RenderSettings::skyTint = Color(0.7f, 0.7f, 0.7f, 1.f);
        RenderSettings::skyTop = Color(0.25f, 0.27f, 0.3f, 1.f);
        RenderSettings::skyHorizon = Color(0.42f, 0.44f, 0.47f, 1.f);
        RenderSettings::fogColor = Color(0.36f, 0.38f, 0.41f, 1.f);
        // Fog that is already thicker stays: 0.002 becomes 0.0045, but 0.006 is kept.
        RenderSettings::fogDensity = std::max(RenderSettings::fogDensity, 0.0045f);
        RenderSettings::ambientLight = Color(0.27f, 0.28f, 0.31f, 1.f);
        RenderSettings::sunIntensity = 0.35f;
    } else if (saved_) {
        RenderSettings::skyTint = saved_->skyTint;
        RenderSettings::fogColor = saved_->fogColor;
        RenderSettings::ambientLight = saved_->ambient;
        RenderSettings::skyTop = saved_->skyTop;
        RenderSettings::skyHorizon = saved_->skyHorizon;
        RenderSettings::fogDensity = saved_->fogDensity;
        RenderSettings::sunIntensity = saved_->sunIntensity;
        delete saved_;
        saved_ = nullptr;
    }
}

void TempestStorm::ForceForce() {
    isForceForceUP = AnselUtils::nbRandomSens();
    isForceForce = AnselUtils::nbRandomSens();
    // The turn takes the sign of the side push: with rollforce 0.33, a push of -1 gives -0.33.
    isForceRoll = rollforce * float(isForceForce);
    // The gust is heard as it comes (the storm object's own sound, when it has one).
    if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
    Invoke("StopForce", 2.5f + float(AnselUtils::nbRandom(2)));
}

void TempestStorm::StopForce() {
    isForceForce = 0;
    isForceForceUP = 0;
    isForceRoll = 0.f;
    Invoke("ForceForce", CalmBase() + float(AnselUtils::nbRandom(2)));
}

void TempestStorm::FixedUpdate() {
    // The gust timers keep running meanwhile, so a gust may be partly over when the push resumes.
    if (!myHeli || myHeli->IsOnGround || GustsPaused()) return;
    if (isForceForce != 0)
        if (Rigidbody* rb = myHeli->body())
            rb->AddRelativeForce(Vec3(float(isForceForce) * kSideForce, float(isForceForceUP) * UpForce(), 0.f));
    // Moves by at most 0.02 a step, so going from 0 to 0.33 takes 17 steps instead of one jolt.
    myHeli->tempestRight = Mathf::MoveTowards(myHeli->tempestRight, isForceRoll, 0.02f);
}

void TempestSimple::Reflect(TypeBuilder<TempestSimple>& t) {
    t.Base<TempestStorm>();
    t.Field("myMission", &TempestSimple::myMission).Field("findMission", &TempestSimple::findMission);
}

void TempestSimple::Awake() {
    TempestStorm::Awake();
    if (!myMission)
        if (GameObject* m = GameObject::Find("Mission")) myMission = m->GetComponent<RescueHeli>();
    Invoke("ForceForce", 3.5f);
}

bool TempestSimple::GustsPaused() const {
    // The push would disturb the climb, so it pauses for that step; with no rescue found, only
    // findMission can hold it back.
    return findMission || (myMission && myMission->Step == RescueHeli::stepManClimbLadder);
}

WF_COMPONENT(TempestStorm)
WF_COMPONENT(TempestSimple)
