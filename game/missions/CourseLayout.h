#pragma once
// The ring courses of the flight maps, as designs (a loop of rings around a named place of the
// map layout) turned into content templates by tools/gen_courses, and the flyability check the
// tool and the tests share: rings clear of terrain, buildings, trees and water, straight legs
// between them wide enough for the helicopter, turns a player can make, and a path short
// enough to make the star time.
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "engine/core/Math.h"

namespace course {

// Ring model: outer diameter and tube thickness; the pass zone is the square inside it.
inline constexpr float kRingDiameter = 20.f;
inline constexpr float kRingTube = 1.2f;
inline constexpr float kPassSize = 13.f;
// Clearance of the helicopter around its path (half the rotor plus a margin).
inline constexpr float kHeliClearance = 5.5f;
// What a player averages between the rings, and the take-off before the first one.
inline constexpr float kPlayerSpeed = 22.f;
inline constexpr float kTakeOffSeconds = 7.5f;  // the opening shot's two seconds included

struct Design {
    int id = 0;                // catalogue Id
    std::string scene;         // "FreeFlight1"
    std::string place;         // the layout's place the course winds around
    wf::Vec2 centerOffset{0};  // moves the loop's middle away from the place
    float a = 100, b = 60;     // loop radii (m); the loop passes through the start
    float yaw = 0;             // of the loop's long axis, degrees
    bool clockwise = false;    // seen from above
    float gapDeg = 35;         // along the loop from the start to the first ring
    float sweepDeg = 290;      // from the first ring to the last
    int rings = 8;
    float agl = 16;            // height of the ring centres above the ground under them
    float wave = 5;            // rings alternate up and down by this much
    wf::Vec2 padOffset{0};     // the end pad, from the start
};

// The five courses of the catalogue (missions 4, 8, 19, 27 and 37).
const std::vector<Design>& Designs();
const Design* FindDesign(int id);

struct Layout {
    std::vector<wf::Vec3> rings;  // centres, in order
    std::vector<float> yaws;      // facing of each ring, degrees
    wf::Vec3 start{0};            // where the helicopter waits on the ground
    wf::Vec3 pad{0};              // the end pad's centre on the ground
};

struct Report {
    std::vector<std::string> problems;  // empty: flyable
    float pathLength = 0;               // start to the last ring, metres
    float estimatedSeconds = 0;         // take-off plus the path at a player's pace
    bool ok() const { return problems.empty(); }
};

// Where the mission starts on the loaded map: its start marker's place, else the design's place.
wf::Vec3 StartOf(const Design& d);
// The catalogue's star time of a course (star2).
float StarTime(int id);

// Needs the map's scene loaded (terrain and scenery colliders). `start` is the mission's
// start position on the ground.
Layout Build(const Design& d, wf::Vec3 start);
Report Check(const Layout& l, float starTime);
// The content template of a built course ("root" object named `instanceName`).
nlohmann::json Template(const Design& d, const Layout& l, const std::string& instanceName);
// The end pad (a round pad with an H that blinks while live) and the goal beacon over it, as
// template objects; other mission kinds place the same ones.
nlohmann::json PadObject(wf::Vec3 pad);
nlohmann::json BeaconObject(wf::Vec3 pad);
// Reads the ring centres, pad and facing back from a content template.
Layout FromTemplate(const nlohmann::json& tpl);

}  // namespace course
