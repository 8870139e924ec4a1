/*
 * Sets up the world a place search runs in and answers its basic questions: whether the player
 * fits at a point, and where the floor below it lies. prepareSearchWorld comes first;
 * searchFromEye then moves the search to a start and measures the eye's height there. Points cross
 * between the file's frame, with z up, and the game's, with y up.
 */
#include "tools/lib/place_search.h"

#include "assets/brush_entities.h"
#include "assets/frame_turn.h"
#include "game/game_state.h"
#include "game/player_fit.h"
#include "game/player_floor.h"

bool playerFits(const Search& search, float x, float z, float eyeHeight) {
    return playerFitsAt(search.world.rules.collisionWorld, search.world.rules.playerBox, x, eyeHeight, z) &&
           inOpenSpace(search.space, filePointOf(glm::vec3(x, eyeHeight, z)));
}

void standAt(World& world, float x, float z, float feet) {
    Player& player = world.player;
    // A fresh player carries nothing over from the spot tried before.
    player = Player{};
    player.x = x;
    player.y = feet + world.rules.eyeAboveFloor;
    player.z = z;
}

void prepareSearchWorld(const Level& parsed, const Model& playerModel, Level& level, World& world) {
    // Brush entities are placed on the copy before the world takes it up; `parsed` stays as read.
    level = parsed;
    placeBrushEntities(level);
    useLevel(world, level);
    world.rules.playerBox = boxOf(playerModel);
    world.game.enemyCount = 1;
    world.game.freezeActive = false;
}

void searchFromEye(Search& search, const glm::vec3& eye) {
    search.eye = eye;
    // With no floor in reach, the start's floor is estimated from the eye by a fixed drop.
    if (!floorBelow(search.rays, search.eye, floorReach, search.startFloor))
        search.startFloor = search.eye.z - (itemHeightAboveFloor - enemyHeightAboveFloor);
    // The player's floor rules take the eye's height above the start's floor.
    const glm::vec3 game = gamePointOf(search.eye);
    search.world.player = Player{};
    search.world.player.x = game.x;
    search.world.player.y = game.y;
    search.world.player.z = game.z;
    // Has to follow the lines above, since it measures from the world's player.
    measureStartFloor(search.world);
}

bool floorBelow(const LevelRays& rays, const glm::vec3& point, float reach, float& floorZ) {
    const RayHit hit = castRay(rays, point, glm::vec3(0.0f, 0.0f, -1.0f), reach);
    if (hit.face < 0) return false;
    // Meshes (models placed in the map, terrain, curved surfaces made into
    // meshes) carry no face normal: a mesh hit from above counts as floor.
    const bool mesh = glm::length(hit.normal) < 0.5f;
    // A normal with z of 0.7 leans about 45 degrees; steeper faces are not floor.
    if (!mesh && (hit.backFacing || hit.normal.z < 0.7f)) return false;
    // The ray points straight down, so its length is the height difference. `floorZ` is left alone
    // when no floor is found.
    floorZ = point.z - hit.distance;
    return true;
}

glm::vec3 startEyeInFile(const Level& level) {
    return filePointOf(playerStartPosition(level.playerStart));
}
