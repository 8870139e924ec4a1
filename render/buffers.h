#pragma once
// The level's per-face vertex arrays and the character models' GPU buffers.
// The conversions and layouts are plain functions on records, so tests reach
// them without a GL context; only the upload steps touch GL.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/level.h"
#include "assets/level_visibility.h"
#include "assets/model.h"
#include "culling/frustum.h"
#include "game/game_state.h"

// One drawn world face in the renderer's frame (y up), ready for the attributes.
struct FaceArrays {
    std::vector<int32_t> indices;  // into this face's own vertices, three per triangle
    int32_t indexCount = 0;
    std::vector<float> positions;       // x, z, -y, 1 per vertex
    std::vector<float> colors;          // r, g, b per vertex, 128 = 1.0
    std::vector<float> normals;         // nx, nz, -ny, 1 per vertex
    std::vector<float> texCoords;       // 2 per vertex
    std::vector<float> lightmapCoords;  // 2 per vertex
};

// One entry per face of the world model's range, at (face index - firstFace);
// only polygons and meshes are filled, so the table has room for any level.
inline std::vector<FaceArrays> faceArrays;

// Whether a face of this type is drawn: polygons (1) and meshes (3).
inline bool isDrawnFace(const BspFace& face) { return face.type == 1 || face.type == 3; }

// The table for `level`: one entry per world face, polygons and meshes filled.
void fillFaceArrays(const Level& level, std::vector<FaceArrays>& table);

// The whole drawn level in one set of arrays, for one static buffer object:
// the faces' vertices back to back and the indices offset to match, grouped
// into batches. A batch holds the faces that share both textures and whose
// middle lies in the same cube of batchCellSize units, in face order, drawn
// by one call; its bounds let the scene pass skip it when it lies outside
// the view and draw the batches front to back. Batches come in the order of
// their first faces.
constexpr float batchCellSize = 512.0f;
struct LevelRun {
    uint32_t colorTexture = 0;
    uint32_t lightmapTexture = 0;
    int32_t firstIndex = 0;
    int32_t indexCount = 0;
    Bounds bounds;  // of the batch's vertices, in the renderer's frame (y up)
    int32_t firstFace = 0;  // its faces: faceCount entries of the faces list from here
    int32_t faceCount = 0;
    SurfaceDraw draw = SurfaceDraw::opaque;
};

// How a face is drawn, from its texture's flags (opaque for a texture index
// outside the table). Hidden faces are left out of the batch.
SurfaceDraw faceDraw(const Level& level, const BspFace& face);

// The level is drawn in three passes: the solid faces (opaque and cut out)
// first, so that the sky fills only what they leave, and what is seen
// through last, over both, without hiding anything behind it.
enum class LevelPass { solid, sky, seeThrough };
inline bool drawnInPass(SurfaceDraw draw, LevelPass pass) {
    switch (draw) {
    case SurfaceDraw::opaque:
    case SurfaceDraw::cutOut: return pass == LevelPass::solid;
    case SurfaceDraw::sky: return pass == LevelPass::sky;
    case SurfaceDraw::blend:
    case SurfaceDraw::add:
    case SurfaceDraw::multiply: return pass == LevelPass::seeThrough;
    case SurfaceDraw::hidden: return false;
    }
    return false;
}

// Which of a frame's planned batches (nearest first) a pass draws at its
// `step`: the see-through pass goes from the farthest to the nearest, so a
// surface mixed over another mixes over what lies behind it; the others go
// nearest first, so the depth test rejects what they hide before shading it.
inline int32_t plannedBatchAt(LevelPass pass, int32_t step, int32_t count) {
    return pass == LevelPass::seeThrough ? count - 1 - step : step;
}
struct LevelBatch {
    std::vector<float> positions, normals, colors, texCoords, lightmapCoords;
    std::vector<uint32_t> indices;
    std::vector<LevelRun> runs;
    std::vector<int32_t> faces;  // the faces (index - firstFace) batch after batch
};

