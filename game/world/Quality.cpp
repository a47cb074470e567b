/*
 * Turns the quality level in Config::Quality into draw distances, tree and grass settings and
 * render resolution, and switches scenery on and off by distance. ManageQuality::SetQuality pushes
 * the values to terrains, forests, renderer and camera, and leaves the culling distance in
 * Config::ObjectDistance. ManageQuality::Update raises Config::refreshObjectQuality for one frame
 * per period; ManageObject, ManageObjectDetail and ManageLimit do their distance checks only while
 * it is up. RepousseLimite instead follows the physics steps, and LimitRenderDistance acts when
 * its ChangeValue is called.
 */
#include "game/world/Quality.h"

#include "engine/render/Foliage.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

#include <cmath>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "game/core/AnselUtils.h"
#include "game/core/Config.h"

using namespace wf;

// ------------------------------------------------------------------ ManageQuality

void ManageQuality::Reflect(TypeBuilder<ManageQuality>& t) {
    // Only the settings are listed here; the values of the level in force are left out, and
    // SetQuality overwrites them on every call.
    t.Field("refreshObjectQualityHZ", &ManageQuality::refreshObjectQualityHZ)
        .Field("InitQuality", &ManageQuality::InitQuality)
        .Field("PixelError_C", &ManageQuality::PixelError_C)
        .Field("BaseMapDistance_C", &ManageQuality::BaseMapDistance_C)
        .Field("GrassDistance_C", &ManageQuality::GrassDistance_C)
        .Field("CameraDistance_C", &ManageQuality::CameraDistance_C)
        .Field("ObjectDistance_C", &ManageQuality::ObjectDistance_C)
        .Field("RenderScale_C", &ManageQuality::RenderScale_C)
        .Field("RenderPixels_C", &ManageQuality::RenderPixels_C)
        .Field("mainCamera", &ManageQuality::mainCamera);
}

void ManageQuality::Awake() {
    // The field is used as a period in seconds. Starting the clock at a full period makes the
    // first Update with a positive frame time raise the flag, so scenery is culled at once instead
    // of a period later.
    Config::refreshObjectQualityTime = refreshObjectQualityHZ;
    allTerrain = FindObjectsOfType<Terrain>(true);
    if (!mainCamera) mainCamera = Camera::main();
    Anisotropic = false;
}

void ManageQuality::Start() {
    if (!mainCamera) mainCamera = Camera::main();
    // Any level other than -1 and 0 counts as high.
    SetQuality(Config::Quality == -1 ? 0.f : (Config::Quality == 0 ? 0.5f : 1.f));
}

// The level arrives by two ways: i drives the interpolated tree values and the water, while the
// per-level triples go through QualityToV3, which is not given i. At i = 0.5 TreeDistance is 1250,
// TreeBillboard 30 and TreeFadeBillboard 15.
void ManageQuality::SetQuality(float i) {
    if (Config::DEBUG) AnselUtils::Log(fmt::format("QUALITY : {}", i));
    PixelError = AnselUtils::QualityToV3(PixelError_C);
    BaseMapDistance = AnselUtils::QualityToV3(BaseMapDistance_C);
    TreeDistance = Mathf::Lerp(500.f, 2000.f, i);
    TreeBillboard = Mathf::Lerp(20.f, 40.f, i);
    TreeFadeBillboard = Mathf::Lerp(10.f, 20.f, i);
    GrassDistance = AnselUtils::QualityToV3(GrassDistance_C);
    CameraDistance = AnselUtils::QualityToV3(CameraDistance_C);
    ObjectDistance = AnselUtils::QualityToV3(ObjectDistance_C);
    RenderScale = AnselUtils::QualityToV3(RenderScale_C);
    RenderPixels = AnselUtils::QualityToV3(RenderPixels_C);
    Anisotropic = true;
    for (Terrain* t : FindObjectsOfType<Terrain>(true)) {
        t->heightmapPixelError = PixelError;
        t->basemapDistance = BaseMapDistance;
        t->treeDistance = TreeDistance;
        t->treeBillboardDistance = TreeBillboard;
        t->treeCrossFadeLength = TreeFadeBillboard;
        // Grass density follows the distance: with the default triple, fast and normal have
        // distance 0 and so density 0, and only high gets 0.4.
        t->detailObjectDensity = GrassDistance > 0 ? 0.4f : 0.f;
        t->detailObjectDistance = GrassDistance;
    }
    // Forests: drawn out to half the tree distance (further out a tree is a few pixels and
    // the forest floor's colour carries the forest), the detailed trees out to twice the
    // billboard distance, the cheap ones beyond thinned out, more on the lower levels.
    for (Foliage* f : Foliage::Registry()) {
        // At i = 0.5 this gives a draw distance of 625, detailed trees out to 60 and a far density
        // of 0.425.
        f->drawDistance = TreeDistance * 0.5f;
        f->nearDistance = TreeBillboard * 2.f;
        f->farDensity = Mathf::Lerp(0.3f, 0.55f, i);
    }
    // Nothing is switched here; the culling components read this value at the next raised flag.
    Config::ObjectDistance = ObjectDistance;
    // The sea's waves cost a software renderer dearly: plain water on the fast level.
    RenderSettings::waterDetail = i <= 0.f ? 0 : 1;
    // Pixels are what a software renderer pays for: the lower levels draw fewer of them.
    RenderSystem::SetResolutionScale(RenderScale);
    // The budget is an area, so the scale enters it squared: 800 x 480 x 0.6 x 0.6 = 138240 on the
    // fast level.
    RenderSystem::SetPixelBudget(RenderPixels);
    if (!mainCamera) mainCamera = Camera::main();
    // Without a camera only the far clip is skipped; the other settings are already applied.
    if (mainCamera) mainCamera->farClip = CameraDistance;
}

