// Writes the content templates of the ring courses (assets/templates/mission/M<Id>_Content.json)
// from their designs: loads each flight map headless, lays the rings out over its terrain and
// scenery, raises what the scenery blocks, checks that the course is flyable and within a
// player's reach of the star time, and fails without writing when it is not.
//
//   gen_courses [output folder]     (default: the source tree's assets/templates/mission)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "MapSession.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/missions/CourseLayout.h"

using namespace wf;

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(WF_ASSET_DIR) / "templates/mission";
    fs::create_directories(out);
    int failures = 0;
    tools::MapSession maps("gen_courses");
    for (const course::Design& d : course::Designs()) {
        if (!maps.Open(d.scene)) return 1;
        const course::Layout l = course::Build(d, course::StartOf(d));
        const course::Report r = course::Check(l, course::StarTime(d.id));
        std::printf("mission %d: %zu rings, %.0f m to the last ring, about %.1f s at a player's pace\n", d.id,
                    l.rings.size(), r.pathLength, r.estimatedSeconds);
        if (!r.ok() || argc > 2) {
            std::fprintf(stderr, "  start (%.0f, %.1f, %.0f), pad (%.0f, %.1f, %.0f)\n", l.start.x, l.start.y, l.start.z,
                         l.pad.x, l.pad.y, l.pad.z);
            for (const wf::Vec3& c : l.rings) std::fprintf(stderr, "    ring (%.0f, %.1f, %.0f)\n", c.x, c.y, c.z);
        }
        if (!r.ok()) {
            for (const std::string& p : r.problems) std::fprintf(stderr, "  mission %d: %s\n", d.id, p.c_str());
            ++failures;
            continue;
        }
        const std::string name = "M" + std::to_string(d.id) + "_Content";
        std::ofstream f(out / (name + ".json"));
        f << course::Template(d, l, name).dump(1) << "\n";
    }

    return failures == 0 ? 0 : 1;
}
