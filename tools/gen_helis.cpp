// Writes the garage helicopters: for each design of heli::GarageDesigns() the meshes
// (assets/models/heli/<Name>.wfmesh) and the template (assets/templates/heli/<Name>.json).
// Deterministic: the same build writes the same bytes.
//
//   gen_helis [asset folder]     (default: the source tree's assets)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/MeshFile.h"
#include "game/helicopter/HeliModel.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path(WF_ASSET_DIR);
    for (const heli::Design& d : heli::GarageDesigns()) {
        const heli::Model m = heli::Build(d, heli::DefaultComponents(d));
        std::string err;
        const fs::path meshes = root / "models" / "heli" / (d.name + ".wfmesh");
        if (!wf::MeshFile::Write(meshes, m.meshes, &err)) {
            std::fprintf(stderr, "gen_helis: %s\n", err.c_str());
            return 1;
        }
        const fs::path templ = root / "templates" / "heli" / (d.name + ".json");
        fs::create_directories(templ.parent_path());
        std::ofstream out(templ, std::ios::binary | std::ios::trunc);
        out << m.templ.dump(1) << "\n";
        if (!out) {
            std::fprintf(stderr, "gen_helis: cannot write %s\n", templ.string().c_str());
            return 1;
        }
        size_t verts = 0;
        for (auto& p : m.meshes) verts += p.mesh->vertices.size();
        std::printf("%s: %zu meshes, %zu vertices\n", d.name.c_str(), m.meshes.size(), verts);
    }
    return 0;
}
