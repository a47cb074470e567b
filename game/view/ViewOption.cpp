/*
 * Lets command-line options override the camera with a fixed pose or a timed flight path. Option
 * handlers parse their value and store it in one of two process-wide slots, which can also be set
 * from code. Apply then reads the slots, picks the pose for the current level time, raises it
 * above ground or water and writes it to the transform. Heights therefore stay relative to the
 * surface until that last step.
 */
#include "game/view/ViewOption.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/App.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/terrain/Terrain.h"

namespace ViewOption {
namespace {
// A static inside a function is constructed on first use, so the slot is ready even if another
// file's static initialiser asks for it.
std::optional<Pose>& Slot() {
    static std::optional<Pose> p;
    return p;
}

std::vector<Waypoint>& PathSlot() {
    static std::vector<Waypoint> p;
    return p;
}

// The initialiser of this constant performs the registration, before main uses the options.
const bool flyoverRegistered = wf::RegisterGameOption(
    {"--flyover", "FILE", "the camera flies the path of FILE (frame-rate runs; see README)",
     [](const std::string& value, wf::AppOptions&, std::string* error) {
         std::ifstream in(value);
         if (!in) {
             if (error) *error = "--flyover: cannot read \"" + value + "\"";
             return false;
         }
         std::stringstream text;
         text << in.rdbuf();
         std::string why;
         auto path = ParsePath(text.str(), &why);
         if (path.empty()) {
             if (error) *error = "--flyover " + value + ": " + why;
             return false;
         }
         // Reached only with a valid path, so a failed option leaves the earlier one in place.
         PathSlot() = std::move(path);
         return true;
     }});

const bool registered = wf::RegisterGameOption(
    {"--view", "X,H,Z,YAW,PITCH", "look from H m above the ground at X,Z (yaw, pitch in degrees)",
     [](const std::string& value, wf::AppOptions&, std::string* error) {
         auto p = Parse(value);
         if (!p) {
             if (error) *error = "--view needs five numbers X,H,Z,YAW,PITCH, not \"" + value + "\"";
             return false;
         }
         Slot() = p;
         return true;
     }});
}  // namespace

const std::optional<Pose>& Requested() { return Slot(); }
void Set(std::optional<Pose> pose) { Slot() = pose; }

// Reads exactly five finite numbers separated by commas; "10,2,30,90,-15" stands 2 above the
// ground at X 10, Z 30. Yaw has no limit, pitch must lie within -90 to 90.
std::optional<Pose> Parse(const std::string& text) {
    float v[5];
    const char* s = text.c_str();
    for (int i = 0; i < 5; ++i) {
        char* end = nullptr;
        v[i] = std::strtof(s, &end);
        // An unmoved end pointer means no number was there, as in an empty field. strtof also
        // accepts "inf" and "nan", hence the second test.
        if (end == s || !std::isfinite(v[i])) return std::nullopt;
        s = end;
        if (i < 4) {
            if (*s != ',') return std::nullopt;
            ++s;
        }
    }
    // Text left after the fifth number fails the whole value.
    if (*s != 0 || std::fabs(v[4]) > 90.f) return std::nullopt;
    return Pose{wf::Vec3(v[0], v[1], v[2]), v[3], v[4]};
}

// Returns the waypoints, or an empty list with the reason in error when that is not null. A valid
// file has at least one point, so empty can only mean failure.
std::vector<Waypoint> ParsePath(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::vector<Waypoint>{};
    };
    // With exceptions switched off, bad syntax comes back as a discarded value instead of a throw.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("not JSON");
    if (!j.is_object() || !j.contains("points") || !j["points"].is_array() || j["points"].empty())
        return fail("needs {\"points\": [[T, X, H, Z, YAW, PITCH], ...]}");
    std::vector<Waypoint> path;
    for (const auto& pt : j["points"]) {
        // Points are numbered from 1 in messages; path holds just the points accepted so far.
        const std::string at = "point " + std::to_string(path.size() + 1);
        if (!pt.is_array() || pt.size() != 6) return fail(at + " is not six numbers");
        float v[6];
        for (int i = 0; i < 6; ++i) {
            if (!pt[size_t(i)].is_number()) return fail(at + " is not six numbers");
            v[i] = pt[size_t(i)].get<float>();
            if (!std::isfinite(v[i])) return fail(at + " has a number out of range");
        }
        if (std::fabs(v[5]) > 90.f) return fail(at + ": the pitch is at most 90 degrees");
        // Strictly rising times keep the division in PoseAt away from zero. The negated test would
        // refuse NaN as well.
        if (!path.empty() && !(v[0] > path.back().t)) return fail(at + " is not later than the one before");
        path.push_back({v[0], Pose{wf::Vec3(v[1], v[2], v[3]), v[4], v[5]}});
    }
    return path;
}

// The path must not be empty, since its ends are read at once. Before the first time and after the
// last, the camera holds the end pose.
Pose PoseAt(const std::vector<Waypoint>& path, float t) {
    if (t <= path.front().t) return path.front().pose;
    if (t >= path.back().t) return path.back().pose;
    // The search stops inside the list because t is below the last time here; it leaves a.t < t <=
    // b.t.
    size_t i = 1;
    while (path[i].t < t) ++i;
    const Waypoint &a = path[i - 1], &b = path[i];
    const float k = (t - a.t) / (b.t - a.t);
    Pose p;
    p.position = a.pose.position + (b.pose.position - a.pose.position) * k;
    // Turns the shorter way round. From yaw 350 to 10 the difference is -340, which becomes +20,
    // so halfway the yaw is 360 and not 180.
    float turn = std::fmod(b.pose.yaw - a.pose.yaw, 360.f);
    if (turn > 180.f) turn -= 360.f;
    if (turn < -180.f) turn += 360.f;
    p.yaw = a.pose.yaw + turn * k;
    p.pitch = a.pose.pitch + (b.pose.pitch - a.pose.pitch) * k;
    return p;
}

void SetPath(std::vector<Waypoint> path) { PathSlot() = std::move(path); }

// A path takes precedence over a fixed pose. Returns false and leaves the transform alone when
// neither is set or t is null.
bool Apply(wf::Transform* t) {
    std::optional<Pose> p = Slot();
    if (!PathSlot().empty()) p = PoseAt(PathSlot(), wf::Time::timeSinceLevelLoad());
    if (!p || !t) return false;
    wf::Vec3 at = p->position;
    float ground = 0.f;
    if (wf::Terrain* terrain = wf::Terrain::activeTerrain()) {
        ground = terrain->WorldHeight(at.x, at.z);
        // Over water the height counts from the surface: with ground at 3, water at 5 and H = 2
        // the camera sits at 7. On a path the ground is sampled under the interpolated point, so
        // the camera follows the relief between waypoints. Without a terrain the height counts
        // from 0.
        ground = std::max(ground, terrain->transform()->position().y + terrain->waterLevel);
    }
    at.y += ground;
    t->SetPosition(at);
    t->SetEulerAngles({p->pitch, p->yaw, 0.f});
    return true;
}
}  // namespace ViewOption
