#pragma once
// What the renderer makes of one loaded level, for as long as that level is
// loaded: its textures, its face arrays and batches with their buffers, and
// the batches' visibility tables. Made by makeLevelGpu and released by
// releaseLevelGpu, a pair; the loaded level (assets/loaded_level.h) holds no
// GL name. What a frame works out of it (which batches it sees, in which
// order) is the scene's (LevelCulling, kept in SceneState).

#include <cstdint>
#include <vector>

#include "assets/level_textures.h"
#include "assets/loaded_level.h"
#include "culling/frustum.h"
#include "game/movers.h"
#include "render/buffers.h"

struct LevelGpu {
    // The pictures, lightmaps, sky and stage textures.
    LevelTextures textures;
    // One entry per face of the world model's range (see fillFaceArrays):
    // the client-memory path draws from them.
    std::vector<FaceArrays> faceArrays;
    // The batches the level is drawn by; their arrays live only in the
    // buffers below once uploaded.
    std::vector<LevelRun> runs;
    // Their bounds, side by side for the culling and the ordering.
    std::vector<Box> runBounds;
    // The faces of the batches, batch after batch (index - firstFace): the
    // client-memory path draws the same batches face by face.
    std::vector<int32_t> runFaces;
    // What the scene pass keeps of the level's visibility data: the batch of
    // each drawn face (index - firstFace, -1 for none) and the batches
    // holding a face no leaf holds (always drawn), as are those of moving
    // brush models: the leaves that hold them at rest say nothing once they move.
    std::vector<int32_t> faceBatch;
    std::vector<uint8_t> runAlwaysSeen;
    // The batches of moving brush models, and one more than the highest
    // such model (1 when none moves).
    std::vector<int32_t> movingRuns;
    int32_t brushModelCount = 1;
    // The static buffers: the five arrays back to back, and the indices.
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    LevelBufferLayout layout;
    // On: the level is drawn from vertexBuffer by runs; off: face by face
    // from client memory. Both give the same picture.
    bool drawFromBuffer = true;
    // Off in a record just made: the scene's culling is sized for another
    // level (or none) until it sees this one and turns it on.
    bool cullingFitted = false;
};

// Uploads the textures, then builds the face arrays, the batches with their
// buffers and the visibility tables of a loaded level; needs the current
// context and the picture library. A failed level gives an empty record.
LevelGpu makeLevelGpu(const LoadedLevel& loaded);

// Deletes the record's textures, then its buffers, and leaves it empty;
// releasing twice is harmless.
void releaseLevelGpu(LevelGpu& gpu);

// One frame's culling of the level's batches, sized for the level it was
// last worked out for, so a frame allocates nothing.
struct LevelCulling {
    // Per batch of the level: whether a cluster seen from the eye's cluster
    // holds it, and the cluster it was worked out for (-2 none yet).
    std::vector<uint8_t> runSeen;
    int32_t seenCluster = -2;
    // The order of the frame's visible batches, and how many of it the
    // last frame drew (the bench reads it).
    std::vector<int32_t> runOrder;
    int32_t plannedRuns = 0;
    // Where each brush model is this frame (the identity for the static
    // world and a model no mover has moved), and each batch's bounds there:
    // those of the static world never change.
    std::vector<glm::mat4> modelMatrices;
    std::vector<Box> runBounds;
};

// The face arrays, batches, buffers and visibility tables alone, batched by
// the record's textures as they stand, and their release (the textures
// kept): what a change to the level's records (its textures' flags, its
// faces' effects) makes anew. Needs the current context.
void makeLevelBuffers(LevelGpu& gpu, const LoadedLevel& loaded);
void releaseLevelBuffers(LevelGpu& gpu);

// Sizes the culling for `gpu` when it was sized for another record (every
// batch seen, no cluster yet, every model at rest), once per record.
void fitLevelCulling(LevelCulling& culling, LevelGpu& gpu);

// Takes each moving brush model's matrix from its mover and moves its
// batches' bounds there; a mover naming a model the level does not move is
// passed over. Nothing for a level without moving models. No GL, no allocation.
void placeMovingBatches(LevelCulling& culling, const LevelGpu& gpu, const Movers& movers);

// Marks in culling.runSeen the batches of every face in a leaf that `cluster`
// may see (or in a leaf of no cluster), and those always seen; every batch
// for a cluster below 0 or without visibility data. No GL, no allocation.
void markBatchesSeenFrom(LevelCulling& culling, const LevelGpu& gpu, const LoadedLevel& loaded, int32_t cluster);
