/*
 * Passes the garage buttons on to receivers looked up by name at each click, so no pointer is kept
 * and an absent receiver only produces a log entry.
 */
#include "game/screens/GaragePrompt.h"

#include "engine/core/Log.h"
#include "game/controls/Receivers.h"

void GaragePrompt::Reflect(wf::TypeBuilder<GaragePrompt>& t) {
    t.Method("onClick_Garage", &GaragePrompt::onClick_Garage);
    t.Method("onClick_Ok", &GaragePrompt::onClick_Ok);
    t.Method("onClick_Later", &GaragePrompt::onClick_Later);
}
WF_COMPONENT(GaragePrompt)

namespace {
void Call(const char* object, const char* method) {
    if (wf::Component* c = FindReceiver(object, method)) c->CallMethod(method);
    else wf::Log::Error("garage: no \"{}\" answers {}", object, method);
}
}  // namespace

void GaragePrompt::onClick_Garage() { Call("PauseBox", "onClick_GarageGameplay"); }

void GaragePrompt::onClick_Ok() {
    // The mission manager gets the answer before the garage is requested.
    Call("Missions", "clickOk");
    Call("PauseBox", "onClick_GarageGameplay");
}

void GaragePrompt::onClick_Later() { Call("Missions", "clickCancel"); }
