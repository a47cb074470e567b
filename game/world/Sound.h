#pragma once
// Flight-scene sound: the music fade-in and the ambient ground sound around the spot where
// the helicopter last touched down.
#include "engine/core/Reflect.h"

namespace wf {
class AudioSource;
}
class HelicopterController;

class musicManager : public wf::Component {
public:
    static inline wf::AudioSource* audi = nullptr;
    static void Reflect(wf::TypeBuilder<musicManager>&) {}
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
};

class NatureSounds : public wf::Component {
public:
    wf::Ptr<wf::AudioSource> audi;
    wf::Ptr<wf::Transform> pointStop;
    float maxDist = 60.f;
    wf::Ptr<wf::Transform> Player;
    wf::Ptr<HelicopterController> helicontrol;
    float distancePoint = 0.f;
    bool work = false;

    static void Reflect(wf::TypeBuilder<NatureSounds>& t);
    void Start() override;
    void Update() override;
};
