#pragma once
// Heightmap terrain cut into square chunks, each with a few levels of detail (every 1st,
// 2nd, 4th, 8th... sample) and skirts that hide the cracks between neighbours of
// different detail. Normals come from the full-resolution grid so lighting does not pop.
#include <functional>
#include <memory>
#include <vector>
#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace wf {

struct TerrainSource {
    Vec3 size{1000.f, 200.f, 1000.f};  // x and z: extent in metres (y unused here)
    int resolution = 0;                // samples per side
    const std::vector<float>* heights = nullptr;  // row-major: z then x, metres
    // Optional colour of a sample (x, z indices); default colours by height and slope.
    std::function<Color(int x, int z, float height, Vec3 normal)> color;
};

class TerrainMesh {
public:
    static constexpr int kChunkQuads = 32;  // quads per chunk side at full detail
    static constexpr int kLevels = 4;

    // Builds the chunk layout; meshes of each level are made when first asked for.
    void Build(const TerrainSource& src);
    bool empty() const { return chunks_.empty(); }

    struct Chunk {
        Vec3 center{0.f};  // local to the terrain object
        float radius = 0.f;
        int x0 = 0, z0 = 0, quads = 0;  // first sample and quads per side
        std::shared_ptr<Mesh> levels[kLevels];
    };
    std::vector<Chunk>& chunks() { return chunks_; }
    // The mesh of one chunk at a level (0 = full detail). Once uploaded it holds no copy of
    // its vertices on the CPU side (nothing there reads them); a new context makes them again.
    Mesh& LevelMesh(Chunk& c, int level);
    float spacingX() const { return grid_ ? grid_->dx : 1.f; }
    float spacingZ() const { return grid_ ? grid_->dz : 1.f; }
    // Picks the level for a chunk seen from `distance` metres; `detail` scales the
    // distances (1 normal, 2 finer, 0.5 coarser).
    int LevelFor(const Chunk& c, float distance, float detail) const;

    // The samples the meshes are made of, shared with the meshes (which make themselves
    // again from them).
    struct Grid {
        std::vector<float> heights;
        std::vector<Vec4> colors;
        int res = 0;
        float dx = 1.f, dz = 1.f;
        float H(int x, int z) const;
        Vec3 N(int x, int z) const;
        void Fill(Mesh& m, int x0, int z0, int level) const;
    };

private:
    std::shared_ptr<const Grid> grid_;
    std::vector<Chunk> chunks_;
};

// The part of a flat water plane that can be seen over a terrain: the unit plane of the
// "plane" shape drawn with `planeModel` (turned about y by a multiple of 90 degrees at
// most), with the cells under which the terrain stands above the water everywhere
// (whatever level of detail it is drawn at) left out, in the plane's own coordinates and
// texture coordinates. Null when the plane is turned otherwise or nothing would be left
// out: the software rasteriser depth-tests every pixel a drawn triangle covers, and a sea
// under a whole map covers most of the screen.
std::shared_ptr<Mesh> WaterOverTerrain(const TerrainSource& terrain, Vec3 terrainOrigin, const Mat4& planeModel);

}  // namespace wf
