/*
 * Turns collider components into Bullet collision shapes and keeps the physics world informed when
 * they change. Enabling a collider registers it with PhysicsWorld. While it is registered, the
 * setters report real changes through Set and Changed, and ShapeDigest gives a cheap fingerprint
 * that exposes edits to public fields as well. BuildShape makes a shape for a given scale, with
 * Volume and LocalCenter describing its size and offset. Mesh and terrain shapes point into
 * buffers held by their component, and their Volume or LocalCenter reads what the last BuildShape
 * stored.
 */
#include "engine/physics/Collider.h"
#include "engine/core/JsonNumbers.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include "engine/physics/TerrainShape.h"
#include <cmath>
#include <cstring>
#include <type_traits>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/terrain/Terrain.h"

namespace wf {

using namespace physics;

namespace {
// Word by word: the shapes are checked for changes every step.
uint64_t Mix(uint64_t h, const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // Copying through memcpy keeps the read valid for input of any alignment or type.
        uint32_t w;
        std::memcpy(&w, b + i, 4);
        h = (h ^ w) * 1099511628211ull;
    }
    // Handles the bytes left after the last full word: a lone bool goes entirely through here, and
    // 6 bytes take one word and two single steps.
    for (; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}
// Hashes the raw bytes of the arguments from left to right, so the order matters. Pass only types
// without padding or owned storage: a vector passed here would hash its internal pointers and not
// its elements.
template <class... T> uint64_t Digest(const T&... v) {
    uint64_t h = 1469598103934665603ull;
    ((h = Mix(h, &v, sizeof(v))), ...);
    return h;
}
constexpr float kPi = 3.14159265358979f;
}  // namespace

// ---------------------------------------------------------------- Collider

Collider::Collider() : data_(std::make_unique<ColliderData>()) {}
Collider::~Collider() {
    if (data_ && data_->registered) PhysicsWorld::Get().Forget(this);
}

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger_);
    t.Field("friction", &Collider::friction_);
    t.Field("bounciness", &Collider::bounciness_);
}

// An unregistered collider has nobody to notify, so its fields can be set freely before it is
// enabled.
void Collider::Changed() {
    if (data_ && data_->registered) PhysicsWorld::Get().MarkChanged(this);
}

// Compares bytes rather than values: writing the same NaN again counts as no change, while going
// from 0 to -0 does count. Writing an equal value returns early, so setting a property every frame
// does not mark the collider changed.
template <class T> void Collider::Set(T& field, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
    field = value;
    Changed();
}

void Collider::SetIsTrigger(bool t) { Set(isTrigger_, t); }
void Collider::SetFriction(float f) { Set(friction_, f); }
void Collider::SetBounciness(float b) { Set(bounciness_, b); }
// Copies two numbers and keeps no link to the material, so later edits to the material do not
// reach this collider.
void Collider::SetMaterial(const PhysicMaterial& m) {
    Set(friction_, m.dynamicFriction);
    Set(bounciness_, m.bounciness);
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(this); }
void Collider::OnDisable() { PhysicsWorld::Get().RemoveCollider(this); }

Rigidbody* Collider::attachedRigidbody() const { return data_->body; }

// Tests this one shape without searching the world. Returns false, leaving hit untouched, when the
// collider is unregistered, has no shape, the direction is nearly zero or nothing is struck.
bool Collider::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) const {
    ColliderData& d = *data_;
    if (!d.registered || !d.shape || glm::length(direction) < 1e-6f) return false;
    // Capping the length keeps the end point finite when a caller passes infinity.
    maxDistance = std::min(maxDistance, Physics::kMaxRayDistance);
    Vec3 dir = glm::normalize(direction);
    btVector3 from = bt(origin), to = bt(origin + dir * maxDistance);
    // A temporary object carries the shape for this one query. It only borrows the shape;
    // btCollisionObject does not delete it.
    btCollisionObject tmp;
    tmp.setCollisionShape(d.shape.get());
    tmp.setWorldTransform(PhysicsWorld::ColliderFrame(this));
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), &tmp, d.shape.get(),
                                    tmp.getWorldTransform(), cb);
    if (!cb.hasHit()) return false;
    hit.point = glmv(cb.m_hitPointWorld);
    hit.normal = glm::normalize(glmv(cb.m_hitNormalWorld));
    // Makes the normal face the ray's origin: for a ray going (0, -1, 0), a normal of (0, -1, 0)
    // has dot product 1 and becomes (0, 1, 0).
    if (glm::dot(hit.normal, dir) > 0.f) hit.normal = -hit.normal;
    // The fraction is measured along the capped ray, so 0.25 of a 40 unit ray is a distance of 10.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.collider = const_cast<Collider*>(this);
    hit.triangleIndex = -1;
    return true;
}

