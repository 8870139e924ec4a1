/*
 * Provides the places where enemies and items start, from the built-in tables or from a level's
 * entity text, and puts them into the world. Both sources fill the same StartPlaces, which
 * useStartPlaces then stores in the rules and spreads over the item table. Enemies are not moved
 * here; their places are only stored.
 */
#include "game/start_places.h"

#include <cmath>
#include <cstdlib>

#include "assets/entities.h"
#include "game/world.h"

StartPlaces literalStartPlaces() {
    StartPlaces places{};
    for (int i = 0; i < enemyTotal; ++i) places.enemies[i] = enemyStarts[i];
    for (int i = 0; i < itemPlaceTotal; ++i)
        places.itemPlaces[i] = glm::vec3(startItems[i].x, startItems[i].y, startItems[i].z);
    return places;
}

float headingOfEntityAngle(double angle) {
    // atof can yield infinity or NaN from a level's text, and fmod would pass NaN on.
    if (!std::isfinite(angle)) return 0.0f;
    // Entity angles run the other way round from headings and start a quarter turn apart: 0
    // becomes 90, 90 becomes 0, and 180 becomes -90, which the next line lifts to 270.
    double heading = std::fmod(90.0 - std::round(angle), 360.0);
    if (heading < 0.0) heading += 360.0;
    return float(heading);
}

bool readStartPlaces(const std::string& entities, StartPlaces& places) {
    // Filled apart from the caller's places, which stay untouched when the text has too few
    // enemies or items. Surplus ones are ignored.
    StartPlaces read{};
    int enemyCount = 0, itemCount = 0;
    for (const LevelEntity& entity : parseEntities(entities)) {
        const std::string* name = entityField(entity, "classname");
        const std::string* origin = entityField(entity, "origin");
        if (!name || !origin) continue;
        double point[3];
        readEntityVector(*origin, point);
        if (*name == "quendorax_enemy" && enemyCount < enemyTotal) {
            const std::string* angle = entityField(entity, "angle");
            const glm::vec3 at = gamePointOf(glm::vec3(point[0], point[1], point[2]));
            read.enemies[enemyCount++] = {at.x, at.y, at.z, headingOfEntityAngle(angle ? std::atof(angle->c_str()) : 0.0)};
        } else if (*name == "quendorax_item" && itemCount < itemPlaceTotal) {
            read.itemPlaces[itemCount++] = gamePointOf(glm::vec3(point[0], point[1], point[2]));
        }
    }
    if (enemyCount < enemyTotal || itemCount < itemPlaceTotal) return false;
    places = read;
    return true;
}

bool readStartHeading(const std::string& entities, float& heading) {
    const std::vector<LevelEntity> parsed = parseEntities(entities);
    const LevelEntity* spawn = firstEntityOfClass(parsed, "info_player_deathmatch");
    if (!spawn) spawn = firstEntityOfClass(parsed, "info_player_start");
    if (!spawn || !entityField(*spawn, "origin")) return false;
    const std::string* angle = entityField(*spawn, "angle");
    // A missing angle counts as 0, which gives heading 90.
    heading = headingOfEntityAngle(angle ? std::atof(angle->c_str()) : 0.0);
    return true;
}

void useStartPlaces(World& world, const StartPlaces& places) {
    world.rules.activeStartPlaces = places;
    GameState& game = world.game;
    for (int i = 0; i < itemTotal; ++i) {
        // Items beyond the last place start over at the first: with four places, item 5 would take
        // place 1.
        const glm::vec3& at = places.itemPlaces[i % itemPlaceTotal];
        game.items[i].x = at.x;
        game.items[i].y = at.y;
        game.items[i].z = at.z;
    }
    // itemIndex is left alone, so this position fits a game standing at its first item.
    game.itemPos = places.itemPlaces[0];
}
