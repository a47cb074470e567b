#pragma once

// The night searchlight hunt. The shared values read by the mission text writer: the capture
// gauge (0 to 100 and more) and whether the searchlight has found the target.
class ChaseMission1 {
public:
    static float chasingProgress;
    static bool isCHASING;
};
