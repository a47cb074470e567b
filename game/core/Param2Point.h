#pragma once
// Distance and bearing from one point to another, as movers and the goal arrow use them.
#include "engine/core/Math.h"

class Param2Point {
public:
    wf::Vec3 vDiff{0.f};
    float distanceXZ = 0.f;
    float distanceY = 0.f;   // positive when p2 is higher
    float angleXZ = 0.f;     // signed turn (degrees) from initAngle to face p2; positive: right
    float angleXY = 0.f;     // elevation (degrees), positive when p2 is lower

    void calculParam(wf::Vec3 p1, wf::Vec3 p2, float initAngle);
    float maxDistance() const;
};
