/*
 * Turns objects about local axes by speed times frame time, so the rate does not depend on the
 * frame rate: 400 degrees per second over a 0.02 second frame is 8 degrees.
 */
#include "game/helicopter/Spinners.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace wf;

void HeliRotateBase::Update() { transform()->Rotate(axis() * (rotationSpeed * Time::deltaTime()), Space::Self); }

void HeliRotateBase::Reflect(TypeBuilder<HeliRotateBase>& t) {
    t.Field("rotationSpeedInit", &HeliRotateBase::rotationSpeedInit);
    // Start overwrites this with rotationSpeedInit, so a lasting scene value belongs in that
    // field.
    t.Field("rotationSpeed", &HeliRotateBase::rotationSpeed);
}

// The direction is not normalized, so its length multiplies the speed.
void RotationModel::Update() { transform()->Rotate(direction * (speed * Time::deltaTime()), Space::Self); }

void RotationModel::Reflect(TypeBuilder<RotationModel>& t) {
    t.Field("direction", &RotationModel::direction);
    t.Field("speed", &RotationModel::speed);
    t.Field("initSpeed", &RotationModel::initSpeed);
}

void RotationWheel::Update() { transform()->Rotate(direction * (speed * Time::deltaTime()), Space::Self); }

void RotationWheel::Reflect(TypeBuilder<RotationWheel>& t) {
    t.Field("direction", &RotationWheel::direction);
    t.Field("speed", &RotationWheel::speed);
}

WF_COMPONENT(HeliRotateX)
WF_COMPONENT(HeliRotateY)
WF_COMPONENT(HeliRotateZ)
WF_COMPONENT(RotationModel)
WF_COMPONENT(RotationWheel)
