// Places for the enemies and the item on the real maps of Debian's
// openarena-081-maps (their curved surfaces made into meshes), chosen the
// way the map installer chooses them: the
// player's start is in open space on every map with a spawn, every map gets
// all its places, each stands in open space on a floor and the first 3000
// enemy updates keep every enemy in open space. The counts over all maps are
// printed. On small levels of boxes, the floor flood's jumps (a ledge a
// jump clears, a gap a running jump crosses), its doors (one a fire opens
// stays shut until the player reaches the button that fires it), its lifts
// (a ledge too high to jump onto reached by riding one up), its trains (a
// gap too wide to jump crossed on one) and the order of
// the starts (one facing a hazard near ahead comes after one that does not).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "assets/brush_entities.h"
#include "assets/entities.h"
#include "assets/level.h"
#include "assets/model.h"
#include "game/collision.h"
#include "game/enemies.h"
#include "game/world.h"
#include "game/game_state.h"
#include "game/start_places.h"
#include "gfx/options.h"
#include "support/box_scenes.h"
#include "support/files.h"
#include "support/log_text.h"
#include "tests/support/real_maps.h"
#include "tools/lib/bsp_space.h"
#include "tools/lib/floor_flood.h"
#include "tools/lib/level_ray.h"
#include "tools/lib/map_places.h"
#include "tools/lib/bsp_writer.h"
#include "tools/lib/patch_mesh.h"
#include "tools/lib/place_search.h"
#include "tools/lib/place_starts.h"

namespace {

const std::string sourceData = std::string(QX_SOURCE_DIR) + "/data";

Model characterModel() {
    const std::string obj = readFileText(sourceData + "/models/char1.obj");
    const std::string mtl = readFileText(sourceData + "/models/char1.mtl");
    Model model;
    captureOutput([&] { parseModel(&mtl, "char1.mtl", &obj, "char1.obj", model); });
    return model;
}

bool hasSpawn(const Level& level) {
    const std::vector<LevelEntity> entities = parseEntities(level.entities);
    for (const char* name : {"info_player_deathmatch", "info_player_start"}) {
        const LevelEntity* spawn = firstEntityOfClass(entities, name);
        if (spawn && entityField(*spawn, "origin")) return true;
    }
    return false;
}

TEST(MapPlaces, RealMapsGetPlacesInOpenSpaceOnAFloor) {
    const std::vector<std::string> paths = realMapPaths();
    ASSERT_GE(paths.size(), 40u) << "install openarena-081-maps (scripts/install-deps)";
    Model character = characterModel();
    ASSERT_GT(character.numFaces, 0);
    int spawns = 0, startsOpen = 0, enemiesPlaced = 0, itemsPlaced = 0;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string bsp = readFileText(path);
        Level level;
        captureOutput([&] { parseLevel(reinterpret_cast<const uint8_t*>(bsp.data()), bsp.size(), path, level); });
        ASSERT_FALSE(level.failed);
        // As the installer does: curved surfaces made into meshes first.
        if (tessellatePatches(level).patches > 0) bsp = withLevelLumps(bsp, level, {lumpVertices, lumpMeshVerts, lumpFaces});
        BspSpace space;
        ASSERT_TRUE(readBspSpace(reinterpret_cast<const uint8_t*>(bsp.data()), bsp.size(), space));
        const MapPlaces places = chooseMapPlaces(level, space, character, character);
        enemiesPlaced += places.enemiesFound == enemyTotal;
        itemsPlaced += places.itemPlacesFound == itemPlaceTotal;
        std::cout << path.substr(path.rfind('/') + 1) << ": " << places.candidates << " candidates, "
                  << places.enemiesFound << " enemies, " << places.itemPlacesFound << " item places"
                  << (places.startEntity >= 0 ? ", start moved" : "") << "\n";

        // The level as installed, and the start and places the game reads from it.
        const std::string installed = placesChangeLevel(places) ? levelWithPlaces(bsp, level, places) : bsp;
        Level placed;
        captureOutput([&] {
            parseLevel(reinterpret_cast<const uint8_t*>(installed.data()), installed.size(), path, placed);
        });
        ASSERT_FALSE(placed.failed);
        // Checked on the level as the game has it: doors, buttons and lifts at rest.
        placeBrushEntities(placed);
        if (hasSpawn(level)) {
            ++spawns;
            const bool open = inOpenSpace(space, startEyeInFile(placed));
            startsOpen += open;
            EXPECT_TRUE(open) << "the start is not in open space";
        }
        EXPECT_TRUE(placesComplete(places)) << "enemy or item places missing";
        if (!placesComplete(places)) continue;
        StartPlaces start;
        ASSERT_TRUE(readStartPlaces(placed.entities, start));
        const LevelRays rays = makeLevelRays(placed);
        for (int i = 0; i < itemPlaceTotal; ++i) {
            const glm::vec3 item = filePointOf(start.itemPlaces[i]);
            float floorZ = 0.0f;
            EXPECT_TRUE(inOpenSpace(space, item)) << "item place " << i;
            EXPECT_TRUE(floorBelow(rays, item, itemHeightAboveFloor + 1.0f, floorZ)) << "item place " << i;
        }
        World world;
        buildCollisionWorld(world, placed);
        for (ModelBox& box : world.rules.enemyBoxes) box = boxOf(character);
        world.game.enemyCount = enemyTotal;
        options.enemyMovement = true;
        for (int i = 0; i < enemyTotal; ++i) {
            world.enemies[i].model = i;
            world.enemies[i].x = start.enemies[i].x;
            world.enemies[i].y = start.enemies[i].y;
            world.enemies[i].z = start.enemies[i].z;
            world.enemies[i].heading = start.enemies[i].heading;
            float floorZ = 0.0f;
            EXPECT_TRUE(floorBelow(rays, filePointOf(glm::vec3(world.enemies[i].x, world.enemies[i].y, world.enemies[i].z)),
                                   enemyHeightAboveFloor + 1.0f, floorZ))
                << "enemy " << i;
        }
        for (int update = 0; update < 3000; ++update) {
            walkEnemies(world, options.enemyMovement);
            for (int i = 0; i < enemyTotal; ++i)
                if (!inOpenSpace(space, filePointOf(glm::vec3(world.enemies[i].x, world.enemies[i].y, world.enemies[i].z)))) {
                    ADD_FAILURE() << "enemy " << i << " leaves open space in update " << update;
                    update = 3000;
                }
        }
    }
    std::cout << "Over " << paths.size() << " maps: start in open space on " << startsOpen << " of " << spawns
              << " maps with a spawn; all " << enemyTotal << " enemies placed on " << enemiesPlaced
              << "; the item places on " << itemsPlaced << "\n";
}

