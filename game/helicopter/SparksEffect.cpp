#if __has_include("engine/physics/Rigidbody.h") && __has_include("engine/audio/AudioSource.h") && __has_include("engine/render/MeshRenderer.h")  // until physics, audio and render are in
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
#endif