// ---------------------------------------------------------------- primitives

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Base<Collider>();
    t.Field("center", &BoxCollider::center_);
    t.Field("size", &BoxCollider::size_);
}
void BoxCollider::SetCenter(Vec3 c) { Set(center_, c); }
void BoxCollider::SetSize(Vec3 s) { Set(size_, s); }
// Bullet wants positive half extents, hence the abs and the floor: size (2, 1, 0) at scale (1, -2,
// 1) gives (1, 1, 0.001).
btCollisionShape* BoxCollider::BuildShape(Vec3 s) {
    Vec3 h = glm::abs(size_ * s) * 0.5f;
    h = glm::max(h, Vec3(1e-3f));
    auto* b = new btBoxShape(bt(h));
    // The margin shrinks with the thinnest side so that it never exceeds the box itself: a
    // smallest half extent of 0.1 gives 0.02, and from 0.2 upwards it stays at 0.04.
    b->setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.2f));
    return b;
}
float BoxCollider::Volume(Vec3 s) const {
    Vec3 v = glm::abs(size_ * s);
    return v.x * v.y * v.z;
}
// The centre is included although BuildShape does not use it, so that moving the collider's centre
// also shows as a change.
uint64_t BoxCollider::ShapeDigest() const { return Digest(center_, size_); }

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>();
    t.Field("center", &SphereCollider::center_);
    t.Field("radius", &SphereCollider::radius_);
}
void SphereCollider::SetCenter(Vec3 c) { Set(center_, c); }
void SphereCollider::SetRadius(float r) { Set(radius_, r); }
// A Bullet sphere cannot be stretched into an ellipsoid, so the largest axis scale applies: radius
// 0.5 at scale (1, 2, 1) becomes 1.
btCollisionShape* SphereCollider::BuildShape(Vec3 s) {
    float r = std::fabs(radius_) * std::max({s.x, s.y, s.z});
    return new btSphereShape(std::max(r, 1e-3f));
}
float SphereCollider::Volume(Vec3 s) const {
    float r = std::fabs(radius_) * std::max({s.x, s.y, s.z});
    return 4.f / 3.f * kPi * r * r * r;
}
uint64_t SphereCollider::ShapeDigest() const { return Digest(center_, radius_); }

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Base<Collider>();
    t.Field("center", &CapsuleCollider::center_);
    t.Field("radius", &CapsuleCollider::radius_);
    t.Field("height", &CapsuleCollider::height_);
    t.Field("direction", &CapsuleCollider::direction_);
}
void CapsuleCollider::SetCenter(Vec3 c) { Set(center_, c); }
void CapsuleCollider::SetRadius(float r) { Set(radius_, r); }
void CapsuleCollider::SetHeight(float h) { Set(height_, h); }
void CapsuleCollider::SetDirection(int d) { Set(direction_, d); }
namespace {
// Gives the scaled radius and the length of the straight part, since Bullet's capsule height
// excludes the caps. Radius 0.5, height 2, direction 1 at scale (1, 1.5, 2) gives r = 1 and a
// total height of 3, so cyl = 1. A height below the diameter gives cyl = 0, which is a sphere.
void CapsuleDims(const CapsuleCollider& c, Vec3 s, float& r, float& cyl) {
    // Direction is a plain serialised int, and anything outside 0 to 2 would index past the
    // vector.
    int d = std::clamp(c.direction(), 0, 2);
    float along = s[d];
    float across = d == 0 ? std::max(s.y, s.z) : d == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    r = std::max(std::fabs(c.radius()) * across, 1e-3f);
    float h = std::fabs(c.height()) * along;
    cyl = std::max(h - 2.f * r, 0.f);
}
}  // namespace
btCollisionShape* CapsuleCollider::BuildShape(Vec3 s) {
    float r, cyl;
    CapsuleDims(*this, s, r, cyl);
    switch (std::clamp(direction_, 0, 2)) {
        case 0: return new btCapsuleShapeX(r, cyl);
        case 2: return new btCapsuleShapeZ(r, cyl);
        default: return new btCapsuleShape(r, cyl);
    }
}
float CapsuleCollider::Volume(Vec3 s) const {
    float r, cyl;
    CapsuleDims(*this, s, r, cyl);
    // Cylinder plus the two half spheres, with the common factor pi r² taken out.
    return kPi * r * r * (cyl + 4.f / 3.f * r);
}
uint64_t CapsuleCollider::ShapeDigest() const { return Digest(center_, radius_, height_, direction_); }

