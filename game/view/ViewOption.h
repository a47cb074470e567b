#pragma once
// "--view X,H,Z,YAW,PITCH": the main camera looks from a fixed point instead of following the
// helicopter (screenshots and frame-rate runs of the scenery): H metres above the ground or
// the water under X, Z. Angles in degrees, yaw from +Z towards +X, pitch positive looking
// down.
#include <optional>
#include <string>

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
// Puts `t` at the requested pose; false (and nothing done) when none was asked for.
bool Apply(wf::Transform* t);
}  // namespace ViewOption
