#pragma once
// Engine note of a road vehicle: a looped clip on the vehicle's own AudioSource, pitched up
// with the vehicle's speed and heard in 3D (fading with distance from the listener). Kept
// quieter than the helicopter's rotor, which is the sound the player flies by.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf { class AudioSource; class Rigidbody; }

class CarEngineSound : public wf::Component {
public:
    float idlePitch = 0.7f;   // standing still
    float topPitch = 1.8f;    // at topSpeed and above
    float topSpeed = 25.f;    // m/s; the car controller's maxSpeed when there is one
    float idleVolume = 0.12f;
    float topVolume = 0.25f;
    float minDistance = 6.f;   // full loudness up to here
    float maxDistance = 150.f; // silent from here

    void Start() override;
    void Update() override;

    static void Reflect(wf::TypeBuilder<CarEngineSound>& t);

private:
    wf::Ptr<wf::AudioSource> source_;
    wf::Ptr<wf::Rigidbody> body_;
    float smoothed_ = 0.f;
};
