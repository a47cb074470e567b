/*
 * Turns ground-ray results into the place and look of the shadow. One of the three Raycast methods
 * stores the hit distance and normal and switches shadow, water ring and dust on or off; Update
 * later reads that state to move, tilt and fade the shadow. Without a recorded hit, Update leaves
 * the objects where they are. Awake looks the scene objects up once, and later uses test the
 * pointers, so a scene may lack some of them.
 */
#include "game/helicopter/Ombre.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/AnselUtils.h"
#include "game/helicopter/HelicopterController.h"

using namespace wf;

namespace {
// The shadow objects travel with the helicopter model; a scene may also provide its own.
GameObject* FindPart(Transform* self, const char* name) {
    // A child of the helicopter wins over a scene object of the same name. The wider search
    // includes inactive objects, so a part that starts switched off is still found.
    if (Transform* t = self->Find(name)) return t->gameObject();
    return GameObject::FindIncludingInactive(name);
}
}  // namespace

void Ombre::Awake() {
    ombreParent = FindPart(transform(), "OmbreParent");
    if (ombreParent) {
        if (Transform* r = ombreParent->transform()->Find("OmbreRotate")) ombreRotate = r->gameObject();
        if (Transform* d = ombreParent->transform()->Find("DustHeli")) myDust = d->gameObject()->GetComponent<ParticleSystem>();
    }
    watterEffect = FindPart(transform(), "WatterPlane");
    myHeli = GetComponent<HelicopterController>();
}

bool Ombre::shadowVisible() const { return ombreParent && ombreParent->activeSelf(); }

void Ombre::RaycastNone(const RaycastHit& h) {
    hitDistance = h.distance;
    hitNormal = h.normal;
    hasHit = false;
    if (ombreParent) ombreParent->SetActive(false);
    if (watterEffect) watterEffect->SetActive(false);
    SetDust(false);
}

void Ombre::RaycastWatter(const RaycastHit& h) {
    hitDistance = h.distance;
    hitNormal = h.normal;
    hasHit = true;
    isWatter = true;
    // At one unit or less above water the shadow is hidden while the ring stays on.
    if (ombreParent) ombreParent->SetActive(hitDistance > 1.f);
    if (watterEffect) watterEffect->SetActive(true);
    SetDust(false);
}

void Ombre::RaycastMap(const RaycastHit& h) {
    hitDistance = h.distance;
    hitNormal = h.normal;
    hasHit = true;
    isWatter = false;
    if (ombreParent) ombreParent->SetActive(true);
    if (watterEffect) watterEffect->SetActive(false);
    SetDust(hitDistance < 20.f);
}

void Ombre::SetDust(bool on) {
    dustEmitting = on;
    if (myDust) myDust->SetEmissionEnabled(on);
}

void Ombre::SetShadowAlpha(float a) {
    alpha = a;
    if (!ombreParent) return;
    for (MeshRenderer* r : ombreParent->GetComponentsInChildren<MeshRenderer>(true)) {
        if (Material* m = r->material()) m->color.a = a;
    }
}

void Ombre::Update() {
    // Placement starts after 0.2 seconds of frame time. Hits reported meanwhile are still stored.
    if (!can) {
        wait -= Time::deltaTime();
        if (wait > 0.f) return;
        can = true;
    }
    if (!hasHit || !ombreParent) return;
    // The drop is measured from one unit above the helicopter: at height 10 with hitDistance 5,
    // the land shadow lies at 11 - 5 = 6. Over water it lies 0.2 higher, at 6.2, and one unit
    // ahead.
    Vec3 p = transform()->position() + Vec3(0.f, 1.f, 0.f);
    if (isWatter) {
        p += transform()->forward();
        const Vec3 at(p.x, p.y - (hitDistance - 0.2f), p.z);
        ombreParent->transform()->SetPosition(at);
        if (watterEffect) watterEffect->transform()->SetPosition(at);
        ombreParent->transform()->SetRotation(Quaternion::FromToRotation(Vector3::up, hitNormal));
        SetShadowAlpha(0.14f);
    } else {
        ombreParent->transform()->SetPosition(Vec3(p.x, p.y - hitDistance, p.z));
        const Vec3 up = AnselUtils::SmoothVector(ombreParent->transform()->up(), hitNormal, 6.f);
        // The tilt is rebuilt from world up every frame, so the rotor spin goes on the child
        // ombreRotate, where it can add up.
        ombreParent->transform()->SetRotation(Quaternion::FromToRotation(Vector3::up, Vector3::Normalized(up)));
        if (ombreRotate && myHeli)
            ombreRotate->transform()->Rotate(Vec3(0.f, myHeli->SpeedPale * Time::deltaTime(), 0.f), Space::Self);
        // Halfway, at distance 10, alpha is 0.6; at 20 it reaches 0.3, where RaycastMap also stops
        // the dust.
        SetShadowAlpha(Mathf::Lerp(0.9f, 0.3f, hitDistance / 20.f));
        // The check on rotatePaleIdle prevents a division by zero. Half of idle speed gives 0.5 *
        // 1.3 = 0.65, a rate of 16.25.
        if (myDust && myHeli && myHeli->rotatePaleIdle > 0.f)
            myDust->SetEmissionRate(Mathf::Lerp(0.f, 25.f, myHeli->SpeedPale / myHeli->rotatePaleIdle * 1.3f));
    }
}

void Ombre::Reflect(TypeBuilder<Ombre>&) {}

WF_COMPONENT(Ombre)
