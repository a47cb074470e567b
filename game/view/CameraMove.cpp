/*
 * Drives a chase camera that orbits a target, with drag input, obstacle avoidance and a white
 * fade. Drag, angle and detached-shot calls only store state, and FixedUpdate turns it into a
 * pose: a fixed view from ViewOption comes first, then the detached shot, then Follow in mode 0.
 * Follow uses the heading and height damped by the step before, which Start seeds. World hits pull
 * the camera in, and the aircraft's own colliders then push it out or tilt it upwards. The fade
 * runs down in the physics step and is drawn in OnGUI.
 */
#include "game/view/CameraMove.h"
#include "game/view/ViewOption.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/Screen.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/gui/GUI.h"
#include "game/core/AnselUtils.h"
#include "game/core/Config.h"
#include "game/traffic/LigtoFastTraffic.h"

using namespace wf;

bool CameraMove::TrafficInMission() {
    return LigtoFastTraffic::inMission;
}

// Direction from target to camera before the orbit rotation: behind, raised by the sine of the
// angle. The sine is set against a length of 1 and then normalised, so 30 degrees gives (0, 0.447,
// -0.894), a real elevation of about 26.6 degrees.
Vec3 CameraMove::BackwardUpFor(float angleDeg) {
    return Vector3::Normalized(Vec3(0.f, std::sin(angleDeg * Mathf::Deg2Rad), -1.f));
}

// Drags add up. Pitch has a lower bound only, and only in mode 0. isRotation arms the spring back
// in Follow.
void CameraMove::setRotate(Vec3 rotate) {
    rotateView += rotate;
    if (ModeAngle == 0 && rotateView.x < minAngle) rotateView.x = minAngle;
    isRotation = true;
}

// Both are set together because the orbit reads backwardUp, while Follow recomputes it from
// AngleDefault when isFollowPitch is on.
void CameraMove::SetAngle(float angleY) {
    AngleDefault = angleY;
    backwardUp = BackwardUpFor(angleY);
}

// Switching off works at once, but an accepted switch-on blocks further ones for a second.
// Switching off does not lift that block, so off and on again within the second stays off.
void CameraMove::setTarget2(bool chase) {
    if (!chase) {
        isTarget2 = false;
        return;
    }
    if (isTarget2Seted) return;
    isTarget2 = true;
    isTarget2Seted = true;
    waitTimeSet = 1.f;
}

// Starts a detached shot: FixedUpdate moves the camera by Direction per second while it looks at
// the fixed point view. The fade starts at half pi, where its sine is 1, so the cut is hidden
// under full white.
void CameraMove::DecrocheAndGo(Vec3 pos, Vec3 view, Vec3 Direction) {
    decrochePos = pos;
    decrocheView = view;
    decrocheDir = Direction;
    isDecroching = true;
    timeFade = 1.5707964f;
    Config::refreshObjectQualityTime = 999.f;
}

// Without fade, a fade that is already running carries on rather than being cancelled.
void CameraMove::StopDecroche(bool fade) {
    isDecroching = false;
    if (fade) timeFade = 1.5707964f;
    Config::refreshObjectQualityTime = 999.f;
}

void CameraMove::ChangeAngleCam(int mode) {
    ModeAngle = mode;
    // An unknown mode is still stored, but the lens stays as it was, and FixedUpdate will not
    // follow the target since that needs mode 0.
    if (mode < 0 || mode > 2) return;
    if (cam) {
        // Mode 1 draws geometry from 0.1 units away instead of 0.65 and turns lens flares off.
        cam->nearClip = mode == 1 ? 0.1f : 0.65f;
        cam->fieldOfView = 60.f;
        if (FlareLayer* f = cam->GetComponent<FlareLayer>()) f->SetEnabled(mode != 1);
    }
    if (mode == 2) PickFreeCameraPosition();
}

void CameraMove::PickFreeCameraPosition() {
    if (!target) return;
    const int a = AnselUtils::nbRandomSens();
    const int b = AnselUtils::nbRandomSens();
    const Transform* t = target.get();
    const float up = static_cast<float>(AnselUtils::nbRandom(5));
    const float fw = static_cast<float>(AnselUtils::nbRandom(10));
    const float rt = static_cast<float>(AnselUtils::nbRandom(10));
    // Offsets run along the target's own axes, so a banked target tilts them. With a = 1, b = -1,
    // up = 2, fw = 4 and rt = 3 the camera stands 7 up, 9 forward and 8 to the left.
    cameraFreePos = t->position() + t->up() * 5.f + t->up() * up + t->forward() * 5.f * float(a) +
                    t->forward() * fw * float(a) + t->right() * 5.f * float(b) + t->right() * rt * float(b);
    transform()->SetPosition(cameraFreePos);
    transform()->LookAt(t->position(), Vector3::up);
    playZoom = true;
    playDeZoom = false;
}

