/*
 * Advances an angle each frame from a clamped speed and writes it to one local axis, while the
 * other two axes keep the values that Start stored.
 */
#include "game/helicopter/HeliRotorController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/helicopter/HelicopterController.h"

using namespace wf;

void HeliRotorController::SetRotarSpeed(float v) { _rotarSpeed = Mathf::Clamp(v, 0.f, 3000.f); }

void HeliRotorController::Start() {
    OriginalRotate = transform()->localEulerAngles();
    if (GameObject* p = GameObject::Find("Player")) myHeli = p->GetComponent<HelicopterController>();
    if (!myHeli) myHeli = GetComponentInParent<HelicopterController>();
    rotateDegree = RotateAxis == Axis::Y ? OriginalRotate.y : 0.f;
}

void HeliRotorController::Update() {
    if (myHeli && myHeli->IsCrashing) return;  // a wreck's rotors stop where they are
    rotateDegree += _rotarSpeed * Time::deltaTime() * CoefPale4;
    // With a factor of 0 or more, the angle can only pass the upper end. One subtraction is enough
    // while a step stays under 360, which at 3000 degrees per second and factor 1 means frames
    // shorter than 0.12 s.
    if (rotateDegree > 360.f) rotateDegree -= 360.f;
    const Vec3 o = OriginalRotate;
    switch (RotateAxis) {
        case Axis::X: transform()->SetLocalEulerAngles(Vec3(rotateDegree, o.y, o.z)); break;
        case Axis::Y: transform()->SetLocalEulerAngles(Vec3(o.x, rotateDegree, o.z)); break;
        case Axis::Z: transform()->SetLocalEulerAngles(Vec3(o.x, o.y, rotateDegree)); break;
    }
}

void HeliRotorController::Reflect(TypeBuilder<HeliRotorController>& t) {
    t.Field("CoefPale4", &HeliRotorController::CoefPale4);
    t.Field("RotateAxis", &HeliRotorController::RotateAxis);
}

WF_COMPONENT(HeliRotorController)
