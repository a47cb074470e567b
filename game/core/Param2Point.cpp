/*
 * Computes the offset, distances and turn angles in one call; the results stay in the fields until
 * the next calculParam.
 */
#include "game/core/Param2Point.h"

#include <cmath>

#include "game/core/AnselUtils.h"

void Param2Point::calculParam(wf::Vec3 p1, wf::Vec3 p2, float initAngle) {
    vDiff = p2 - p1;
    const float dx = vDiff.x, dz = vDiff.z;
    distanceXZ = std::sqrt(dx * dx + dz * dz);
    distanceY = vDiff.y;
    // Avoids dividing by zero; a point straight above or below therefore gets both angles 0.
    if (distanceXZ == 0.f) {
        angleXZ = 0.f;
        angleXY = 0.f;
        return;
    }
    // Heading from +Z towards +X, 0..360.
    float h;
    if (dx != 0.f) {
        float c = dz / distanceXZ;
        if (c > 1.f) c = 1.f;   // rounding can push it a hair past 1 and acos gives NaN
        if (c < -1.f) c = -1.f;
        h = std::acos(c) * 57.29578f;
    } else {
        h = dz <= 0.f ? 180.f : 0.f;
    }
    if (dx < 0.f) h = 360.f - h;
    // With initAngle 0 and p2 due -X, acos gives 90, the mirror 270, and the fold -90: turn left.
    angleXZ = AnselUtils::Angle180(h - initAngle);
    angleXY = -std::atan(distanceY / distanceXZ) * 57.29578f;
}

float Param2Point::maxDistance() const {
    return std::fmax(distanceXZ, std::fabs(distanceY));
}
