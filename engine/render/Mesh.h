#pragma once
// Triangle meshes: CPU-side vertex data, its bounds, and the GPU copy made on first draw.
// MeshBuilder makes the procedural shapes the scenes ask for by name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "engine/core/Math.h"

namespace wf {

struct Vertex {
    Vec3 position{0.f};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0.f};
    Vec4 color{1.f};
};

struct Bounds {
    Vec3 min{0.f}, max{0.f};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    float radius() const { return glm::length(extents()); }
};

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangles, clockwise seen from the front

    // Call after editing vertices/indices: recomputes bounds and re-uploads on next draw.
    // Ends a LetGoAfterUpload arrangement: what is in memory now is the mesh.
    void MarkDirty();
    const Bounds& bounds() const { return bounds_; }
    // The indices drawn: those in memory, or those uploaded when the copy was let go.
    size_t indexCount() const { return refill_ && indices.empty() ? uploadedIndices_ : indices.size(); }
    size_t triangleCount() const { return indexCount() / 3; }

    // A mesh that nothing on the CPU side reads (terrain chunks) may let go of its vertices
    // and indices once the driver has its own copy: `refill` puts the very same ones back
    // when a new GL context needs them. Call after the mesh is complete.
    using Refill = std::function<void(Mesh&)>;
    void LetGoAfterUpload(Refill refill) { refill_ = std::move(refill); }
    bool holdsData() const { return !vertices.empty() || !indices.empty(); }

    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();

    // GPU side (only called with a live GL context).
    void Bind();
    void ReleaseGpu();
    uint32_t gpuVersion() const { return uploadedVersion_; }

private:
    Bounds bounds_;
    uint32_t version_ = 1, uploadedVersion_ = 0;
    uint32_t vao_ = 0, vbo_ = 0, ebo_ = 0;
    size_t vboCapacity_ = 0, eboCapacity_ = 0;
    unsigned generation_ = 0;
    Refill refill_;
    size_t uploadedIndices_ = 0;
};

// Shapes by the names scene files use. `size` as documented in the scene format:
//   box: full dimensions; sphere: diameter size.x; cylinder/cone/capsule: along local Y,
//   diameter size.x, height size.y; torus: outer diameter size.x, tube thickness size.y in
//   the local XY plane (the ring faces +Z); plane/quad: size.x by size.z on XZ facing +Y;
//   wedge: a ramp of the box size rising towards +Z.
namespace MeshBuilder {
// Returns nullptr for an unknown shape name.
std::shared_ptr<Mesh> Shape(const std::string& shape, Vec3 size, Vec3 offset = Vec3(0.f), int segments = 16);
std::shared_ptr<Mesh> Box(Vec3 size, Vec3 offset = Vec3(0.f));
std::shared_ptr<Mesh> Sphere(float diameter, int segments = 16, Vec3 offset = Vec3(0.f));
std::shared_ptr<Mesh> Cylinder(float diameter, float height, int segments = 16, Vec3 offset = Vec3(0.f));
std::shared_ptr<Mesh> Cone(float diameter, float height, int segments = 16, Vec3 offset = Vec3(0.f));
std::shared_ptr<Mesh> Capsule(float diameter, float height, int segments = 16, Vec3 offset = Vec3(0.f));
std::shared_ptr<Mesh> Torus(float outerDiameter, float thickness, int segments = 16, Vec3 offset = Vec3(0.f));
std::shared_ptr<Mesh> Plane(float sizeX, float sizeZ, Vec3 offset = Vec3(0.f));
std::shared_ptr<Mesh> Wedge(Vec3 size, Vec3 offset = Vec3(0.f));
// Cached shared instance of a shape (procedural meshes are immutable once built).
std::shared_ptr<Mesh> SharedShape(const std::string& shape, Vec3 size, Vec3 offset, int segments);

// Makes every triangle's winding agree with its vertex normals (front faces clockwise).
void FixWinding(Mesh& m);
// Describes the Vertex layout to the vertex array object that is bound now.
void SetVertexLayout();
}  // namespace MeshBuilder

}  // namespace wf
