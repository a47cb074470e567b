/*
 * Shows tracked objects as blips on a radar with a turning beam. Tracked objects queue themselves
 * in static lists, and the radar's Update turns those entries into blip objects or removes them
 * after it has placed the existing blips. FixedUpdate turns the beam and periodically marks the
 * blips as due; Update then moves each due blip once the beam has passed its bearing, and the blip
 * stretches briefly and may fade until its next turn. An optional distance beeper on the same
 * object sets the refresh period and is called back at each refresh.
 */
#include "game/view/RadarController.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

using namespace wf;

// ---- BlipController ----

void BlipController::Reflect(TypeBuilder<BlipController>& t) {
    t.Field("stretcherEnabled", &BlipController::stretcherEnabled)
        .Field("enableOpacityChange", &BlipController::enableOpacityChange)
        .Field("blipScale", &BlipController::blipScale);
}

// Only records the size; the transform keeps its scale until the stretch started by
// EnableStretcher ends. A null object gives size 1.
void BlipController::setTrackedObject(TrackedObject* t) {
    trackedObject = t;
    const float s = t ? t->BlipSize : 1.f;
    blipScale = Vec3(s);
}

// The flash when the beam hits: double width and full opacity, which also undoes any fading so
// far. A further call during the stretch restarts its 0.1 s.
void BlipController::EnableStretcher() {
    transform()->SetLocalScale(Vec3(2.f, 1.f, 1.f));
    SetAlpha(1.f);
    stretcherEnabled = true;
    stretchTimer = 0.f;
}

void BlipController::SetColor(Color c) {
    for (Renderer* r : GetComponentsInChildren<Renderer>(true))
        if (Material* m = r->material()) m->color = c;
}

// The first material found stands for the whole blip, since SetColor and SetAlpha write the same
// value to all of them. Without a material the blip counts as opaque.
float BlipController::Alpha() const {
    for (Renderer* r : GetComponentsInChildren<Renderer>(true))
        if (Material* m = r->material()) return m->color.a;
    return 1.f;
}

void BlipController::SetAlpha(float a) {
    for (Renderer* r : GetComponentsInChildren<Renderer>(true))
        if (Material* m = r->material()) m->color.a = a;
}

void BlipController::Update() {
    const float dt = Time::deltaTime();
    if (stretcherEnabled) {
        stretchTimer += dt;
        if (stretchTimer > 0.1f) {
            // Reads the size from the live object, so a changed BlipSize shows after the next
            // stretch; blipScale covers an object that is already gone.
            const float s = trackedObject ? trackedObject->BlipSize : blipScale.x;
            transform()->SetLocalScale(Vec3(s));
            stretcherEnabled = false;
        }
    }
    if (enableOpacityChange) {
        opacityTimer += dt;
        // Fades in fixed steps whatever the frame rate: a 0.35 s frame takes three steps and keeps
        // 0.05 s for later. At 0.05 per 0.1 s an opaque blip vanishes in about 2 s unless the beam
        // hits it again.
        while (opacityTimer >= 0.1f) {
            opacityTimer -= 0.1f;
            SetAlpha(std::max(0.f, Alpha() - 0.05f));
        }
    }
}

// ---- TrackedObject ----

void TrackedObject::Reflect(TypeBuilder<TrackedObject>& t) {
    t.Field("BlipType", &TrackedObject::BlipType)
        .Field("BlipSize", &TrackedObject::BlipSize)
        .Field("OverrideBlipColor", &TrackedObject::OverrideBlipColor)
        .Field("OverrideColor", &TrackedObject::OverrideColor);
    t.Method("TrackObject", &TrackedObject::TrackObject);
    t.Method("DoNotTrackObject", &TrackedObject::DoNotTrackObject);
}

void TrackedObject::TrackObject() { RadarController::RegisterTrackedObject(this); }
void TrackedObject::DoNotTrackObject() { RadarController::UnregisterTrackedObject(this); }
void TrackedObject::Start() { TrackObject(); }
// The queue keeps just the address, because this object is gone by the time the radar handles the
// entry.
void TrackedObject::OnDestroy() { DoNotTrackObject(); }

// ---- RadarController ----

std::mutex RadarController::trackLock_;
// Each list has its own lock, and the functions here release one before taking the other, so no
// lock order can deadlock.
std::mutex RadarController::stopLock_;
std::unique_ptr<std::vector<Ptr<TrackedObject>>> RadarController::objectsToTrack_;
std::unique_ptr<std::vector<const TrackedObject*>> RadarController::objectsToStopTracking_;

