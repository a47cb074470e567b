/*
 * Sets a map's base look, lets missions override it and animates storm and sky. fixWeather::fix
 * writes the map's values into the global RenderSettings; changeLighting and changeFod write to
 * the same settings, and another call to fix puts the map's fog, ambient light and sky tint back.
 * The static fixWeather::changeFog decides whether changeFod may set the fog colour. ColorioBox
 * shares the sky's renderers through the static mts, which LightningStrike uses to flash the sky.
 * RealSky draws the sky with a camera of its own.
 */
#include "game/world/Weather.h"

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "game/view/CameraMove.h"

using namespace wf;

namespace {
// Prefers the camera on the object named "Main Camera" and falls back to Camera::main() if that
// object or its camera is missing. The result can still be null, so callers test it.
Camera* MainCamera() {
    if (GameObject* g = GameObject::Find("Main Camera"))
        if (Camera* c = g->GetComponent<Camera>()) return c;
    return Camera::main();
}
int LensFlareLayer() {
    int l = ProjectSettings::NameToLayer("LensFlare");
    return l >= 0 ? l : 1;  // TransparentFX holds the flares otherwise
}
}  // namespace

// ---------------------------------------------------------------- fixWeather

void fixWeather::Reflect(TypeBuilder<fixWeather>& t) {
    t.Field("fogColor", &fixWeather::fogColor)
        .Field("fogDensity", &fixWeather::fogDensity)
        .Field("ambientColor", &fixWeather::ambientColor)
        .Field("mapN", &fixWeather::mapN)
        .Field("mainCamera", &fixWeather::mainCamera);
    t.Method("fix", &fixWeather::fix).Method("ruinCam", &fixWeather::ruinCam);
}

fixWeather* fixWeather::Current() {
    auto all = FindObjectsOfType<fixWeather>(false);
    return all.empty() ? nullptr : all.front();
}

void fixWeather::Awake() { fix(); }
// Applied a second time, so values written by others between Awake and Start are replaced by the
// map's.
void fixWeather::Start() { fix(); }

// Meant to be run repeatedly: changeFod calls it again to return to the map's look. Setting
// changeFog to true also ends a ban on fog changes left by changeLighting.
void fixWeather::fix() {
    changeFog = true;
    if (GameObject* s = GameObject::Find("Spotlight")) Destroy(s);
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogDensity = fogDensity;
    RenderSettings::ambientLight = ambientColor;
    RenderSettings::skyTint = Color::White();
    // Map 2 dims the sun to 0.7 and keeps the camera's clear flags. Other maps clear to the
    // skybox, but only map 1 looks the camera up; the rest use it only if the field is already
    // set.
    if (mapN == 2) {
        if (GameObject* sun = GameObject::Find("Directional light"))
            if (Light* l = sun->GetComponent<Light>()) l->intensity = 0.7f;
    } else {
        if (!mainCamera && mapN == 1) mainCamera = MainCamera();
        if (mainCamera) mainCamera->clearFlags = CameraClearFlags::Skybox;
    }
    if (GameObject* cam = GameObject::Find("Main Camera"))
        if (auto* cm = cam->GetComponent<CameraMove>()) cm->isTarget2 = false;
    // Destroying the level object after moving the player makes this a one-time move, since later
    // calls no longer find it.
    if (GameObject* lvl = GameObject::Find("FixLevel11(Clone)")) {
        if (GameObject* p = GameObject::Find("Player")) p->transform()->SetPosition({-2000, -100, 2000});
        Destroy(lvl);
    }
}

// Clearing depth alone keeps the colours that earlier cameras drew. The next fix() sets the skybox
// clear again.
void fixWeather::ruinCam() {
    if (mapN != 1) return;
    if (!mainCamera) mainCamera = MainCamera();
    if (mainCamera) mainCamera->clearFlags = CameraClearFlags::Depth;
}

// ---------------------------------------------------------------- changeLighting

void changeLighting::Reflect(TypeBuilder<changeLighting>& t) {
    t.Field("directionLightColor", &changeLighting::directionLightColor)
        .Field("colorFog", &changeLighting::colorFog)
        .Field("AmbientColor", &changeLighting::AmbientColor)
        .Field("skyboxColor", &changeLighting::skyboxColor)
        .Field("changeFog", &changeLighting::changeFog);
}

