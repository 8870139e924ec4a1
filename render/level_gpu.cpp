/*
 * Takes a loaded level to the GPU and works out which of its batches a frame can skip.
 * makeLevelGpu uploads the textures, then makeLevelBuffers groups the faces into batches, fills
 * one vertex and one index buffer and derives the tables the culling reads. A LevelCulling record
 * has to pass through fitLevelCulling before placeMovingBatches or markBatchesSeenFrom, which
 * write into tables sized there. The runSeen, runBounds and runAlwaysSeen tables share one index,
 * the batch's position in gpu.runs.
 */
#include "render/level_gpu.h"

#include <GL/glew.h>

#include <algorithm>
#include <utility>

namespace {

// The tables the frames mark batches in, from the level's visibility data.
void prepareVisibility(const LoadedLevel& loaded, LevelGpu& gpu) {
    const Level& level = loaded.level;
    // Turns the batches' face lists round, from face entry to batch; an entry stays -1 when its
    // face is in no batch, as a hidden one is.
    gpu.faceBatch.assign(gpu.faceArrays.size(), -1);
    for (size_t b = 0; b < gpu.runs.size(); ++b)
        for (int32_t f = gpu.runs[b].firstFace; f < gpu.runs[b].firstFace + gpu.runs[b].faceCount; ++f)
            gpu.faceBatch[size_t(gpu.runFaces[size_t(f)])] = int32_t(b);
    std::vector<uint8_t> inLeaf(gpu.faceArrays.size(), 0);
    for (int32_t face : loaded.visibility.leafFaces) {
        // Leaf lists hold the level's own face numbers, while the tables count from firstFace:
        // with firstFace 100, face 103 is entry 3, and face 99 gives -1 and is passed over.
        const int64_t entry = int64_t(face) - level.firstFace;
        if (entry >= 0 && entry < int64_t(inLeaf.size())) inLeaf[size_t(entry)] = 1;
    }
    gpu.runAlwaysSeen.assign(gpu.runs.size(), 0);
    // A face that no leaf lists could not be marked through a leaf, so one such face keeps its
    // whole batch seen.
    for (size_t e = 0; e < gpu.faceBatch.size(); ++e)
        if (gpu.faceBatch[e] >= 0 && !inLeaf[e]) gpu.runAlwaysSeen[size_t(gpu.faceBatch[e])] = 1;
    // A moving batch is drawn where its mover is, which the leaf lists do not follow.
    for (const int32_t b : gpu.movingRuns) gpu.runAlwaysSeen[size_t(b)] = 1;
}

// The batches of moving brush models, and how many models the culling's
// matrix table needs.
void findMovingRuns(LevelGpu& gpu) {
    gpu.movingRuns.clear();
    // Model 0, the static world, always has a matrix; if the highest moving model is 5, the count
    // becomes 6.
    gpu.brushModelCount = 1;
    for (size_t b = 0; b < gpu.runs.size(); ++b) {
        if (gpu.runs[b].brushModel <= 0) continue;
        gpu.movingRuns.push_back(int32_t(b));
        gpu.brushModelCount = std::max(gpu.brushModelCount, gpu.runs[b].brushModel + 1);
    }
}

}  // namespace

// Sizes the tables once per set of buffers; the flag lives in `gpu`, and makeLevelBuffers clears
// it so that new batches get new tables.
void fitLevelCulling(LevelCulling& culling, LevelGpu& gpu) {
    if (gpu.cullingFitted) return;
    gpu.cullingFitted = true;
    // Every batch counts as seen until the first marking.
    culling.runSeen.assign(gpu.runs.size(), 1);
    culling.seenCluster = -2;
    culling.runOrder.assign(gpu.runs.size(), 0);
    culling.plannedRuns = 0;
    culling.modelMatrices.assign(size_t(gpu.brushModelCount), glm::mat4(1.0f));
    culling.runBounds = gpu.runBounds;
}

void placeMovingBatches(LevelCulling& culling, const LevelGpu& gpu, const Movers& movers) {
    if (gpu.movingRuns.empty()) return;
    const size_t models = culling.modelMatrices.size();
    // Back to rest first, so a model whose mover is gone is not left where it was.
    std::fill(culling.modelMatrices.begin(), culling.modelMatrices.end(), glm::mat4(1.0f));
    for (const Mover& mover : movers.movers)
        if (mover.model > 0 && size_t(mover.model) < models)
            culling.modelMatrices[size_t(mover.model)] = moverMatrix(mover);
    for (const int32_t b : gpu.movingRuns) {
        const size_t at = size_t(b);
        if (at >= culling.runBounds.size() || at >= gpu.runBounds.size()) continue;
        const int32_t model = gpu.runs[at].brushModel;
        // Starts from the resting bounds in `gpu`, not from last frame's, so that movements do not
        // add up.
        if (size_t(model) < models)
            culling.runBounds[at] = boxMovedBy(gpu.runBounds[at], culling.modelMatrices[size_t(model)]);
    }
}

