/*
 * Carries a traffic car from its placement on the road to its removal. InstDestroyTraffic::Update
 * tries to place the car until fullInst is set, then watches the distance to the player and asks
 * shaderAlpha for a fade-out; once that reports hided, Remove gives the slot back to the manager
 * and destroys the car. Meanwhile wayDiabler keeps the waypoints round the car blocked, and each
 * Block it makes has to be matched by an Unblock when the waypoint leaves its list.
 */
#include "game/traffic/InstDestroyTraffic.h"

#include <algorithm>
#include <cmath>
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/traffic/LigtoFastTraffic.h"
#include "game/traffic/Waypoint.h"

using namespace wf;

namespace {
// Roll of a transform folded to -180..180.
float RollOf(Transform* t) {
    float r = t->eulerAngles().z;
    return r > 180.f ? r - 360.f : r;
}
void ClearRoll(Transform* t) {
    Vec3 e = t->eulerAngles();
    t->SetEulerAngles({e.x, e.y, 0.f});
}
}  // namespace

// ---------------------------------------------------------------- InstDestroyTraffic

void InstDestroyTraffic::Awake() {
    if (!shader) shader = GetComponent<shaderAlpha>();
    if (!wayDisabler) wayDisabler = GetComponentInChildren<wayDiabler>(true);
}

// Called each frame, but does its work once: it waits for canSetPos and SP, and fullInst then
// shuts it off. The heading is set before the ground probes, because the fallback probe points lie
// 1.5 m along the car's forward axis.
void InstDestroyTraffic::SpawnLocate() {
    if (!canSetPos || fullInst || !SP) return;
    Transform* tr = transform();
    tr->SetPosition(SP->position() + Vec3(0, 2, 0));
    if (SPLook) {
        Vec3 d = SPLook->position() - tr->position();
        d.y = 0.f;
        // With SPLook straight above or below there is no flat direction to face, so the rotation
        // from creation stays.
        if (Vector3::Magnitude(d) > 1e-3f) tr->SetRotation(Quaternion::LookRotation(d));
    }
    // Ground under the two probes and under their midpoint.
    Vec3 g1 = tg1 ? tg1->position() : tr->position() + tr->forward() * 1.5f;
    Vec3 g2 = tg2 ? tg2->position() : tr->position() - tr->forward() * 1.5f;
    auto probe = [&](Vec3 from, Vec3& out) {
        RaycastHit hit;
        if (Physics::Raycast(from + Vec3(0, 1, 0), Vector3::down, hit, 300.f, layerMaskSpawn,
                             QueryTriggerInteraction::Ignore))
            out = hit.point;
    };
    // A ray that hits nothing leaves its output alone, so these starting values stand in for the
    // ground point.
    Vec3 p1 = g1, p2 = g2;
    probe(g1, p1);
    probe(g2, p2);
    YhitSpawn = (g1 + g2) * 0.5f;
    probe((g1 + g2) * 0.5f, YhitSpawn);
    // Pitch of the line from the front probe's ground point to the rear one's.
    Vec3 look = p2 - p1;
    // The line runs from front to rear, so its pitch is the car's with the sign reversed. A pitch
    // of 354 gives -354, the same rotation as 6 degrees.
    if (Vector3::Magnitude(look) > 1e-3f) {
        float pitch = Quaternion::ToEuler(Quaternion::LookRotation(look)).x;  // [0, 360)
        angleSpawn = -pitch;
    }
    Vec3 e = tr->eulerAngles();
    tr->SetRotation(Quaternion::Euler(angleSpawn, e.y, 0.f));
    Vec3 p = tr->position();
    tr->SetPosition({p.x, YhitSpawn.y + addYspawn, p.z});
    // The body takes the same pose and loses any speed it gathered between creation and placement.
    // The spawn impulse further down has to come after this, or it would be wiped out.
    if (auto* rb = GetComponent<Rigidbody>()) {
        rb->SetPosition(tr->position());
        rb->SetRotation(tr->rotation());
        rb->SetVelocity(Vec3(0.f));
        rb->SetAngularVelocity(Vec3(0.f));
    }
    // The later switch to a shorter range measures from the camera's parent, so it is armed only
    // when there is one.
    if (setByTrafficManager && playerCamera) {
        firstCkechPoint = playerCamera;
        secondCheckPoint = playerCamera->parent();
        canRepiat = secondCheckPoint.get() != nullptr;
    }
    fullInst = true;
    ClearRoll(tr);
    if (spawnAtSpeed)
        if (auto* rb = GetComponent<Rigidbody>()) rb->AddRelativeForce({0, 0, 200}, ForceMode::Impulse);
}

