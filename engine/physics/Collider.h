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

    // The fields are read through their getters and written through their setters (scenes
    // write "isTrigger", "friction" and "bounciness"): a change reaches the physics world
    // before the next step, and a collider nobody changes costs the step nothing.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool t);
    // Friction and bounce.
    float friction() const { return friction_; }
    void SetFriction(float f);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float b);

    PhysicMaterial material() const { return {friction_, friction_, bounciness_}; }
    void SetMaterial(const PhysicMaterial& m);

    // After reflected fields were written (scene data, animation, templates).
    void OnFieldsWritten() { Changed(); }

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
    // False for a collider whose shape comes from data that reports no changes (a mesh's
    // vertex lists, a terrain's heights): the physics world then looks at it every step.
    virtual bool ReportsChanges() const { return true; }
    physics::ColliderData* data() const { return data_.get(); }

    static void Reflect(TypeBuilder<Collider>& t);

protected:
    // A field that shapes the collider changed.
    void Changed();
    // Writes a field, reporting a change only when the value is new (bit for bit, as the
    // shape digest compares it): a collider set to what it already is needs no look.
    template <class T> void Set(T& field, const T& value);

private:
    friend class physics::PhysicsWorld;
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0.f;
    std::unique_ptr<physics::ColliderData> data_;
};

class BoxCollider : public Collider {
public:
    Vec3 center() const { return center_; }
    void SetCenter(Vec3 c);
    Vec3 size() const { return size_; }
    void SetSize(Vec3 s);
    btCollisionShape* BuildShape(Vec3 scale) override;
    float Volume(Vec3 scale) const override;
    Vec3 LocalCenter() const override { return center_; }
    uint64_t ShapeDigest() const override;
    static void Reflect(TypeBuilder<BoxCollider>& t);

private:
    Vec3 center_{0.f};
    Vec3 size_{1.f};
};

class SphereCollider : public Collider {
public:
    Vec3 center() const { return center_; }
    void SetCenter(Vec3 c);
    float radius() const { return radius_; }
    void SetRadius(float r);
    btCollisionShape* BuildShape(Vec3 scale) override;
    float Volume(Vec3 scale) const override;
    Vec3 LocalCenter() const override { return center_; }
    uint64_t ShapeDigest() const override;
    static void Reflect(TypeBuilder<SphereCollider>& t);

private:
    Vec3 center_{0.f};
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    Vec3 center() const { return center_; }
    void SetCenter(Vec3 c);
    float radius() const { return radius_; }
    void SetRadius(float r);
    float height() const { return height_; }  // total, tips included
    void SetHeight(float h);
    int direction() const { return direction_; }  // 0 = X, 1 = Y, 2 = Z
    void SetDirection(int d);
    btCollisionShape* BuildShape(Vec3 scale) override;
    float Volume(Vec3 scale) const override;
    Vec3 LocalCenter() const override { return center_; }
    uint64_t ShapeDigest() const override;
    static void Reflect(TypeBuilder<CapsuleCollider>& t);

private:
    Vec3 center_{0.f};
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

// A triangle mesh: static geometry (or a convex hull of it when `convex`, which may then
// be part of a moving body). The triangles come from `vertices`/`triangles`, else from the
// object's MeshFilter primitive ("shape", "size", "offset", "segments"). Its fields are
// plain (a mesh may be edited in place), so the physics world checks it every step.
class MeshCollider : public Collider {
public:
    bool ReportsChanges() const override { return false; }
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

// Heightfield of the Terrain component on the same object (checked every step: the
// terrain's heights and size change without telling the collider).
class TerrainCollider : public Collider {
public:
    bool ReportsChanges() const override { return false; }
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
