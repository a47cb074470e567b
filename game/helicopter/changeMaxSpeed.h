#pragma once
// Scene switch for a helicopter's top speed: set `changed` and the value is applied on the
// next frame.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class HelicopterController;

class changeMaxSpeed : public wf::Component {
public:
    bool changed = false;
    float maxSpeed = 39.f;
    wf::Ptr<HelicopterController> heli;

    void Update() override;
    static void Reflect(wf::TypeBuilder<changeMaxSpeed>& t);
};
