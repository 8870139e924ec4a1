#pragma once
// The level's per-face vertex arrays and the character models' GPU buffers.
// The conversions and layouts are plain functions on records, so tests reach
// them without a GL context; only the upload steps touch GL.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/level.h"
#include "assets/level_textures.h"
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

// The table for `level`: one entry per face of the world model's range, at
// (face index - firstFace); only polygons and meshes are filled, so the
// table has room for any level.
void fillFaceArrays(const Level& level, std::vector<FaceArrays>& table);

// The whole drawn level in one set of arrays, for one static buffer object:
// the faces' vertices back to back and the indices offset to match, grouped
// into batches. A batch holds the faces that share both textures, their way
// of drawing, their fog volume and their brush model and whose middle lies
// in the same cube of batchCellSize units (a moving model's faces move
// together, so they share one batch whatever cube they lie in), in face
// order, drawn
// by one call; its bounds let the scene pass skip it when it lies outside
// the view and draw the batches front to back. Batches come in the order of
// their first faces.
constexpr float batchCellSize = 512.0f;
struct LevelRun {
    uint32_t colorTexture = 0;
    uint32_t lightmapTexture = 0;
    int32_t firstIndex = 0;
    int32_t indexCount = 0;
    Box bounds;  // of the batch's vertices, in the renderer's frame (y up)
    int32_t firstFace = 0;  // its faces: faceCount entries of the faces list from here
    int32_t faceCount = 0;
    SurfaceDraw draw = SurfaceDraw::opaque;
    int32_t texture = -1;  // the level texture of its faces
    int32_t effect = -1;   // the fog volume its faces lie in (BspFace::effect), -1 for none
    // The moving brush model its faces belong to (drawn where its mover is),
    // 0 for the static world.
    int32_t brushModel = 0;
};

// How a face is drawn, from its texture's flags (opaque for a texture index
// outside the table). Hidden faces are left out of the batch.
SurfaceDraw faceDraw(const Level& level, const BspFace& face);

// The level is drawn in three passes: the solid faces (opaque and cut out)
// first, so that the sky fills only what they leave, and what is seen
// through last, over both, without hiding anything behind it.
// A glowing second picture is added over the solid faces that have one,
// after the sky, then the opaque faces inside a fog volume are fogged,
// before what is seen through.
enum class LevelPass { solid, sky, glow, fog, seeThrough };
inline bool drawnInPass(SurfaceDraw draw, LevelPass pass) {
    switch (draw) {
    case SurfaceDraw::opaque: return pass == LevelPass::solid || pass == LevelPass::glow || pass == LevelPass::fog;
    case SurfaceDraw::cutOut: return pass == LevelPass::solid || pass == LevelPass::glow;
    case SurfaceDraw::sky: return pass == LevelPass::sky;
    case SurfaceDraw::blend:
    case SurfaceDraw::add:
    case SurfaceDraw::multiply:
    case SurfaceDraw::brighten:
    case SurfaceDraw::liquid: return pass == LevelPass::seeThrough;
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

// Groups the filled entries of `table` into batches by the textures of `textures`.
void fillLevelBatch(const Level& level, const LevelTextures& textures, const std::vector<FaceArrays>& table,
                    LevelBatch& batch);

// Byte offsets of the five arrays inside the level's vertex buffer.
struct LevelBufferLayout {
    size_t positions = 0, normals = 0, colors = 0, texCoords = 0, lightmapCoords = 0, total = 0;
};
LevelBufferLayout levelBufferLayoutOf(const LevelBatch& batch);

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

// One vertex and one index buffer per character frame slot, the slot's
// layout and its index count, made once from the loaded frames.
struct CharacterBuffers {
    uint32_t vertexBuffers[characterFrameTotal] = {};
    uint32_t indexBuffers[characterFrameTotal] = {};
    FrameBufferLayout layouts[characterFrameTotal] = {};
    int32_t indexCounts[characterFrameTotal] = {};
};

// Uploads the character frames (characterFrameTotal models) into buffer objects.
CharacterBuffers makeCharacterBuffers(const Model* frames);

// Deletes the buffers and leaves the record empty.
void releaseCharacterBuffers(CharacterBuffers& buffers);