void RadarController::Reflect(TypeBuilder<RadarController>& t) {
    t.Field("copterradar", &RadarController::copterradar)
        .Field("BeamSpeed", &RadarController::BeamSpeed)
        .Field("RadarSpeed", &RadarController::RadarSpeed)
        .Field("RadarRange", &RadarController::RadarRange)
        .Field("DefaultBlipColor", &RadarController::DefaultBlipColor)
        .Field("FixedRadarRotation", &RadarController::FixedRadarRotation)
        .Field("RadarMode", &RadarController::RadarMode)
        .Field("BlipDot", &RadarController::BlipDot)
        .Field("BlipDiamond", &RadarController::BlipDiamond)
        .Field("BlipX", &RadarController::BlipX)
        .Field("BlipSquare", &RadarController::BlipSquare)
        .Field("BlipTriangle", &RadarController::BlipTriangle)
        .Field("BlipOpacityChange", &RadarController::BlipOpacityChange)
        .Field("Beam", &RadarController::Beam)
        .Field("cameraOffset", &RadarController::cameraOffset)
        .Field("cameraScale", &RadarController::cameraScale);
}

// Safe to call before a radar has started, as it only queues. A repeated registration replaces the
// earlier blip, because ApplyPending removes the old one first.
void RadarController::RegisterTrackedObject(TrackedObject* t) {
    if (!t) return;
    std::lock_guard<std::mutex> lock(trackLock_);
    if (!objectsToTrack_) objectsToTrack_ = std::make_unique<std::vector<Ptr<TrackedObject>>>();
    objectsToTrack_->emplace_back(t);
}

void RadarController::UnregisterTrackedObject(TrackedObject* t) {
    if (!t) return;
    std::lock_guard<std::mutex> lock(stopLock_);
    if (!objectsToStopTracking_) objectsToStopTracking_ = std::make_unique<std::vector<const TrackedObject*>>();
    objectsToStopTracking_->push_back(t);
}

void RadarController::ClearPending() {
    {
        std::lock_guard<std::mutex> lock(trackLock_);
        objectsToTrack_.reset();
    }
    std::lock_guard<std::mutex> lock(stopLock_);
    objectsToStopTracking_.reset();
}

size_t RadarController::PendingCount() {
    size_t n = 0;
    {
        std::lock_guard<std::mutex> lock(trackLock_);
        if (objectsToTrack_) n += objectsToTrack_->size();
    }
    std::lock_guard<std::mutex> lock(stopLock_);
    if (objectsToStopTracking_) n += objectsToStopTracking_->size();
    return n;
}

// Degrees counter-clockwise from the radar's right, in [0, 360), the same sense as the beam angle.
// (1, 0) gives 360 - 90 + 90 = 360, wrapped to 0; (0, 1) gives 450, wrapped to 90; (-1, 0) gives
// 180. A zero vector has no direction and yields 90.
float RadarController::Bearing(Vec2 p) {
    const float len = glm::length(p);
    float a = 0.f;
    if (len > 1e-6f) a = glm::degrees(std::acos(std::clamp(p.y / len, -1.f, 1.f)));
    float h = p.x < 0.f ? a + 90.f : 360.f - a + 90.f;
    if (h >= 360.f) h -= 360.f;
    return h;
}

float RadarController::BeamAngle() const {
    // fmod keeps the sign of its input, so -30 stays -30 and needs the extra turn to become 330.
    float a = std::fmod(beamAngle_, 360.f);
    if (a < 0.f) a += 360.f;
    return a;
}

// Null also for an object whose registration is still waiting for ApplyPending.
const RadarController::BlipContainer* RadarController::ContainerOf(const TrackedObject* t) const {
    for (const BlipContainer& c : trackedObjects)
        if (c.key == t) return &c;
    return nullptr;
}

// Objects queue themselves in Start, so this has to run before those Starts; an entry queued
// earlier is dropped and must be registered again.
void RadarController::Awake() {
    // A radar that comes up starts from empty lists: registrations left over from a scene
    // that is gone would point at nothing.
    ClearPending();
}

void RadarController::Start() {
    if (copterradar) radaro = GetComponent<playerRadar>();
    if (GameObject* cam = GameObject::Find("Main Camera")) {
        RadarCenter = cam->transform();
        // A cameraScale of 0 or less leaves the radar where the scene put it; the camera still
        // serves as the centre for distances.
        if (cameraScale > 0.f) {
            transform()->SetParent(cam->transform(), false);
            transform()->SetLocalPosition(cameraOffset);
            transform()->SetLocalRotation(Quat(1, 0, 0, 0));
            transform()->SetLocalScale(Vec3(cameraScale));
        }
    }
    // Takes over the beam's angle in the scene; from here on FixedUpdate keeps the number in step
    // with the transform.
    if (Beam) beamAngle_ = Beam->localEulerAngles().z;
}