// The flag stays up until this method runs again, so components updated later see it in the same
// frame and those updated earlier see it in the next, once each. The clock restarts from 0 and
// drops the overshoot, which makes the real period slightly longer than the set one.
void ManageQuality::Update() {
    Config::refreshObjectQualityTime += Time::deltaTime();
    if (Config::refreshObjectQualityTime > refreshObjectQualityHZ) {
        Config::refreshObjectQuality = true;
        Config::refreshObjectQualityTime = 0;
    } else {
        Config::refreshObjectQuality = false;
    }
}

// ------------------------------------------------------------------ LimitRenderDistance

void LayerRenderLimitData::ReadJson(const nlohmann::json& j, LoadContext& ctx) {
    // An entry of the wrong kind is reported and keeps its default values; in an object, a missing
    // key gives an empty name or distance 0.
    if (!j.is_object()) {
        ctx.Error("a layer limit is {\"LayerName\": ..., \"RenderDistance\": ...}");
        return;
    }
    LayerName = j.value("LayerName", "");
    RenderDistance = j.value("RenderDistance", 0.f);
}

void LimitRenderDistance::Reflect(TypeBuilder<LimitRenderDistance>& t) {
    t.Field("SelfCamera", &LimitRenderDistance::SelfCamera)
        .Field("lowDist", &LimitRenderDistance::lowDist)
        .Field("normDist", &LimitRenderDistance::normDist)
        .Field("highDist", &LimitRenderDistance::highDist)
        .Field("RenderLimitData", &LimitRenderDistance::RenderLimitData);
    t.Method("ChangeValue", &LimitRenderDistance::ChangeValue);
}

void LimitRenderDistance::Awake() { ChangeValue(); }

// Reads Config::Quality at the moment of the call, so it has to be called again after the level
// changes.
void LimitRenderDistance::ChangeValue() {
    renderDist = Config::Quality == -1 ? lowDist : (Config::Quality == 0 ? normDist : highDist);
    if (!SelfCamera) SelfCamera = GetComponent<Camera>();
    if (!SelfCamera) {
        Log::Error("LimitRenderDistance was not attached to a camera!");
        return;
    }
    std::vector<float> d(32, 0.f);
    // Entries are matched by position: on normal with the defaults, the first layer gets 500 and
    // the second 250. The bound of 2 is the size of renderDist, so later entries are ignored. A
    // negative layer cannot index the table and is skipped.
    for (size_t k = 0; k < 2 && k < RenderLimitData.size(); ++k) {
        int layer = ProjectSettings::NameToLayer(RenderLimitData[k].LayerName);
        if (layer >= 0) d[size_t(layer)] = renderDist[int(k)];
    }
    SelfCamera->SetLayerCullDistances(d);
}

// ------------------------------------------------------------------ ManageObject

void ManageObject::Reflect(TypeBuilder<ManageObject>& t) { t.Field("player", &ManageObject::player); }

// The lists are a snapshot taken in Start; scenery created afterwards is not culled until this
// runs again.
void ManageObject::Collect() {
    allObjects.clear();
    allObjectsMini.clear();
    allObjectsMission.clear();
    for (auto* c : FindObjectsOfType<DistanceObject>(true)) allObjects.emplace_back(c->gameObject());
    for (auto* c : FindObjectsOfType<DistanceObjectMini>(true)) allObjectsMini.emplace_back(c->gameObject());
    for (auto* c : FindObjectsOfType<DistanceObjectMission>(true)) allObjectsMission.emplace_back(c->gameObject());
    objectTotal = int(allObjects.size());
    objectMiniTotal = int(allObjectsMini.size());
}

void ManageObject::Start() {
    if (!player)
        if (GameObject* cam = GameObject::Find("Main Camera")) player = cam->transform();
    Collect();
}

void ManageObject::Update() {
    if (Config::refreshObjectQuality) Refresh();
}

