/*
 * Stateless helpers for random picks, angles, smoothing, distances and mission lookup.
 * SmoothVector applies DividedFollowStep to each axis, while QualityToV3 and MissionGetPosFromId
 * read Config at the time of the call.
 */
#include "game/core/AnselUtils.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/core/Config.h"

void AnselUtils::Log(const std::string& msg) {
    wf::Log::Info("{} : {}", wf::Time::time(), msg);
}

int AnselUtils::nbRandom(int max) { return wf::Random::Range(0, max); }

int AnselUtils::nbRandomSens() { return wf::Random::Range(0, 2) == 1 ? 1 : -1; }

int AnselUtils::nbRandomSens3() {
    switch (wf::Random::Range(0, 3)) {
        case 0: return -1;
        case 1: return 1;
        default: return 0;
    }
}

float AnselUtils::Angle180(float angle) {
    // Corrects by a single turn, so the input must lie within -540 to 540: 270 gives -90, but 800
    // gives 440.
    if (angle > 180.f) return angle - 360.f;
    if (angle < -180.f) return angle + 360.f;
    return angle;
}

float AnselUtils::DividedFollowStep(float current, float target, float InverseSpeed) {
    if (std::fabs(target - current) < 0.001f) return 0.f;
    // Returns a step to add, not the new value. From 0 towards 10 with InverseSpeed 5 the steps
    // are 2, then 1.6. InverseSpeed must not be zero.
    return (target - current) / InverseSpeed;
}

wf::Vec3 AnselUtils::SmoothVector(wf::Vec3 current, wf::Vec3 target, float InverseSpeed) {
    return {current.x + DividedFollowStep(current.x, target.x, InverseSpeed),
            current.y + DividedFollowStep(current.y, target.y, InverseSpeed),
            current.z + DividedFollowStep(current.z, target.z, InverseSpeed)};
}

float AnselUtils::DistanceFast(wf::Vec3 a, wf::Vec3 b) {
    // Sums the x and z offsets and ignores height: offsets of 3 and 4 give 7, not 5, so thresholds
    // must allow for that.
    return std::fabs(b.x - a.x) + std::fabs(b.z - a.z);
}

float AnselUtils::QualityToV3(wf::Vec3 v) {
    if (Config::Quality == -1) return v.x;
    if (Config::Quality == 0) return v.y;
    return v.z;
}

std::string AnselUtils::NbToPos(int nb) {
    switch (nb) {
        case 0: return "0";
        case 1: return "1st";
        case 2: return "2nd";
        case 3: return "3rd";
        default: return fmt::format("{}th", nb);
    }
}

int AnselUtils::MissionGetPosFromId(int id) {
    for (size_t i = 0; i < Config::AllMissions.size(); ++i)
        if (Config::AllMissions[i].Id == id) return static_cast<int>(i);
    // An unknown id also yields 0, the same result as the first mission.
    return 0;
}
