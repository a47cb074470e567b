/*
 * Plays the sound and particles found on its own object, and counts each activation even if one of
 * those components is missing.
 */
#include "game/helicopter/SparksEffect.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"

void SparksEffect::Awake() {
    myAudio = GetComponent<wf::AudioSource>();
    myEmit = GetComponent<wf::ParticleSystem>();
}

void SparksEffect::ActiveSparks() {
    ++activations;
    if (myAudio) myAudio->Play();
    if (myEmit) myEmit->Play();  // one burst of sparks per new scrape
}

void SparksEffect::Reflect(wf::TypeBuilder<SparksEffect>&) {}

WF_COMPONENT(SparksEffect)