// A start moved to the front must become the loader's start, also when it
// is a team spawn, which the loader would pass by under its own class.
TEST(MapPlacesStart, AChosenSpawnBecomesTheLoadersStartUnderItsClass) {
    std::string bsp = readFileText(sourceData + "/maps/q3dm1.bsp");
    Level level;
    captureOutput([&] { parseLevel(reinterpret_cast<const uint8_t*>(bsp.data()), bsp.size(), "q3dm1.bsp", level); });
    ASSERT_FALSE(level.failed);
    level.entities = "{\n\"classname\" \"worldspawn\"\n}\n"
                     "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"10 20 30\"\n}\n"
                     "{\n\"classname\" \"team_CTF_redspawn\"\n\"origin\" \"-400 500 60\"\n}\n"
                     "{\n\"classname\" \"quendorax_enemy\"\n\"origin\" \"1 2 3\"\n}\n";
    MapPlaces places;
    places.startEntity = 2;
    const std::string installed = levelWithPlaces(bsp, level, places);
    Level placed;
    captureOutput([&] {
        parseLevel(reinterpret_cast<const uint8_t*>(installed.data()), installed.size(), "q3dm1.bsp", placed);
    });
    ASSERT_FALSE(placed.failed);
    EXPECT_EQ(placed.playerStart[0], -400);
    EXPECT_EQ(placed.playerStart[1], 500);
    EXPECT_EQ(placed.playerStart[2], 60);
    const std::vector<LevelEntity> entities = parseEntities(placed.entities);
    ASSERT_EQ(entities.size(), 3u);  // the earlier tool's entity of ours is gone
    EXPECT_EQ(*entityField(entities[0], "classname"), "worldspawn");
    EXPECT_EQ(*entityField(entities[1], "classname"), "info_player_deathmatch");
    EXPECT_EQ(*entityField(entities[1], "origin"), "-400 500 60");
    EXPECT_EQ(*entityField(entities[2], "origin"), "10 20 30");
}

