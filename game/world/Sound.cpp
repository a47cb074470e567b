/*
 * Fades the music in and plays an ambient sound that weakens with distance from a landing spot.
 * musicManager shares its source through the static audi. NatureSounds marks the spot on
 * touchdown, follows the distance until maxDist is reached, then waits for another landing.
 */
#include "game/world/Sound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/helicopter/HelicopterController.h"

using namespace wf;

void musicManager::Awake() { audi = GetComponent<AudioSource>(); }
void musicManager::OnDestroy() {
    // Clears the pointer only if it is still this object's source, so a newer manager's source
    // survives.
    if (audi == GetComponent<AudioSource>()) audi = nullptr;
}
void musicManager::Update() {
    AudioSource* a = GetComponent<AudioSource>();
    // Gains 1 per second, so silence to full volume takes one second.
    if (a && a->volume < 1.f) a->volume = std::min(1.f, a->volume + Time::deltaTime());
}

void NatureSounds::Reflect(TypeBuilder<NatureSounds>& t) {
    t.Field("audi", &NatureSounds::audi).Field("pointStop", &NatureSounds::pointStop).Field("maxDist", &NatureSounds::maxDist);
}

void NatureSounds::Start() {
    if (GameObject* p = GameObject::Find("Player")) {
        Player = p->transform();
        helicontrol = p->GetComponent<HelicopterController>();
    }
}

void NatureSounds::Update() {
    if (!audi || !pointStop) return;
    if (Time::timeScale() == 0.f) {
        audi->volume = 0.f;
        return;
    }
    if (!Player || !helicontrol) {
        Start();  // the helicopter is created by start-up; it may come after us
        if (!Player || !helicontrol) return;
    }
    // While work is set the point stays put, so landing again within maxDist does not move it.
    if (helicontrol->GroundDistance < 1.f && !work) {
        pointStop->SetPosition(Player->position());
        audi->Play();
        work = true;
    }
    if (!work) return;
    distancePoint = glm::length(Player->position() - pointStop->position());
    if (distancePoint < maxDist) {
        // With maxDist 60, a distance of 15 gives volume 0.75.
        audi->volume = 1.f - distancePoint / maxDist;
        if (!audi->isPlaying()) audi->Play();
    } else {
        audi->volume = 0.f;
        audi->Stop();
        work = false;
    }
}

WF_COMPONENT(musicManager)
WF_COMPONENT(NatureSounds)
