/*
 * Turns the object toward its target on fixed steps, covering a share of the remaining angle each
 * time, so it slows as it closes in.
 */
#include "game/view/testcam.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace wf;

void testcam::FixedUpdate() {
    if (!target) return;
    lookRT = Quaternion::LookRotation(target->position() - transform()->position() + rotateView);
    // With a step of 0.02 and smooth at 5 the share is 0.1.
    transform()->SetRotation(Quaternion::Lerp(transform()->rotation(), lookRT, Time::fixedDeltaTime() * smooth));
}

void testcam::Reflect(TypeBuilder<testcam>& t) {
    t.Field("target", &testcam::target);
    t.Field("smooth", &testcam::smooth);
    t.Field("rotateView", &testcam::rotateView);
}

WF_COMPONENT(testcam)
