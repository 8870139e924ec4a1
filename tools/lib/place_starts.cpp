#include "tools/lib/place_starts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assets/frame_turn.h"
#include "game/player_floor.h"
#include "game/start_places.h"
#include "tools/lib/place_entities.h"
#include "tools/lib/place_search.h"

namespace {

// A first view this deep shows the map, not a wall.
constexpr float goodFirstView = 600.0f;

// The view ahead is looked under for a drop in pieces this long.
constexpr float hazardLookPiece = 8.0f;
// A floor this little above a hazard's top is in it: the pit's surface
// drawn a few units over the box that hurts.
constexpr float hazardUnderFloor = 8.0f;

// The way the game's heading looks, in the file's frame: the game's
// (sin h, 0, -cos h).
glm::vec3 viewAlong(float heading) {
    const float radians = glm::radians(heading);
    return filePointOf(glm::vec3(std::sin(radians), 0.0f, -std::cos(radians)));
}

// How far the first view from an eye reaches before a wall, counted up to
// `reach`.
float viewDepth(const Search& search, const glm::vec3& eye, const glm::vec3& along, float reach) {
    const RayHit hit = castRay(search.rays, eye, along, reach);
    return hit.face < 0 ? reach : std::min(hit.distance, reach);
}

bool boxesTouch(const Box& a, const Box& b) {
    return a.maxs.x >= b.mins.x && a.mins.x <= b.maxs.x && a.maxs.y >= b.mins.y && a.mins.y <= b.maxs.y &&
           a.maxs.z >= b.mins.z && a.mins.z <= b.maxs.z;
}

// The heading a spawn starts the player at: its "angle", as the game reads it.
float spawnHeading(const LevelEntity& spawn) {
    const std::string* angle = entityField(spawn, "angle");
    return headingOfEntityAngle(angle ? std::atof(angle->c_str()) : 0.0);
}

}  // namespace

bool hazardAheadOf(const Search& search, const glm::vec3& eye, float heading) {
    const LevelRules& rules = search.world.rules;
    if (rules.triggers.hazards.empty()) return false;
    const glm::vec3 along = viewAlong(heading);
    const float depth = viewDepth(search, eye, along, hazardLookAhead);
    // Below the level's lowest point lies the void a fall ends in.
    const float bottom = lowestPointOf(rules.collisionWorld) - fallLimit;
    const float half = hazardLookPiece * 0.5f;
    // The column under each piece of the view, from the eye down to what
    // the game's collision stands the player on there (a lift at rest
    // too), or to the void, touches a hazard or not.
    for (float ahead = 0.0f; ahead <= depth; ahead += hazardLookPiece) {
        const glm::vec3 point = gamePointOf(eye + along * ahead);
        const FloorProbe under = probeFloor(rules.collisionWorld, FloorColumn{{point.x, point.z, half, half}, point.y, bottom});
        const float low = (under.found ? under.height : bottom) - hazardUnderFloor;
        const Box column{glm::vec3(point.x - half, low, point.z - half),
                                glm::vec3(point.x + half, point.y, point.z + half)};
        for (const Box& hazard : rules.triggers.hazards)
            if (boxesTouch(column, hazard)) return true;
    }
    return false;
}

std::vector<StartChoice> playableStarts(const Search& search, const std::vector<LevelEntity>& entities) {
    const char* kind = startClass(entities);
    if (!kind) return {StartChoice{-1, search.eye}};
    std::vector<StartChoice> starts;
    bool loaders = true;
    glm::vec3 loaderEye = search.eye;
    float loaderHeading = headingOfEntityAngle(0.0);
    for (bool team : {false, true})
        for (size_t i = 0; i < entities.size(); ++i) {
            const std::string* name = entityField(entities[i], "classname");
            const std::string* origin = entityField(entities[i], "origin");
            if (!name || !origin || (team ? !teamSpawnClass(*name) : *name != kind)) continue;
            const glm::vec3 eye = spawnEye(*origin);
            const glm::vec3 at = gamePointOf(eye);
            if (loaders) {
                loaderEye = eye;
                loaderHeading = spawnHeading(entities[i]);
            }
            if (inOpenSpace(search.space, eye) && playerFits(search, at.x, at.z, eye.z))
                starts.push_back(StartChoice{loaders ? -1 : int(i), eye, spawnHeading(entities[i])});
            loaders = false;
        }
    if (starts.empty()) starts.push_back(StartChoice{-1, loaderEye, loaderHeading});
    // A start over no floor (above deep water, say) would be walked at one
    // height, so starts with a floor under them come first. The game starts
    // the player looking along the spawn's angle: among those, a start that
    // faces a lava pit or the void a short run ahead comes after those that
    // do not, and then one whose first view is a wall a step ahead after
    // those that look into the map.
    for (StartChoice& start : starts) {
        const glm::vec3 along = viewAlong(start.heading);
        start.viewDepth = viewDepth(search, start.eye, along, goodFirstView);
        start.hazardAhead = hazardAheadOf(search, start.eye, start.heading);
        const LevelRules& rules = search.world.rules;
        start.floorUnder = eyeHeightAboveFloor(rules.collisionWorld, rules.playerBox, gamePointOf(start.eye)) > 0.0f;
    }
    std::stable_sort(starts.begin(), starts.end(), [](const StartChoice& a, const StartChoice& b) {
        if (a.floorUnder != b.floorUnder) return a.floorUnder;
        if (a.hazardAhead != b.hazardAhead) return b.hazardAhead;
        return a.viewDepth > b.viewDepth;
    });
    return starts;
}
