#pragma once
// Small helpers shared by the whole game: diagnostic log, random picks, angle folding,
// fast distances, smoothing, ordinals and catalogue lookup.
#include <string>

#include "engine/core/Math.h"

class AnselUtils {
public:
    // "<game time> : <msg>" to the diagnostic log. Callers guard it with Config::DEBUG.
    static void Log(const std::string& msg);

    static int nbRandom(int max);   // 0..max-1
    static int nbRandomSens();      // +1 or -1
    static int nbRandomSens3();     // -1, +1 or 0

    // One fold only: 400 -> 40, -540 -> -180.
    static float Angle180(float angle);

    static float DividedFollowStep(float current, float target, float InverseSpeed);
    static wf::Vec3 SmoothVector(wf::Vec3 current, wf::Vec3 target, float InverseSpeed);

    // Horizontal Manhattan distance (heights ignored), for cheap threshold tests.
    static float DistanceFast(wf::Vec3 a, wf::Vec3 b);

    // v.x at quality -1, v.y at 0, v.z otherwise.
    static float QualityToV3(wf::Vec3 v);

    static std::string NbToPos(int nb);

    // Index in Config::AllMissions of the first record with that Id; 0 when none has it.
    static int MissionGetPosFromId(int id);
};
