#pragma once

// Town traffic around the player. For now only the two process-wide switches that the
// camera, the screens and the missions read; the spawning rig comes with the traffic.
class LigtoFastTraffic {
public:
    static bool inMission;     // a mission is running: traffic serves it, the camera may frame a target
    static bool desibleSpawn;  // no new traffic cars are spawned
};
