#pragma once
// A plain look-at camera: turns smoothly toward its target (plus an offset) every fixed step.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

class testcam : public wf::Component {
public:
    wf::Ptr<wf::Transform> target;
    float smooth = 5.f;
    wf::Quat lookRT{1, 0, 0, 0};
    wf::Vec3 velrf{0.f};
    wf::Vec3 rotateView{0.f};

    void FixedUpdate() override;
    static void Reflect(wf::TypeBuilder<testcam>& t);
};
