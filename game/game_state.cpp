#include "game/game_state.h"

#include <glm/gtc/matrix_transform.hpp>

#include "assets/level.h"
#include "assets/frame_turn.h"
#include "game/start_places.h"
#include "game/world.h"

// The start sits 10 units east and 30 units south of the file's point, at its height.
glm::vec3 playerStartPosition(const int32_t levelStart[3]) {
    const glm::vec3 file(static_cast<float>(levelStart[0]), static_cast<float>(levelStart[1]),
                         static_cast<float>(levelStart[2]));
    return gamePointOf(file) + glm::vec3(10.0f, 0.0f, -30.0f);
}

void useLevel(World& world, const Level& level) {
    buildCollisionWorld(world, level);
    world.rules.triggers = readLevelTriggers(level);
    world.movers = makeMovers(level);
    for (int i = 0; i < 3; ++i) world.rules.levelStart[i] = level.playerStart[i];
}

// Shared by world assembly and the restart, so both place the player alike;
// a world that took no level starts at the file's origin.
void placePlayerAtStart(World& world) {
    const glm::vec3 start = playerStartPosition(world.rules.levelStart);
    Player& player = world.player;
    player.x = start.x;
    player.y = start.y;
    player.z = start.z;
    player.airborne = false;
    player.fallSpeed = player.flightX = player.flightZ = 0.0f;
}

// Shared by world assembly and the restart, so both place the enemies alike.
void placeEnemiesAtStart(World& world) {
    Enemy* enemies = world.enemies;
    for (int i = 0; i < enemyTotal; ++i) {
        const EnemyStart& start = world.rules.activeStartPlaces.enemies[i];
        enemies[i].x = start.x;
        enemies[i].y = start.y;
        enemies[i].z = start.z;
        enemies[i].heading = start.heading;
        enemies[i].skipCount = 0;
        enemies[i].killed = false;
    }
}

// Keeps each enemy's model index so a reset game still collides with its box.
void resetGameRecords(World& world) {
    world.player = Player{};
    for (Enemy& enemy : world.enemies) {
        const int32_t model = enemy.model;
        enemy = Enemy{};
        enemy.model = model;
    }
    world.rules.activeStartPlaces = literalStartPlaces();
    placeEnemiesAtStart(world);
    for (Bomb& bomb : world.bombs) bomb = Bomb{};
    world.game = GameState{};
}
