/*
 * Plays a sound and counts it when an object on layer 8 hits this one during the in-game step, and
 * restarts a timer that Update runs up to about 0.95 s and then leaves alone.
 */
#include "game/helicopter/HeliScratch.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "game/core/Config.h"

void HeliScratch::Awake() { myAudio = GetComponent<wf::AudioSource>(); }

void HeliScratch::Update() {
    if (timeBTW2Plop < 0.95f) timeBTW2Plop += wf::Time::deltaTime();
}

void HeliScratch::OnCollisionEnter(const wf::Collision& c) {
    if (!c.gameObject || c.gameObject->layer() != 8 || Config::Step != Config::stepInGame) return;
    ++playCount;
    if (myAudio) myAudio->Play();
    timeBTW2Plop = 0.f;
}

void HeliScratch::Reflect(wf::TypeBuilder<HeliScratch>& t) { t.Field("timeBTW2Plop", &HeliScratch::timeBTW2Plop); }

WF_COMPONENT(HeliScratch)
