#pragma once
// Emergency lights: up to six pulsing lens flares (red, white, blue, a quarter and a half
// period apart), an optional siren, and the switch that drives both.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"

namespace wf {
class LensFlare;
class AudioSource;
class AudioClip;
}  // namespace wf
class ManageGUI;

class Gyrophare : public wf::Component {
public:
    wf::Ptr<wf::LensFlare> blue, red, white, blue2, red2, white2;
    float MaxBright = 6.f;
    bool isActive = false;
    float time = 0.f;

    void SetActive(bool yes);
    void Update() override;
    static void Reflect(wf::TypeBuilder<Gyrophare>& t);
};

class Siren : public wf::Component {
public:
    std::vector<wf::Res<wf::AudioClip>> a;

    void Start() override;
    void Play();
    void Stop();
    static void Reflect(wf::TypeBuilder<Siren>& t);

private:
    wf::Ptr<wf::AudioSource> source;
};

class GyroManage : public wf::Component {
public:
    wf::Ptr<Gyrophare> gyro1, gyro2;
    wf::Ptr<Siren> audioSiren;
    bool isActive = false;

    void SetForceGyro(bool onoff);
    bool SetGyro();
    void ToggleGyro() { SetGyro(); }  // scene-button entry point

    void Awake() override;
    void Start() override;
    static void Reflect(wf::TypeBuilder<GyroManage>& t);

private:
    wf::Ptr<ManageGUI> myGui;
};