void InstDestroyTraffic::Remove() {
    // Destroy leaves the object alive for a while, so a second call could lower countCars twice
    // without this flag.
    if (removed_) return;
    removed_ = true;
    if (trafficManager) --trafficManager->countCars;
    if (wayDisabler) wayDisabler->EnablingWaypointsOnSpawn();
    Destroy(gameObject());
}

void InstDestroyTraffic::DestroyOnHide() {
    // With traffic switched off the car goes at once, without a fade and wherever it is.
    if (LigtoFastTraffic::desibleSpawn) {
        Remove();
        return;
    }
    if (!fullInst || !playerCamera) return;
    distanceNow = Vector3::Distance(transform()->position(), playerCamera->position());
    // goHide is never reset here: a car that comes back into range during its fade-out is still
    // removed.
    if (distanceNow > hideDistance) goHide = true;
    if (!goHide) return;
    shaderAlpha* s = shader.get();
    // Without a fader there is nothing to wait for, so the car is removed straight away.
    if (!s || s->hided) {
        Remove();
        return;
    }
    if (!s->canChange || !s->isHide) s->SetAlpha(true);
}

// Looks once a second, the first time at once, whether the car has come close enough to use a
// shorter hide distance, and switches a single time. With 350 the limit is 234.5 m, which also
// becomes the new range, so the car is inside it at the moment of the switch.
void InstDestroyTraffic::RepiatCheck() {
    if (!canRepiat) return;
    waitRepiat -= Time::deltaTime();
    if (waitRepiat > 0.f) return;
    waitRepiat = 1.f;
    if (!secondCheckPoint) {
        canRepiat = false;
        return;
    }
    if (Vector3::Distance(transform()->position(), secondCheckPoint->position()) < 0.67f * hideDistance) {
        hideDistance *= 0.67f;
        playerCamera = secondCheckPoint;
        canRepiat = false;
    }
}

void InstDestroyTraffic::Update() {
    if (removed_) return;
    // Back on its wheels when it ends up on its roof. A car whose up axis still points up
    // cannot be rolled past 90 degrees: only then are its Euler angles worth working out.
    if (transform()->up().y <= 1e-3f && std::fabs(RollOf(transform())) > 170.f) ClearRoll(transform());
    SpawnLocate();
    DestroyOnHide();
    // DestroyOnHide may just have removed the car.
    if (removed_) return;
    RepiatCheck();
}

void InstDestroyTraffic::Reflect(TypeBuilder<InstDestroyTraffic>& t) {
    t.Field("shader", &InstDestroyTraffic::shader).Field("hideDistance", &InstDestroyTraffic::hideDistance);
    t.Field("tg1", &InstDestroyTraffic::tg1).Field("tg2", &InstDestroyTraffic::tg2);
    t.Field("addYspawn", &InstDestroyTraffic::addYspawn).Field("spawnAtSpeed", &InstDestroyTraffic::spawnAtSpeed);
    t.Field("layerMaskSpawn", &InstDestroyTraffic::layerMaskSpawn).Field("wayDisabler", &InstDestroyTraffic::wayDisabler);
    t.Field("playerCamera", &InstDestroyTraffic::playerCamera).Field("SP", &InstDestroyTraffic::SP);
    t.Field("SPLook", &InstDestroyTraffic::SPLook).Field("canSetPos", &InstDestroyTraffic::canSetPos);
}
WF_COMPONENT(InstDestroyTraffic)

// ---------------------------------------------------------------- shaderAlpha

void shaderAlpha::Awake() {
    if (renderObjs.empty())
        for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>(true)) renderObjs.emplace_back(r);
    Apply();
}

void shaderAlpha::Apply() {
    // applied_ starts at -1, outside the alpha range, so the first call writes the starting alpha
    // to the materials.
    if (Alpha_ == applied_) return;
    applied_ = Alpha_;
    for (auto& r : renderObjs) {
        if (!r) continue;
        Material* m = r->material();
        if (!m) continue;
        m->color.a = Alpha_;
        m->transparent = Alpha_ < 1.f;
    }
}

