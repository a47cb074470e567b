/*
 * Keeps mesh data in memory, sends it to OpenGL when needed and builds the basic shapes. Edits to
 * the arrays are announced with MarkDirty, which raises a version number; Bind compares it with
 * the uploaded one and sends the data only when they differ. When a refill function is set, the
 * arrays are freed after the upload and made again for a new context. The shape functions gather
 * vertices and triangles in a Builder, whose Done moves them, corrects the triangle order and
 * computes the bounds.
 */
#include "engine/render/Mesh.h"

#include <map>
#include <mutex>
#include <tuple>
#include "engine/render/Gl.h"

namespace wf {

Mesh::~Mesh() { ReleaseGpu(); }

// Call it after changing vertices or indices. It drops the refill function, which would bring back
// the old data, and takes the bounds from the vertices, so these must be in memory: with none the
// bounds are reset.
void Mesh::MarkDirty() {
    ++version_;
    refill_ = nullptr;
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    Vec3 lo = vertices[0].position, hi = lo;
    for (auto& v : vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    bounds_ = {lo, hi};
}

// Vertices shared between triangles come out smooth; those duplicated along an edge keep it sharp.
void Mesh::RecalculateNormals() {
    for (auto& v : vertices) v.normal = Vec3(0.f);
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vertex& a = vertices[indices[i]];
        Vertex& b = vertices[indices[i + 1]];
        Vertex& c = vertices[indices[i + 2]];
        // Left unnormalised: its length is twice the triangle's area, so larger triangles weigh
        // more in the sum.
        Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    for (auto& v : vertices) v.normal = Vector3::Normalized(v.normal);
    // A mesh whose arrays were freed after upload is left as it is; MarkDirty would throw away its
    // refill function and bounds.
    if (!vertices.empty()) MarkDirty();
}

// Needs a current context, and leaves the vertex array bound for the draw call.
void Mesh::Bind() {
    if (generation_ != gl::Generation()) {
        // Names from an older context are forgotten, not deleted, as the same numbers may mean
        // other objects in this one. Zero capacities make the upload below allocate new storage.
        vao_ = vbo_ = ebo_ = 0;
        vboCapacity_ = eboCapacity_ = 0;
        uploadedVersion_ = 0;
        generation_ = gl::Generation();
    }
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ebo_);
        // The vertex array must be bound first: it records the index buffer and the attribute
        // layout, so later calls bind it alone.
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
        MeshBuilder::SetVertexLayout();
    } else {
        glBindVertexArray(vao_);
    }
    if (uploadedVersion_ != version_) {
        ++gl::Work().meshUploads;
        // A new context after the copy was let go.
        if (refill_ && !holdsData()) refill_(*this);
        // The vertex buffer binding is not part of the vertex array's state, so it is bound again;
        // the index buffer came with the vertex array.
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        size_t vb = vertices.size() * sizeof(Vertex), ib = indices.size() * sizeof(uint32_t);
        // Storage only grows. After 100 vertices, an upload of 60 reuses the buffer, while 120
        // allocates a larger one.
        if (vb > vboCapacity_) {
            glBufferData(GL_ARRAY_BUFFER, vb, vertices.data(), GL_STATIC_DRAW);
            vboCapacity_ = vb;
        } else if (vb) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, vb, vertices.data());
        }
        if (ib > eboCapacity_) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, ib, indices.data(), GL_STATIC_DRAW);
            eboCapacity_ = ib;
        } else if (ib) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ib, indices.data());
        }
        uploadedVersion_ = version_;
        if (refill_) {
            // The index count must be saved before the arrays go. Swapping with an empty vector
            // gives the memory back, which clear() would not.
            uploadedIndices_ = indices.size();
            std::vector<Vertex>().swap(vertices);
            std::vector<uint32_t>().swap(indices);
        }
    }
}

// Deletes only names of the current context generation and forgets the others. The arrays in
// memory stay, so a later Bind can create the objects again.
void Mesh::ReleaseGpu() {
    // Only meaningful while a context exists; the context owner releases everything at shutdown.
    if (vao_ && gl::ContextAlive() && generation_ == gl::Generation()) {
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ebo_);
    }
    vao_ = vbo_ = ebo_ = 0;
    vboCapacity_ = eboCapacity_ = 0;
    uploadedVersion_ = 0;
}

