/*
 * Chooses which of a map's entities count as places and starts, and writes the places found back
 * into the map's entity text. levelWithPlaces ties it together: the old text is cleaned of
 * entities from an earlier run, the chosen start is moved forward, and new enemy and item entities
 * are handed over with it. The class tests and spawnEye serve the search that picks those places.
 */
#include "tools/lib/place_entities.h"

#include <cmath>
#include <sstream>
#include <utility>

#include "assets/frame_turn.h"
#include "game/game_state.h"
#include "tools/lib/bsp_writer.h"
#include "tools/lib/map_places.h"

namespace {

// The entity text without any entity of ours an earlier tool left in it,
// and with the entity `startFirst` (when given) moved right after the first
// entity (the world's) under the loader's start class, so that the level
// loader takes it as the start.
std::string entitiesForInstall(const std::string& text, int startFirst) {
    std::vector<LevelEntity> entities = parseEntities(text);
    bool ours = false;
    for (const LevelEntity& entity : entities) {
        const std::string* name = entityField(entity, "classname");
        ours = ours || (name && name->rfind("quendorax_", 0) == 0);
    }
    // With nothing to remove or move, the text goes back exactly as it came, not rewritten from
    // its parsed fields.
    if (!ours && startFirst < 0) return text;
    std::vector<size_t> order;
    if (startFirst >= 0 && size_t(startFirst) < entities.size()) {
        order.push_back(size_t(startFirst));
        // The chosen spawn takes the class the loader looks for, so a team spawn can serve as the
        // start. Without such a class in the map it keeps its own.
        const char* kind = startClass(entities);
        for (auto& [key, value] : entities[size_t(startFirst)].fields)
            if (key == "classname" && kind) value = kind;
    }
    for (size_t i = 0; i < entities.size(); ++i)
        if (int(i) != startFirst) order.push_back(i);
    // Entity 5 chosen gives the order 5, 0, 1, and the swap makes it 0, 5, 1, so the world stays
    // first. If entity 0 itself is chosen, nothing is swapped.
    if (order.size() > 1 && int(order[0]) == startFirst && order[1] == 0) std::swap(order[0], order[1]);
    std::string kept;
    for (size_t i : order) {
        const LevelEntity& entity = entities[i];
        const std::string* name = entityField(entity, "classname");
        if (name && name->rfind("quendorax_", 0) == 0) continue;
        kept += "{\n";
        for (const auto& [key, value] : entity.fields) kept += "\"" + key + "\" \"" + value + "\"\n";
        kept += "}\n";
    }
    return kept;
}

std::string number(float value) {
    std::ostringstream text;
    // Rounds to the nearest whole unit, halves away from zero; going through an integer also turns
    // -0.4 into "0" rather than "-0".
    text << std::lround(value);
    return text.str();
}

}  // namespace

bool candidateClass(const std::string& name) {
    for (const char* prefix : {"info_player_", "team_CTF_", "item_", "weapon_", "ammo_", "holdable_"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

const char* startClass(const std::vector<LevelEntity>& entities) {
    // The class is the outer loop, so a deathmatch spawn wins even when a plain start comes
    // earlier in the map. Spawns without an origin are passed over.
    for (const char* kind : {"info_player_deathmatch", "info_player_start"})
        for (const LevelEntity& entity : entities) {
            const std::string* name = entityField(entity, "classname");
            if (name && *name == kind && entityField(entity, "origin")) return kind;
        }
    return nullptr;
}

bool teamSpawnClass(const std::string& name) {
    auto endsWith = [&](const std::string& end) {
        // Asking for a longer name keeps the subtraction from wrapping below zero.
        return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    // "team_CTF_redplayer" and "team_CTF_bluespawn" pass, while "team_CTF_redflag" does not.
    return name.rfind("team_CTF_", 0) == 0 && (endsWith("player") || endsWith("spawn"));
}

glm::vec3 spawnEye(const std::string& origin) {
    int32_t start[3];
    readEntityPoint(origin, start);
    // Goes through the game's own start placement and back to the file's frame, so the search
    // looks from where the player will stand.
    return filePointOf(playerStartPosition(start));
}

bool placesChangeLevel(const MapPlaces& places) {
    // A chosen start is reason enough by itself, even if the places fell short.
    return placesComplete(places) || places.startEntity >= 0;
}

std::string placesEntityText(const MapPlaces& places) {
    auto origin = [](const glm::vec3& p) { return number(p.x) + " " + number(p.y) + " " + number(p.z); };
    std::string text;
    for (int i = 0; i < places.enemiesFound; ++i)
        text += "{\n\"classname\" \"quendorax_enemy\"\n\"origin\" \"" + origin(places.enemyOrigins[i]) +
                "\"\n\"angle\" \"" + std::to_string(places.enemyAngles[i]) + "\"\n}\n";
    for (int i = 0; i < places.itemPlacesFound; ++i)
        text += "{\n\"classname\" \"quendorax_item\"\n\"origin\" \"" + origin(places.itemOrigins[i]) + "\"\n}\n";
    return text;
}

std::string levelWithPlaces(const std::string& bsp, const Level& level, const MapPlaces& places) {
    // An incomplete set of places is left out entirely, but the start is still moved.
    return withEntityLump(bsp, entitiesForInstall(level.entities, places.startEntity),
                          placesComplete(places) ? placesEntityText(places) : "");
}