void CameraMove::Awake() {
    cam = GetComponent<Camera>();
    if (cam) cam->nearClip = 0.65f;
}

void CameraMove::Start() {
    distance = currentDistance = DistanceDefault;
    // A found Player replaces the target set in the scene. Its CamForce child is preferred as the
    // orbit centre, but myAircraft stays the Player object, which the collider checks need.
    if (GameObject* p = GameObject::Find("Player")) {
        myAircraft = p->transform();
        Transform* cf = p->transform()->Find("CamForce");
        target = cf ? cf : p->transform();
    }
    backwardUp = BackwardUpFor(AngleDefault);
    rotateView = Vec3(0.f, -110.f, 0.f);
    if (!target) return;
    const float yaw = target->eulerAngles().y;
    targetPosition = target->position() + Vector3::up * UpDefault;
    normalCam = targetPosition + Quaternion::Euler(rotateView.x, yaw + rotateView.y, rotateView.z) * backwardUp * distance;
    // Seeds for the damped height, heading and rotation; without them the first steps would swing
    // in from unrelated values.
    currentHeight = normalCam.y;
    currentRotationAngle = yaw;
    kote = Quaternion::Euler(rotateView.x, rotateView.y + currentRotationAngle, rotateView.z);
    transform()->SetPosition(normalCam);
    transform()->LookAt(targetPosition, Vector3::up);
}

void CameraMove::Update() {
    if (!TrafficInMission()) {
        // The second target is dropped outside a mission. The countdown in the other branch stands
        // still meanwhile, so a block from setTarget2 lasts until mission time has used it up.
        isTarget2 = false;
    } else if (isTarget2Seted) {
        waitTimeSet -= Time::deltaTime();
        if (waitTimeSet <= 0.f) isTarget2Seted = false;
    }
}

void CameraMove::FixedUpdate() {
    if (ViewOption::Apply(transform())) {
        // A fixed view asked for on the command line: no fade either, which would otherwise
        // never run down and leave the screen white after a mission's opening shot.
        timeFade = 0.f;
        return;
    }
    const float dt = Time::fixedDeltaTime();
    Quat wanted;
    if (isTarget2 && target2) {
        smooth = 5.f;
        // Looks from the camera's present position towards target2; the drag is added as an offset
        // to that vector, not as an angle.
        wanted = Quaternion::LookRotation((target2->position() - transform()->position()) +
                                          Vec3(0.f, -rotateView.x, -rotateView.y));
    } else {
        // Eases when there is no drag and follows the drag directly otherwise. At a step of 0.02 s
        // the factors are 0.1 and 200, so the second relies on Lerp clamping to 1.
        smooth = (rotateView.x == 0.f && rotateView.y == 0.f) ? 5.f : 10000.f;
        wanted = Quaternion::Euler(rotateView.x, rotateView.y + currentRotationAngle, rotateView.z);
    }
    kote = Quaternion::Lerp(kote, wanted, dt * smooth);

    // In these steps the camera is not placed here and the fade stands still as well; only kote
    // has been updated.
    const int s = Config::Step;
    if (s == Config::stepFin || s == Config::stepFinFailed || s == Config::stepIntroCam || s == Config::stepWinMission)
        return;

    if (isDecroching) {
        decrochePos += decrocheDir * dt;
        transform()->SetPosition(decrochePos);
        transform()->LookAt(decrocheView, Vector3::up);
    } else if (ModeAngle == 0) {
        Follow(dt);
    }
    // From half pi at 1.4 per second the fade lasts about 1.12 s, or 57 steps of 0.02 s.
    if (timeFade > 0.f) timeFade = std::max(0.f, timeFade - 1.4f * dt);
    Trace::Set("cam.distance", currentDistance);
    Trace::Set("cam.dragPitch", rotateView.x);
    Trace::Set("cam.dragYaw", rotateView.y);
}