// The scene with the ground's bounds as its world model's, which lay out
// the reach grid, and its faces of one solid texture, as a map's walls are
// (a brush model's faces without one are left out of the level).
Level boxedLevel(Scene scene) {
    const glm::vec3 a = filePointOf(glm::vec3(-1000, -16, -600)), b = filePointOf(glm::vec3(3000, 200, 200));
    for (int q = 0; q < 3; ++q) {
        scene.models[0].mins[q] = std::min(a[q], b[q]);
        scene.models[0].maxs[q] = std::max(a[q], b[q]);
    }
    Level level = scene.level();
    level.textures = {BspTexture{"wall", 0, contentsSolid}};
    level.numTextures = 1;
    return level;
}

// All of space open: a tree of one leaf, in a cluster.
BspSpace openSpace() {
    BspSpace space;
    space.tree.planes.push_back(BspTree::Plane{{0.0f, 0.0f, 1.0f}, 0.0f});
    space.tree.nodes.push_back(BspTree::Node{0, {-1, -1}});
    space.leafClusters.push_back(0);
    return space;
}

// The player's box of the floor tests: 24 wide, the eye 40 above the floor.
Model floorTestPlayer() {
    Model model;
    model.halfSize[0] = model.halfSize[2] = 12.0f;
    model.halfSize[1] = 40.0f;
    model.center[1] = -4.0f;
    return model;
}

// A level of boxes searched as the installer searches a map. The search
// refers to the rest, so the record stays where it is made.
struct BoxSearch {
    Level parsed, level;
    BspSpace space = openSpace();
    LevelRays rays;
    Model player = floorTestPlayer();
    World world;
    Search search{level, space, rays, player, player, glm::vec3(0.0f), 0.0f, ReachGrid{}, world};

    explicit BoxSearch(Scene scene) : parsed(boxedLevel(std::move(scene))) {
        prepareSearchWorld(parsed, player, level, world);
        rays = makeLevelRays(level);
    }
    BoxSearch(const BoxSearch&) = delete;
    BoxSearch& operator=(const BoxSearch&) = delete;
};

struct FloodCase {
    const char* name;
    float ledge;   // a ledge this high from x 300 on, when no gap
    float gap;     // else a gap this wide from x 300, the ground going on beyond it
    bool reached;  // the far side, 100 units past the ledge's or the gap's edge
};

class FloorFloodJumps : public ::testing::TestWithParam<FloodCase> {};

TEST_P(FloorFloodJumps, ReachTheFarSideOrNot) {
    const FloodCase& c = GetParam();
    Scene scene = ground();
    float far = 300.0f;
    if (c.gap > 0.0f) {
        scene = Scene{};
        scene.models.push_back(BspModel{});
        scene.addBox({-1000, -16, -600}, {300, 0, 200});
        scene.addBox({300 + c.gap, -16, -600}, {3000, 0, 200});
        far += c.gap;
    } else {
        scene.addBox({300, 0, -600}, {3000, c.ledge, 200});
    }
    BoxSearch box(scene);
    searchFromEye(box.search, filePointOf(glm::vec3(startX, eyeHeight, startZ)));
    ASSERT_EQ(box.world.rules.eyeAboveFloor, eyeHeight);
    fillReachGrid(box.search, true);
    const float floor = c.gap > 0.0f ? 0.0f : c.ledge;
    EXPECT_TRUE(reachable(box.search, glm::vec3(startX, 0.0f, startZ), 0.0f));
    EXPECT_EQ(reachable(box.search, glm::vec3(far + 100.0f, floor + eyeHeight, startZ), floor), c.reached);
}

// A jump rises 270 * 270 / (2 * 800) = 45.6 units and carries up to 200 across.
INSTANTIATE_TEST_SUITE_P(
    Levels, FloorFloodJumps,
    ::testing::Values(FloodCase{"LedgeOf40IsJumpedOnto", 40, 0, true},
                      FloodCase{"LedgeOf80IsOutOfAJumpsReach", 80, 0, false},
                      FloodCase{"GapOf150IsJumpedAcross", 0, 150, true},
                      FloodCase{"GapOf250IsTooWide", 0, 250, false}),
    [](const ::testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.name); });

struct DoorCase {
    const char* name;
    glm::vec3 buttonFrom, buttonTo;  // the button's box
    bool throughRelays;              // the button fires a relay that fires a delay that opens the door
    bool roomReached;                // the room behind the door
};

class FloorFloodDoors : public ::testing::TestWithParam<DoorCase> {};