void changeLighting::Awake() {
    if (GameObject* sun = GameObject::Find("Directional light"))
        if (Light* l = sun->GetComponent<Light>()) l->color = directionLightColor;
    RenderSettings::fogColor = colorFog;
    RenderSettings::ambientLight = AmbientColor;
    skybox.clear();
    if (GameObject* box = GameObject::Find("SkyBox"))
        if (Transform* rain = box->transform()->Find("SkyRain")) {
            skyboxObj = rain->gameObject();
            // Only direct children of SkyRain are coloured. Finding any renderer among them, even
            // one without a material, keeps the tint off the engine's sky below.
            for (Transform* c : rain->children())
                if (Renderer* r = c->gameObject()->GetComponent<Renderer>()) {
                    skybox.emplace_back(r);
                    if (Material* m = r->material()) m->SetColor("_Color", skyboxColor);
                }
        }
    if (skybox.empty()) RenderSettings::skyTint = skyboxColor;  // our own sky dome
    // Read by changeFod::OnEnable; a false here holds the fog colour until fix() sets it back to
    // true.
    fixWeather::changeFog = changeFog;
}

// ---------------------------------------------------------------- changeFod

void changeFod::Reflect(TypeBuilder<changeFod>& t) {
    t.Field("fogcolor", &changeFod::fogcolor).Field("enabl", &changeFod::enabl);
}

void changeFod::OnEnable() {
    if (fixWeather::changeFog) RenderSettings::fogColor = fogcolor;
    if (Camera* cam = MainCamera()) {
        // Layer 1 gives bit value 2; only that bit is added or removed, so the camera's other
        // layers stay as they are.
        int bit = 1 << LensFlareLayer();
        cam->cullingMask = enabl ? (cam->cullingMask | bit) : (cam->cullingMask & ~bit);
    }
    // The first enable stops after the fog and the layer mask. From the second on, with enabl set,
    // fix() runs last, so the map's own fog colour stands.
    if (!firstCheck) {
        firstCheck = true;
        return;
    }
    if (enabl)
        if (fixWeather* w = fixWeather::Current()) w->fix();
}

// ---------------------------------------------------------------- lightning

void LightningStrike::Reflect(TypeBuilder<LightningStrike>& t) {
    t.Field("playerObj", &LightningStrike::playerObj)
        .Field("mainLight", &LightningStrike::mainLight)
        .Field("storm1", &LightningStrike::storm1)
        .Field("storm2", &LightningStrike::storm2)
        .Field("storm3", &LightningStrike::storm3)
        .Field("storm4", &LightningStrike::storm4);
    t.Method("Strike", &LightningStrike::Strike);
}

void LightningStrike::Start() {
    nextStrikeTimer = Random::Range(2.f, 5.f);
    if (!playerObj) playerObj = GameObject::Find("Player");
    // Gives the sound a clip to fall back on if the first strike's pick selects none.
    current_ = storm1;
}

void LightningStrike::Update() {
    float dt = Time::deltaTime();
    nextStrikeTimer -= dt;
    if (nextStrikeTimer <= 0.f) Strike();
    // The outer test makes the return to grey happen once, when the timer runs out, instead of
    // writing the colour in every frame.
    if (skyboxLightTimer > 0.f) {
        skyboxLightTimer -= dt;
        if (skyboxLightTimer <= 0.f) ColorioBox::SetColorsSky("_Color", Color(0.69803923f, 0.69803923f, 0.69803923f, 1));
    }
}

void LightningStrike::Strike() {
    ++strikes;
    if (!playerObj) playerObj = GameObject::Find("Player");
    if (playerObj) {
        Transform* p = playerObj->transform();
        transform()->SetRotation(p->rotation());
        // Places the strike 18 above the player, 100 to 150 ahead and up to 20 to either side, so
        // it appears in the direction the player faces.
        transform()->SetPosition(p->position() + Vec3(0, 18, 0) + p->forward() * float(Random::Range(100, 150)) +
                                 p->right() * float(Random::Range(-20, 20)));
    }
    if (mainLight)
        if (auto* a = mainLight->GetComponent<Animation>()) {
            // Rewinding first makes a strike that arrives while the clip still runs start again
            // from the first key.
            a->Rewind("light_intensity");
            a->Play("light_intensity");
        }
    if (auto* a = GetComponent<Animation>()) {
        a->Rewind("lighting");
        a->Play("lighting");
    }
    skyboxLightTimer = 0.1f;
    ColorioBox::SetColorsSky("_Color", Color::White());
    // dontPlay still holds the choice of the previous strike here, because it is drawn anew only
    // further down.
    if (!dontPlay) {
        int pick = Random::Range(0, 6);
        const Res<AudioClip>* clips[] = {&storm1, &storm2, &storm3, &storm4};
        // A pick of 4 or more keeps the clip of the last audible strike.
        if (pick < 4) current_ = *clips[pick];
        if (auto* src = GetComponent<AudioSource>()) {
            if (current_.ptr) src->SetClip(current_.ptr);
            src->Play();
        }
    }
    // About half of the strikes are followed within 0.3 seconds by a silent one. That one draws
    // again, so flashes can chain; otherwise the next strike comes after 3 to 6 seconds, with
    // sound.
    if (Random::Range(0, 100) < 50) {
        dontPlay = 1;
        nextStrikeTimer = Random::Range(0.1f, 0.3f);
    } else {
        dontPlay = 0;
        nextStrikeTimer = Random::Range(3.f, 6.f);
    }
}

