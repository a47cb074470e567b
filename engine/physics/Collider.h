#pragma once
// Colliders: the shapes of objects for contacts, triggers and casts. A collider belongs to
// the nearest enabled Rigidbody among its object and its parents (then it is part of that
// body's compound shape), or is static.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <nlohmann/json_fwd.hpp>
#include "engine/core/Component.h"
#include "engine/physics/Physics.h"

class btCollisionShape;

namespace wf {

struct LoadContext;
class Terrain;
namespace physics { struct ColliderData; class PhysicsWorld; }

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    // Friction and bounce; scenes write "friction" and "bounciness".
    float friction = 0.6f;
    float bounciness = 0.f;

    PhysicMaterial material() const { return {friction, friction, bounciness}; }
    void SetMaterial(const PhysicMaterial& m) { friction = m.dynamicFriction; bounciness = m.bounciness; }

    // The body this collider is part of, or null when static.
    Rigidbody* attachedRigidbody() const;
    // Nearest point of the collider's surface to the ray, in world space.
    bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) const;

    void OnEnable() override;
    void OnDisable() override;

    // ---- used by the physics world ----
    // A new Bullet shape for this collider at the given world scale, in the collider's
    // own frame (centre offsets included); null when the collider has no solid shape.
    virtual btCollisionShape* BuildShape(Vec3 scale) = 0;
    // Volume at that scale, to share a body's mass among its colliders.
    virtual float Volume(Vec3 scale) const { return 1.f; }
    // Centre of the shape in the collider object's local space (unscaled).
    virtual Vec3 LocalCenter() const { return Vec3(0.f); }
    // Digest of the shape parameters; a change rebuilds the shape.
    virtual uint64_t ShapeDigest() const = 0;
    physics::ColliderData* data() const { return data_.get(); }

    static void Reflect(TypeBuilder<Collider>& t);

private:
    friend class physics::PhysicsWorld;
    std::unique_ptr<physics::ColliderData> data_;
};

class BoxCollider : public Collider {
public:
    Vec3 center{0.f};
    Vec3 size{1.f};
    btCollisionShape* BuildShape(Vec3 scale) override;
    float Volume(Vec3 scale) const override;
    Vec3 LocalCenter() const override { return center; }
    uint64_t ShapeDigest() const override;
    static void Reflect(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
public:
    Vec3 center{0.f};
    float radius = 0.5f;
    btCollisionShape* BuildShape(Vec3 scale) override;
    float Volume(Vec3 scale) const override;
    Vec3 LocalCenter() const override { return center; }
    uint64_t ShapeDigest() const override;
    static void Reflect(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider : public Collider {
public:
    Vec3 center{0.f};
    float radius = 0.5f;
    float height = 2.f;  // total, tips included
    int direction = 1;   // 0 = X, 1 = Y, 2 = Z
    btCollisionShape* BuildShape(Vec3 scale) override;
    float Volume(Vec3 scale) const override;
    Vec3 LocalCenter() const override { return center; }
    uint64_t ShapeDigest() const override;
    static void Reflect(TypeBuilder<CapsuleCollider>& t);
};

// A triangle mesh: static geometry (or a convex hull of it when `convex`, which may then
// be part of a moving body). The triangles come from `vertices`/`triangles`, else from the
// object's MeshFilter primitive ("shape", "size", "offset", "segments").
class MeshCollider : public Collider {
public:
    bool convex = false;
    std::vector<Vec3> vertices;
    std::vector<int> triangles;  // three indices per triangle
    void SetMesh(std::vector<Vec3> verts, std::vector<int> tris);
    btCollisionShape* BuildShape(Vec3 scale) override;
    float Volume(Vec3 scale) const override;
    Vec3 LocalCenter() const override;
    uint64_t ShapeDigest() const override;
    static void Reflect(TypeBuilder<MeshCollider>& t);

    // Triangles of a named primitive, as the renderer draws it.
    static bool PrimitiveMesh(const std::string& shape, Vec3 size, Vec3 offset, int segments,
                              std::vector<Vec3>& verts, std::vector<int>& tris);

private:
    void EnsureMesh();
    std::vector<Vec3> builtVerts_;
    std::vector<int> builtTris_;
    std::shared_ptr<void> bulletMesh_;  // keeps the triangle arrays alive for Bullet
};

// Heightfield of the Terrain component on the same object.
class TerrainCollider : public Collider {
public:
    Ptr<Terrain> terrainData;  // null: the Terrain on this object
    btCollisionShape* BuildShape(Vec3 scale) override;
    Vec3 LocalCenter() const override;
    uint64_t ShapeDigest() const override;
    // World height of the terrain surface at (x, z); the object's y when outside.
    float SampleHeight(float x, float z) const;
    Terrain* terrain() const;
    static void Reflect(TypeBuilder<TerrainCollider>& t);

private:
    std::vector<float> heightCopy_;  // Bullet reads the heights from here
    float minH_ = 0.f, maxH_ = 0.f;
};

}  // namespace wf
