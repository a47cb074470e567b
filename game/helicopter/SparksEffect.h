#pragma once
// Scrape sound and sparks object of the player helicopter; the flight model moves it to the
// contact point while a scrape lasts.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {
class AudioSource;
class ParticleSystem;
}  // namespace wf

class SparksEffect : public wf::Component {
public:
    void Awake() override;
    void ActiveSparks();
    void DesactiveSparks() {}
    int timesActivated() const { return activations; }

    static void Reflect(wf::TypeBuilder<SparksEffect>& t);

private:
    wf::Ptr<wf::AudioSource> myAudio;
    wf::Ptr<wf::ParticleSystem> myEmit;
    int activations = 0;
};