void UpdateRainPosition::Reflect(TypeBuilder<UpdateRainPosition>& t) {
    t.Field("rainObj", &UpdateRainPosition::rainObj).Field("targetObj", &UpdateRainPosition::targetObj);
}

void UpdateRainPosition::Update() {
    if (!targetObj)
        if (GameObject* p = GameObject::Find("Player")) targetObj = p->transform();
    // Only the position is copied, so the rain does not tilt or turn with its target.
    if (rainObj && targetObj) rainObj->SetPosition(targetObj->position());
}

// ---------------------------------------------------------------- sky

void ColorioBox::Reflect(TypeBuilder<ColorioBox>& t) {
    t.Field("mt", &ColorioBox::mt).Field("cleroFlags", &ColorioBox::cleroFlags);
}

void ColorioBox::Awake() {
    mainCam = MainCamera();
    // Replaces the shared list, so SetColorsSky reaches the renderers of the ColorioBox that woke
    // last.
    mts = mt;
}

void ColorioBox::OnEnable() {
    if (!cleroFlags) return;
    if (!mainCam) mainCam = MainCamera();
    // Repeated on each enable because fixWeather::fix may have set the camera back to the skybox
    // clear in the meantime.
    if (mainCam) mainCam->clearFlags = CameraClearFlags::Depth;
}

void ColorioBox::SetColorsSky(const std::string& name, Color col) {
    for (auto& r : mts)
        if (r)
            if (Material* m = r->material()) m->SetColor(name, col);
    if (name == "_Color") RenderSettings::skyTint = col;
}

void RealSky::Reflect(TypeBuilder<RealSky>& t) {
    t.Field("skySpeed", &RealSky::skySpeed)
        .Field("syncSky", &RealSky::syncSky)
        .Field("cameras", &RealSky::cameras)
        .Field("skyBoxLayer", &RealSky::skyBoxLayer);
}

void RealSky::Awake() {
    if (skySpeed > 0) {
        if (syncSky)
            rotating_ = true;
        else
            Log::Info("The RealSky sky rotation has been disabled because you have syncSky disabled!");
    }
    if (cameras.empty()) Log::Info("No cameras are attached to RealSky! Disabling RealSky..");
    gameObject()->SetLayer(skyBoxLayer);
    GameObject* cam = GameObject::Create("SkyboxCamera");
    cam->transform()->SetParent(transform(), false);
    cam->transform()->SetLocalPosition({0, 0, 0});
    Camera* c = cam->AddComponent<Camera>();
    // The low depth draws this camera before cameras of higher depth. Those listed below clear
    // only depth, so the sky stays visible behind their picture.
    c->depth = -10;
    c->clearFlags = CameraClearFlags::SolidColor;
    // Layer 8 gives mask 256, so this camera draws the sky layer and nothing else.
    c->cullingMask = 1 << skyBoxLayer;
    skyCamera = c;
    for (auto& lc : cameras)
        if (lc) lc->clearFlags = CameraClearFlags::Depth;
}

void RealSky::Update() {
    if (rotating_) transform()->Rotate(Vec3(0, 1, 0), skySpeed * Time::deltaTime(), Space::World);
    if (!skyCamera) return;
    // Must come after the turn above: the sky camera is a child of the turning dome and would
    // otherwise be carried along. If several listed cameras are active, the last one sets the view
    // direction.
    for (auto& lc : cameras)
        if (lc && lc->isActiveAndEnabled()) skyCamera->transform()->SetRotation(lc->transform()->rotation());
}

WF_COMPONENT(fixWeather)
WF_COMPONENT(changeLighting)
WF_COMPONENT(changeFod)
WF_COMPONENT(LightningStrike)
WF_COMPONENT(UpdateRainPosition)
WF_COMPONENT(ColorioBox)
WF_COMPONENT(RealSky)
