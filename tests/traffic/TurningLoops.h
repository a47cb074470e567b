#pragma once
// The turning loops of a generated road network, found from the lanes' shape: at a free
// road end the lane out swings round a few waypoints and comes back as the lane in, a few
// metres across from where it left, running the other way.
#include <cmath>
#include "engine/core/Math.h"
#include "game/traffic/Waypoint.h"

namespace turningloops {
inline float Across(wf::Vec3 a, wf::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// True when waypoint i of h lies inside a turning loop (strictly between the last waypoint
// of the lane out and the first of the lane back, with no junction between).
inline bool InLoop(Waypoints_Holder* h, int i) {
    const int n = h->Count();
    if (n < 8) return false;
    auto at = [&](int k) { return h->At(((k % n) + n) % n)->transform()->position(); };
    for (int e = i - 10; e < i; ++e)
        for (int r = i + 1; r <= e + 11; ++r) {
            // The lanes meet again (within a dozen waypoints: the road's two lanes run a few
            // metres apart all along it).
            if (Across(at(e), at(r)) > 8.f) continue;
            bool junction = false;  // a road's end at a junction: the lanes meet there too
            for (int k = e + 1; k < r; ++k) junction = junction || !h->At(((k % n) + n) % n)->Turns.empty();
            if (junction) continue;
            wf::Vec3 in = at(e) - at(e - 1), out = at(r + 1) - at(r);
            in.y = out.y = 0.f;
            if (wf::Vector3::Dot(wf::Vector3::Normalized(in), wf::Vector3::Normalized(out)) < -0.7f) return true;
        }
    return false;
}
}  // namespace turningloops
