// The character as the game places it: every frame of the walk, loaded the
// way the game loads it and put at the enemies' fixed height, stands on the
// level's floor, and is a closed surface the renderer may draw front faces
// only of.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "assets/level.h"
#include "assets/frame_turn.h"
#include "assets/model.h"
#include "game/game_state.h"
#include "support/log_text.h"
#include "support/real_maps.h"
#include "tools/lib/level_ray.h"

namespace {

const std::string dataDir = std::string(QX_SOURCE_DIR) + "/data/";
const char* const frameNames[] = {"char1", "char1_f1", "char1_f2", "char1_f3", "char1_f4", "char1_f5"};

Model loadFrame(const std::string& base) {
    std::vector<uint8_t> obj = readFileBytes(dataDir + "models/" + base + ".obj");
    std::vector<uint8_t> mtl = readFileBytes(dataDir + "models/" + base + ".mtl");
    std::string objText(obj.begin(), obj.end()), mtlText(mtl.begin(), mtl.end());
    Model model;
    captureOutput([&] {
        parseModel(&mtlText, "models\\" + base + ".mtl", &objText, "models\\" + base + ".obj", model);
    });
    return model;
}

TEST(Character, EveryFrameStandsOnTheFloorAtTheEnemiesHeight) {
    std::vector<uint8_t> bytes = readFileBytes(dataDir + "maps/q3dm1.bsp");
    Level level;
    captureOutput([&] { parseLevel(bytes.data(), bytes.size(), "maps\\q3dm1.bsp", level); });
    ASSERT_FALSE(level.failed);
    const LevelRays rays = makeLevelRays(level);
    for (const char* name : frameNames) {
        SCOPED_TRACE(name);
        const Model frame = loadFrame(name);
        ASSERT_EQ(frame.positions.size(), loadFrame("char1").positions.size());
        for (const EnemyStart& s : enemyStarts) {
            RayHit floor = castRay(rays, filePointOf(glm::vec3(s.x, s.y, s.z)), glm::vec3(0, 0, -1), 1000.0f);
            ASSERT_GE(floor.face, 0);
            const float floorHeight = s.y - floor.distance;
            EXPECT_NEAR(s.y + frame.min[1], floorHeight, 0.1f) << "enemy at " << s.x << " " << s.z;
            EXPECT_GT(s.y + frame.min[1], floorHeight) << "the box would touch the floor";
        }
    }
}

// The renderer leaves out the characters' back faces; that hides nothing
// only if every frame is closed and wound one way, counter-clockwise seen
// from outside: each edge of a triangle is the opposite edge of exactly one
// other, and the enclosed volume comes out positive.
TEST(Character, EveryFrameIsClosedAndWoundCounterClockwiseFromOutside) {
    for (const char* name : frameNames) {
        SCOPED_TRACE(name);
        const Model frame = loadFrame(name);
        ASSERT_EQ(frame.indexArray.size() % 3, 0u);
        std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, int> edges;
        double volume = 0.0;
        for (size_t t = 0; t < frame.indexArray.size(); t += 3) {
            std::array<float, 3> corner[3];
            for (int k = 0; k < 3; ++k) {
                const size_t c = size_t(frame.indexArray[t + size_t(k)]);
                corner[k] = {frame.vertexArray[4 * c], frame.vertexArray[4 * c + 1], frame.vertexArray[4 * c + 2]};
            }
            for (int k = 0; k < 3; ++k) ++edges[{corner[k], corner[(k + 1) % 3]}];
            const glm::vec3 a(corner[0][0], corner[0][1], corner[0][2]), b(corner[1][0], corner[1][1], corner[1][2]),
                c(corner[2][0], corner[2][1], corner[2][2]);
            volume += double(glm::dot(a, glm::cross(b, c))) / 6.0;
        }
        int unmatched = 0;
        for (const auto& [edge, count] : edges) {
            const auto twin = edges.find({edge.second, edge.first});
            unmatched += twin == edges.end() || twin->second != count;
        }
        EXPECT_EQ(unmatched, 0);
        EXPECT_GT(volume, 0.0);
    }
}

}  // namespace
