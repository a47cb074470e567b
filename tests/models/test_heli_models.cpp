// The helicopter model generator and the stored meshes: every part is a closed, outward
// facing surface with unit normals; the mesh files reject damaged data; the templates keep the
// object paths the flight code names; the committed files are what the generator makes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "engine/core/Resources.h"
#include "engine/render/MeshFile.h"
#include "game/helicopter/HeliModel.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;
using nlohmann::json;
using wf::Mesh;
using wf::Vec3;

namespace {

// Assumes WF_TEST_DIR sits two levels below the directory that holds assets; moving the tests to
// another depth breaks the committed-file comparison.
fs::path Assets() { return fs::path(WF_TEST_DIR).parent_path().parent_path() / "assets"; }

using wf::test::Slurp;

// What is wrong with a set of meshes taken as one surface ("" when nothing).
std::string SurfaceFault(const std::vector<const Mesh*>& meshes) {
    // Weld by position: the parts of a surface split by material share positions, not indices.
    std::map<std::tuple<long, long, long>, int> ids;
    // Rounds each coordinate to a 0.0001 grid and gives each new grid point the next id. An x of
    // 0.50003 becomes 5000, the same as 0.5, so such corners weld despite float noise.
    auto key = [&](Vec3 p) {
        auto k = std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
        return ids.try_emplace(k, int(ids.size())).first->second;
    };
    // Counts directed edges. On a closed, consistently wound surface two triangles meet at an edge
    // and run along it in opposite directions, so (a,b) and (b,a) each occur once.
    std::map<std::pair<int, int>, int> edges;
    double volume = 0;
    for (const Mesh* m : meshes) {
        // Must come before the triangle loop, which reads t + 1 and t + 2 without a bounds check.
        if (m->indices.size() % 3) return m->name + ": index count not a multiple of 3";
        for (const auto& v : m->vertices) {
            // Has to precede the length test: comparisons with NaN are false, so a NaN normal
            // would slip through it.
            for (int i = 0; i < 3; ++i)
                if (!std::isfinite(v.position[i]) || !std::isfinite(v.normal[i])) return m->name + ": non-finite vertex";
            if (std::abs(glm::length(v.normal) - 1.f) > 1e-3f) return m->name + ": normal not of unit length";
        }
        for (size_t t = 0; t < m->indices.size(); t += 3) {
            const auto& a = m->vertices[m->indices[t]];
            const auto& b = m->vertices[m->indices[t + 1]];
            const auto& c = m->vertices[m->indices[t + 2]];
            const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            // The cross product's length is twice the triangle's area, so repeated or collinear
            // corners give about zero. Such a face has no usable direction for the next test.
            if (glm::length(face) < 1e-10f) return m->name + ": degenerate triangle";
            // Only the sign matters, so neither the face vector nor the summed normals are
            // normalised. A sum at right angles to the face fails too.
            if (glm::dot(face, a.normal + b.normal + c.normal) <= 0) return m->name + ": triangle wound against its normals";
            // Signed volume of the tetrahedron from the origin to this triangle. Corners (1,0,0),
            // (0,1,0), (0,0,1) add 1/6, and the reverse winding subtracts it. Over a closed
            // surface the sum is the enclosed volume wherever the origin lies, positive when faces
            // point outwards.
            volume += glm::dot(a.position, glm::cross(b.position, c.position)) / 6.0;
            const int ia = key(a.position), ib = key(b.position), ic = key(c.position);
            for (auto e : {std::pair{ia, ib}, std::pair{ib, ic}, std::pair{ic, ia}}) ++edges[e];
        }
    }
    for (auto& [e, n] : edges) {
        if (n != 1) return "an edge is used twice the same way (inconsistent winding or overlap)";
        // A lone triangle 0,1,2 records (0,1), (1,2) and (2,0); (1,0) is absent, so it is reported
        // as open.
        if (!edges.count({e.second, e.first})) return "an open edge: the surface is not closed";
    }
    // Comes last because the sum only means enclosed volume once the edges have proved the surface
    // closed. An empty set has volume 0 and is reported here as well.
    if (volume <= 0) return "the surface faces inwards";
    return "";
}

// Parts of a model by object: "Fuselage.Paint" and "Fuselage.Glass" are one surface.
std::map<std::string, std::vector<const Mesh*>> ByPart(const heli::Model& m) {
    // The pointers are borrowed from the model, which must outlive the returned map.
    std::map<std::string, std::vector<const Mesh*>> parts;
    // A name without a dot makes find return npos, and substr then keeps the whole name as the
    // part.
    for (auto& p : m.meshes) parts[p.name.substr(0, p.name.find('.'))].push_back(p.mesh.get());
    return parts;
}

// Follows a slash-separated path down the nested children arrays, matching by name, and returns a
// pointer into o, or null as soon as one step is missing. If siblings share a name, the last one
// is taken.
const json* Child(const json& o, const std::string& path) {
    const json* cur = &o;
    size_t start = 0;
    while (start <= path.size()) {
        // For "Model/TailFin" the first pass finds the slash at 5 and takes "Model", then start
        // becomes 6; the second finds no slash, takes "TailFin" and ends the loop.
        size_t slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const json* next = nullptr;
        if (cur->contains("children"))
            for (auto& c : (*cur)["children"])
                if (c.value("name", "") == name) next = &c;
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return cur;
}

// Collects depth first through all descendants and appends to out, keeping repeats. A MeshFilter
// without a mesh entry is skipped.
void MeshNames(const json& o, std::vector<std::string>& out) {
    if (o.contains("components"))
        for (auto& c : o["components"])
            if (c.value("type", "") == "MeshFilter" && c.contains("mesh")) out.push_back(c["mesh"]);
    if (o.contains("children"))
        for (auto& c : o["children"]) MeshNames(c, out);
}

}  // namespace

TEST(HeliModels, EveryPartOfEveryDesignIsAClosedOutwardSurface) {
    for (const auto& d : heli::GarageDesigns()) {
        const heli::Model m = heli::Build(d, heli::DefaultComponents(d));
        // With no meshes the loop below would check nothing and the test would pass.
        ASSERT_FALSE(m.meshes.empty()) << d.name;
        for (auto& [part, meshes] : ByPart(m)) EXPECT_EQ(SurfaceFault(meshes), "") << d.name << " " << part;
    }
}

TEST(HeliModels, TheCheckerCatchesOpenAndInsideOutSurfaces) {
    heli::Model m = heli::Build(heli::GarageDesigns()[0], json::array());
    const Mesh* fuselage = nullptr;
    for (auto& p : m.meshes)
        if (p.name == "Fuselage.Paint") fuselage = p.mesh.get();
    ASSERT_NE(fuselage, nullptr);
    // The paint alone is open where the glass and the trim were cut out of it.
    EXPECT_NE(SurfaceFault({fuselage}), "");
    // A closed part turned inside out (winding and normals flipped together).
    for (auto& p : m.meshes)
        if (p.name == "Mast.Metal") {
            // Swapping two indices reverses every edge, so edges still pair up, and negating the
            // normals keeps them agreeing with the winding. Only the volume changes sign, which is
            // why one exact message is expected.
            Mesh flipped;
            flipped.vertices = p.mesh->vertices;
            for (auto& v : flipped.vertices) v.normal = -v.normal;
            flipped.indices = p.mesh->indices;
            for (size_t t = 0; t < flipped.indices.size(); t += 3) std::swap(flipped.indices[t + 1], flipped.indices[t + 2]);
            EXPECT_EQ(SurfaceFault({p.mesh.get()}), "");
            EXPECT_EQ(SurfaceFault({&flipped}), "the surface faces inwards");
        }
}

TEST(HeliModels, TheTenGarageHelicoptersDifferVisibly) {
    const auto designs = heli::GarageDesigns();
    ASSERT_EQ(designs.size(), 10u);
    for (size_t i = 0; i < designs.size(); ++i) {
        EXPECT_EQ(designs[i].name, "Heli" + std::to_string(i + 1));
        // Starting j below i visits each pair once: 45 comparisons for ten designs.
        for (size_t j = 0; j < i; ++j) {
            const auto &a = designs[i], &b = designs[j];
            const bool colour = glm::length(glm::vec3(a.paint.r - b.paint.r, a.paint.g - b.paint.g, a.paint.b - b.paint.b)) > 0.2f;
            const bool layout = a.layout != b.layout || a.tail != b.tail || a.gear != b.gear || a.blades != b.blades;
            // The margin is a tenth of the earlier design's measure: against a cabin length of
            // 4.0, 4.5 counts as different and 4.3 does not.
            const bool size = std::abs(a.cabinLength - b.cabinLength) > 0.1f * b.cabinLength ||
                              std::abs(a.rotorRadius - b.rotorRadius) > 0.1f * b.rotorRadius;
            EXPECT_TRUE(colour && (layout || size)) << a.name << " looks like " << b.name;
        }
    }
}

TEST(HeliModels, TemplatesKeepThePartsTheFlightCodeNames) {
    for (const auto& d : heli::GarageDesigns()) {
        const heli::Model m = heli::Build(d, heli::DefaultComponents(d));
        const json& t = m.templ;
        // Every path the root's components name exists.
        for (auto& c : t["components"])
            for (auto& [field, value] : c.items()) {
                // A string counts as an object path only if it starts with "./"; substr(2) later
                // strips that, since Child expects "Model/TailFin" and not "./Model/TailFin".
                // Arrays are searched one level deep.
                std::vector<std::string> paths;
                if (value.is_string() && value.get<std::string>().starts_with("./")) paths.push_back(value);
                if (value.is_array())
                    for (auto& e : value)
                        if (e.is_string() && e.get<std::string>().starts_with("./")) paths.push_back(e);
                for (auto& p : paths) EXPECT_NE(Child(t, p.substr(2)), nullptr) << d.name << " " << field << " " << p;
            }
        for (const char* p : {"Model/MainRotor/PropSlow", "Model/MainRotor/PropFast", "Model/TailRotor/TailPropSlow",
                              "Model/TailRotor/TailPropFast", "Model/TailFin", "Model/Stabiliser", "SkidL", "SkidR",
                              "BodyCol", "OmbreParent/OmbreRotate"})
            EXPECT_NE(Child(t, p), nullptr) << d.name << " " << p;
        // The fast discs start hidden; the flight code shows them at speed.
        EXPECT_EQ(Child(t, "Model/MainRotor/PropFast")->value("active", true), false) << d.name;
        // A missing flag reads as true, so the template must state active as false explicitly.
        EXPECT_EQ(Child(t, "Model/TailRotor/TailPropFast")->value("active", true), false) << d.name;
        // Every mesh a filter names is one of the model's meshes.
        std::set<std::string> have;
        // Builds the same file:part form that the resource loader accepts, such as
        // "heli/Heli1:Fuselage.Paint".
        for (auto& p : m.meshes) have.insert("heli/" + d.name + ":" + p.name);
        std::vector<std::string> named;
        MeshNames(t, named);
        for (auto& n : named) EXPECT_TRUE(have.count(n)) << d.name << " names missing mesh " << n;
    }
}

TEST(HeliModels, CommittedFilesAreWhatTheGeneratorMakes) {
    for (const auto& d : heli::GarageDesigns()) {
        const heli::Model m = heli::Build(d, heli::DefaultComponents(d));
        const std::string meshes = Slurp(Assets() / "models" / "heli" / (d.name + ".wfmesh"));
        // Byte equality requires the generator and the encoder to be deterministic. Any change to
        // the shapes, the mesh order or the file format means regenerating the stored files.
        EXPECT_TRUE(meshes == wf::MeshFile::Encode(m.meshes)) << d.name << ": run gen_helis";
        // With exceptions off, unparsable text gives a discarded value, which fails the comparison
        // below instead of throwing.
        const json stored = json::parse(Slurp(Assets() / "templates" / "heli" / (d.name + ".json")), nullptr, false);
        EXPECT_EQ(stored, m.templ) << d.name << ": run gen_helis";
    }
}

TEST(MeshFile, RoundTripsAndRejectsDamagedData) {
    const heli::Model m = heli::Build(heli::GarageDesigns()[1], json::array());
    const std::string bytes = wf::MeshFile::Encode(m.meshes);
    std::string why;
    auto back = wf::MeshFile::Decode(bytes, &why);
    ASSERT_TRUE(back) << why;
    ASSERT_EQ(back->size(), m.meshes.size());
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        EXPECT_EQ((*back)[i].name, m.meshes[i].name);
        EXPECT_EQ((*back)[i].mesh->indices, m.meshes[i].mesh->indices);
        ASSERT_EQ((*back)[i].mesh->vertices.size(), m.meshes[i].mesh->vertices.size());
        // The last vertex is a spot check that the whole vertex block was read at the right
        // stride.
        EXPECT_EQ((*back)[i].mesh->vertices.back().position, m.meshes[i].mesh->vertices.back().position);
    }

