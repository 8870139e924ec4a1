#include "game/level_triggers.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "assets/entities.h"
#include "assets/frame_turn.h"
#include "game/start_places.h"

namespace {

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The brush model an entity names ("*N"), as a box of the game's frame.
bool modelBox(const Level& level, const LevelEntity& entity, Box& box) {
    const int64_t index = entityModelIndex(entity, level.models.size());
    if (index < 0) return false;
    const BspModel& bsp = level.models[size_t(index)];
    // The file's y runs along the game's -z, so its bounds swap ends there.
    const glm::vec3 a = gamePointOf(bsp.mins), b = gamePointOf(bsp.maxs);
    box.mins = glm::min(a, b);
    box.maxs = glm::max(a, b);
    return finite(box.mins) && finite(box.maxs);
}

// The first entity whose "targetname" is the trigger's "target".
const LevelEntity* targetOf(const std::vector<LevelEntity>& entities, const LevelEntity& trigger) {
    const std::string* target = entityField(trigger, "target");
    if (!target || target->empty()) return nullptr;
    for (const LevelEntity& entity : entities) {
        const std::string* name = entityField(entity, "targetname");
        if (name && *name == *target) return &entity;
    }
    return nullptr;
}

bool originOf(const LevelEntity& entity, glm::vec3& origin) {
    const std::string* text = entityField(entity, "origin");
    if (!text) return false;
    double point[3];
    readEntityVector(*text, point);
    origin = gamePointOf(glm::vec3(float(point[0]), float(point[1]), float(point[2])));
    return finite(origin);
}

// A destination's "angle", or the yaw of its "angles" ("pitch yaw roll").
double angleOf(const LevelEntity& entity) {
    if (const std::string* angle = entityField(entity, "angle")) return std::atof(angle->c_str());
    if (const std::string* angles = entityField(entity, "angles")) {
        double three[3];
        readEntityVector(*angles, three);
        return three[1];
    }
    return 0.0;
}

}  // namespace

// The time to rise h under gravity g is sqrt(2h / g), and the speed that
// does it g times that; the horizontal speed covers the line in that time.
bool jumpPadLaunch(const Box& padBox, const glm::vec3& target, glm::vec3& launch) {
    const glm::vec3 middle = boxCentre(padBox);
    const float height = target.y - middle.y;
    if (!(height > 0.0f) || !finite(target)) return false;
    const float time = std::sqrt(height / (0.5f * mapGravity));
    const glm::vec3 across(target.x - middle.x, 0.0f, target.z - middle.z);
    launch = across / time;
    launch.y = time * mapGravity;
    return finite(launch);
}

LevelTriggers readLevelTriggers(const Level& level) {
    LevelTriggers triggers;
    const std::vector<LevelEntity> entities = parseEntities(level.entities);
    for (const LevelEntity& entity : entities) {
        const std::string* name = entityField(entity, "classname");
        if (!name) continue;
        Box box;
        // A hurt that starts switched off (spawn flag 1) waits for a button the game does not have.
        if (*name == "trigger_hurt") {
            const std::string* flags = entityField(entity, "spawnflags");
            if (modelBox(level, entity, box) && !(flags && (std::atoi(flags->c_str()) & 1)))
                triggers.hazards.push_back(box);
            continue;
        }
        if (*name != "trigger_push" && *name != "trigger_teleport") continue;
        glm::vec3 target;
        const LevelEntity* targetEntity = targetOf(entities, entity);
        if (!modelBox(level, entity, box) || !targetEntity || !originOf(*targetEntity, target)) continue;
        if (*name == "trigger_push") {
            JumpPad pad{box, glm::vec3(0.0f)};
            if (jumpPadLaunch(box, target, pad.launch)) triggers.jumpPads.push_back(pad);
        } else {
            triggers.teleporters.push_back(Teleporter{box, target, headingOfEntityAngle(angleOf(*targetEntity))});
        }
    }
    return triggers;
}
