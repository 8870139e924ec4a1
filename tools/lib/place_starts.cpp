#include "tools/lib/place_starts.h"

#include <algorithm>

#include "assets/frame_turn.h"
#include "game/player_floor.h"
#include "tools/lib/place_entities.h"
#include "tools/lib/place_search.h"

namespace {

// A first view this deep shows the map, not a wall.
constexpr float goodFirstView = 600.0f;

// How far the first view from an eye reaches before a wall, counted up to
// goodFirstView, so that every start that looks far enough ranks the same.
float firstViewDepth(const Search& search, const glm::vec3& eye) {
    const RayHit hit = castRay(search.rays, eye, glm::vec3(1.0f, 0.0f, 0.0f), goodFirstView);
    return hit.face < 0 ? goodFirstView : std::min(hit.distance, goodFirstView);
}

}  // namespace

std::vector<StartChoice> playableStarts(const Search& search, const std::vector<LevelEntity>& entities) {
    const char* kind = startClass(entities);
    if (!kind) return {StartChoice{-1, search.eye}};
    std::vector<StartChoice> starts;
    bool loaders = true;
    glm::vec3 loaderEye = search.eye;
    for (bool team : {false, true})
        for (size_t i = 0; i < entities.size(); ++i) {
            const std::string* name = entityField(entities[i], "classname");
            const std::string* origin = entityField(entities[i], "origin");
            if (!name || !origin || (team ? !teamSpawnClass(*name) : *name != kind)) continue;
            const glm::vec3 eye = spawnEye(*origin);
            const glm::vec3 at = gamePointOf(eye);
            if (loaders) loaderEye = eye;
            if (inOpenSpace(search.space, eye) && playerFits(search, at.x, at.z, eye.z))
                starts.push_back(StartChoice{loaders ? -1 : int(i), eye});
            loaders = false;
        }
    if (starts.empty()) starts.push_back(StartChoice{-1, loaderEye});
    // A start over no floor (above deep water, say) would be walked at one
    // height, so starts with a floor under them come first. The game starts
    // every level looking the same way (along the file's +x): among those, a
    // start whose first view is a wall a step ahead comes after those that
    // look into the map.
    for (StartChoice& start : starts) {
        start.viewDepth = firstViewDepth(search, start.eye);
        const LevelRules& rules = search.world.rules;
        start.floorUnder = eyeHeightAboveFloor(rules.collisionWorld, rules.playerBox, gamePointOf(start.eye)) > 0.0f;
    }
    std::stable_sort(starts.begin(), starts.end(), [](const StartChoice& a, const StartChoice& b) {
        if (a.floorUnder != b.floorUnder) return a.floorUnder;
        return a.viewDepth > b.viewDepth;
    });
    return starts;
}
