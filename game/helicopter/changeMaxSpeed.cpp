/*
 * Stores the new forward limit before calling ChangeAllMaxspeed, which works from the stored
 * value, and clears the request even when no helicopter is set.
 */
#include "game/helicopter/changeMaxSpeed.h"

#include "game/helicopter/HelicopterController.h"

void changeMaxSpeed::Update() {
    if (!changed) return;
    if (heli) {
        heli->FORWARD_MAXSPEED = maxSpeed;
        heli->ChangeAllMaxspeed();
    }
    changed = false;
}

void changeMaxSpeed::Reflect(wf::TypeBuilder<changeMaxSpeed>& t) {
    t.Field("changed", &changeMaxSpeed::changed);
    t.Field("maxSpeed", &changeMaxSpeed::maxSpeed);
    t.Field("heli", &changeMaxSpeed::heli);
}

WF_COMPONENT(changeMaxSpeed)
