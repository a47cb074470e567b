#pragma once
// The garage of free flight, on its own canvas: the round button that opens the garage and the
// invitation the mission manager shows after ten minutes of play. The buttons answer here and
// reach the mission manager ("Missions") and the pause screen ("PauseBox") by name.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class GaragePrompt : public wf::Component {
public:
    void onClick_Garage();  // the round button: to the garage
    void onClick_Ok();      // the invitation's yes: noted, then to the garage
    void onClick_Later();   // the invitation's later: closed

    static void Reflect(wf::TypeBuilder<GaragePrompt>& t);
};
