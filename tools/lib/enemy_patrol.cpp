#include "tools/lib/enemy_patrol.h"

#include <algorithm>
#include <cmath>

#include "assets/frame_turn.h"
#include "game/collision.h"
#include "game/enemies.h"
#include "game/start_places.h"
#include "tools/lib/place_search.h"

namespace {

// A patrol: walked until its third turn, then it repeats; a first leg and a
// whole line long enough to be a walk, not a turn on the spot.
constexpr int patrolUpdates = 1500;
constexpr float shortestFirstLeg = 60.0f;
constexpr float shortestPatrol = 150.0f;
// On its patrol an enemy's floor may step by this much.
constexpr float patrolFloorStep = 24.0f;

// Walks one enemy from `at` with `heading` through the game's own enemy
// step, as if it were the only one, and measures its line. Zero when it
// leaves open space or its floor on the way, or turns back at once.
float patrolLength(Search& search, const glm::vec3& at, float heading, float floorZ) {
    Enemy& enemy = search.world.enemies[0];
    enemy = Enemy{};
    enemy.model = 0;
    search.world.rules.enemyBoxes[enemy.model] = boxOf(search.enemyModel);
    enemy.x = at.x;
    enemy.y = at.y;
    enemy.z = at.z;
    enemy.heading = heading;
    const glm::vec3 direction(std::sin(glm::radians(heading)), 0.0f, -std::cos(glm::radians(heading)));
    float lowest = 0.0f, highest = 0.0f, firstLeg = -1.0f;
    int turns = 0;
    for (int update = 0; update < patrolUpdates && turns < 3; ++update) {
        const float before = enemy.heading;
        walkEnemies(search.world, true);
        const glm::vec3 now(enemy.x, enemy.y, enemy.z);
        const float along = glm::dot(now - at, direction);
        lowest = std::min(lowest, along);
        highest = std::max(highest, along);
        if (enemy.heading != before && ++turns == 1) firstLeg = along;
        if (update % 3 != 0) continue;
        float stepFloor = 0.0f;
        const glm::vec3 file = filePointOf(now);
        if (!inOpenSpace(search.space, file) ||
            !floorBelow(search.rays, file, enemyHeightAboveFloor + patrolFloorStep, stepFloor) ||
            std::fabs(stepFloor - floorZ) > patrolFloorStep)
            return 0.0f;
    }
    if (turns < 2 || firstLeg < shortestFirstLeg || highest - lowest < shortestPatrol) return 0.0f;
    return highest - lowest;
}

}  // namespace

bool enemyFits(const Search& search, const glm::vec3& at) {
    const Model& model = search.enemyModel;
    const glm::vec3 centre(at.x + model.center[0], at.y + model.center[1], at.z + model.center[2]);
    return !boxHitsLevel(search.world, centre, glm::vec3(model.halfSize[0], model.halfSize[1], model.halfSize[2]));
}

PatrolLine longestPatrol(Search& search, const glm::vec3& file) {
    const glm::vec3 at = gamePointOf(file);
    const float floorZ = file.z - enemyHeightAboveFloor;
    PatrolLine best;
    for (int angle = 0; angle < 360; angle += 45) {
        const float length = patrolLength(search, at, headingOfEntityAngle(angle), floorZ);
        if (length > best.length) best = PatrolLine{angle, length};
    }
    return best;
}
