/*
 * Replaces the curved patches of a level by triangle meshes, in place. Each patch face has its
 * grid checked, gets a step count for each direction from how far its control curves bend, and is
 * sampled into new vertices and indices at the end of the level's arrays. The face is then pointed
 * at them, while its control points stay where they were. Patches that fail a check are counted
 * and left untouched, and the level's own counts are brought up to date at the end.
 */
#include "tools/lib/patch_mesh.h"

#include <algorithm>
#include <cmath>


namespace {

// No real map comes near these (the largest of Debian's OpenArena maps has a
// few hundred patches of a few dozen points each).
constexpr int32_t largestPatchSide = 65;
// Bounds the level's index array, three entries per triangle, including what it held before.
constexpr size_t mostMeshVertices = 8'000'000;
// Must be a power of two: curveSteps doubles from 1 and would otherwise overshoot it.
constexpr int mostSteps = 16;

// The quadratic Bezier weights at t.
void weights(float t, float w[3]) {
    // The three weights sum to 1, as in 0.25, 0.5, 0.25 at t = 0.5, so blending equal values gives
    // that value back.
    w[0] = (1.0f - t) * (1.0f - t);
    w[1] = 2.0f * t * (1.0f - t);
    w[2] = t * t;
}

// One vertex of a 3 x 3 part at (s, t): every attribute interpolated alike.
BspVertex evaluate(const BspVertex* const part[3][3], float s, float t) {
    float ws[3], wt[3];
    weights(s, ws);
    weights(t, wt);
    BspVertex out{};
    // Colours are summed as floats and rounded once at the end; rounding each of the nine shares
    // would add up errors.
    float color[4] = {0, 0, 0, 0};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const float w = ws[column] * wt[row];
            const BspVertex& v = *part[row][column];
            for (int k = 0; k < 3; ++k) out.position[k] += w * v.position[k];
            for (int k = 0; k < 2; ++k) out.texCoord[k] += w * v.texCoord[k];
            for (int k = 0; k < 2; ++k) out.lightmapCoord[k] += w * v.lightmapCoord[k];
            for (int k = 0; k < 3; ++k) out.normal[k] += w * v.normal[k];
            for (int k = 0; k < 4; ++k) color[k] += w * float(v.color[k]);
        }
    // Blended unit normals come out shorter than 1 where they differ. Where they cancel out, the
    // zero normal is kept rather than divided by zero.
    const float length = std::sqrt(out.normal[0] * out.normal[0] + out.normal[1] * out.normal[1] +
                                   out.normal[2] * out.normal[2]);
    if (length > 0.0f)
        for (float& n : out.normal) n /= length;
    for (int k = 0; k < 4; ++k) out.color[k] = std::clamp(int32_t(std::lround(color[k])), 0, 255);
    return out;
}

// The steps a patch needs along its columns (`alongRows` = true: each row's
// curves) or along its rows.
int patchSteps(const Level& level, const BspFace& face, bool alongRows, float tolerance) {
    // Takes the largest need of all control curves in one direction. A row of the surface is a
    // weighted mean of control rows, so it bends no more than the most bent of them.
    const int32_t w = face.patchSize[0], h = face.patchSize[1];
    int steps = 1;
    auto point = [&](int32_t row, int32_t column) {
        return level.vertices[size_t(face.firstVertex) + size_t(row * w + column)].position;
    };
    if (alongRows) {
        // Steps by two because neighbouring parts share a control point: a width of 5 holds the
        // curves 0-1-2 and 2-3-4.
        for (int32_t row = 0; row < h; ++row)
            for (int32_t column = 0; column + 2 < w; column += 2)
                steps = std::max(steps, curveSteps(point(row, column), point(row, column + 1), point(row, column + 2),
                                                   tolerance));
    } else {
        for (int32_t column = 0; column < w; ++column)
            for (int32_t row = 0; row + 2 < h; row += 2)
                steps = std::max(steps, curveSteps(point(row, column), point(row + 1, column), point(row + 2, column),
                                                   tolerance));
    }
    return steps;
}

bool wholeGrid(const Level& level, const BspFace& face) {
    const int32_t w = face.patchSize[0], h = face.patchSize[1];
    // The sides are bounded before they are multiplied, so w * h is at most 65 * 65 = 4225 and
    // cannot overflow.
    if (w < 3 || h < 3 || w % 2 == 0 || h % 2 == 0 || w > largestPatchSide || h > largestPatchSide) return false;
    if (face.numVertices != w * h || face.firstVertex < 0) return false;
    // Added as size_t, after negative starts are ruled out, so the sum cannot wrap past the
    // array's end.
    return size_t(face.firstVertex) + size_t(face.numVertices) <= level.vertices.size();
}

}  // namespace