// ---------------------------------------------------------------- mesh

namespace {
// Backing storage for a triangle mesh shape. Bullet's index-vertex array keeps raw pointers into
// verts and tris, so both must outlive the shape and must not be resized once it is built.
struct MeshStore {
    std::vector<btVector3> verts;
    std::vector<int> tris;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};
}  // namespace

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
    t.Base<Collider>();
    t.Field("convex", &MeshCollider::convex);
    t.Field("vertices", &MeshCollider::vertices);
    t.Field("triangles", &MeshCollider::triangles);
}

// Does not call Changed; the replacement shows up in ShapeDigest through the sizes, the storage
// address and the sampled values.
void MeshCollider::SetMesh(std::vector<Vec3> verts, std::vector<int> tris) {
    vertices = std::move(verts);
    triangles = std::move(tris);
}

// Replaces V and T with the triangles of a named primitive, offset already added. An unknown name
// returns false with both left empty.
bool MeshCollider::PrimitiveMesh(const std::string& shape, Vec3 size, Vec3 offset, int segments,
                                 std::vector<Vec3>& V, std::vector<int>& T) {
    V.clear();
    T.clear();
    int n = std::clamp(segments, 3, 128);
    // Takes four corners in order around the face and splits it along a-c; the order sets the
    // winding.
    auto quad = [&](int a, int b, int c, int d) { T.insert(T.end(), {a, b, c, a, c, d}); };
    Vec3 h = size * 0.5f;
    if (shape == "box") {
        // Bits 0, 1 and 2 of the index pick the sign of x, y and z, so corner 5 is (+x, -y, +z).
        // The faces below rely on this numbering.
        for (int i = 0; i < 8; ++i)
            V.push_back(offset + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
        quad(0, 2, 3, 1); quad(4, 5, 7, 6); quad(0, 1, 5, 4);
        quad(2, 6, 7, 3); quad(0, 4, 6, 2); quad(1, 3, 7, 5);
    } else if (shape == "plane" || shape == "quad") {
        V = {offset + Vec3(-h.x, 0, -h.z), offset + Vec3(h.x, 0, -h.z), offset + Vec3(h.x, 0, h.z),
             offset + Vec3(-h.x, 0, h.z)};
        // Wound so that the face normal points up (+y). Both names give a flat sheet in the xz
        // plane, and size.y is ignored.
        quad(0, 3, 2, 1);
    } else if (shape == "wedge") {
        // Full height at the back (-z), sloping down to the front edge.
        V = {offset + Vec3(-h.x, -h.y, -h.z), offset + Vec3(h.x, -h.y, -h.z), offset + Vec3(h.x, -h.y, h.z),
             offset + Vec3(-h.x, -h.y, h.z), offset + Vec3(-h.x, h.y, -h.z), offset + Vec3(h.x, h.y, -h.z)};
        quad(0, 1, 2, 3); quad(0, 4, 5, 1); quad(3, 2, 5, 4);
        T.insert(T.end(), {0, 3, 4, 1, 5, 2});
    } else if (shape == "cylinder" || shape == "cone" || shape == "capsule") {
        float r = size.x * 0.5f;
        bool cone = shape == "cone";
        int rings = shape == "capsule" ? n / 2 : 0;
        // Half the length of the straight part: size (1, 2, 1) has radius 0.5 and cyl 0.5, so the
        // capsule spans y from -1 to 1.
        float cyl = shape == "capsule" ? std::max(size.y - size.x, 0.f) * 0.5f : h.y;
        // Profile from bottom to top: (radius, y).
        std::vector<Vec2> prof;
        // The lower half sphere ends and the upper one starts at full radius, so joining those two
        // rows forms the side wall.
        if (rings) {
            for (int i = 0; i <= rings; ++i) {
                float a = -kPi / 2 + kPi / 2 * float(i) / float(rings);
                prof.push_back({r * std::cos(a), -cyl + r * std::sin(a)});
            }
            for (int i = 0; i <= rings; ++i) {
                float a = kPi / 2 * float(i) / float(rings);
                prof.push_back({r * std::cos(a), cyl + r * std::sin(a)});
            }
        } else {
            // The points of zero radius close the ends; their rows still hold n coinciding
            // vertices, which keeps the indexing uniform.
            prof = {{0, -h.y}, {r, -h.y}, {cone ? 0.f : r, h.y}, {0, h.y}};
        }
        int rowsN = int(prof.size());
        for (int k = 0; k < rowsN; ++k)
            for (int i = 0; i < n; ++i) {
                float a = 2 * kPi * float(i) / float(n);
                V.push_back(offset + Vec3(prof[size_t(k)].x * std::cos(a), prof[size_t(k)].y, prof[size_t(k)].x * std::sin(a)));
            }
        for (int k = 0; k + 1 < rowsN; ++k)
            for (int i = 0; i < n; ++i) {
                // The modulo joins the last column to the first: with n = 16, k = 0 and i = 15 the
                // corners are 15, 0, 16 and 31.
                int a = k * n + i, b = k * n + (i + 1) % n, c = (k + 1) * n + (i + 1) % n, d = (k + 1) * n + i;
                quad(a, d, c, b);
            }
    } else if (shape == "sphere") {
        float r = size.x * 0.5f;
        // Two rings at least, so that there is a row at the equator; with one, both rows would be
        // poles.
        int rings = std::max(n / 2, 2);
        for (int k = 0; k <= rings; ++k) {
            float phi = -kPi / 2 + kPi * float(k) / float(rings);
            for (int i = 0; i < n; ++i) {
                float a = 2 * kPi * float(i) / float(n);
                V.push_back(offset + Vec3(r * std::cos(phi) * std::cos(a), r * std::sin(phi), r * std::cos(phi) * std::sin(a)));
            }
        }
        for (int k = 0; k < rings; ++k)
            for (int i = 0; i < n; ++i) {
                int a = k * n + i, b = k * n + (i + 1) % n, c = (k + 1) * n + (i + 1) % n, d = (k + 1) * n + i;
                quad(a, d, c, b);
            }
    } else if (shape == "torus") {
        // size.x is the outer diameter and size.y the tube's: size (3, 1) gives R = 1 and rr =
        // 0.5, reaching 1.5 from the centre. The ring lies in the xy plane.
        float R = (size.x - size.y) * 0.5f, rr = size.y * 0.5f;
        int m = std::max(n / 2, 3);
        for (int i = 0; i < n; ++i) {
            float a = 2 * kPi * float(i) / float(n);
            for (int k = 0; k < m; ++k) {
                float b = 2 * kPi * float(k) / float(m);
                float rad = R + rr * std::cos(b);
                V.push_back(offset + Vec3(rad * std::cos(a), rad * std::sin(a), rr * std::sin(b)));
            }
        }
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < m; ++k) {
                int a = i * m + k, b = ((i + 1) % n) * m + k, c = ((i + 1) % n) * m + (k + 1) % m, d = i * m + (k + 1) % m;
                quad(a, b, c, d);
            }
    } else {
        return false;
    }
    return true;
}

