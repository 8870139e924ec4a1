/*
 * Moves each enemy by testing its model's box one step ahead against the level; a hit blocks the
 * step and reverses the heading. The skipChecks and skipCount left in the enemy then let it walk
 * away untested in later updates.
 */
#include "game/enemies.h"

#include <algorithm>

#include "game/camera.h"
#include "game/collision.h"
#include "game/world.h"

namespace {
constexpr float stepLength = 3.0f;
constexpr int pauseUpdates = 5;
}  // namespace

// Looking ahead and turning ignore the freeze and the movement option, so a
// frozen enemy standing at a wall still turns on the spot.
void walkEnemies(World& world, bool enemyMovement) {
    const GameState& game = world.game;
    const int count = std::clamp(game.enemyCount, 0, enemyTotal);
    for (int e = 0; e < count; ++e) {
        Enemy& enemy = world.enemies[e];
        const float c = cosDegrees(enemy.heading);
        const float s = sinDegrees(enemy.heading);
        bool free = true;
        bool collided = false;
        if (!enemy.skipChecks) {
            const ModelBox& model = enemyBoxOf(world.rules, enemy.model);
            // Must match the step taken below; heading 0 leads towards -z.
            const glm::vec3 centre(model.centre.x + enemy.x + stepLength * s, model.centre.y + enemy.y,
                                   model.centre.z + enemy.z - stepLength * c);
            if (boxHitsLevel(world, centre, model.half)) {
                free = false;
                collided = true;
            }
        }
        if (!game.freezeActive && enemyMovement && free) {
            enemy.z = enemy.z - stepLength * c;
            enemy.x = enemy.x + stepLength * s;
        }
        // Counted down before a hit sets it to 5, so the next five updates go unchecked, up to 15
        // units of walking.
        if (enemy.skipCount > 0) enemy.skipCount -= 1;
        if (enemy.skipCount == 0) enemy.skipChecks = false;
        if (collided) {
            enemy.skipChecks = true;
            // Drops any fraction: 270.5 becomes 450 % 360 = 90.
            enemy.heading = static_cast<float>((static_cast<int>(enemy.heading) + 180) % 360);
            enemy.skipCount = pauseUpdates;
        }
    }
}