namespace MeshBuilder {
namespace {
constexpr float kPi = 3.14159265358979f;

// Collects one mesh. Triangles may be added in either winding, because Done corrects them by their
// normals.
struct Builder {
    std::shared_ptr<Mesh> m = std::make_shared<Mesh>();
    uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
        // White vertex colour leaves a material that multiplies by it unchanged.
        m->vertices.push_back({p, n, uv, Vec4(1.f)});
        return uint32_t(m->vertices.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { m->indices.insert(m->indices.end(), {a, b, c}); }
    // Split along the diagonal a-c, so the corners must follow the edge in order.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A flat quad from four corners (any order around the edge) facing n.
    void FlatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
        // Each quad has four vertices of its own, so neighbouring faces don't share normals and
        // edges stay sharp.
        uint32_t i0 = Add(a, n, {0, 0}), i1 = Add(b, n, {1, 0}), i2 = Add(c, n, {1, 1}), i3 = Add(d, n, {0, 1});
        Quad(i0, i1, i2, i3);
    }
    // Disc at height y facing ny (+1/-1).
    void Disc(float r, float y, float ny, int seg) {
        Vec3 n(0, ny, 0);
        uint32_t c = Add({0, y, 0}, n, {0.5f, 0.5f});
        uint32_t first = uint32_t(m->vertices.size());
        // The last rim point repeats the first, so the triangles need no wrap-around: seg 4 gives
        // a centre, 5 rim points and 4 triangles.
        for (int i = 0; i <= seg; ++i) {
            float a = 2 * kPi * i / seg;
            Add({r * std::cos(a), y, r * std::sin(a)}, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int i = 0; i < seg; ++i) Tri(c, first + i, first + i + 1);
    }
    // Called last. The offset has to be applied before MarkDirty for the bounds to include it.
    std::shared_ptr<Mesh> Done(Vec3 offset, const char* name) {
        for (auto& v : m->vertices) v.position += offset;
        FixWinding(*m);
        m->name = name;
        m->MarkDirty();
        return m;
    }
};

// A surface of revolution around Y from a profile of (radius, y, normal.xz-length, normal.y) points.
struct ProfilePoint {
    float r, y;
    Vec2 n;  // (radial, vertical) normal
    float v;
};
// Turns the profile about Y, one row of seg + 1 vertices per point; the doubled seam column lets u
// run from 0 to 1. The division needs seg of at least 1.
void Lathe(Builder& b, const std::vector<ProfilePoint>& prof, int seg) {
    uint32_t base = uint32_t(b.m->vertices.size());
    for (auto& p : prof) {
        for (int i = 0; i <= seg; ++i) {
            float a = 2 * kPi * i / seg;
            float c = std::cos(a), s = std::sin(a);
            b.Add({p.r * c, p.y, p.r * s}, Vector3::Normalized({p.n.x * c, p.n.y, p.n.x * s}), {float(i) / seg, p.v});
        }
    }
    uint32_t row = uint32_t(seg + 1);
    for (size_t j = 0; j + 1 < prof.size(); ++j)
        for (int i = 0; i < seg; ++i) {
            // First corner of the quad at row j, column i. With seg 8 a row has 9 vertices, so j =
            // 1, i = 2 gives base + 11, and the vertex above it is base + 20.
            uint32_t a = base + uint32_t(j) * row + i;
            b.Quad(a, a + 1, a + 1 + row, a + row);
        }
}
}  // namespace

// Describes Vertex to the bound vertex array, reading from the bound GL_ARRAY_BUFFER, so both must
// be bound before. The numbers 0 to 3 are position, normal, uv and colour; a change to Vertex must
// be matched here.
void SetVertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, color));
}

// Makes triangles run counter-clockwise seen from the side their normals point to, by comparing
// the geometric normal with the sum of the vertex normals. For (0,0,0), (1,0,0), (0,0,1) the cross
// product is (0,-1,0), so with normals up the last two indices are swapped. A triangle without
// area gives 0 and is left alone.
void FixWinding(Mesh& m) {
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vertex& a = m.vertices[m.indices[i]];
        const Vertex& b = m.vertices[m.indices[i + 1]];
        const Vertex& c = m.vertices[m.indices[i + 2]];
        Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

std::shared_ptr<Mesh> Box(Vec3 size, Vec3 offset) {
    Builder b;
    Vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            Vec3 n(0.f);
            n[axis] = float(sign);
            // The two axes that span the face: for axis 1 (Y) they are 2 (Z) and 0 (X). Six faces
            // of four vertices make 24.
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            Vec3 c(0.f);
            c[axis] = h[axis] * sign;
            Vec3 du(0.f), dv(0.f);
            du[u] = h[u];
            dv[v] = h[v];
            b.FlatQuad(c - du - dv, c + du - dv, c + du + dv, c - du + dv, n);
        }
    return b.Done(offset, "box");
}

