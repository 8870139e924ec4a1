// libFuzzer target for the level parse: any bytes as a BSP file. A parse that
// succeeds is handed to the code the game hands it to: the collision world
// is built and asked, the renderer's face arrays and batches are filled (the
// GL-free halves), and the visibility reader reads the same bytes and is
// walked the way the scene pass walks it. A range check any of them forgot
// shows up as an out-of-bounds read, and a collision world that answers
// otherwise than the plain walk over the level's triangles traps.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "assets/brush_entities.h"
#include "assets/frame_turn.h"
#include "assets/level.h"
#include "assets/level_look.h"
#include "assets/level_visibility.h"
#include "fuzz/log_sink.h"
#include "game/collision.h"
#include "game/game_state.h"
#include "game/level_triggers.h"
#include "game/movers.h"
#include "game/world.h"
#include "render/buffers.h"

namespace {

// The eye's leaf at a few of the level's own points, and what its cluster sees.
void walkVisibility(const LevelVisibility& visibility, const Level& level) {
    volatile uint32_t sink = 0;
    const size_t points = std::min<size_t>(level.vertices.size(), 64);
    for (size_t i = 0; i < points; ++i) {
        const float* at = level.vertices[i].position;
        const int32_t leaf = leafAt(visibility, glm::vec3(at[0], at[1], at[2]));
        if (leaf < 0) continue;
        const int32_t cluster = visibility.leafs[size_t(leaf)].cluster;
        if (cluster < 0) continue;
        for (const LevelVisibility::Leaf& other : visibility.leafs) {
            if (other.cluster >= 0 && !clusterSees(visibility, cluster, other.cluster)) continue;
            for (int32_t f = other.firstLeafFace; f < other.firstLeafFace + other.leafFaceCount; ++f)
                sink = sink + uint32_t(visibility.leafFaces[size_t(f)]);
        }
    }
}

// Boxes about the level's first vertices, the size of a player's and of a blast's.
void askCollision(const CollisionWorld& world, const Level& level) {
    const size_t points = std::min<size_t>(level.vertices.size(), 16);
    for (size_t i = 0; i < points; ++i) {
        const glm::vec3 centre = gamePointOf(level.vertices[i].position);
        for (const glm::vec3 half : {glm::vec3(12.0f, 0.5f, 12.0f), glm::vec3(100.0f)}) {
            if (boxHitsWorld(world, centre, half) != boxHitsLevelReference(level, centre, half)) __builtin_trap();
        }
        // The floor under the point as the player's rules look for it; a height outside the column traps.
        const FloorColumn column{{centre.x, centre.z, 4.0f, 4.0f}, centre.y + 18.0f, centre.y - 160.0f};
        const FloorProbe probe = probeFloor(world, column);
        if (probe.found && !(probe.height >= centre.y - 160.0f && probe.height <= centre.y + 18.0f)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzLogSink.str("");
    LevelVisibility visibility;
    readLevelVisibility(data, size, visibility);
    Level level;
    parseLevel(data, size, "maps\\fuzz.bsp", level);
    if (level.failed) return 0;
    // The brush entities join the world's faces as the game's load does, before anyone walks them.
    placeBrushEntities(level);

    askCollision(makeCollisionWorld(level), level);
    // The movers made as the game makes them, every name fired and a few
    // steps run, with the body walking where they move.
    World world;
    useLevel(world, level);
    world.rules.movement = PlayerMovement::mapMovement;
    const std::vector<std::string> names = world.movers.names;
    for (const std::string& name : names) fireMovers(world.movers, name);
    for (int i = 0; i < 8; ++i) stepMovers(world, 0.1);
    // The jump pads and teleporters the game reads after the level's log.
    const LevelTriggers triggers = readLevelTriggers(level);
    volatile size_t count = triggers.jumpPads.size() + triggers.teleporters.size();
    (void)count;
    // How an installed map asks to be seen, and its stages moved as a frame moves them.
    const LevelLook look = readLevelLook(level.entities);
    volatile float moved = look.viewDistance;
    for (const SurfaceStage& stage : look.stages) {
        moved = moved + stageMoveAt(stage.moves, 12.5).m[2] + stageMoveAt(stage.glowMoves, 3.25).turb[1];
        count = stageFrameAt(stage, 7.75);
    }
    (void)moved;

    std::vector<FaceArrays> table;
    fillFaceArrays(level, table);
    // No textures made: every face batched as with texture name 0.
    LevelBatch batch;
    fillLevelBatch(level, LevelTextures{}, table, batch);
    volatile size_t bytes = levelBufferLayoutOf(batch).total;
    (void)bytes;

    walkVisibility(visibility, level);
    return 0;
}
