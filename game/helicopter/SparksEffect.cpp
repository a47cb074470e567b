#include "game/helicopter/SparksEffect.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

void SparksEffect::Awake() { myAudio = GetComponent<wf::AudioSource>(); }

void SparksEffect::ActiveSparks() {
    ++activations;
    if (myAudio) myAudio->Play();
}

void SparksEffect::Reflect(wf::TypeBuilder<SparksEffect>&) {}

WF_COMPONENT(SparksEffect)