// Places the camera with the height and heading left by the previous step, then damps both for the
// next one. Does nothing without a target.
void CameraMove::Follow(float dt) {
    if (!target) return;
    // Spring back to behind the helicopter once the player lets go.
    if (isRetourAngleNormal && isRotation) {
        // Damping only approaches zero, so small remainders are snapped to it. FixedUpdate tests
        // for exact zeros when it chooses the slower smoothing.
        if (std::fabs(rotateView.x) < 0.1f && std::fabs(rotateView.y) < 0.1f && std::fabs(rotateView.z) < 0.1f) {
            rotateView = Vec3(0.f);
            isRotation = false;
        } else {
            rotateView = Vector3::SmoothDamp(rotateView, Vec3(0.f), velocity, 0.6f, dt, 80.f);
        }
    }
    // Overrides the stored backwardUp each step, so the orbit tilts with the target's pitch on top
    // of AngleDefault.
    if (isFollowPitch) {
        const float pitch = AnselUtils::Angle180(target->eulerAngles().x);
        backwardUp = Vector3::Normalized(Vec3(0.f, std::sin((pitch + AngleDefault) * 0.017453292f), -1.f));
    }
    currentRotation = kote;
    direction = kote * backwardUp;
    targetPosition = target->position() + Vector3::up * UpDefault + target->right() * RightDefault;
    normalCam = targetPosition + direction * distance;
    normalCam.y = currentHeight;
    distanceFromheli = distance;
    newDirection = Vector3::Normalized(normalCam - targetPosition);

    bool straight = false;
    RaycastHit h;
    // Swept outwards from the target, so the first hit is the obstacle nearest to it that blocks
    // the view.
    if (Physics::SphereCast(targetPosition, radiusCam, newDirection, h, distanceFromheli, layerMask)) {
        hitDistance = h.distance;
        hitPoint = h.point;
        // In at once, out slowly. With dezoom 5 and a step of 0.02 s, a camera at 4 goes straight
        // to 3 for a hit at 3, but only to 4.1 for a hit at 6.
        if (hitDistance > currentDistance + dezoom * dt) currentDistance += dezoom * dt;
        else currentDistance = hitDistance;
    } else if (currentDistance < distanceFromheli) {
        currentDistance = std::min(currentDistance + dezoom * dt, distanceFromheli);
    } else {
        straight = true;
    }
    // On the orbit's sphere: the damped height changes the angle of view, never the distance
    // (a fast drag over the top would otherwise drop the camera into the rotor).
    Vec3 dir = newDirection;
    // A local copy: the detour around the aircraft affects this step's pose and does not feed back
    // into currentDistance.
    float dist = straight ? distanceFromheli : currentDistance;
    KeepClearOfAircraft(dir, dist);
    transform()->SetPosition(targetPosition + dir * dist);
    transform()->LookAt(targetPosition, Vector3::up);

    // Damped heading and height for the next step.
    direction = kote * backwardUp;
    // Recomputed without the damped height, because its y is the goal that the damping below moves
    // towards.
    normalCam = targetPosition + direction * distance;
    const float yaw = target->eulerAngles().y;
    if (DynamicCam) {
        // The damping factors are shares per physics step, not per second: 0.1 closes 2 of 20
        // degrees in a step, whatever the step length.
        currentRotationAngle = Mathf::LerpAngle(currentRotationAngle, yaw, rotationDamping);
        currentHeight = Mathf::Lerp(currentHeight, normalCam.y, heightDamping);
        // The height lags by at most half of the camera's rise over its target: in a steep
        // climb it stays above the helicopter (no belly, the horizon in view), in a dive it
        // does not end up looking straight down on the rotor.
        const float lag = std::max(0.75f, 0.5f * std::fabs(normalCam.y - targetPosition.y));
        // With the goal 4 above the target the height may trail by 2; with it 1 above, the floor
        // of 0.75 applies.
        currentHeight = Mathf::Clamp(currentHeight, normalCam.y - lag, normalCam.y + lag);
    } else {
        currentRotationAngle = yaw;
        currentHeight = normalCam.y;
    }
}

// Where the orbit's ray from the target leaves the helicopter's own colliders, plus the
// camera's radius: nothing of the aircraft may come inside the lens. Each collider is cast
// from outside back towards the target, so the outermost surface counts.
float CameraMove::AircraftClearance(Vec3 dir) {
    if (!myAircraft) return 0.f;
    // The cast starts this far out, so parts of the aircraft further from the target are not seen.
    const float reach = 30.f;
    const Vec3 from = targetPosition + dir * reach;
    float clear = 0.f;
    for (Collider* c : myAircraft->gameObject()->GetComponentsInChildren<Collider>()) {
        if (c->isTrigger()) continue;
        RaycastHit h;
        // A hit 26 along the inward ray means a surface 4 from the target; with a radius of 0.5
        // the clearance is 4.5. No hit leaves 0, meaning no demand.
        if (c->Raycast(from, -dir, h, reach)) clear = std::max(clear, reach - h.distance + radiusCam);
    }
    return clear;
}