void ManageObject::Refresh() {
    if (allObjects.empty() || allObjectsMini.empty()) return;
    if (!player)
        if (GameObject* cam = GameObject::Find("Main Camera")) player = cam->transform();
    if (!player) return;
    Vec3 p = player->position();
    float D = Config::ObjectDistance;
    objectActive = objectMiniActive = 0;
    for (auto& o : allObjects) {
        if (!o) continue;
        // An object exactly at the limit stays on, and SetActive is called only when the state
        // changes.
        bool on = AnselUtils::DistanceFast(p, o->transform()->position()) <= D;
        if (o->activeSelf() != on) o->SetActive(on);
        objectActive += on;
    }
    for (auto& o : allObjectsMini) {
        if (!o) continue;
        // Small scenery goes at a third of the distance: about 167 when ObjectDistance is 500.
        bool on = AnselUtils::DistanceFast(p, o->transform()->position()) <= D / 3.f;
        if (o->activeSelf() != on) o->SetActive(on);
        objectMiniActive += on;
    }
    // Mission objects are culled only while no mission step is running; otherwise their active
    // state is left as it is.
    if (Config::MissionStep == Config::mstepNone)
        for (auto& o : allObjectsMission) {
            if (!o) continue;
            bool on = AnselUtils::DistanceFast(p, o->transform()->position()) <= D;
            if (o->activeSelf() != on) o->SetActive(on);
        }
}

// ------------------------------------------------------------------ ManageObjectDetail

void ManageObjectDetail::Reflect(TypeBuilder<ManageObjectDetail>& t) {
    t.Field("DistanceMult", &ManageObjectDetail::DistanceMult).Field("allActive", &ManageObjectDetail::allActive);
}

void ManageObjectDetail::Awake() {
    thisTransform = transform();
    isActive = true;
}

// Distance is taken from the object "Player", not from the camera as in ManageObject. The group
// switches only on crossing the limit, and a group exactly at the limit is off. With
// ObjectDistance 300 and DistanceMult 0.5 the limit is 150.
void ManageObjectDetail::Update() {
    if (!Config::refreshObjectQuality) return;
    if (!player)
        if (GameObject* p = GameObject::Find("Player")) player = p->transform();
    if (!player) return;
    float d = AnselUtils::DistanceFast(player->position(), thisTransform->position());
    float L = Config::ObjectDistance * DistanceMult;
    if (!isActive && d < L) {
        isActive = true;
        for (auto& o : allActive)
            if (o) o->SetActive(true);
    } else if (isActive && d >= L) {
        isActive = false;
        for (auto& o : allActive)
            if (o) o->SetActive(false);
    }
}

// ------------------------------------------------------------------ map edge

void ManageLimit::Reflect(TypeBuilder<ManageLimit>& t) { t.Field("thisGameobject", &ManageLimit::thisGameobject); }

void ManageLimit::Update() {
    if (!Config::refreshObjectQuality) return;
    if (!player)
        if (GameObject* p = GameObject::Find("Player")) player = p->transform();
    if (!player || !thisGameobject) return;
    Vec3 p = player->position();
    // The edge is a square around the origin, tested per axis: (1200, 1200) is inside although it
    // lies about 1697 from the centre.
    bool outside = std::fabs(p.x) > 1250.f || std::fabs(p.z) > 1250.f;
    // isActive starts true, so the first check inside the map hides the object even if the scene
    // has it shown.
    if (outside != isActive) {
        isActive = outside;
        thisGameobject->SetActive(outside);
    }
}

void RepousseLimite::Reflect(TypeBuilder<RepousseLimite>& t) {
    t.Field("X", &RepousseLimite::X).Field("Z", &RepousseLimite::Z).Field("force", &RepousseLimite::force);
}

// Only notes the contact. However many colliders of layer 8 touch the volume, FixedUpdate pushes
// once per step.
void RepousseLimite::OnTriggerStay(Collider* other) {
    if (!other || other->gameObject()->layer() != 8) return;
    if (!myPlayer)
        if (GameObject* p = GameObject::Find("Player")) myPlayer = p->GetComponent<Rigidbody>();
    activeRepousse = true;
}

void RepousseLimite::FixedUpdate() {
    if (!activeRepousse) return;
    // Cleared on each step, so the push ends as soon as contacts stop being reported.
    activeRepousse = false;
    // Acceleration mode makes the push independent of mass. X and Z give its direction: X = -1, Z
    // = 0 with force 20 accelerates by 20 towards negative x.
    if (myPlayer) myPlayer->AddForce(Vec3(force * float(X), 0.f, force * float(Z)), ForceMode::Acceleration);
}

void DetailShow::Reflect(TypeBuilder<DetailShow>& t) { t.Field("objects", &DetailShow::objects); }

// The listed objects are destroyed whatever the quality level or distance; empty entries are
// skipped.
void DetailShow::Awake() {
    for (auto& o : objects)
        if (o) Destroy(o.get());
}

WF_COMPONENT(ManageQuality)
WF_COMPONENT(LimitRenderDistance)
WF_COMPONENT(DistanceObject)
WF_COMPONENT(DistanceObjectMini)
WF_COMPONENT(DistanceObjectMission)
WF_COMPONENT(ManageObject)
WF_COMPONENT(ManageObjectDetail)
WF_COMPONENT(ManageLimit)
WF_COMPONENT(RepousseLimite)
WF_COMPONENT(DetailShow)
