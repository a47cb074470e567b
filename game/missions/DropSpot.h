#pragma once
// Where the built-in pilot sets a load down in a drop zone. A load hanging on the rope turns
// as it likes, so the pilot keeps the whole circle it could sweep clear of the loads already
// lying there (their real footprints, turned as they lie), not just their centres.
#include <vector>

#include "engine/core/Math.h"

namespace dropspot {

// A load lying in or near the zone, seen from above.
struct Footprint {
    wf::Vec3 centre{0.f};
    wf::Vec3 right{1.f, 0.f, 0.f}, forward{0.f, 0.f, 1.f};  // its own x and z axes
    float halfX = 1.f, halfZ = 1.f;
    // From a point to the footprint's edge, seen from above; negative inside it.
    float DistanceTo(wf::Vec3 p) const;
};

// A drop zone: its centre and half sizes along the world x and z.
struct Zone {
    wf::Vec3 centre{0.f};
    float halfX = 4.f, halfZ = 4.f;
};

// The gap from a load's circle (centre `spot`, `radius`) to the nearest footprint; 1e9 when
// there is none.
float Clearance(wf::Vec3 spot, float radius, const std::vector<Footprint>& there);

// The spot for a load of half sizes (halfX, halfZ), at the zone's height: of the points of a
// half-metre grid where the load's centre keeps its short half size and half a metre inside
// the zone's edge, the one whose clearance is widest, up to `enough`; among those that keep
// that much, the one nearest the zone's centre.
wf::Vec3 Choose(const Zone& zone, float halfX, float halfZ, const std::vector<Footprint>& there,
                float enough = 2.f);

}  // namespace dropspot
