#pragma once
// Puts a landing place (a mission marker) on the nearest dry and level ground around where the
// map data puts it, when created: the layout names a mission's place, which may be a lake, a
// roof line or a slope. Children with SnapToGround are stood on the ground again afterwards.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class LandingSpot : public wf::Component {
public:
    float searchRadius = 120.f;  // how far from the given place to look
    float footprint = 7.f;       // half size of the area that must be level
    float maxRise = 1.2f;        // largest height difference over the footprint
    float minAboveWater = 1.5f;
    float spacing = 30.f;  // least distance to the landing places placed before it under the same parent

    // The first level, dry spot of a spiral search around (x, z); the place itself when none.
    // True when scenery stands over a spot of that half size on the ground at (x, z).
    static bool Cluttered(float x, float groundY, float z, float footprint);
    static wf::Vec2 Search(float x, float z, float radius, float footprint, float maxRise, float minAboveWater,
                           const std::vector<wf::Vec2>& taken = {}, float spacing = 0.f);

    void Awake() override;
    bool placed() const { return placed_; }
    static void Reflect(wf::TypeBuilder<LandingSpot>& t);

private:
    bool placed_ = false;
};
