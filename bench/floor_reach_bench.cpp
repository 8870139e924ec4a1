// How much of each real map's walkable floor the player reaches from its
// installed start: walked at one height (the game before its floor rules)
// and on floors with stairs, ramps, drops, jumps, jump pads and teleporters; and
// the time the installer's search of the places takes with the floor rules.
// Prints a line per map and the median and worst shares.
//
//   floor_reach_bench [MAP.bsp ...]     the given maps, or every real map

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "assets/level.h"
#include "assets/model.h"
#include "support/real_maps.h"
#include "support/log_text.h"
#include "tools/lib/bsp_space.h"
#include "tools/lib/bsp_writer.h"
#include "tools/lib/map_places.h"
#include "tools/lib/patch_mesh.h"

namespace {

Model characterModel() {
    const std::string dir = std::string(QX_SOURCE_DIR) + "/data/models/";
    const std::string obj = readFileText(dir + "char1.obj"), mtl = readFileText(dir + "char1.mtl");
    Model model;
    captureOutput([&] { parseModel(&mtl, "models\\char1.mtl", &obj, "models\\char1.obj", model); });
    return model;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) * 0.5;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths(argv + 1, argv + argc);
    if (paths.empty()) paths = realMapPaths();
    const Model character = characterModel();
    std::vector<double> before, after;
    std::printf("%-22s %9s %9s %9s %7s %7s %6s %8s\n", "map", "walkable", "oneHeight", "floors", "before", "after",
                "floors", "search s");
    for (const std::string& path : paths) {
        std::string bsp = readFileText(path);
        Level level;
        captureOutput([&] { parseLevel(reinterpret_cast<const uint8_t*>(bsp.data()), bsp.size(), path, level); });
        if (level.failed) continue;
        // As the installer does: curved surfaces made into meshes first.
        if (tessellatePatches(level).patches > 0) bsp = withLevelLumps(bsp, level, {lumpVertices, lumpMeshVerts, lumpFaces});
        BspSpace space;
        if (!readBspSpace(reinterpret_cast<const uint8_t*>(bsp.data()), bsp.size(), space)) continue;
        const auto start = std::chrono::steady_clock::now();
        chooseMapPlaces(level, space, character, character);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const FloorReach reach = measureFloorReach(level, space, character);
        const std::string name = path.substr(path.rfind('/') + 1);
        if (reach.walkable == 0) {
            std::printf("%-22s no floor under the start: walked at one height\n", name.c_str());
            continue;
        }
        const double shareBefore = double(reach.reachedAtOneHeight) / double(reach.walkable);
        const double shareAfter = double(reach.reachedOnFloors) / double(reach.walkable);
        before.push_back(shareBefore);
        after.push_back(shareAfter);
        std::printf("%-22s %9lld %9lld %9lld %6.1f%% %6.1f%% %6d %8.2f\n", name.c_str(), (long long)reach.walkable,
                    (long long)reach.reachedAtOneHeight, (long long)reach.reachedOnFloors, 100.0 * shareBefore,
                    100.0 * shareAfter, reach.floorsUsed, seconds);
        std::fflush(stdout);
    }
    if (before.empty()) return 1;
    std::printf("over %zu maps: reached before median %.1f%%, worst %.1f%%; after median %.1f%%, worst %.1f%%\n",
                before.size(), 100.0 * median(before), 100.0 * *std::min_element(before.begin(), before.end()),
                100.0 * median(after), 100.0 * *std::min_element(after.begin(), after.end()));
    return 0;
}