int curveSteps(const float p0[3], const float p1[3], const float p2[3], float tolerance) {
    // The curve strays furthest from its chord at its middle, by a quarter of
    // p0 - 2 p1 + p2; n steps cut that by n squared.
    float bend = 0.0f;
    for (int k = 0; k < 3; ++k) bend += (p0[k] - 2.0f * p1[k] + p2[k]) * (p0[k] - 2.0f * p1[k] + p2[k]);
    const float stray = std::sqrt(bend) * 0.25f;
    // Points (0, 0, 0), (64, 64, 0) and (128, 0, 0) stray by 32 units. At tolerance 1, 4 steps
    // allow 16 and 8 allow 64, so the answer is 8. The negated test also sends a NaN on to the
    // most steps.
    int steps = 1;
    while (steps < mostSteps && !(stray <= tolerance * float(steps * steps))) steps *= 2;
    return steps;
}

PatchTessellation tessellatePatches(Level& level, float tolerance) {
    PatchTessellation result;
    for (BspFace& face : level.faces) {
        if (face.type != faceTypePatch) continue;
        if (!wholeGrid(level, face)) {
            ++result.refused;
            continue;
        }
        const int32_t w = face.patchSize[0], h = face.patchSize[1];
        const int partsAcross = (w - 1) / 2, partsDown = (h - 1) / 2;
        const int stepsAcross = patchSteps(level, face, true, tolerance);
        const int stepsDown = patchSteps(level, face, false, tolerance);
        // The closing 1 is the far edge. A 5 x 3 grid with 8 steps across and 4 down gives 17
        // columns, 5 rows and 128 triangles.
        const int columns = partsAcross * stepsAcross + 1, rows = partsDown * stepsDown + 1;
        const size_t triangles = size_t(columns - 1) * size_t(rows - 1) * 2;
        // Tested before anything is appended, so a refused patch leaves no stray vertices behind.
        if (level.meshVerts.size() + triangles * 3 > mostMeshVertices) {
            ++result.refused;
            continue;
        }
        const size_t first = level.vertices.size(), firstMeshVert = level.meshVerts.size();
        const size_t control = size_t(face.firstVertex);
        for (int r = 0; r < rows; ++r) {
            // The last row belongs to the last part at t = 1: with 2 parts of 4 steps, row 8 would
            // fall in part 2, is held to part 1 and gets t = (8 - 4) / 4. Columns work the same
            // way.
            const int partRow = std::min(r / stepsDown, partsDown - 1);
            const float t = float(r - partRow * stepsDown) / float(stepsDown);
            for (int c = 0; c < columns; ++c) {
                const int partColumn = std::min(c / stepsAcross, partsAcross - 1);
                const float s = float(c - partColumn * stepsAcross) / float(stepsAcross);
                // The pointers are taken anew for each vertex, because the push_back below may
                // move the whole array.
                const BspVertex* part[3][3];
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        part[i][j] = &level.vertices[control + size_t((partRow * 2 + i) * w + partColumn * 2 + j)];
                const BspVertex vertex = evaluate(part, s, t);
                level.vertices.push_back(vertex);
            }
        }
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < columns; ++c) {
                // Indices count from the face's own first vertex, not from the start of the
                // level's array. Both triangles of a cell turn the same way.
                const int32_t a = r * columns + c, b = a + 1, d = a + columns, e = d + 1;
                for (int32_t index : {a, d, b, b, d, e}) level.meshVerts.push_back(index);
            }
        // The face changes last, once everything read from its old grid has been used.
        face.type = faceTypeMesh;
        face.firstVertex = int32_t(first);
        face.numVertices = int32_t(level.vertices.size() - first);
        face.firstMeshVert = int32_t(firstMeshVert);
        face.numMeshVerts = int32_t(level.meshVerts.size() - firstMeshVert);
        ++result.patches;
        result.triangles += int(triangles);
    }
    // The level keeps these counts beside its arrays, so they must follow the growth.
    level.numVertices = int32_t(level.vertices.size());
    level.numMeshVerts = int32_t(level.meshVerts.size());
    return result;
}
