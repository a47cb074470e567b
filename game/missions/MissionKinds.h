#pragma once
// Mission kinds that no catalogue entry uses, played from the command line:
//
//     wrenfield --mission-kind sheep
//
// opens the kind's map and launches its content at once, as --mission does for a catalogue
// mission. The run has a record of its own (Id 0, the kind's type, thresholds and options) that
// is not part of the catalogue, so nothing is stored for it: no stars, no entry count. A kind
// is one row of the table in MissionKinds.cpp.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/core/OneMission.h"

class StartMission;

namespace MissionKinds {

struct Kind {
    std::string name;     // command-line name
    std::string what;     // one line for the usage text and the README
    int map = 1;          // flight map
    wf::Vec2 start{0.f};  // map position (x, z) where the helicopter starts, on the ground
    float heading = 0.f;  // degrees, 0 faces +Z
    std::string content;  // content template ("mission/...")
    OneMission record;    // Type, star thresholds and options (Id stays 0)
};

const std::vector<Kind>& All();
const Kind* Find(const std::string& name);
// The kind asked for on the command line (null: none); taken once by the map's manager.
const Kind* TakeRequest(int mapN);
// A start marker for a kind: not under "Missions" and without a trigger, so it is never landed
// in; its SpawnStart and ReSpawn stand at the kind's start on the ground.
StartMission* MakeMarker(const Kind& k, int markerId);

}  // namespace MissionKinds
