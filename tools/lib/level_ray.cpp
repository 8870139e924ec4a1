/*
 * Flattens the drawn faces of a level's world model into separate triangles, sorts them into a
 * bounding tree, and finds the nearest triangle a ray meets. The tree's leaves name triangles by
 * index range, so the triangle list must stay as it is once the tree is built. Casting only reads
 * the two lists.
 */
#include "tools/lib/level_ray.h"

#include <algorithm>
#include <cmath>

namespace {

// A triangle's bounds, for the tree.
Box boundsOf(const RayTriangle& t) {
    return Box{glm::min(t.corner[0], glm::min(t.corner[1], t.corner[2])),
               glm::max(t.corner[0], glm::max(t.corner[1], t.corner[2]))};
}

// The slab test: where the ray enters the box, or a miss.
bool rayEntersBox(const glm::vec3& origin, const glm::vec3& inverse, const glm::vec3& mins, const glm::vec3& maxs,
                  float reach) {
    // Starting at 0 drops boxes behind the origin, while an origin inside the box still counts as
    // entering.
    float t0 = 0.0f, t1 = reach;
    for (int a = 0; a < 3; ++a) {
        float n = (mins[a] - origin[a]) * inverse[a], f = (maxs[a] - origin[a]) * inverse[a];
        if (n > f) std::swap(n, f);
        // The running bound goes first because std::max and std::min return their first argument
        // when the second is NaN, which 0 times infinity gives for a ray parallel to a slab.
        t0 = std::max(t0, n);
        t1 = std::min(t1, f);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

LevelRays makeLevelRays(const Level& level) {
    LevelRays rays;
    // The world model's faces, as the parse checked and recorded them (none for a refused level).
    for (int f = level.firstFace; f <= level.lastFace; ++f) {
        const BspFace& face = level.faces[f];
        if (!isDrawnFace(face)) continue;
        // Leftover indices that make no full triangle are ignored: with 7, k takes 0 and 3 only.
        for (int k = 0; k + 2 < face.numMeshVerts; k += 3) {
            RayTriangle t;
            t.face = f;
            t.normal = glm::vec3(face.normal[0], face.normal[1], face.normal[2]);
            bool inRange = true;
            for (int c = 0; c < 3; ++c) {
                int m = face.firstMeshVert + k + c;
                if (m >= level.numMeshVerts) { inRange = false; break; }
                // Mesh vertices are offsets from the face's first vertex, not indices into the
                // whole vertex array.
                int v = face.firstVertex + level.meshVerts[m];
                if (v < 0 || v >= level.numVertices) { inRange = false; break; }
                const BspVertex& vertex = level.vertices[v];
                t.corner[c] = glm::vec3(vertex.position[0], vertex.position[1], vertex.position[2]);
                t.texCoord[c] = glm::vec2(vertex.texCoord[0], vertex.texCoord[1]);
                t.lightmapCoord[c] = glm::vec2(vertex.lightmapCoord[0], vertex.lightmapCoord[1]);
            }
            if (inRange) rays.triangles.push_back(t);
        }
    }
    rays.nodes = buildBoundingTree(rays.triangles, boundsOf);
    return rays;
}

// Moeller-Trumbore against every triangle of the leaves the ray passes.
RayHit castRay(const LevelRays& rays, const glm::vec3& origin, const glm::vec3& dir, float reach) {
    RayHit best;
    if (rays.nodes.empty()) return best;
    // Shrinks with each accepted hit, so boxes farther away are skipped. It is measured in lengths
    // of `dir`: with a `dir` of length 2, a wall 10 units off is at distance 5.
    float nearest = reach;
    const glm::vec3 inverse(1.0f / dir.x, 1.0f / dir.y, 1.0f / dir.z);
    int stack[128];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const BoundingNode& node = rays.nodes[size_t(stack[--depth])];
        // The padding gives flat boxes, such as those round an axis-aligned wall, some thickness,
        // so rounding doesn't lose them.
        if (!rayEntersBox(origin, inverse, node.bounds.mins - glm::vec3(0.01f), node.bounds.maxs + glm::vec3(0.01f),
                          nearest))
            continue;
        // A count of 0 marks an inner node, whose children sit side by side.
        if (node.count == 0) {
            stack[depth++] = node.first;
            stack[depth++] = node.first + 1;
            continue;
        }
        for (int i = node.first; i < node.first + node.count; ++i) {
            const RayTriangle& t = rays.triangles[i];
            glm::vec3 e1 = t.corner[1] - t.corner[0], e2 = t.corner[2] - t.corner[0];
            glm::vec3 p = glm::cross(dir, e2);
            float det = glm::dot(e1, p);
            // Near zero, the ray runs along the triangle's plane or the triangle has no area.
            // Taking the absolute value lets hits from behind through.
            if (std::fabs(det) < 1e-9f) continue;
            float inv = 1.0f / det;
            glm::vec3 s = origin - t.corner[0];
            float u = glm::dot(s, p) * inv;
            // The slack keeps rays from slipping between triangles that share an edge.
            if (u < -1e-5f || u > 1 + 1e-5f) continue;
            glm::vec3 q = glm::cross(s, e1);
            float v = glm::dot(dir, q) * inv;
            if (v < -1e-5f || u + v > 1 + 1e-5f) continue;
            float distance = glm::dot(e2, q) * inv;
            // The lower limit stops a ray that starts on a surface from hitting it at once.
            if (distance <= 1e-4f || distance >= nearest) continue;
            nearest = distance;
            // Corner weights sum to 1: u = 0.25 and v = 0.25 leave 0.5 for corner 0.
            float w = 1 - u - v;
            best.face = t.face;
            best.distance = distance;
            best.normal = t.normal;
            best.backFacing = glm::dot(dir, t.normal) > 0;
            best.texCoord = t.texCoord[0] * w + t.texCoord[1] * u + t.texCoord[2] * v;
            best.lightmapCoord = t.lightmapCoord[0] * w + t.lightmapCoord[1] * u + t.lightmapCoord[2] * v;
        }
    }
    return best;
}
