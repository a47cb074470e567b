#pragma once
// Mesh sets stored in files: one file holds several named meshes (the parts of one model).
// Generators write them (tools/); MeshFilter's "mesh" field loads one by resource name:
//   "heli/Heli3:Body" -> assets/models/heli/Heli3.wfmesh, the mesh named "Body".
//
// File layout (little-endian): "WFMESH1\0", u32 mesh count, then per mesh: u32 name length,
// the name bytes, u32 vertex count, u32 index count, the vertices (position 3, normal 3,
// uv 2, colour 4 floats each) and the u32 indices (triangles).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "engine/render/Mesh.h"

namespace wf::MeshFile {

struct Part {
    std::string name;
    std::shared_ptr<Mesh> mesh;
};

// Serialises the parts (the same input gives the same bytes).
std::string Encode(const std::vector<Part>& parts);
// Parses a file's bytes; nullopt and a reason in `error` when the data is damaged
// (truncated, counts out of range, indices past the vertices, non-finite numbers).
std::optional<std::vector<Part>> Decode(const std::string& bytes, std::string* error = nullptr);

bool Write(const std::filesystem::path& file, const std::vector<Part>& parts, std::string* error = nullptr);

// Registers the "file:part" loader of Mesh resources.
void RegisterLoader();

}  // namespace wf::MeshFile
