/*
 * Maps the vehicle's ground speed to the pitch and volume of a looping 3D sound. Start finds or
 * adds the AudioSource, takes the top speed from the car controller and starts the clip at idle.
 * Update then moves both values each frame between their idle and top settings.
 */
#include "game/traffic/CarEngineSound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/CarControllerLighto.h"

using namespace wf;

void CarEngineSound::Start() {
    source_ = GetComponent<AudioSource>();
    if (!source_) source_ = gameObject()->AddComponent<AudioSource>();
    body_ = GetComponent<Rigidbody>();
    // Read once: traffic rewrites maxSpeed at run time, and the scale of the note does not follow
    // it.
    if (auto* car = GetComponent<CarControllerLighto>(); car && car->maxSpeed > 0.f) topSpeed = car->maxSpeed;
    if (!source_->clip) source_->SetClip(Resources::Load<AudioClip>("car_engine"));
    source_->loop = true;
    source_->spatialBlend = 1.f;
    source_->rolloffMode = AudioRolloffMode::Linear;
    source_->minDistance = minDistance;
    source_->maxDistance = maxDistance;
    source_->pitch = idlePitch;
    source_->volume = idleVolume;
    if (source_->clip && !source_->isPlaying()) source_->Play();
}

void CarEngineSound::Update() {
    if (!source_) return;
    float speed = 0.f;
    if (body_) {
        Vec3 v = body_->velocity();
        speed = std::sqrt(v.x * v.x + v.z * v.z);
    }
    // The revs follow the speed with a little lag, as an engine does.
    const float k = std::min(1.f, Time::deltaTime() * 6.f);
    // k is capped at 1, so a frame longer than 1/6 s lands on the speed instead of overshooting
    // it.
    smoothed_ += (speed - smoothed_) * k;
    // With topSpeed 25 and the default settings, a smoothed 12.5 gives 0.5, hence pitch 1.25 and
    // volume 0.185.
    const float f = topSpeed > 0.f ? std::clamp(smoothed_ / topSpeed, 0.f, 1.f) : 0.f;
    source_->pitch = idlePitch + (topPitch - idlePitch) * f;
    source_->volume = idleVolume + (topVolume - idleVolume) * f;
}

void CarEngineSound::Reflect(TypeBuilder<CarEngineSound>& t) {
    t.Field("idlePitch", &CarEngineSound::idlePitch);
    t.Field("topPitch", &CarEngineSound::topPitch);
    t.Field("topSpeed", &CarEngineSound::topSpeed);
    t.Field("idleVolume", &CarEngineSound::idleVolume);
    t.Field("topVolume", &CarEngineSound::topVolume);
    t.Field("minDistance", &CarEngineSound::minDistance);
    t.Field("maxDistance", &CarEngineSound::maxDistance);
}

WF_COMPONENT(CarEngineSound)