    // One small mesh to damage in known places: header 12 bytes, name "T", 3 vertices.
    auto tri = std::make_shared<Mesh>();
    tri->vertices.resize(3);
    tri->vertices[1].position = {1, 0, 0};
    tri->vertices[2].position = {0, 0, 1};
    tri->indices = {0, 1, 2};
    const std::string good = wf::MeshFile::Encode({{"T", tri}});
    // The vertex count sits at byte 17 and the index count at 21, so vertices start at 25. Three
    // of 48 bytes take 144, which puts the indices at 169. These offsets must follow any change to
    // the layout.
    const size_t firstVertex = 12 + 4 + 1 + 8, firstIndex = firstVertex + 3 * 48;
    // Overwrites four bytes, lowest first, in a copy, so good stays intact and the length is
    // unchanged: 0x40000000 is written as 00 00 00 40.
    auto poke = [&](size_t at, uint32_t v) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 255);
        return s;
    };
    // The bit pattern of a quiet 32-bit float NaN, written over the first position's x.
    const uint32_t nan = 0x7fc00000u;
    // Each entry damages one thing. Index 3 is the first invalid one for 3 vertices. The huge
    // vertex count times 48 bytes is a multiple of 2^32, so a size computed in 32 bits would wrap
    // to 0 and seem to fit.
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"empty", ""},
        {"wrong magic", "XXMESH1" + good.substr(7)},
        {"truncated", good.substr(0, good.size() - 2)},
        {"trailing bytes", good + "x"},
        {"index past the vertices", poke(firstIndex + 8, 3)},
        {"NaN position", poke(firstVertex, nan)},
        {"huge vertex count", poke(12 + 4 + 1, 0x40000000u)},
        {"index count not a multiple of 3", poke(12 + 4 + 1 + 4, 4)},
        {"huge mesh count", poke(8, 0xffffffffu)},
    };
    // Shows the undamaged bytes decode, so each rejection below comes from its own damage.
    ASSERT_TRUE(wf::MeshFile::Decode(good));
    for (auto& [what, bytes] : damaged) {
        std::string reason;
        EXPECT_FALSE(wf::MeshFile::Decode(bytes, &reason)) << what;
        EXPECT_FALSE(reason.empty()) << what;
    }
}

TEST(MeshFile, LoaderFindsPartsAndRefusesBadNames) {
    // Must run before the first Load, which depends on the registered mesh loader.
    wf::MeshFile::RegisterLoader();
    auto body = wf::Resources::Load<Mesh>("heli/Heli1:Fuselage.Paint");
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->triangleCount(), 100u);
    // Loaded once: a second name in the same file shares the parsed set.
    EXPECT_EQ(wf::Resources::Load<Mesh>("heli/Heli1:Fuselage.Paint"), body);
    // Covers a missing colon, an empty part, an empty file name, an unknown part, an unknown file
    // and a path that climbs out of the asset directory. Each must give null.
    for (const char* bad : {"heli/Heli1", "heli/Heli1:", ":Fuselage", "heli/Heli1:NoSuchPart", "heli/NoSuchHeli:Fuselage.Paint",
                            "../../etc/passwd:x"})
        EXPECT_EQ(wf::Resources::Load<Mesh>(bad), nullptr) << bad;
}
