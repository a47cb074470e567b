#pragma once
// What the escape pilots read of the vehicles' road: the checkpoints of the content's "Route"
// in driving order, and how far along it a point is.
#include <vector>

#include "engine/core/GameObject.h"
#include "game/controls/PilotRoutine.h"

namespace escapepilot {

inline std::vector<wf::Vec3> Road() {
    std::vector<wf::Vec3> out;
    if (wf::GameObject* r = PilotContext::Visible("Route"))
        for (wf::GameObject* p : PilotContext::VisibleChildren(r)) out.push_back(p->transform()->position());
    return out;
}

// The index of the road point nearest `p`, seen from above.
inline int Nearest(const std::vector<wf::Vec3>& road, wf::Vec3 p) {
    int best = 0;
    float bestD = 1e30f;
    for (size_t k = 0; k < road.size(); ++k)
        if (float d = PilotHorizontalDistance(road[k], p); d < bestD) bestD = d, best = int(k);
    return best;
}

}  // namespace escapepilot