// A wall across x at 600 parts the start's side from a room beyond; its
// doorway holds a door named "gate", which only a fire opens.
TEST_P(FloorFloodDoors, OpenOnlyWhenTheirButtonIsReached) {
    const DoorCase& c = GetParam();
    Scene scene = ground();
    scene.addBox({600, 0, -600}, {616, 200, -240});
    scene.addBox({600, 0, -160}, {616, 200, 200});
    scene.addBox({600, 120, -240}, {616, 200, -160});
    const int door = scene.addMovingBox({600, 0, -240}, {616, 120, -160});
    const int button = scene.addMovingBox(c.buttonFrom, c.buttonTo);
    const std::string fired = c.throughRelays ? "relayed" : "gate";
    scene.entities = "{\n\"classname\" \"worldspawn\"\n}\n"
                     "{\n\"classname\" \"func_door\"\n\"angle\" \"-1\"\n\"targetname\" \"gate\"\n\"model\" \"*" +
                     std::to_string(door) +
                     "\"\n}\n"
                     "{\n\"classname\" \"func_button\"\n\"target\" \"" + fired + "\"\n\"model\" \"*" +
                     std::to_string(button) +
                     "\"\n}\n"
                     "{\n\"classname\" \"target_relay\"\n\"targetname\" \"relayed\"\n\"target\" \"delayed\"\n}\n"
                     "{\n\"classname\" \"target_delay\"\n\"targetname\" \"delayed\"\n\"target\" \"gate\"\n}\n";
    BoxSearch box(scene);
    ASSERT_EQ(box.world.movers.movers.size(), 2u);
    searchFromEye(box.search, filePointOf(glm::vec3(startX, eyeHeight, startZ)));
    fillReachGrid(box.search, true);
    EXPECT_TRUE(reachable(box.search, glm::vec3(500.0f, eyeHeight, startZ), 0.0f));
    EXPECT_EQ(reachable(box.search, glm::vec3(1000.0f, eyeHeight, startZ), 0.0f), c.roomReached);
    // The flood leaves the world's collision as the game has it: every mover out of it.
    EXPECT_FALSE(boxHitsWorld(box.world.rules.collisionWorld, glm::vec3(608, 60, -200), glm::vec3(2)));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FloorFloodDoors,
    ::testing::Values(DoorCase{"ButtonOnTheStartsSideOpensIt", {300, 40, -590}, {316, 60, -580}, false, true},
                      DoorCase{"ButtonFiringThroughARelayAndADelayOpensIt", {300, 40, -590}, {316, 60, -580}, true,
                               true},
                      DoorCase{"ButtonInTheRoomLeavesItShut", {1000, 40, -590}, {1016, 60, -580}, false, false},
                      DoorCase{"ButtonJustBehindTheWallLeavesItShut", {630, 40, -400}, {640, 60, -380}, false, false},
                      DoorCase{"ButtonOutOfReachOverheadLeavesItShut", {300, 170, -590}, {316, 190, -580}, false,
                               false}),
    [](const ::testing::TestParamInfo<DoorCase>& info) { return std::string(info.param.name); });