// Groups the filled entries of `table` into batches; textures come from `level`.
void fillLevelBatch(const Level& level, const std::vector<FaceArrays>& table, LevelBatch& batch);

// The batches the level is drawn by; the arrays themselves live only in the
// buffers below once they are uploaded.
inline std::vector<LevelRun> levelRuns;
// Their bounds, side by side for the culling and the ordering, and room for
// the order of one frame's visible batches (sized once, so a frame allocates
// nothing).
inline std::vector<Bounds> levelRunBounds;
inline std::vector<int32_t> levelRunOrder;
// The faces of the batches, batch after batch (index - firstFace): the
// client-memory path draws the same batches face by face.
inline std::vector<int32_t> levelRunFaces;

// The level's own visibility data (read after the level, in a step of its
// own) and what the scene pass keeps of it: the batch of each drawn face
// (index - firstFace, -1 for none), the batches holding a face no leaf holds
// (always drawn), and which batches the clusters seen from the eye's cluster
// hold, made again when the eye enters another cluster. All sized once.
inline LevelVisibility levelVisibility;
inline std::vector<int32_t> levelFaceBatch;
inline std::vector<uint8_t> levelRunAlwaysSeen;
inline std::vector<uint8_t> levelRunSeen;
inline int32_t levelSeenCluster = -2;  // the cluster levelRunSeen was made for; -2 none yet

// Marks in levelRunSeen the batches of every face in a leaf that `cluster`
// may see (or in a leaf of no cluster), and those always seen; every batch
// for a cluster below 0 or without visibility data. No GL, no allocation.
void markBatchesSeenFrom(int32_t cluster);
// The level's static buffers: the five arrays back to back, and the indices.
inline uint32_t levelVertexBuffer = 0;
inline uint32_t levelIndexBuffer = 0;
// Byte offsets of the five arrays inside levelVertexBuffer.
struct LevelBufferLayout {
    size_t positions = 0, normals = 0, colors = 0, texCoords = 0, lightmapCoords = 0, total = 0;
};
inline LevelBufferLayout levelBufferLayout;
LevelBufferLayout levelBufferLayoutOf(const LevelBatch& batch);

// On: the level is drawn from levelVertexBuffer by runs; off: face by face
// from client memory. Both give the same picture.
inline bool drawLevelFromBuffer = true;

// Builds faceArrays, and the batch's buffers and runs, from currentLevel.
void buildLevelArrays();

// Byte layout of one frame's vertex buffer: positions at 0, then normals, then colours.
struct FrameBufferLayout {
    size_t normalsOffset = 0;
    size_t colorsOffset = 0;
    size_t totalBytes = 0;
};

// The layout for P position, N normal and C colour floats.
FrameBufferLayout frameBufferLayout(int32_t positionFloats, int32_t normalFloats, int32_t colorFloats);

// A character frame with the corners that agree in position, normal and
// colour made one vertex. The loader gives every corner of every face a
// vertex of its own, and a software renderer shades every vertex it is
// given: welded, a frame has a fraction of the vertices and draws the same.
struct WeldedFrame {
    std::vector<float> positions;   // x, y, z, w per vertex
    std::vector<float> normals;     // x, y, z, w per vertex
    std::vector<float> colors;      // r, g, b per vertex
    std::vector<uint32_t> indices;  // one per corner of the model, in its order
};

// Empty when the model's index list names a corner its arrays do not hold.
WeldedFrame weldCorners(const Model& model);

// One vertex and one index buffer per character frame slot, and the slot's layout.
inline uint32_t frameVertexBuffers[characterFrameTotal] = {};
inline uint32_t frameIndexBuffers[characterFrameTotal] = {};
inline FrameBufferLayout frameBufferLayouts[characterFrameTotal] = {};

// Uploads the character frames into buffer objects.
void buildModelBuffers();