// Works on the built copies, so a mesh taken from the MeshFilter never gets into the serialised
// vertices and triangles. Without usable data or a MeshFilter, the copies stay as they are and
// BuildShape rejects them.
void MeshCollider::EnsureMesh() {
    builtVerts_ = vertices;
    builtTris_ = triangles;
    if (!builtVerts_.empty() && builtTris_.size() >= 3) return;
    // Fall back on the object's MeshFilter primitive, read through its serialised fields.
    Component* mf = gameObject()->GetComponentByTypeName("MeshFilter");
    if (!mf) return;
    const TypeInfo* ti = mf->GetType();
    auto field = [&](const char* n) -> json {
        const FieldInfo* f = ti ? ti->FindField(n) : nullptr;
        return f && f->write ? f->write(mf) : json();
    };
    std::string shape = field("shape").is_string() ? field("shape").get<std::string>() : "box";
    auto vec = [](const json& j, Vec3 def) {
        if (j.is_array() && j.size() >= 3 && j[0].is_number() && j[1].is_number() && j[2].is_number())
            return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
        return def;
    };
    Vec3 size = vec(field("size"), Vec3(1.f));
    Vec3 offset = vec(field("offset"), Vec3(0.f));
    json seg = field("segments");
    int segments = JsonInt(seg, 16, 3, 256);
    if (!PrimitiveMesh(shape, size, offset, segments, builtVerts_, builtTris_))
        Log::Warn("MeshCollider on \"{}\": unknown MeshFilter shape \"{}\"", gameObject()->name(), shape);
}

