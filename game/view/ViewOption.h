#pragma once
// "--view X,H,Z,YAW,PITCH": the main camera looks from a fixed point instead of following the
// helicopter (screenshots and frame-rate runs of the scenery): H metres above the ground or
// the water under X, Z. Angles in degrees, yaw from +Z towards +X, pitch positive looking
// down.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace wf { class Transform; }

namespace ViewOption {
struct Pose {
    wf::Vec3 position{0.f};  // y: height above the ground
    float yaw = 0.f, pitch = 0.f;
};
// The pose asked for on the command line, if any.
const std::optional<Pose>& Requested();
// Asks for a pose (or none) from code: benchmarks.
void Set(std::optional<Pose> pose);
// Reads "X,H,Z,YAW,PITCH"; nullopt when malformed.
std::optional<Pose> Parse(const std::string& text);

// "--flyover FILE": the camera flies a fixed path instead (frame-rate runs over the same
// places every time). The file is {"points": [[T, X, H, Z, YAW, PITCH], ...]}: at T seconds
// of game time the camera is at that pose, in between it moves in a straight line and turns
// the short way round; before the first point it waits there, after the last it stays.
struct Waypoint {
    float t = 0.f;
    Pose pose;
};
// Reads a flyover file's text; an empty result and a message in `error` when malformed
// (points not in increasing time, not six finite numbers each, a pitch beyond 90).
std::vector<Waypoint> ParsePath(const std::string& json, std::string* error);
// Where the camera is at time `t` on `path` (which must not be empty).
Pose PoseAt(const std::vector<Waypoint>& path, float t);
// Asks for a path (or none, with an empty one) from code.
void SetPath(std::vector<Waypoint> path);

// Puts `t` at the requested pose; false (and nothing done) when none was asked for.
bool Apply(wf::Transform* t);
}  // namespace ViewOption