std::shared_ptr<Mesh> Sphere(float diameter, int segments, Vec3 offset) {
    Builder b;
    float r = diameter * 0.5f;
    // Half as many rings as segments, since a meridian covers half a circle: 16 segments give 8
    // rings and 9 profile points.
    int rings = std::max(2, segments / 2);
    std::vector<ProfilePoint> prof;
    for (int j = 0; j <= rings; ++j) {
        float t = kPi * j / rings;  // 0 at the bottom pole
        float y = -std::cos(t), rr = std::sin(t);
        // On a sphere the unit direction from the centre is also the normal, so rr and y serve for
        // both.
        prof.push_back({r * rr, r * y, {rr, y}, float(j) / rings});
    }
    Lathe(b, prof, std::max(3, segments));
    return b.Done(offset, "sphere");
}

std::shared_ptr<Mesh> Cylinder(float diameter, float height, int segments, Vec3 offset) {
    Builder b;
    float r = diameter * 0.5f, h = height * 0.5f;
    segments = std::max(3, segments);
    // The side has only outward normals; the discs bring their own rim vertices, which keeps the
    // cap edges sharp.
    Lathe(b, {{r, -h, {1, 0}, 0}, {r, h, {1, 0}, 1}}, segments);
    b.Disc(r, h, 1, segments);
    b.Disc(r, -h, -1, segments);
    return b.Done(offset, "cylinder");
}

std::shared_ptr<Mesh> Cone(float diameter, float height, int segments, Vec3 offset) {
    Builder b;
    float r = diameter * 0.5f, h = height * 0.5f;
    segments = std::max(3, segments);
    // Perpendicular to the side, which runs (-r, height) from base to tip. Diameter 2 and height 3
    // give (3,1) normalised, about (0.95, 0.32). Height and diameter must not both be 0.
    Vec2 n = glm::normalize(Vec2(height, r));
    Lathe(b, {{r, -h, n, 0}, {0.0001f, h, n, 1}}, segments);
    b.Disc(r, -h, -1, segments);
    return b.Done(offset, "cone");
}

// height includes both round ends. Diameter 1 and height 2 give half = 0.5, so y runs from -1 to
// 1; a height below the diameter gives a sphere.
std::shared_ptr<Mesh> Capsule(float diameter, float height, int segments, Vec3 offset) {
    Builder b;
    float r = diameter * 0.5f;
    float half = std::max(0.f, height * 0.5f - r);  // half length of the straight part
    int q = std::max(2, segments / 4);
    std::vector<ProfilePoint> prof;
    for (int j = 0; j <= q; ++j) {  // bottom hemisphere
        float t = 0.5f * kPi * j / q;
        float y = -std::cos(t), rr = std::sin(t);
        prof.push_back({r * rr, -half + r * y, {rr, y}, 0.25f * j / q});
    }
    // No points are needed for the straight part: Lathe joins the last bottom point to the first
    // top one, with v going from 0.25 to 0.75.
    for (int j = 0; j <= q; ++j) {  // top hemisphere
        float t = 0.5f * kPi * j / q;
        float y = std::sin(t), rr = std::cos(t);
        prof.push_back({r * rr, half + r * y, {rr, y}, 0.75f + 0.25f * j / q});
    }
    Lathe(b, prof, std::max(3, segments));
    return b.Done(offset, "capsule");
}

std::shared_ptr<Mesh> Torus(float outerDiameter, float thickness, int segments, Vec3 offset) {
    Builder b;
    // R is the radius of the tube's centre line, so the outside matches outerDiameter: 1 with
    // thickness 0.2 gives R 0.4 and tr 0.1, together 0.5.
    float tr = thickness * 0.5f, R = std::max(0.f, outerDiameter * 0.5f - tr);
    int seg = std::max(3, segments), tube = std::max(3, segments / 2);
    // Both directions repeat their first vertex at the end, so u and v reach 1 at the seams.
    for (int i = 0; i <= seg; ++i) {
        float a = 2 * kPi * i / seg;
        Vec3 dir(std::cos(a), std::sin(a), 0);  // ring in the XY plane
        for (int j = 0; j <= tube; ++j) {
            float t = 2 * kPi * j / tube;
            Vec3 n = dir * std::cos(t) + Vec3(0, 0, std::sin(t));
            b.Add(dir * R + n * tr, n, {float(i) / seg, float(j) / tube});
        }
    }
    uint32_t row = uint32_t(tube + 1);
    for (int i = 0; i < seg; ++i)
        for (int j = 0; j < tube; ++j) {
            uint32_t a = uint32_t(i) * row + j;
            b.Quad(a, a + 1, a + 1 + row, a + row);
        }
    return b.Done(offset, "torus");
}