btCollisionShape* MeshCollider::BuildShape(Vec3 s) {
    EnsureMesh();
    // Integer division drops an incomplete last triangle: 7 indices give 2 triangles.
    size_t nt = builtTris_.size() / 3;
    if (builtVerts_.empty() || nt == 0) {
        Log::Error("MeshCollider on \"{}\" has no triangles", gameObject()->name());
        return nullptr;
    }
    // Bullet does not check indices and would read outside the vertex array.
    for (int i : builtTris_)
        if (i < 0 || size_t(i) >= builtVerts_.size()) {
            Log::Error("MeshCollider on \"{}\": triangle index {} out of range", gameObject()->name(), i);
            return nullptr;
        }
    if (convex) {
        auto* hull = new btConvexHullShape();
        // Passing false puts off the bounding box update for each point, so recalcLocalAabb must
        // follow once they are all in. The hull uses the vertices only.
        for (Vec3 v : builtVerts_) hull->addPoint(bt(v * s), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        return hull;
    }
    auto store = std::make_shared<MeshStore>();
    for (Vec3 v : builtVerts_) store->verts.push_back(bt(v * s));
    // Fill both vectors completely before taking their addresses below.
    store->tris.assign(builtTris_.begin(), builtTris_.begin() + long(nt * 3));
    btIndexedMesh im;
    im.m_numTriangles = int(nt);
    im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(store->tris.data());
    im.m_triangleIndexStride = 3 * sizeof(int);
    im.m_numVertices = int(store->verts.size());
    im.m_vertexBase = reinterpret_cast<const unsigned char*>(store->verts.data());
    im.m_vertexStride = sizeof(btVector3);
    im.m_indexType = PHY_INTEGER;
    // Requires a Bullet build whose btScalar is float, since the vertices are stored as btVector3.
    im.m_vertexType = PHY_FLOAT;
    store->array = std::make_unique<btTriangleIndexVertexArray>();
    store->array->addIndexedMesh(im, PHY_INTEGER);
    auto* shape = new btBvhTriangleMeshShape(store->array.get(), true, true);
    // Keeps the buffers alive after this function returns; the shape itself does not own them.
    bulletMesh_ = store;
    return shape;
}

// An estimate from the bounding box of the scaled vertices, not the enclosed volume. It is 1 until
// a mesh has been built, and the minimum side keeps flat meshes above zero: a 10 by 10 plane gives
// 0.1.
float MeshCollider::Volume(Vec3 s) const {
    if (builtVerts_.empty()) return 1.f;
    Vec3 mn(1e30f), mx(-1e30f);
    for (Vec3 v : builtVerts_) {
        mn = glm::min(mn, v * s);
        mx = glm::max(mx, v * s);
    }
    Vec3 e = glm::max(mx - mn, Vec3(1e-3f));
    return e.x * e.y * e.z;
}
Vec3 MeshCollider::LocalCenter() const { return Vec3(0.f); }
uint64_t MeshCollider::ShapeDigest() const {
    // Checked every step: sizes, storage and a few samples rather than every vertex
    // (SetMesh is the way to replace a mesh).
    uint64_t h = Digest(convex, vertices.size(), triangles.size(), reinterpret_cast<uintptr_t>(vertices.data()));
    // 100 vertices give a step of 12 and 9 samples. The max keeps the step from being 0, and the
    // loop from never ending, below 8 vertices.
    for (size_t i = 0; i < vertices.size(); i += std::max<size_t>(1, vertices.size() / 8))
        h = Mix(h, &vertices[i], sizeof(Vec3));
    for (size_t i = 0; i < triangles.size(); i += std::max<size_t>(1, triangles.size() / 8))
        h = Mix(h, &triangles[i], sizeof(int));
    return h;
}

// ---------------------------------------------------------------- terrain

void TerrainCollider::Reflect(TypeBuilder<TerrainCollider>& t) {
    t.Base<Collider>();
    t.Field("terrainData", &TerrainCollider::terrainData);
}

// An explicitly assigned terrain wins over one on the same object.
Terrain* TerrainCollider::terrain() const {
    if (Terrain* t = terrainData.get()) return t;
    return gameObject()->GetComponent<Terrain>();
}

btCollisionShape* TerrainCollider::BuildShape(Vec3) {
    Terrain* t = terrain();
    if (!t) {
        Log::Error("TerrainCollider on \"{}\": no Terrain component", gameObject()->name());
        return nullptr;
    }
    // Must come before resolution and heights are read.
    t->EnsureGenerated();
    int res = t->resolution;
    // Two samples per side are the minimum for one cell, and they keep the division by res - 1
    // below valid.
    if (res < 2 || t->heights.size() != size_t(res) * size_t(res)) {
        Log::Error("TerrainCollider on \"{}\": heights do not match the resolution {}", gameObject()->name(), res);
        return nullptr;
    }
    // The shape gets a pointer into this copy, so the terrain's own heights can change without
    // disturbing it.
    heightCopy_ = t->heights;
    minH_ = 1e30f;
    maxH_ = -1e30f;
    for (float h : heightCopy_) {
        if (!std::isfinite(h)) h = 0.f;
        minH_ = std::min(minH_, h);
        maxH_ = std::max(maxH_, h);
    }
    // The range above already counted such samples as 0, so the data has to match: 5, NaN, 7 gives
    // a range of 0 to 7.
    for (float& h : heightCopy_)
        if (!std::isfinite(h)) h = 0.f;
    if (maxH_ - minH_ < 1e-3f) maxH_ = minH_ + 1e-3f;
    // Every cell is cut from its (x, z) corner to its (x + 1, z + 1) corner, as the drawn mesh
    // and Terrain::SampleHeight cut it (Bullet's default is the other diagonal): otherwise the
    // solid ground of a twisted cell is metres off the ground one sees.
    auto* shape = new physics::TerrainShape(res, res, heightCopy_.data(), minH_, maxH_, /*flipQuadEdges=*/true);
    // res samples span res - 1 cells: 101 samples over 100 units are 1 apart. Heights are used
    // unscaled.
    float sx = t->size.x / float(res - 1), sz = t->size.z / float(res - 1);
    shape->setLocalScaling(btVector3(sx, 1.f, sz));
    shape->buildAccelerator();
    return shape;
}

// Bullet centres a height field on the middle of its bounds, while the terrain starts at its
// corner. A 100 by 100 terrain with heights from 2 to 10 needs (50, 6, 50). The height range is
// the one BuildShape stored.
Vec3 TerrainCollider::LocalCenter() const {
    Terrain* t = terrain();
    if (!t) return Vec3(0.f);
    return Vec3(t->size.x * 0.5f, (minH_ + maxH_) * 0.5f, t->size.z * 0.5f);
}

// The version number stands in for hashing all the heights, and the address reveals a switch to
// another terrain with equal values.
uint64_t TerrainCollider::ShapeDigest() const {
    Terrain* t = terrain();
    if (!t) return 0;
    return Digest(t->size, t->resolution, t->heightsVersion(), reinterpret_cast<uintptr_t>(t));
}

float TerrainCollider::SampleHeight(float x, float z) const {
    Terrain* t = terrain();
    if (!t) return transform()->position().y;
    return t->SampleHeight(Vec3(x, 0.f, z)) + t->transform()->position().y;
}

}  // namespace wf

WF_COMPONENT(wf::BoxCollider)
WF_COMPONENT(wf::SphereCollider)
WF_COMPONENT(wf::CapsuleCollider)
WF_COMPONENT(wf::MeshCollider)
WF_COMPONENT(wf::TerrainCollider)
WF_COMPONENT(wf::Collider)