void shaderAlpha::Update() {
    if (firstWait) {
        waitFirst -= Time::deltaTime();
        if (waitFirst <= 0.f) {
            canChange = true;
            firstWait = false;
        }
    }
    if (canChange) {
        // The first renderer speaks for the whole car. Off screen, or with an empty list, the fade
        // jumps straight to its end.
        const bool visible = !renderObjs.empty() && renderObjs[0] && renderObjs[0]->isVisible();
        // At the default speed of 5 a full fade takes about 0.2 s: a 0.02 s frame changes alpha by
        // 0.1.
        const float step = speedChange * Time::deltaTime();
        if (isHide) {
            if (visible && Alpha_ > 0.f) Alpha_ -= step;
            if (Alpha_ <= 0.f || !visible) {
                Alpha_ = 0.f;
                canChange = false;
                hided = true;
            }
        } else {
            if (visible && Alpha_ < 1.f) Alpha_ += step;
            if (Alpha_ >= 1.f || !visible) {
                Alpha_ = 1.f;
                canChange = false;
            }
        }
    }
    Apply();
}

void shaderAlpha::Reflect(TypeBuilder<shaderAlpha>& t) {
    t.Field("renderObjs", &shaderAlpha::renderObjs).Field("Alpha_", &shaderAlpha::Alpha_);
    t.Field("speedChange", &shaderAlpha::speedChange).Field("firstWait", &shaderAlpha::firstWait);
    t.Field("waitFirst", &shaderAlpha::waitFirst);
}
WF_COMPONENT(shaderAlpha)

// ---------------------------------------------------------------- wayDiabler

void wayDiabler::Refresh() {
    const Vec3 c = transform()->position();
    // Squared distance: nothing is looked up again until the centre has moved half a metre.
    if (refreshed_ && Vector3::SqrMagnitude(c - refreshedAt_) < 0.25f) return;
    refreshed_ = true;
    refreshedAt_ = c;
    const Vec3 r(radius);
    std::vector<Waypoint*> inside;
    for (Waypoint* w : Waypoint::Near(c - r, c + r))
        if (Vector3::SqrMagnitude(w->transform()->position() - c) <= radius * radius) inside.push_back(w);
    // Left: listed but no longer inside.
    std::vector<Waypoint*> gone;
    // Gathered first and released afterwards, since OnWaypointExit erases from the list being
    // walked here.
    for (auto& p : waypoints)
        if (p && std::find(inside.begin(), inside.end(), p.get()) == inside.end()) gone.push_back(p.get());
    for (Waypoint* w : gone) OnWaypointExit(w);
    for (Waypoint* w : inside) {
        bool listed = false;
        for (auto& p : waypoints) listed |= p.get() == w;
        if (!listed) OnWaypointEnter(w);
    }
}

void wayDiabler::OnWaypointEnter(Waypoint* w) {
    waypoints.emplace_back(w);
    ++count;
    w->Block();
}

void wayDiabler::OnWaypointExit(Waypoint* w) {
    --count;
    // The last one out empties the list completely, which also drops entries whose waypoint no
    // longer exists.
    if (count <= 0) {
        waypoints.clear();
        count = 0;
    } else {
        std::erase_if(waypoints, [w](const Ptr<Waypoint>& p) { return p.get() == w; });
    }
    w->Unblock();
}

void wayDiabler::OnDestroy() {
    for (auto& w : waypoints)
        if (w) w->Unblock();
    waypoints.clear();
    count = 0;
}

// Frees the waypoints right away instead of waiting for the destruction. The list is emptied so
// that OnDestroy, which runs later, does not unblock the same waypoints a second time.
void wayDiabler::EnablingWaypointsOnSpawn() {
    for (Collider* c : GetComponents<Collider>()) c->SetEnabled(false);
    transform()->SetParent(nullptr, true);
    for (auto& w : waypoints)
        if (w) w->Unblock();
    waypoints.clear();
    count = 0;
    Destroy(gameObject());
}

void wayDiabler::Reflect(TypeBuilder<wayDiabler>& t) {
    t.Field("waypoints", &wayDiabler::waypoints).Field("radius", &wayDiabler::radius);
}
WF_COMPONENT(wayDiabler)
