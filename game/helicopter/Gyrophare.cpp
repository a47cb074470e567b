/*
 * Pulses lens flares and plays a siren behind one on/off switch. GyroManage holds the state: Awake
 * looks up the GUI, Start applies the stored isActive, and each later toggle goes through
 * SetForceGyro to both lamp groups, the siren and the button texture. Gyrophare then animates its
 * own flares in Update.
 */
#include "game/helicopter/Gyrophare.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Effects.h"
#include "game/controls/ManageGUI.h"
#include "game/core/AnselUtils.h"

using namespace wf;

void Gyrophare::SetActive(bool yes) {
    isActive = yes;
    SetEnabled(yes);
    for (LensFlare* l : {blue.get(), red.get(), white.get(), blue2.get(), red2.get(), white2.get()})
        if (l) l->SetEnabled(yes);
}

void Gyrophare::Update() {
    time += Time::deltaTime() * 15.f;
    // The sine is scaled and shifted to stay within 0..MaxBright. With MaxBright 6, h is 3, so at
    // time 0 red and blue are at 3 and white is at 6; one pulse lasts 2π/15, about 0.42 s.
    const float h = MaxBright * 0.5f;
    const float r = h + h * std::sin(time);
    const float w = h + h * std::sin(time + 1.5707964f);
    const float b = h + h * std::sin(time + 3.1415927f);
    for (LensFlare* l : {red.get(), red2.get()})
        if (l) l->brightness = r;
    for (LensFlare* l : {white.get(), white2.get()})
        if (l) l->brightness = w;
    for (LensFlare* l : {blue.get(), blue2.get()})
        if (l) l->brightness = b;
}

void Gyrophare::Reflect(TypeBuilder<Gyrophare>& t) {
    t.Field("blue", &Gyrophare::blue);
    t.Field("red", &Gyrophare::red);
    t.Field("white", &Gyrophare::white);
    t.Field("blue2", &Gyrophare::blue2);
    t.Field("red2", &Gyrophare::red2);
    t.Field("white2", &Gyrophare::white2);
    t.Field("MaxBright", &Gyrophare::MaxBright);
    t.Field("isActive", &Gyrophare::isActive);
}

void Siren::Start() {
    source = GetComponent<AudioSource>();
    if (source) source->volume = 0.47f;
}

void Siren::Play() {
    // Does nothing until Start has found the audio source; an empty clip list would leave nothing
    // to index.
    if (!source || a.empty()) return;
    const auto& clip = a[size_t(AnselUtils::nbRandom(int(a.size())))];
    source->SetClip(clip.ptr);
    source->Play();
}

void Siren::Stop() {
    if (source) source->Stop();
}

void Siren::Reflect(TypeBuilder<Siren>& t) { t.Field("a", &Siren::a); }

void GyroManage::Awake() {
    if (GameObject* g = GameObject::Find("GuiControl")) myGui = g->GetComponent<ManageGUI>();
}

void GyroManage::Start() { SetForceGyro(isActive); }

void GyroManage::SetForceGyro(bool onoff) {
    if (myGui) myGui->RefreshBreakTexture(!onoff);
    if (gyro1) gyro1->SetActive(onoff);
    if (gyro2) gyro2->SetActive(onoff);
    if (audioSiren) {
        if (onoff) audioSiren->Play();
        else audioSiren->Stop();
    }
    isActive = onoff;
}

bool GyroManage::SetGyro() {
    // SetForceGyro stores the new state before it returns, so the value returned here is the state
    // after the switch.
    SetForceGyro(!isActive);
    return isActive;
}

void GyroManage::Reflect(TypeBuilder<GyroManage>& t) {
    t.Field("gyro1", &GyroManage::gyro1);
    t.Field("gyro2", &GyroManage::gyro2);
    t.Field("audioSiren", &GyroManage::audioSiren);
    t.Field("isActive", &GyroManage::isActive);
    t.Method("ToggleGyro", &GyroManage::ToggleGyro);
}

WF_COMPONENT(Gyrophare)
WF_COMPONENT(Siren)
WF_COMPONENT(GyroManage)