bool CameraMove::TouchesAircraft(Vec3 at) const {
    if (!myAircraft) return false;
    // Searches the aircraft object's layer only, so child colliders on other layers are not found.
    // The root comparison rules out other objects on that layer and needs myAircraft to be a
    // top-level object.
    for (Collider* c : Physics::OverlapSphere(at, radiusCam, 1 << myAircraft->gameObject()->layer()))
        if (c->transform()->root() == myAircraft.get()) return true;
    return false;
}

// The ray test settles direction and distance first; the loop then pushes out by 0.25 at a time,
// 40 times at most, so by no more than 10 units.
void CameraMove::KeepClearOfAircraft(Vec3& dir, float& dist) {
    KeepClearAlongRay(dir, dist);
    // A ray leaving a collider at a grazing angle can still leave the lens touching it.
    for (int i = 0; i < 40 && TouchesAircraft(targetPosition + dir * dist); ++i) dist += 0.25f;
}

void CameraMove::KeepClearAlongRay(Vec3& dir, float& dist) {
    float need = AircraftClearance(dir);
    if (dist >= need) return;
    // Pulled in by the world to inside the helicopter: look from higher up instead, where
    // the view over the rotor is free; failing that, stand off the aircraft anyway.
    for (int k = 1; k <= 6; ++k) {
        // Each try tilts further up: from a level direction the first gives about 22 degrees and
        // the sixth about 67.
        const Vec3 up = Vector3::Normalized(dir + Vector3::up * (0.4f * float(k)));
        const float n = AircraftClearance(up);
        RaycastHit h;
        // The cast reaches just as far as the clearance n, so free equals n when nothing is in the
        // way, and dist then comes out as n.
        const float free = Physics::SphereCast(targetPosition, radiusCam, up, h, n, layerMask) ? h.distance : n;
        if (free >= n) {
            dir = up;
            dist = std::max(n, std::min(distanceFromheli, free));
            return;
        }
    }
    dist = need;
}

// The sine holds near white at first and falls faster towards the end: halfway through the fade it
// is still about 0.71.
float CameraMove::FadeAlpha() const { return timeFade > 0.f ? std::sin(timeFade) : 0.f; }

void CameraMove::OnGUI() {
    // Not drawn while time is stopped, so a fade frozen by a pause does not cover the screen.
    if (timeFade <= 0.f || Time::timeScale() == 0.f) return;
    // GUI::color is shared by whatever draws next, so it is put back at the end.
    const Color saved = GUI::color;
    GUI::color = Color(1.f, 1.f, 1.f, std::sin(timeFade));
    const Rect full(0.f, 0.f, float(Screen::width()), float(Screen::height()));
    if (fadeTexture) GUI::DrawTexture(full, fadeTexture);
    else GUI::DrawTexture(full, Texture::White().get());
    GUI::color = saved;
}

void CameraMove::Reflect(TypeBuilder<CameraMove>& t) {
    t.Field("DistanceDefault", &CameraMove::DistanceDefault);
    t.Field("AngleDefault", &CameraMove::AngleDefault);
    t.Field("UpDefault", &CameraMove::UpDefault);
    t.Field("RightDefault", &CameraMove::RightDefault);
    t.Field("minAngle", &CameraMove::minAngle);
    t.Field("DynamicCam", &CameraMove::DynamicCam);
    t.Field("heightDamping", &CameraMove::heightDamping);
    t.Field("rotationDamping", &CameraMove::rotationDamping);
    t.Field("target", &CameraMove::target);
    t.Field("target2", &CameraMove::target2);
    t.Field("dezoom", &CameraMove::dezoom);
    t.Field("radiusCam", &CameraMove::radiusCam);
    t.Field("layerMask", &CameraMove::layerMask);
    t.Field("isFollowPitch", &CameraMove::isFollowPitch);
    t.Field("fadeTexture", &CameraMove::fadeTexture);
    t.Method("ChangeAngleCam0", &CameraMove::ChangeAngleCam0);
    t.Method("ChangeAngleCam1", &CameraMove::ChangeAngleCam1);
    t.Method("ChangeAngleCam2", &CameraMove::ChangeAngleCam2);
}

WF_COMPONENT(CameraMove)
