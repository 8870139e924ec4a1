// The fast box query (bounding-volume hierarchy plus the exact triangle test)
// must give the reference walk's answer for every box: seeded random boxes of
// the player's, the enemies' and large sizes, placed at and around the level's
// triangles, including boxes whose faces sit exactly on a corner coordinate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "assets/level.h"
#include "game/collision.h"
#include "tests/support/real_maps.h"

namespace {

// The shapes the game asks about, plus large and flat ones.
glm::vec3 randomHalfSize(std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    switch (random() % 5) {
    case 0:  // the player's look-ahead box: full width, a fortieth of the height
        return glm::vec3(8.0f + 12.0f * unit(random), 0.5f + unit(random), 8.0f + 12.0f * unit(random));
    case 1:  // an enemy's box
        return glm::vec3(8.0f + 12.0f * unit(random), 25.0f + 30.0f * unit(random), 8.0f + 12.0f * unit(random));
    case 2:  // large boxes
        return glm::vec3(100.0f + 900.0f * unit(random), 100.0f + 900.0f * unit(random), 100.0f + 900.0f * unit(random));
    case 3:  // flat and thin boxes
        return glm::vec3(50.0f * unit(random), 0.0f, 50.0f * unit(random));
    default:  // a point
        return glm::vec3(0.0f);
    }
}

// Centres at a random corner, near it, at a touching distance, or anywhere in the bounds.
std::vector<CentredBox> randomBoxes(const CollisionWorld& world, size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<CollisionTriangle> all = world.triangles;
    all.insert(all.end(), world.unboundedTriangles.begin(), world.unboundedTriangles.end());
    float lo[3] = {-1000, -1000, -1000};
    float hi[3] = {1000, 1000, 1000};
    if (!world.nodes.empty())
        for (int q = 0; q < 3; ++q) {
            lo[q] = world.nodes[0].bounds.mins[q] - 200.0f;
            hi[q] = world.nodes[0].bounds.maxs[q] + 200.0f;
        }
    std::vector<CentredBox> boxes;
    boxes.reserve(count);
    while (boxes.size() < count) {
        CentredBox box;
        box.half = randomHalfSize(random);
        const unsigned placement = all.empty() ? 3 : random() % 4;
        glm::vec3 corner(0.0f);
        if (!all.empty()) {
            const CollisionTriangle& t = all[random() % all.size()];
            const int j = static_cast<int>(random() % 3);
            corner = glm::vec3(t.corners[j][0], t.corners[j][1], t.corners[j][2]);
        }
        if (placement == 0) {
            box.centre = corner;
        } else if (placement == 1) {
            const glm::vec3 spread = box.half + glm::vec3(60.0f);
            for (int q = 0; q < 3; ++q) box.centre[q] = corner[q] + (2.0f * unit(random) - 1.0f) * spread[q];
        } else if (placement == 2) {
            // A box face exactly on the corner's coordinate along one axis, or off by one float step.
            const int axis = static_cast<int>(random() % 3);
            const float sign = (random() % 2) ? 1.0f : -1.0f;
            for (int q = 0; q < 3; ++q) box.centre[q] = corner[q] + (2.0f * unit(random) - 1.0f) * box.half[q];
            box.centre[axis] = corner[axis] + sign * box.half[axis];
            const unsigned nudge = random() % 3;
            if (nudge == 1) box.centre[axis] = std::nextafter(box.centre[axis], 1e30f);
            if (nudge == 2) box.centre[axis] = std::nextafter(box.centre[axis], -1e30f);
        } else {
            for (int q = 0; q < 3; ++q) box.centre[q] = lo[q] + unit(random) * (hi[q] - lo[q]);
        }
        boxes.push_back(box);
    }
    return boxes;
}

// Runs both queries on every box; returns the number of hits, counts every difference.
size_t compareQueries(const Level& level, const std::vector<CentredBox>& boxes, const std::string& name) {
    const CollisionWorld world = makeCollisionWorld(level);
    size_t hits = 0;
    size_t differences = 0;
    for (const CentredBox& box : boxes) {
        const bool reference = boxHitsLevelReference(level, box.centre, box.half);
        const bool fast = boxHitsWorld(world, box.centre, box.half);
        if (reference) ++hits;
        if (reference != fast) {
            if (++differences <= 5)
                ADD_FAILURE() << name << ": box at (" << box.centre.x << ", " << box.centre.y << ", " << box.centre.z
                              << ") half (" << box.half.x << ", " << box.half.y << ", " << box.half.z
                              << "): reference " << reference << ", fast " << fast;
        }
    }
    EXPECT_EQ(differences, 0u) << name;
    std::printf("%s: %zu triangles, %zu boxes, %zu hits, %zu differences\n", name.c_str(),
                world.triangles.size() + world.unboundedTriangles.size(), boxes.size(), hits, differences);
    return hits;
}

// Parses a whole file the way the game does, without textures.
bool parseFile(const std::string& path, Level& level) {
    const std::vector<uint8_t> bytes = readFileBytes(path);
    if (bytes.empty()) return false;
    parseLevel(bytes.data(), bytes.size(), path, level);
    return !level.failed;
}

}  // namespace

TEST(CollisionEquivalence, DefaultLevel) {
    const std::string path = std::string(QX_SOURCE_DIR) + "/data/maps/q3dm1.bsp";
    Level level;
    ASSERT_TRUE(parseFile(path, level)) << path;
    const std::vector<CentredBox> boxes = randomBoxes(makeCollisionWorld(level), 100000, 1);
    const size_t hits = compareQueries(level, boxes, "q3dm1");
    EXPECT_GT(hits, 1000u);
    EXPECT_LT(hits, boxes.size() - 1000u);
}

// Real maps of different sizes, 100 000 boxes each; one test per map so
// ctest can run them side by side.
class RealMapEquivalence : public ::testing::TestWithParam<const char*> {};

TEST_P(RealMapEquivalence, FastQueryAnswersLikeTheReference) {
    const std::vector<std::string> maps = realMapPaths();
    ASSERT_FALSE(maps.empty()) << "real maps not installed (scripts/install-deps)";
    const std::string name = GetParam();
    auto found = std::find_if(maps.begin(), maps.end(), [&](const std::string& p) {
        return std::filesystem::path(p).filename() == name;
    });
    ASSERT_NE(found, maps.end()) << name;
    Level level;
    ASSERT_TRUE(parseFile(*found, level)) << *found;
    unsigned seed = 7;  // fixed per map, so a difference can be replayed
    for (char c : name) seed = seed * 31u + static_cast<unsigned char>(c);
    const std::vector<CentredBox> boxes = randomBoxes(makeCollisionWorld(level), 100000, seed);
    const size_t hits = compareQueries(level, boxes, name);
    EXPECT_GT(hits, 100u) << name;
}

INSTANTIATE_TEST_SUITE_P(CollisionEquivalence, RealMapEquivalence,
                         ::testing::Values("oa_dm1.bsp", "oa_dm4.bsp", "kaos.bsp", "ctf_inyard.bsp"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });
