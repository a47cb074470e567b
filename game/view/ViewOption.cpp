#include "game/view/ViewOption.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/app/App.h"
#include "engine/core/Transform.h"
#include "engine/terrain/Terrain.h"

namespace ViewOption {
namespace {
std::optional<Pose>& Slot() {
    static std::optional<Pose> p;
    return p;
}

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

std::optional<Pose> Parse(const std::string& text) {
    float v[5];
    const char* s = text.c_str();
    for (int i = 0; i < 5; ++i) {
        char* end = nullptr;
        v[i] = std::strtof(s, &end);
        if (end == s || !std::isfinite(v[i])) return std::nullopt;
        s = end;
        if (i < 4) {
            if (*s != ',') return std::nullopt;
            ++s;
        }
    }
    if (*s != 0 || std::fabs(v[4]) > 90.f) return std::nullopt;
    return Pose{wf::Vec3(v[0], v[1], v[2]), v[3], v[4]};
}

bool Apply(wf::Transform* t) {
    const auto& p = Slot();
    if (!p || !t) return false;
    wf::Vec3 at = p->position;
    float ground = 0.f;
    if (wf::Terrain* terrain = wf::Terrain::activeTerrain()) {
        ground = terrain->WorldHeight(at.x, at.z);
        ground = std::max(ground, terrain->transform()->position().y + terrain->waterLevel);
    }
    at.y += ground;
    t->SetPosition(at);
    t->SetEulerAngles({p->pitch, p->yaw, 0.f});
    return true;
}
}  // namespace ViewOption