void RadarController::Update() {
    if (RadarCenter && RadarRange > 0.f) {
        Vec3 c = RadarCenter->position();
        // Height is dropped on both sides, so range and bearing are measured on the ground plane.
        c.y = 0.f;
        const float beam = BeamAngle();
        for (BlipContainer& bc : trackedObjects) {
            TrackedObject* to = bc.trackedObject.get();
            BlipController* blip = bc.blip.get();
            if (!to || !blip) continue;
            Vec3 t = to->transform()->position();
            t.y = 0.f;
            const float d = glm::distance(c, t);
            // The dirty mark is left as it is, so a blip hidden while due can reappear without
            // waiting for another refresh.
            if (d >= RadarRange) {
                blip->gameObject()->SetActive(false);
                continue;
            }
            Vec3 n = d > 1e-6f ? (t - c) / d : Vec3(0.f);
            // Scales the offset so that the edge of the range lies 2.5 local units from the
            // centre. With a range of 1000, an object 300 m along +x lands at (0.75, 0).
            Vec2 p(d / RadarRange * n.x * 2.5f, d / RadarRange * n.z * 2.5f);
            float h = Bearing(p);
            if (!FixedRadarRotation) {
                const float yaw = RadarCenter->eulerAngles().y;
                const float r = glm::radians(yaw);
                // Turns the picture with the camera, and the bearing must turn by the same angle
                // to still match the beam. At yaw 90 the point (1, 0) becomes (0, 1) and its
                // bearing goes from 0 to 90.
                p = Vec2(p.x * std::cos(r) - p.y * std::sin(r), p.x * std::sin(r) + p.y * std::cos(r));
                h += yaw;
                if (h > 360.f) h -= 360.f;
            }
            const bool realtime = RadarMode == int(RadarModes::Realtime);
            // The beam angle falls with a positive BeamSpeed, so a bearing above it has been
            // passed. Clearing dirty holds the blip at that spot until the next refresh, while
            // realtime mode moves it each frame without stretch or fade.
            if ((h > beam && bc.dirty) || realtime) {
                blip->gameObject()->SetActive(true);
                blip->transform()->SetLocalPosition(Vec3(p.x, p.y, 0.f));
                bc.dirty = false;
                if (!realtime) {
                    blip->EnableStretcher();
                    blip->enableOpacityChange = BlipOpacityChange;
                }
            }
        }
    }
    // Runs after the loop, so the list does not change while it is being walked, and outside the
    // range check, so the queues are emptied even without a centre.
    ApplyPending();
}

void RadarController::FixedUpdate() {
    if (Beam) {
        // BeamSpeed is in degrees per fixed step; no time factor is applied.
        Beam->RotateAround(transform()->position(), transform()->forward(), -BeamSpeed);
        beamAngle_ -= BeamSpeed;
        beamAngle_ = std::fmod(beamAngle_, 360.f);
        if (beamAngle_ < 0.f) beamAngle_ += 360.f;
    }
    // RadarSpeed acts as a period in seconds: a larger value means rarer refreshes. The
    // playerRadar component may rewrite it each frame.
    if (nowspeed < RadarSpeed) {
        nowspeed += Time::deltaTime();
        return;
    }
    nowspeed = 0.f;
    if (copterradar && radaro) radaro->sfxRadar();
    // Marks blips as due without moving them; Update does that when the beam gets there.
    for (BlipContainer& bc : trackedObjects) bc.dirty = true;
}

std::string RadarController::TemplateFor(int type) const {
    switch (type) {
        case int(BlipTypes::Diamond): return BlipDiamond;
        case int(BlipTypes::X): return BlipX;
        case int(BlipTypes::Square): return BlipSquare;
        case int(BlipTypes::Triangle): return BlipTriangle;
        // Unknown type numbers fall back to the dot.
        default: return BlipDot;
    }
}

// Compares addresses only and must never dereference t, which may already be destroyed. It goes
// through the whole list, and an unknown address does nothing.
void RadarController::RemoveBlipOf(const TrackedObject* t) {
    for (auto it = trackedObjects.begin(); it != trackedObjects.end();) {
        if (it->key == t) {
            if (it->blip) Destroy(it->blip->gameObject());
            it = trackedObjects.erase(it);
        } else {
            ++it;
        }
    }
}

