/*
 * Fits a mission's content to its map by placing objects on the surface, hiding scenery and
 * widening the follow camera. Snapping happens once in Awake, before the Start methods here read
 * any positions. The hiding and camera helpers remember what they changed and undo it in
 * OnDestroy.
 */
#include "game/missions/MissionSite.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/terrain/Terrain.h"
#include "game/view/CameraMove.h"

using namespace wf;

void SnapToSurface::Reflect(TypeBuilder<SnapToSurface>& t) {
    t.Field("height", &SnapToSurface::height).Field("from", &SnapToSurface::from);
}

void SnapToSurface::Awake() {
    const Vec3 p = transform()->position();
    float surface = -1e9f;
    RaycastHit hit;
    // The ray starts `from` metres above the object and reaches 400 m below it, 550 m in all with
    // the default of 150.
    if (Physics::Raycast(p + Vec3(0.f, from, 0.f), Vec3(0, -1, 0), hit, from + 400.f, 1 << 9,
                         QueryTriggerInteraction::Ignore))
        surface = hit.point.y;
    if (Terrain* t = Terrain::activeTerrain()) {
        // The higher of solid surface and water wins: a quay at 3 over water at 0 gives 3, a
        // seabed at -5 gives 0. The terrain's own height is asked for only when neither gave a
        // real value.
        surface = std::max(surface, t->transform()->position().y + t->waterLevel);
        if (surface < -1e8f) surface = t->WorldHeight(p.x, p.z);
    }
    if (surface < -1e8f) return;  // nothing under it: stays where it was authored
    transform()->SetPosition({p.x, surface + height, p.z});
}

void HideInMission::Reflect(TypeBuilder<HideInMission>& t) {
    t.Field("objects", &HideInMission::objects).Field("clearRadius", &HideInMission::clearRadius);
}

void HideInMission::Start() {
    for (const std::string& name : objects)
        if (GameObject* g = GameObject::Find(name)) {
            g->SetActive(false);
            hidden_.push_back(g);
        }
    if (clearRadius > 0.f)
        if (GameObject* trees = GameObject::Find("Trees")) {
            const Vec3 c = transform()->position();
            for (Transform* t : trees->transform()->children()) {
                const Vec3 p = t->position();
                // Trees that are already inactive are not recorded, so OnDestroy will not switch
                // on something this component did not hide.
                if (!t->gameObject()->activeSelf()) continue;
                // Distance is measured on the map plane, so a slope does not shrink the clearing.
                if (glm::length(Vec2(p.x - c.x, p.z - c.z)) > clearRadius) continue;
                t->gameObject()->SetActive(false);
                hidden_.push_back(t->gameObject());
            }
        }
}

void HideInMission::OnDestroy() {
    // An object may have been destroyed during the mission, which leaves its pointer null.
    for (auto& g : hidden_)
        if (g) g->SetActive(true);
    hidden_.clear();
}

void SlingCamera::Reflect(TypeBuilder<SlingCamera>& t) {
    t.Field("angle", &SlingCamera::angle).Field("up", &SlingCamera::up).Field("distance", &SlingCamera::distance);
}

void SlingCamera::Start() {
    GameObject* cam = GameObject::Find("Main Camera");
    CameraMove* c = cam ? cam->GetComponent<CameraMove>() : nullptr;
    if (!c) return;
    c->SetAngle(angle);
    c->UpDefault = up;
    // Saved before it is overwritten. The initial -1 means the camera was never changed, and
    // OnDestroy then leaves it alone.
    oldDistance_ = c->DistanceDefault;
    c->DistanceDefault = c->distance = distance;
}

void SlingCamera::OnDestroy() {
    // Angle and aim point go back with the mission; the distance is this component's own.
    if (oldDistance_ < 0.f) return;
    GameObject* cam = GameObject::Find("Main Camera");
    if (CameraMove* c = cam ? cam->GetComponent<CameraMove>() : nullptr) c->DistanceDefault = c->distance = oldDistance_;
}

WF_COMPONENT(SnapToSurface)
WF_COMPONENT(SlingCamera)
WF_COMPONENT(HideInMission)
