#pragma once
// Scrape sound on a world object when the player helicopter starts touching it in flight.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf { class AudioSource; }

class HeliScratch : public wf::Component {
public:
    float timeBTW2Plop = 0.f;
    int plays() const { return playCount; }

    void Awake() override;
    void Update() override;
    void OnCollisionEnter(const wf::Collision& c) override;
    static void Reflect(wf::TypeBuilder<HeliScratch>& t);

private:
    wf::Ptr<wf::AudioSource> myAudio;
    int playCount = 0;
};