// Additions come before removals, so an object queued in both lists during one frame ends up
// without a blip, whichever call came first.
void RadarController::ApplyPending() {
    {
        // Held during instantiation as well. std::mutex is not recursive, so code that runs inside
        // Instantiate must not register a tracked object.
        std::lock_guard<std::mutex> lock(trackLock_);
        if (objectsToTrack_) {
            for (const Ptr<TrackedObject>& pending : *objectsToTrack_) {
                TrackedObject* to = pending.get();
                if (!to) continue;  // gone before the radar saw it
                RemoveBlipOf(to);
                const std::string name = TemplateFor(to->BlipType);
                const Prefab* prefab = Resources::LoadPrefab(name);
                // The entry is not retried, since the list is cleared below; the object stays off
                // the radar until it registers again.
                if (!prefab) {
                    Log::Error("Radar: blip template \"{}\" not found; {} is not shown", name, to->gameObject()->name());
                    continue;
                }
                GameObject* g = Instantiate(prefab);
                if (!g) continue;
                BlipController* blip = g->GetComponent<BlipController>();
                if (!blip) blip = g->AddComponent<BlipController>();
                blip->SetColor(to->OverrideBlipColor ? to->OverrideColor : DefaultBlipColor);
                g->transform()->SetParent(transform(), false);
                g->transform()->SetLocalPosition(Vec3(0.f));
                g->transform()->SetLocalScale(Vec3(1.f));
                // Hidden until Update gives it a position; otherwise it would show at the radar's
                // centre.
                g->SetActive(false);
                // Shares the beam's layer so that cameras which pick by layer treat the two alike.
                const int layer = Beam ? Beam->gameObject()->layer() : gameObject()->layer();
                g->SetLayer(layer);
                blip->setTrackedObject(to);
                // The object is stored twice: as a Ptr for access and as a plain address that
                // still identifies the entry after its death. Not being dirty, a new blip waits
                // for the next refresh in sweep mode.
                trackedObjects.push_back(BlipContainer{to, to, blip, false});
            }
            objectsToTrack_->clear();
        }
    }
    std::lock_guard<std::mutex> lock(stopLock_);
    if (objectsToStopTracking_) {
        for (const TrackedObject* t : *objectsToStopTracking_) RemoveBlipOf(t);
        objectsToStopTracking_->clear();
    }
}

void RadarController::OnDestroy() {
    for (BlipContainer& bc : trackedObjects)
        if (bc.blip) Destroy(bc.blip->gameObject());
    trackedObjects.clear();
}

// ---- playerRadar ----

void playerRadar::Reflect(TypeBuilder<playerRadar>& t) {
    t.Field("car", &playerRadar::car)
        .Field("maxblip", &playerRadar::maxblip)
        .Field("minblip", &playerRadar::minblip)
        .Field("sfx", &playerRadar::sfx);
    t.Method("sfxRadar", &playerRadar::sfxRadar);
}

// Seconds between beeps, shrinking in proportion to distance. With maxdist 100, maxblip 2 and
// minblip 0.2, a distance of 50 gives 1 s, 5 gives 0.1 raised to 0.2, and 100 or more gives 2. The
// first check avoids dividing by zero.
float playerRadar::Period(float distance, float maxdist, float maxblip, float minblip) {
    if (maxdist <= 0.f) return maxblip;
    const float d = std::min(distance, maxdist);
    return std::max(maxblip * d / maxdist, minblip);
}

void playerRadar::Start() {
    if (GameObject* cam = GameObject::Find("Main Camera")) copter = cam->transform();
    radar = GetComponent<RadarController>();
    // Copied once, so a later change of RadarRange does not reach the beeper.
    if (radar) maxdist = radar->RadarRange;
    if (!sfx) sfx = GetComponent<AudioSource>();
    if (sfx) sfx->volume = 0.1f;
    blip = maxblip;
}

void playerRadar::Update() {
    if (!copter || !car || !radar) return;
    // Measured in full 3D from the main camera, unlike the radar's ground distance. The clamp to
    // maxdist is what sfxRadar tests for "out of range".
    dist = std::min(glm::distance(copter->position(), car->position()), maxdist);
    blip = Period(dist, maxdist, maxblip, minblip);
    radar->RadarSpeed = blip;
}

// Called by the radar at each refresh. Out of range it stays silent although refreshes go on, and
// beeps counts even when there is no sound source.
void playerRadar::sfxRadar() {
    if (dist >= maxdist) return;
    ++beeps;
    if (sfx) sfx->PlayOneShot(sfx->clip);
}

WF_COMPONENT(BlipController)
WF_COMPONENT(TrackedObject)
WF_COMPONENT(RadarController)
WF_COMPONENT(playerRadar)