void markBatchesSeenFrom(LevelCulling& culling, const LevelGpu& gpu, const LoadedLevel& loaded, int32_t cluster) {
    culling.seenCluster = cluster;
    const LevelVisibility& v = loaded.visibility;
    // Without a cluster or usable visibility data nothing can be ruled out, so every batch is
    // marked seen.
    if (cluster < 0 || !v.usable || loaded.level.failed) {
        std::fill(culling.runSeen.begin(), culling.runSeen.end(), uint8_t(1));
        return;
    }
    std::copy(gpu.runAlwaysSeen.begin(), gpu.runAlwaysSeen.end(), culling.runSeen.begin());
    const int64_t firstFace = loaded.level.firstFace;
    for (const LevelVisibility::Leaf& leaf : v.leafs) {
        // A leaf without a cluster skips the visibility test, and its faces count as seen.
        if (leaf.cluster >= 0 && !clusterSees(v, cluster, leaf.cluster)) continue;
        for (int32_t i = leaf.firstLeafFace; i < leaf.firstLeafFace + leaf.leafFaceCount; ++i) {
            const int64_t entry = int64_t(v.leafFaces[size_t(i)]) - firstFace;
            if (entry < 0 || entry >= int64_t(gpu.faceBatch.size())) continue;
            const int32_t batch = gpu.faceBatch[size_t(entry)];
            // One visible face is enough to mark the batch, since a batch is drawn whole.
            if (batch >= 0) culling.runSeen[size_t(batch)] = 1;
        }
    }
}

void makeLevelBuffers(LevelGpu& gpu, const LoadedLevel& loaded) {
    if (loaded.level.failed) return;
    const Level& level = loaded.level;
    gpu.cullingFitted = false;
    fillFaceArrays(level, gpu.faceArrays);
    LevelBatch levelBatch;
    fillLevelBatch(level, gpu.textures, gpu.faceArrays, levelBatch);
    gpu.layout = levelBufferLayoutOf(levelBatch);
    const LevelBufferLayout& layout = gpu.layout;
    glGenBuffers(1, &gpu.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    // Reserves the full size without data; the five writes below fill it at the layout's offsets.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(layout.total), nullptr, GL_STATIC_DRAW);
    const auto write = [](size_t offset, const std::vector<float>& data) {
        if (!data.empty()) glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(data.size() * 4), data.data());
    };
    write(layout.positions, levelBatch.positions);
    write(layout.normals, levelBatch.normals);
    write(layout.colors, levelBatch.colors);
    write(layout.texCoords, levelBatch.texCoords);
    write(layout.lightmapCoords, levelBatch.lightmapCoords);
    glGenBuffers(1, &gpu.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(levelBatch.indices.size() * 4), levelBatch.indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    gpu.runs = std::move(levelBatch.runs);
    gpu.runFaces = std::move(levelBatch.faces);
    // Appends, so the record must arrive with runBounds empty, as releaseLevelBuffers leaves it.
    for (const LevelRun& run : gpu.runs) gpu.runBounds.push_back(run.bounds);
    // Has to come before prepareVisibility, which reads movingRuns.
    findMovingRuns(gpu);
    prepareVisibility(loaded, gpu);
}

void releaseLevelBuffers(LevelGpu& gpu) {
    if (gpu.vertexBuffer != 0) glDeleteBuffers(1, &gpu.vertexBuffer);
    if (gpu.indexBuffer != 0) glDeleteBuffers(1, &gpu.indexBuffer);
    // The textures and the drawing choice are carried over the reset, so the buffers can be
    // rebuilt without loading the textures again.
    LevelTextures textures = std::move(gpu.textures);
    const bool drawFromBuffer = gpu.drawFromBuffer;
    gpu = LevelGpu{};
    gpu.textures = std::move(textures);
    gpu.drawFromBuffer = drawFromBuffer;
}

LevelGpu makeLevelGpu(const LoadedLevel& loaded) {
    LevelGpu gpu;
    if (loaded.level.failed) return gpu;
    gpu.textures = uploadLevelTextures(loaded);
    makeLevelBuffers(gpu, loaded);
    return gpu;
}

void releaseLevelGpu(LevelGpu& gpu) {
    releaseLevelTextures(gpu.textures);
    releaseLevelBuffers(gpu);
}