// A ledge 128 high from x 600 on, too high for a jump; a lift beside it,
// built with its top flush with the ledge, rests lowered by its height less
// its lip, its top 8 above the ground.
TEST(FloorFloodLifts, RidingALiftUpReachesTheLedge) {
    for (const bool lift : {true, false}) {
        Scene scene = ground();
        scene.addBox({600, 0, -600}, {3000, 128, 200});
        const int model = scene.addMovingBox({520, 0, -240}, {600, 128, -160});
        scene.entities = std::string("{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"") +
                         (lift ? "func_plat" : "func_door\"\n\"targetname\" \"never") + "\"\n\"model\" \"*" +
                         std::to_string(model) + "\"\n}\n";
        BoxSearch box(scene);
        ASSERT_EQ(box.world.movers.movers.size(), 1u);
        searchFromEye(box.search, filePointOf(glm::vec3(startX, eyeHeight, startZ)));
        fillReachGrid(box.search, true);
        // A door no fire opens stands as built, a block the ledge's height: no way up.
        const int64_t onLift = cellOf(box.search.grid, 560.0f, -200.0f);
        ASSERT_GE(onLift, 0);
        const auto floors = box.search.grid.floors.find(onLift);
        EXPECT_EQ(floors != box.search.grid.floors.end() && !floors->second.empty() &&
                      std::fabs(floors->second[0] - 8.0f) < sameFloor,
                  lift)
            << lift;
        EXPECT_EQ(reachable(box.search, glm::vec3(1000.0f, 128.0f + eyeHeight, startZ), 128.0f), lift) << lift;
    }
}

// A gap from x 300 to 700, too wide to jump, with no floor below; a train
// whose top is flush with the ground shuttles across it between two corners.
TEST(FloorFloodTrains, RidingATrainAcrossAGapReachesTheFarSide) {
    for (const bool train : {true, false}) {
        Scene scene;
        scene.models.push_back(BspModel{});
        scene.addBox({-1000, -16, -600}, {300, 0, 200});
        scene.addBox({700, -16, -600}, {3000, 0, 200});
        // Built round its origin, as a train's model is; it stands where its corner is.
        const int model = scene.addMovingBox({-40, -16, -40}, {40, 0, 40});
        scene.entities = "{\n\"classname\" \"worldspawn\"\n}\n";
        if (train)
            scene.entities += "{\n\"classname\" \"func_train\"\n\"target\" \"near\"\n\"model\" \"*" +
                              std::to_string(model) +
                              "\"\n}\n"
                              "{\n\"classname\" \"path_corner\"\n\"targetname\" \"near\"\n\"target\" \"far\"\n\"origin\" \"" +
                              Scene::origin({340, 0, -200}) +
                              "\"\n}\n"
                              "{\n\"classname\" \"path_corner\"\n\"targetname\" \"far\"\n\"target\" \"near\"\n\"origin\" \"" +
                              Scene::origin({660, 0, -200}) + "\"\n}\n";
        BoxSearch box(scene);
        ASSERT_EQ(box.world.movers.movers.size(), train ? 1u : 0u);
        searchFromEye(box.search, filePointOf(glm::vec3(startX, eyeHeight, startZ)));
        fillReachGrid(box.search, true);
        EXPECT_EQ(reachable(box.search, glm::vec3(1000.0f, eyeHeight, startZ), 0.0f), train) << train;
    }
}

struct StartCase {
    const char* name;
    int firstAngle;    // the loader's own spawn's; the other's faces away (180)
    float pitAhead;    // a lava pit this far along +x from the first spawn's eye, 40 long
    bool drop;         // the pit's box far down a hole in the ground there, not on it
    int expectedFirst;  // -1: the loader's own, else the entity index of the other
};

class StartsFacingHazards : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartsFacingHazards, ComeAfterThoseThatDoNot) {
    const StartCase& c = GetParam();
    Scene scene = ground();
    // Spawns at the file's (0, 0) and (0, 300), their eyes 40 above the
    // ground, at the game's (10, 40, -30) and (10, 40, -330).
    const float pitNear = 10 + c.pitAhead, pitFar = 50 + c.pitAhead;
    if (c.drop) {
        scene = Scene{};
        scene.models.push_back(BspModel{});
        scene.addBox({-1000, -16, -600}, {pitNear, 0, 200});
        scene.addBox({pitFar, -16, -600}, {3000, 0, 200});
    }
    const int pit = c.drop ? scene.addModel({pitNear, -600, -70}, {pitFar, -500, 10})
                           : scene.addModel({pitNear, -8, -70}, {pitFar, 8, 10});
    scene.entities = "{\n\"classname\" \"worldspawn\"\n}\n"
                     "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"0 0 40\"\n\"angle\" \"" +
                     std::to_string(c.firstAngle) +
                     "\"\n}\n"
                     "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"0 300 40\"\n\"angle\" \"180\"\n}\n"
                     "{\n\"classname\" \"trigger_hurt\"\n\"model\" \"*" +
                     std::to_string(pit) + "\"\n}\n";
    BoxSearch box(scene);
    ASSERT_EQ(box.world.rules.triggers.hazards.size(), 1u);
    const std::vector<StartChoice> starts = playableStarts(box.search, parseEntities(box.level.entities));
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].entity, c.expectedFirst);
    EXPECT_TRUE(starts[0].floorUnder);
    EXPECT_FALSE(starts[0].hazardAhead);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, StartsFacingHazards,
    ::testing::Values(StartCase{"PitAheadPrefersTheOther", 0, 150, false, 2},
                      StartCase{"DropIntoAPitAheadPrefersTheOther", 0, 150, true, 2},
                      StartCase{"PitBehindKeepsTheLoadersOwn", 180, 150, false, -1},
                      StartCase{"PitBeyond200KeepsTheLoadersOwn", 0, 250, false, -1}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
