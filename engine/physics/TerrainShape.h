#pragma once
// The terrain's heightfield shape, with a quicker answer for the common question of a body
// resting on its wheels: a shape whose bounds lie wholly above the ground under them gets no
// triangles at all (Bullet would walk every cell below it and turn each one down).
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace wf::physics {

class TerrainShape : public btHeightfieldTerrainShape {
public:
    // As btHeightfieldTerrainShape (float heights, y up); `heights` must outlive the shape.
    TerrainShape(int width, int length, const float* heights, btScalar minHeight, btScalar maxHeight,
                 bool flipQuadEdges);

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;

    // Highest raw height over the grid points [x0, x1] x [z0, z1] (clamped to the grid).
    btScalar MaxHeightOver(int x0, int z0, int x1, int z1) const;
    // True when no triangle near the box [aabbMin, aabbMax] (shape space) reaches up to its
    // floor: every one of them lies wholly below the box.
    bool WhollyAbove(const btVector3& aabbMin, const btVector3& aabbMax) const;
};

}  // namespace wf::physics
