#include "engine/physics/TerrainShape.h"

#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <algorithm>
#include <cmath>

namespace wf::physics {

TerrainShape::TerrainShape(int width, int length, const float* heights, btScalar minHeight, btScalar maxHeight,
                           bool flipQuadEdges)
    : btHeightfieldTerrainShape(width, length, heights, 1.f, minHeight, maxHeight, 1, PHY_FLOAT, flipQuadEdges) {}

btScalar TerrainShape::MaxHeightOver(int x0, int z0, int x1, int z1) const {
    x0 = std::clamp(x0, 0, m_heightStickWidth - 1);
    x1 = std::clamp(x1, 0, m_heightStickWidth - 1);
    z0 = std::clamp(z0, 0, m_heightStickLength - 1);
    z1 = std::clamp(z1, 0, m_heightStickLength - 1);
    btScalar best = -BT_LARGE_FLOAT;
    for (int z = z0; z <= z1; ++z) {
        const float* row = m_heightfieldDataFloat + size_t(z) * size_t(m_heightStickWidth);
        for (int x = x0; x <= x1; ++x) best = std::max(best, btScalar(row[x]));
    }
    return best;
}

bool TerrainShape::WhollyAbove(const btVector3& aabbMin, const btVector3& aabbMax) const {
    if (!std::isfinite(aabbMin.x() + aabbMin.y() + aabbMin.z() + aabbMax.x() + aabbMax.y() + aabbMax.z()) ||
        !(m_localScaling.y() > btScalar(0)))
        return false;
    // The grid points Bullet visits for this box: its corners scaled down and moved to the
    // grid's corner, rounded to points, one more on each side. A hair wider here, so that a
    // rounding that falls the other way cannot leave a point out.
    const btVector3 inv(btScalar(1) / m_localScaling.x(), btScalar(1) / m_localScaling.y(),
                        btScalar(1) / m_localScaling.z());
    const btVector3 slack(btScalar(1e-3), btScalar(0), btScalar(1e-3));
    const btVector3 lo = aabbMin * inv + m_localOrigin - slack, hi = aabbMax * inv + m_localOrigin + slack;
    int qlo[3], qhi[3];
    quantizeWithClamp(qlo, lo, 0);
    quantizeWithClamp(qhi, hi, 1);
    const int x0 = qlo[0] - 1, x1 = qhi[0] + 1, z0 = qlo[2] - 1, z1 = qhi[2] + 1;
    // A vertex's height in shape space is (raw - origin) * scale, which never decreases as
    // the raw height grows: the bound's image is at least every visited vertex's height.
    const btScalar top = (MaxHeightOver(x0, z0, x1, z1) - m_localOrigin.y()) * m_localScaling.y();
    return top < aabbMin.y();
}

void TerrainShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                       const btVector3& aabbMax) const {
    // Only the contact search turns down a triangle wholly below its box (before doing
    // anything else with it); other users (casts) get every triangle as before.
    if (dynamic_cast<btConvexTriangleCallback*>(callback) && WhollyAbove(aabbMin, aabbMax)) return;
    btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
}

}  // namespace wf::physics
