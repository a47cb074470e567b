/*
 * Turns a set of named meshes into one string of bytes and back, and hands out single parts by
 * "file:part" name. Encode and Decode walk the same fields in the same order, so a layout change
 * has to be made in both. Write stores Encode's bytes on disk. The loader set up by RegisterLoader
 * passes a file's bytes through Decode and keeps the parts in a map guarded by a mutex, where
 * later names from that file find them.
 */
#include "engine/render/MeshFile.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace wf::MeshFile {
namespace {

constexpr char kMagic[8] = {'W', 'F', 'M', 'E', 'S', 'H', '1', '\0'};
// Decode refuses counts above these limits before it loops or copies a name.
constexpr uint32_t kMaxMeshes = 4096;
constexpr uint32_t kMaxName = 256;
// 3 position + 3 normal + 2 uv + 4 colour, so a vertex takes 48 bytes.
constexpr size_t kVertexFloats = 12;

// Shifting out the low byte first makes the result independent of the host's byte order:
// 0x01020304 becomes 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 255));
}
void PutF32(std::string& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}

// Keeps pos <= s.size(), otherwise the unsigned subtraction in U32 and left() would wrap. Code
// that moves pos directly must check left() first. The string is held by reference and must
// outlive the reader.
struct Reader {
    const std::string& s;
    size_t pos = 0;
    bool U32(uint32_t& v) {
        if (s.size() - pos < 4) return false;
        v = 0;
        // The uint8_t cast matters where char is signed: a byte of 0x80 or more would otherwise
        // sign-extend into the higher bits.
        for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(s[pos + i])) << (8 * i);
        pos += 4;
        return true;
    }
    bool F32(float& f) {
        uint32_t v;
        if (!U32(v)) return false;
        std::memcpy(&f, &v, 4);
        // NaN and infinity count as failure too, though pos has already moved past them.
        return std::isfinite(f);
    }
    size_t left() const { return s.size() - pos; }
};

}  // namespace

// A part with a null mesh is written with zero vertices and indices, so it comes back from Decode
// as an empty mesh, not as null.
std::string Encode(const std::vector<Part>& parts) {
    // The pointer range keeps the closing zero byte, which construction from a C string would
    // drop.
    std::string out(kMagic, kMagic + 8);
    PutU32(out, uint32_t(parts.size()));
    for (auto& p : parts) {
        PutU32(out, uint32_t(p.name.size()));
        out += p.name;
        const Mesh empty;
        const Mesh& m = p.mesh ? *p.mesh : empty;
        PutU32(out, uint32_t(m.vertices.size()));
        PutU32(out, uint32_t(m.indices.size()));
        for (auto& v : m.vertices) {
            const float f[kVertexFloats] = {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                                            v.uv.x,       v.uv.y,       v.color.x,    v.color.y,  v.color.z,  v.color.w};
            for (float x : f) PutF32(out, x);
        }
        for (uint32_t i : m.indices) PutU32(out, i);
    }
    return out;
}

std::optional<std::vector<Part>> Decode(const std::string& bytes, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::vector<Part>> {
        if (error) *error = why;
        return std::nullopt;
    };
    // 12 bytes are the magic plus the mesh count, so the U32 read of the count below can't fail.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), kMagic, 8) != 0) return fail("not a mesh file");
    Reader r{bytes, 8};
    uint32_t count = 0;
    r.U32(count);
    if (count > kMaxMeshes) return fail("too many meshes");
    std::vector<Part> parts;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t nameLen = 0, vc = 0, ic = 0;
        if (!r.U32(nameLen) || nameLen > kMaxName || r.left() < nameLen) return fail("truncated mesh name");
        Part p;
        p.name = bytes.substr(r.pos, nameLen);
        r.pos += nameLen;
        if (!r.U32(vc) || !r.U32(ic)) return fail("truncated header of \"" + p.name + "\"");
        if (ic % 3 != 0) return fail("\"" + p.name + "\": index count is not a multiple of 3");
        // Computed in 64 bits because large counts would wrap in 32. Three vertices and three
        // indices need 3 * 48 + 3 * 4 = 156 bytes. Checking this before the resize calls keeps a
        // damaged count from causing a huge allocation.
        const uint64_t need = uint64_t(vc) * kVertexFloats * 4 + uint64_t(ic) * 4;
        if (need > r.left()) return fail("\"" + p.name + "\": truncated");
        auto m = std::make_shared<Mesh>();
        m->name = p.name;
        m->vertices.resize(vc);
        for (auto& v : m->vertices) {
            float f[kVertexFloats];
            for (float& x : f)
                if (!r.F32(x)) return fail("\"" + p.name + "\": a vertex is not a finite number");
            v.position = {f[0], f[1], f[2]};
            v.normal = {f[3], f[4], f[5]};
            v.uv = {f[6], f[7]};
            v.color = {f[8], f[9], f[10], f[11]};
        }
        m->indices.resize(ic);
        for (auto& i : m->indices) {
            // Can't run short, since the size check above covered the indices. With no vertices,
            // the test below rejects every index.
            r.U32(i);
            if (i >= vc) return fail("\"" + p.name + "\": an index is past the vertices");
        }
        m->MarkDirty();
        p.mesh = std::move(m);
        parts.push_back(std::move(p));
    }
    if (r.left() != 0) return fail("trailing bytes after the meshes");
    return parts;
}

bool Write(const std::filesystem::path& file, const std::vector<Part>& parts, std::string* error) {
    std::error_code ec;
    // The error code is not looked at here: if the directory is missing, the stream fails to open
    // and the check after the write reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const std::string bytes = Encode(parts);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

void RegisterLoader() {
    Resources::RegisterLoader<Mesh>([](const std::string& name) -> std::shared_ptr<Mesh> {
        const auto colon = name.rfind(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == name.size()) {
            Log::Error("Mesh \"{}\": expected \"file:part\"", name);
            return nullptr;
        }
        const std::string file = name.substr(0, colon), part = name.substr(colon + 1);
        // Each file is read once; its parts are shared by every filter naming them.
        static std::mutex mu;
        static std::map<std::string, std::shared_ptr<std::vector<Part>>> files;
        std::shared_ptr<std::vector<Part>> set;
        {
            // Held only for the lookup, and again for the store below, so reading and decoding
            // don't block other threads.
            std::lock_guard lock(mu);
            if (auto it = files.find(file); it != files.end()) set = it->second;
        }
        if (!set) {
            auto bytes = Resources::LoadText("models/" + file + ".wfmesh");
            if (!bytes) return nullptr;
            std::string why;
            auto parts = Decode(*bytes, &why);
            if (!parts) {
                Log::Error("Mesh file \"models/{}.wfmesh\": {}", file, why);
                // Caches a damaged file as an empty set, so later requests skip decoding and only
                // report the missing part. A file that fails to load is not cached and is tried
                // again.
                parts.emplace();
            }
            set = std::make_shared<std::vector<Part>>(std::move(*parts));
            std::lock_guard lock(mu);
            files[file] = set;
        }
        for (auto& p : *set)
            if (p.name == part) return p.mesh;
        Log::Error("Mesh \"{}\": no part \"{}\" in models/{}.wfmesh", name, part, file);
        return nullptr;
    });
}

}  // namespace wf::MeshFile