std::shared_ptr<Mesh> Plane(float sx, float sz, Vec3 offset) {
    Builder b;
    float x = sx * 0.5f, z = sz * 0.5f;
    Vec3 n(0, 1, 0);
    uint32_t a = b.Add({-x, 0, -z}, n, {0, 0}), c = b.Add({x, 0, -z}, n, {1, 0});
    uint32_t d = b.Add({x, 0, z}, n, {1, 1}), e = b.Add({-x, 0, z}, n, {0, 1});
    // This order faces down; Done turns it over to match the upward normal.
    b.Quad(a, c, d, e);
    return b.Done(offset, "plane");
}

std::shared_ptr<Mesh> Wedge(Vec3 size, Vec3 offset) {
    Builder b;
    Vec3 h = size * 0.5f;
    // Cross-section in YZ: bottom edge from -z to +z, vertical back face at +z, slope from the
    // front bottom edge up to the top of the back face.
    Vec3 fL(-h.x, -h.y, -h.z), fR(h.x, -h.y, -h.z), bL(-h.x, -h.y, h.z), bR(h.x, -h.y, h.z);
    Vec3 tL(-h.x, h.y, h.z), tR(h.x, h.y, h.z);
    b.FlatQuad(fL, fR, bR, bL, {0, -1, 0});                                       // bottom
    b.FlatQuad(bL, bR, tR, tL, {0, 0, 1});                                        // back
    // The order of the cross product matters, since FixWinding trusts the normal. For size (2,2,2)
    // it is (0,2,2) x (2,0,0) = (0,4,-4), up and towards -z.
    b.FlatQuad(fL, fR, tR, tL, Vector3::Normalized(glm::cross(tL - fL, fR - fL)));  // slope
    Vec3 nl(-1, 0, 0), nr(1, 0, 0);
    // C++ does not fix the order in which the three Add calls run, but each returns its own
    // vertex's index, so the triangle is the same.
    b.Tri(b.Add(fL, nl, {0, 0}), b.Add(bL, nl, {1, 0}), b.Add(tL, nl, {1, 1}));
    b.Tri(b.Add(fR, nr, {0, 0}), b.Add(bR, nr, {1, 0}), b.Add(tR, nr, {1, 1}));
    auto m = b.Done(offset, "wedge");
    // The slope normal must face up and forward (-z).
    return m;
}

// The shapes read size differently: x is the diameter of round ones, y the height or, for the
// torus, the tube's thickness, and a plane takes x and z. An unknown name gives null.
std::shared_ptr<Mesh> Shape(const std::string& shape, Vec3 size, Vec3 offset, int segments) {
    if (shape == "box" || shape == "cube") return Box(size, offset);
    if (shape == "sphere") return Sphere(size.x, segments, offset);
    if (shape == "cylinder") return Cylinder(size.x, size.y, segments, offset);
    if (shape == "cone") return Cone(size.x, size.y, segments, offset);
    if (shape == "capsule") return Capsule(size.x, size.y, segments, offset);
    if (shape == "torus") return Torus(size.x, size.y, segments, offset);
    if (shape == "plane" || shape == "quad") return Plane(size.x, size.z, offset);
    if (shape == "wedge") return Wedge(size, offset);
    return nullptr;
}

// Equal arguments return the same Mesh, so a change to it shows wherever it is used. Sizes are
// compared exactly, and "box" and "cube" are cached separately.
std::shared_ptr<Mesh> SharedShape(const std::string& shape, Vec3 size, Vec3 offset, int segments) {
    using Key = std::tuple<std::string, float, float, float, float, float, float, int>;
    static std::map<Key, std::shared_ptr<Mesh>> cache;
    static std::mutex mu;
    std::lock_guard lock(mu);
    Key k{shape, size.x, size.y, size.z, offset.x, offset.y, offset.z, segments};
    auto it = cache.find(k);
    if (it != cache.end()) return it->second;
    auto m = Shape(shape, size, offset, segments);
    // Null for an unknown shape is returned but not stored.
    if (m) cache[k] = m;
    return m;
}

}  // namespace MeshBuilder
}  // namespace wf
