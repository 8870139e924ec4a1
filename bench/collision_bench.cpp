// The reference walk over every world triangle against the bounding-volume
// hierarchy (and against a plain scan of per-triangle bounds, the simpler
// broad phase it was chosen over), on the largest real map (by world triangles) and on the default
// level, in one run; prints the speedup per level at the end.
//
// One iteration is one pass over a fixed set of boxes shaped like the game's
// queries: the player's flat look-ahead box and the enemies' boxes, placed
// at and around the level's triangles and in open space.

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "assets/level.h"
#include "game/collision.h"
#include "tests/support/real_maps.h"

namespace fs = std::filesystem;

namespace {

struct BenchLevel {
    std::string name;
    Level level;
    CollisionWorld world;
    std::vector<CentredBox> boxes;
};

// Processor seconds per iteration of the last run of each benchmark, by name.
std::map<std::string, double> secondsPerPass;

// Parses quietly: the loader's log would drown the benchmark's table.
bool parseQuietly(const std::string& path, Level& level) {
    const std::vector<uint8_t> bytes = readFileBytes(path);
    if (bytes.empty()) return false;
    std::streambuf* saved = std::cout.rdbuf(nullptr);
    parseLevel(bytes.data(), bytes.size(), path, level);
    std::cout.rdbuf(saved);
    std::cout.clear();
    return !level.failed;
}

// Player and enemy boxes, half of them at a triangle corner, half anywhere in the level's bounds.
std::vector<CentredBox> gameLikeBoxes(const CollisionWorld& world, size_t count) {
    std::mt19937 random(42);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<CentredBox> boxes;
    if (world.nodes.empty()) return boxes;
    const CollisionNode& root = world.nodes[0];
    while (boxes.size() < count) {
        CentredBox box;
        box.half = (random() % 2) ? glm::vec3(15.0f, 1.0f, 15.0f) : glm::vec3(15.0f, 40.0f, 15.0f);
        if (random() % 2) {
            const CollisionTriangle& t = world.triangles[random() % world.triangles.size()];
            box.centre = glm::vec3(t.corners[0][0], t.corners[0][1], t.corners[0][2]) +
                         glm::vec3(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f) * 100.0f;
        } else {
            for (int q = 0; q < 3; ++q)
                box.centre[q] = root.bounds.mins[q] + unit(random) * (root.bounds.maxs[q] - root.bounds.mins[q]);
        }
        boxes.push_back(box);
    }
    return boxes;
}

enum class Query { Reference, BoundsScan, Hierarchy };

// The broad phase that was measured against the hierarchy: every triangle's
// flat bounds in turn, the exact test on those that touch the box.
bool boundsScan(const CollisionWorld& world, const glm::vec3& centre, const glm::vec3& half) {
    for (const CollisionTriangle& t : world.triangles) {
        bool outside = false;
        for (int q = 0; q < 3 && !outside; ++q)
            outside = t.bounds.mins[q] - centre[q] > half[q] || t.bounds.maxs[q] - centre[q] < -half[q];
        if (!outside && triangleBoxOverlap(t.corners, centre, half)) return true;
    }
    for (const CollisionTriangle& t : world.unboundedTriangles)
        if (triangleBoxOverlap(t.corners, centre, half)) return true;
    return false;
}

// Times one pass over the box set per iteration, recording the last run.
void runQueries(benchmark::State& state, const BenchLevel* bench, Query query, std::string key) {
    size_t hits = 0;
    const std::clock_t begin = std::clock();
    for (auto _ : state) {
        for (const CentredBox& box : bench->boxes) {
            bool hit = false;
            switch (query) {
            case Query::Reference: hit = boxHitsLevelReference(bench->level, box.centre, box.half); break;
            case Query::BoundsScan: hit = boundsScan(bench->world, box.centre, box.half); break;
            case Query::Hierarchy: hit = boxHitsWorld(bench->world, box.centre, box.half); break;
            }
            hits += hit ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    // Processor time, so other work on the machine does not skew the ratio.
    const double seconds = static_cast<double>(std::clock() - begin) / CLOCKS_PER_SEC;
    state.counters["queries"] = static_cast<double>(bench->boxes.size());
    secondsPerPass[key] = seconds / static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<BenchLevel*> levels;

    // The largest real map by world triangles.
    BenchLevel* largest = nullptr;
    for (const std::string& path : realMapPaths()) {
        BenchLevel* candidate = new BenchLevel;
        if (!parseQuietly(path, candidate->level)) {
            delete candidate;
            continue;
        }
        candidate->world = makeCollisionWorld(candidate->level);
        if (!largest || candidate->world.triangles.size() > largest->world.triangles.size()) {
            delete largest;
            largest = candidate;
            largest->name = fs::path(path).stem().string();
        } else {
            delete candidate;
        }
    }
    if (largest) levels.push_back(largest);
    else std::printf("Real maps not found; install openarena-081-maps.\n");

    const fs::path defaultLevel = fs::path(__FILE__).parent_path().parent_path() / "data/maps/q3dm1.bsp";
    BenchLevel* q3dm1 = new BenchLevel;
    q3dm1->name = "q3dm1";
    if (parseQuietly(defaultLevel.string(), q3dm1->level)) {
        q3dm1->world = makeCollisionWorld(q3dm1->level);
        levels.push_back(q3dm1);
    } else {
        std::printf("Default level %s missing; measured the real map only.\n", defaultLevel.string().c_str());
    }

    for (BenchLevel* bench : levels) {
        bench->boxes = gameLikeBoxes(bench->world, 1000);
        std::printf("%s: %zu world triangles, %zu hierarchy nodes\n", bench->name.c_str(),
                    bench->world.triangles.size(), bench->world.nodes.size());
        const std::string referenceKey = "reference/" + bench->name;
        const std::string scanKey = "boundsScan/" + bench->name;
        const std::string fastKey = "fast/" + bench->name;
        benchmark::RegisterBenchmark(referenceKey.c_str(), runQueries, bench, Query::Reference, referenceKey)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(scanKey.c_str(), runQueries, bench, Query::BoundsScan, scanKey)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(fastKey.c_str(), runQueries, bench, Query::Hierarchy, fastKey)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (BenchLevel* bench : levels) {
        const auto reference = secondsPerPass.find("reference/" + bench->name);
        const auto scan = secondsPerPass.find("boundsScan/" + bench->name);
        const auto fast = secondsPerPass.find("fast/" + bench->name);
        if (reference == secondsPerPass.end() || fast == secondsPerPass.end() || fast->second <= 0.0) continue;
        std::printf("Speedup on %s (%zu triangles): %.1fx (bounds scan alone: %.1fx)\n", bench->name.c_str(),
                    bench->world.triangles.size(), reference->second / fast->second,
                    scan == secondsPerPass.end() || scan->second <= 0.0 ? 0.0 : reference->second / scan->second);
    }
    return 0;
}
