/*
 * Turns level faces and character models into flat vertex and index arrays, and puts the character
 * ones into GL buffers. For the level, fillFaceArrays makes one table entry per face,
 * fillLevelBatch joins the entries into runs that share their drawing state, and
 * levelBufferLayoutOf says where each joined array starts. The table must come from the same level
 * as the batch, because entries and faces are matched by position alone. For characters,
 * weldCorners merges equal corners, frameBufferLayout places the three arrays, and
 * makeCharacterBuffers uploads them. Only making and releasing the character buffers calls GL, so
 * those two need a current context.
 */
#include "render/buffers.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "assets/frame_turn.h"

namespace {

// Appends the converted vertices of `face` to the five arrays of `out`.
void convertVertices(const Level& level, const BspFace& face, FaceArrays& out) {
    const size_t count = size_t(face.numVertices);
    // Each array is sized to exactly this face's vertices and written from index 0, so the face's
    // mesh-vertex offsets fit it directly.
    out.positions.resize(count * 4);
    out.normals.resize(count * 4);
    out.colors.resize(count * 3);
    out.texCoords.resize(count * 2);
    out.lightmapCoords.resize(count * 2);
    for (size_t v = 0; v < count; ++v) {
        const BspVertex& in = level.vertices[size_t(face.firstVertex) + v];
        const glm::vec4 p(gamePointOf(in.position), 1.0f);
        const glm::vec4 n(gamePointOf(in.normal), 1.0f);
        for (int k = 0; k < 4; ++k) {
            out.positions[v * 4 + size_t(k)] = p[k];
            out.normals[v * 4 + size_t(k)] = n[k];
        }
        float* c = &out.colors[v * 3];
        // The factor is 1/128: a stored 128 becomes 1.0 and 255 becomes 1.9921875. Nothing is
        // clamped here, so values above 1 reach the arrays.
        for (int k = 0; k < 3; ++k) c[k] = float(uint32_t(in.color[k])) * 0.0078125f;
        out.texCoords[v * 2] = in.texCoord[0];
        out.texCoords[v * 2 + 1] = in.texCoord[1];
        out.lightmapCoords[v * 2] = in.lightmapCoord[0];
        out.lightmapCoords[v * 2 + 1] = in.lightmapCoord[1];
    }
}

// Appends `from` to `to`.
template <typename T>
void append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

// The mesh-vertex values are offsets from the face's first vertex, so they
// index the face's own arrays as they are.
void fillFaceArrays(const Level& level, std::vector<FaceArrays>& table) {
    table.clear();
    // lastFace is inclusive, so only a smaller value means an empty range; the table is already
    // cleared by then. Faces 10 to 12 give 3 entries, with face 12 in entry 2.
    if (level.lastFace < level.firstFace) return;
    table.resize(size_t(level.lastFace - level.firstFace + 1));
    for (int32_t i = level.firstFace; i <= level.lastFace; ++i) {
        const BspFace& face = level.faces[size_t(i)];
        // A skipped face keeps its empty entry, so entry numbers stay equal to the face number
        // minus firstFace.
        if (!isDrawnFace(face)) continue;
        FaceArrays& entry = table[size_t(i - level.firstFace)];
        entry.indexCount = face.numMeshVerts;
        entry.indices.assign(level.meshVerts.begin() + face.firstMeshVert,
                             level.meshVerts.begin() + face.firstMeshVert + face.numMeshVerts);
        convertVertices(level, face, entry);
    }
}

// A texture number that is negative or past the list counts as opaque, so the face is still drawn.
// The negative test precedes the cast, and both tests guard the lookup.
SurfaceDraw faceDraw(const Level& level, const BspFace& face) {
    if (face.texture < 0 || size_t(face.texture) >= level.textures.size()) return SurfaceDraw::opaque;
    return surfaceDrawOf(level.textures[size_t(face.texture)]);
}

// Faces are keyed by their two textures, their way of drawing, their fog
// volume, their moving brush model and the cube their middle lies in; each key's faces keep their
// order, and the keys come in the order of their first faces. Hidden faces
// are left out.
void fillLevelBatch(const Level& level, const LevelTextures& textures, const std::vector<FaceArrays>& table,
                    LevelBatch& batch) {
    batch = LevelBatch{};
    struct Key {
        uint32_t colorTexture, lightmapTexture;
        SurfaceDraw draw;
        int32_t effect;
        int32_t brushModel;
        int32_t cell[3];
        // Every field takes part in the comparison. One left out would merge faces that differ in
        // it, and the run would carry only the first face's value.
        bool operator<(const Key& o) const {
            return std::tie(colorTexture, lightmapTexture, draw, effect, brushModel, cell[0], cell[1], cell[2]) <
                   std::tie(o.colorTexture, o.lightmapTexture, o.draw, o.effect, o.brushModel, o.cell[0], o.cell[1],
                            o.cell[2]);
        }
    };
    // The map only finds a key's group; groups and keys run in parallel and hold the order.
    // Emitting runs by walking the map would sort them by key instead.
    std::map<Key, size_t> groupOf;
    std::vector<std::vector<size_t>> groups;
    std::vector<Key> keys;
    for (size_t e = 0; e < table.size(); ++e) {
        const BspFace& face = level.faces[size_t(level.firstFace) + e];
        const FaceArrays& entry = table[e];
        // The empty test also protects the mean below, which divides by the vertex count.
        if (!isDrawnFace(face) || entry.positions.empty()) continue;
        const SurfaceDraw draw = faceDraw(level, face);
        if (draw == SurfaceDraw::hidden) continue;
        // Zeroed at the start because the cell loop does not run for a moving model, and leftover
        // values would split its faces at random.
        Key key{};
        key.draw = draw;
        // All negative numbers fold into -1, so faces without a fog volume share a key.
        key.effect = face.effect < 0 ? -1 : face.effect;
        key.colorTexture =
            size_t(face.texture) < textures.textureIds.size() ? textures.textureIds[size_t(face.texture)] : 0;
        key.lightmapTexture = lightmapTextureFor(textures, face);
        key.brushModel = movingModelOfFace(level, level.firstFace + int32_t(e));
        const size_t vertices = entry.positions.size() / 4;
        // A moving model's faces go wherever its mover takes them: one cell.
        for (int k = 0; k < 3 && key.brushModel == 0; ++k) {
            float sum = 0.0f;
            for (size_t v = 0; v < vertices; ++v) sum += entry.positions[v * 4 + size_t(k)];
            // The middle is the mean of the vertices, not the centre of their bounds. Rounding
            // down keeps cells equally wide across zero: quotients -0.25 and 0.25 give cells -1
            // and 0, where truncation would put both in 0.
            const float cell = std::floor(sum / float(vertices) / batchCellSize);
            // A middle that is not a number or far out shares one cell.
            key.cell[k] = cell == cell ? int32_t(std::clamp(cell, -1.0e6f, 1.0e6f)) : 0;
        }
        const auto found = groupOf.find(key);
        if (found != groupOf.end()) {
            groups[found->second].push_back(e);
        } else {
            // The size is read before the push below, so it is the index the new group is about to
            // get.
            groupOf.emplace(key, groups.size());
            groups.push_back({e});
            keys.push_back(key);
        }
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        LevelRun run;
        run.colorTexture = keys[g].colorTexture;
        run.lightmapTexture = keys[g].lightmapTexture;
        run.draw = keys[g].draw;
        run.effect = keys[g].effect;
        run.brushModel = keys[g].brushModel;
        // Faces with the same GL texture may have different texture numbers; the run takes that of
        // its first face.
        run.texture = level.faces[size_t(level.firstFace) + groups[g].front()].texture;
        // Counted in indices, not bytes, and taken before this group's indices are appended.
        run.firstIndex = int32_t(batch.indices.size());
        run.firstFace = int32_t(batch.faces.size());
        run.faceCount = int32_t(groups[g].size());
        bool first = true;
        for (size_t e : groups[g]) {
            batch.faces.push_back(int32_t(e));
            const FaceArrays& entry = table[e];
            // Must be read before the positions are appended: with 4 vertices already in the
            // batch, base is 4 and the face's index 2 becomes 6.
            const uint32_t base = uint32_t(batch.positions.size() / 4);
            append(batch.positions, entry.positions);
            append(batch.normals, entry.normals);
            append(batch.colors, entry.colors);
            append(batch.texCoords, entry.texCoords);
            append(batch.lightmapCoords, entry.lightmapCoords);
            for (int32_t k = 0; k < entry.indexCount; ++k)
                batch.indices.push_back(base + uint32_t(entry.indices[size_t(k)]));
            run.indexCount += entry.indexCount;
            for (size_t v = 0; v + 3 < entry.positions.size(); v += 4)
                for (int k = 0; k < 3; ++k) {
                    const float p = entry.positions[v + size_t(k)];
                    run.bounds.mins[k] = first ? p : std::min(run.bounds.mins[k], p);
                    run.bounds.maxs[k] = first ? p : std::max(run.bounds.maxs[k], p);
                    // Cleared only after the third axis, so the run's first vertex seeds all of x,
                    // y and z rather than being compared with the bounds' initial values.
                    if (k == 2) first = false;
                }
        }
        batch.runs.push_back(run);
    }
}

// The five arrays back to back in the order the batch lists them.
LevelBufferLayout levelBufferLayoutOf(const LevelBatch& batch) {
    // Offsets are in bytes, at 4 per float. Ten vertices put normals at 160, colours at 320,
    // texture coordinates at 440 and lightmap coordinates at 520, with a total of 600.
    LevelBufferLayout layout;
    size_t at = 0;
    layout.positions = at;
    at += batch.positions.size() * 4;
    layout.normals = at;
    at += batch.normals.size() * 4;
    layout.colors = at;
    at += batch.colors.size() * 4;
    layout.texCoords = at;
    at += batch.texCoords.size() * 4;
    layout.lightmapCoords = at;
    at += batch.lightmapCoords.size() * 4;
    layout.total = at;
    return layout;
}

// Float counts in, byte offsets out: 4 bytes per float.
FrameBufferLayout frameBufferLayout(int32_t positionFloats, int32_t normalFloats, int32_t colorFloats) {
    FrameBufferLayout layout;
    // For 24, 24 and 18 floats the normals start at 96, the colours at 192, and the total is 264.
    // Each count is widened before adding, so the sums are not formed in 32 bits.
    layout.normalsOffset = 4 * size_t(positionFloats);
    layout.colorsOffset = 4 * (size_t(positionFloats) + size_t(normalFloats));
    layout.totalBytes = 4 * (size_t(positionFloats) + size_t(normalFloats) + size_t(colorFloats));
    return layout;
}

// Corners merge only when all 11 floats of position, normal and colour match, so welding changes
// no drawn value. Index order is kept: corners A, B, A store two vertices and the indices 0, 1, 0.
WeldedFrame weldCorners(const Model& model) {
    WeldedFrame welded;
    const size_t corners = model.indexArray.size();
    std::unordered_map<std::string, uint32_t> known;
    known.reserve(corners);
    welded.indices.reserve(corners);
    for (const int32_t corner : model.indexArray) {
        const size_t c = size_t(corner);
        // The negative test is essential: -1 cast to size_t makes 4 * c + 4 wrap to 0, which would
        // pass the size tests. One bad corner gives up the whole frame, and the caller recognises
        // that by the empty indices.
        if (corner < 0 || 4 * c + 4 > model.vertexArray.size() || 4 * c + 4 > model.normalArray.size() ||
            3 * c + 3 > model.colorArray.size())
            return WeldedFrame{};
        float key[11];
        std::copy_n(&model.vertexArray[4 * c], 4, key);
        std::copy_n(&model.normalArray[4 * c], 4, key + 4);
        std::copy_n(&model.colorArray[3 * c], 3, key + 8);
        // The key is the raw bytes, so 0.0 and -0.0 stay apart. The number offered is the count of
        // corners known so far, which is the new vertex's place in the welded arrays; for a known
        // corner nothing is inserted and `at` leads to its earlier number.
        const auto [at, added] =
            known.emplace(std::string(reinterpret_cast<const char*>(key), sizeof key), uint32_t(known.size()));
        if (added) {
            welded.positions.insert(welded.positions.end(), key, key + 4);
            welded.normals.insert(welded.normals.end(), key + 4, key + 8);
            welded.colors.insert(welded.colors.end(), key + 8, key + 11);
        }
        welded.indices.push_back(at->second);
    }
    return welded;
}

// Every slot is uploaded once and never changed.
CharacterBuffers makeCharacterBuffers(const Model* frames) {
    CharacterBuffers buffers;
    for (int j = 0; j < characterFrameTotal; ++j) {
        const Model& model = frames[j];
        WeldedFrame frame = weldCorners(model);
        // A model that names corners it does not hold goes up as it is.
        if (frame.indices.empty())
            frame = WeldedFrame{model.vertexArray, model.normalArray, model.colorArray,
                                std::vector<uint32_t>(model.indexArray.begin(), model.indexArray.end())};
        // Measured from the frame about to be uploaded, since welding usually leaves fewer
        // vertices than the model holds.
        const FrameBufferLayout layout = frameBufferLayout(int32_t(frame.positions.size()),
                                                           int32_t(frame.normals.size()), int32_t(frame.colors.size()));
        buffers.layouts[j] = layout;
        // Welding writes one index per corner, so it does not change how many indices are drawn.
        buffers.indexCounts[j] = model.indexCount;
        glGenBuffers(1, &buffers.vertexBuffers[j]);
        glBindBuffer(GL_ARRAY_BUFFER, buffers.vertexBuffers[j]);
        // Reserves the full size without data; the three calls below then fill adjoining ranges.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(layout.totalBytes), nullptr, GL_STATIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(layout.normalsOffset), frame.positions.data());
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(layout.normalsOffset),
                        GLsizeiptr(layout.colorsOffset - layout.normalsOffset), frame.normals.data());
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(layout.colorsOffset),
                        GLsizeiptr(layout.totalBytes - layout.colorsOffset), frame.colors.data());
        glGenBuffers(1, &buffers.indexBuffers[j]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indexBuffers[j]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(4 * frame.indices.size()), frame.indices.data(),
                     GL_STATIC_DRAW);
        // While an index buffer stays bound, GL takes the index pointer of a draw call as an
        // offset into it, so later draws from client memory would go wrong.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    return buffers;
}

void releaseCharacterBuffers(CharacterBuffers& buffers) {
    for (int j = 0; j < characterFrameTotal; ++j) {
        if (buffers.vertexBuffers[j] != 0) glDeleteBuffers(1, &buffers.vertexBuffers[j]);
        if (buffers.indexBuffers[j] != 0) glDeleteBuffers(1, &buffers.indexBuffers[j]);
    }
    // Forgets the deleted names, so they cannot be bound or deleted again through this record.
    buffers = CharacterBuffers{};
}
