#include "game/collision.h"

#include <algorithm>
#include <cmath>

#include "assets/frame_turn.h"
#include "game/world.h"

// Each square and the sum are rounded to float before the root, as in every reach test.
bool withinRange(const glm::vec3& a, const glm::vec3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    const float sum = dx * dx + dy * dy + dz * dz;
    return std::sqrt(sum) <= touchReach;
}

// The box corner farthest against and along the normal decides: touching counts.
bool planeBoxOverlap(const glm::vec3& normal, const glm::vec3& point, const glm::vec3& half) {
    float vmin[3];
    float vmax[3];
    for (int q = 0; q < 3; ++q) {
        if (normal[q] > 0.0f) {
            vmin[q] = -half[q] - point[q];
            vmax[q] = half[q] - point[q];
        } else {
            vmin[q] = half[q] - point[q];
            vmax[q] = -half[q] - point[q];
        }
    }
    const float dotMin = normal.x * vmin[0] + normal.y * vmin[1] + normal.z * vmin[2];
    if (dotMin > 0.0f) return false;
    const float dotMax = normal.x * vmax[0] + normal.y * vmax[1] + normal.z * vmax[2];
    return dotMax >= 0.0f;
}

namespace {

// One separating-axis test: the two projections against the box radius.
inline bool separatedOnAxis(float p0, float p1, float radius) {
    const float low = p0 < p1 ? p0 : p1;
    const float high = p0 < p1 ? p1 : p0;
    return low > radius || high < -radius;
}

struct Vec {
    float x, y, z;
};

// Projections onto edge x unit-x.
inline float projectX(const Vec& e, const Vec& c) { return e.z * c.y - e.y * c.z; }
inline float radiusX(const Vec& e, const glm::vec3& h) { return std::fabs(e.z) * h.y + std::fabs(e.y) * h.z; }
// Projections onto edge x unit-y.
inline float projectY(const Vec& e, const Vec& c) { return -e.z * c.x + e.x * c.z; }
inline float radiusY(const Vec& e, const glm::vec3& h) { return std::fabs(e.z) * h.x + std::fabs(e.x) * h.z; }
// Projections onto edge x unit-z.
inline float projectZ(const Vec& e, const Vec& c) { return e.y * c.x - e.x * c.y; }
inline float radiusZ(const Vec& e, const glm::vec3& h) { return std::fabs(e.y) * h.x + std::fabs(e.x) * h.y; }

// The box-axis test on the triangle's extent along one axis: `along` holds
// the three corners' coordinates on it.
inline bool outsideAlong(const glm::vec3& along, float halfSize) {
    const float low = std::min(along.x, std::min(along.y, along.z));
    const float high = std::max(along.x, std::max(along.y, along.z));
    return low > halfSize || high < -halfSize;
}

}  // namespace

// Nine edge axes first (each leaves early), then the box's own three axes, then the plane.
bool triangleBoxOverlap(const float triangle[3][3], const glm::vec3& centre, const glm::vec3& half) {
    const Vec c0{triangle[0][0] - centre.x, triangle[0][1] - centre.y, triangle[0][2] - centre.z};
    const Vec c1{triangle[1][0] - centre.x, triangle[1][1] - centre.y, triangle[1][2] - centre.z};
    const Vec c2{triangle[2][0] - centre.x, triangle[2][1] - centre.y, triangle[2][2] - centre.z};
    const Vec e0{c1.x - c0.x, c1.y - c0.y, c1.z - c0.z};
    const Vec e1{c2.x - c1.x, c2.y - c1.y, c2.z - c1.z};
    const Vec e2{c0.x - c2.x, c0.y - c2.y, c0.z - c2.z};

    // The third corner projects onto the same value as one of the two taken.
    if (separatedOnAxis(projectX(e0, c0), projectX(e0, c2), radiusX(e0, half))) return false;
    if (separatedOnAxis(projectY(e0, c0), projectY(e0, c2), radiusY(e0, half))) return false;
    if (separatedOnAxis(projectZ(e0, c1), projectZ(e0, c2), radiusZ(e0, half))) return false;

    if (separatedOnAxis(projectX(e1, c0), projectX(e1, c2), radiusX(e1, half))) return false;
    if (separatedOnAxis(projectY(e1, c0), projectY(e1, c2), radiusY(e1, half))) return false;
    if (separatedOnAxis(projectZ(e1, c0), projectZ(e1, c1), radiusZ(e1, half))) return false;

    if (separatedOnAxis(projectX(e2, c0), projectX(e2, c1), radiusX(e2, half))) return false;
    if (separatedOnAxis(projectY(e2, c0), projectY(e2, c1), radiusY(e2, half))) return false;
    if (separatedOnAxis(projectZ(e2, c1), projectZ(e2, c2), radiusZ(e2, half))) return false;

    if (outsideAlong(glm::vec3(c0.x, c1.x, c2.x), half.x)) return false;
    if (outsideAlong(glm::vec3(c0.y, c1.y, c2.y), half.y)) return false;
    if (outsideAlong(glm::vec3(c0.z, c1.z, c2.z), half.z)) return false;

    const glm::vec3 normal(e0.y * e1.z - e0.z * e1.y, e0.z * e1.x - e0.x * e1.z, e0.x * e1.y - e0.y * e1.x);
    return planeBoxOverlap(normal, glm::vec3(c0.x, c0.y, c0.z), half);
}

// Incomplete triangles and indices outside the arrays give no triangle.
bool levelTriangle(const Level& level, const BspFace& face, int64_t k, float triangle[3][3]) {
    const int64_t lastMeshVert = static_cast<int64_t>(face.firstMeshVert) + face.numMeshVerts - 1;
    if (k < 0 || k + 2 > lastMeshVert) return false;
    if (k + 2 >= static_cast<int64_t>(level.meshVerts.size())) return false;
    for (int j = 0; j < 3; ++j) {
        const int64_t vertex = static_cast<int64_t>(face.firstVertex) + level.meshVerts[k + j];
        if (vertex < 0 || vertex >= static_cast<int64_t>(level.vertices.size())) return false;
        const glm::vec3 p = gamePointOf(level.vertices[vertex].position);
        for (int q = 0; q < 3; ++q) triangle[j][q] = p[q];
    }
    return true;
}

namespace {

// Calls `visit` for every world triangle whose face's texture `takes` (a face
// without a texture record counts as solid) in face and mesh-vertex order
// until it returns true.
// The faces of a moving brush model are left out: they collide where their
// mover is (game/movers.h). `model` > 0 walks that brush model's faces alone.
template <typename Takes, typename Visit>
bool forEachWorldTriangle(const Level& level, Takes takes, Visit visit, int32_t model = 0) {
    const int64_t faceCount = static_cast<int64_t>(level.faces.size());
    int64_t first = std::max<int64_t>(level.firstFace, 0);
    int64_t last = std::min<int64_t>(level.lastFace, faceCount - 1);
    if (model > 0) {
        if (size_t(model) >= level.models.size()) return false;
        first = std::max<int64_t>(level.models[size_t(model)].firstFace, 0);
        last = std::min<int64_t>(int64_t(level.models[size_t(model)].firstFace) + level.models[size_t(model)].numFaces - 1,
                                 faceCount - 1);
    }
    // The moving models' face ranges, so the static walk skips them at a glance.
    std::vector<std::pair<int64_t, int64_t>> moving;
    if (model == 0)
        for (size_t m = 1; m < level.movingModels.size() && m < level.models.size(); ++m)
            if (level.movingModels[m])
                moving.emplace_back(level.models[m].firstFace,
                                    int64_t(level.models[m].firstFace) + level.models[m].numFaces);
    size_t nextMoving = 0;
    for (int64_t f = first; f <= last; ++f) {
        while (nextMoving < moving.size() && moving[nextMoving].second <= f) ++nextMoving;
        if (nextMoving < moving.size() && f >= moving[nextMoving].first) continue;
        const BspFace& face = level.faces[f];
        if (!isDrawnFace(face)) continue;
        const bool textured = face.texture >= 0 && size_t(face.texture) < level.textures.size();
        if (!takes(textured ? &level.textures[size_t(face.texture)] : nullptr)) continue;
        const int64_t end = static_cast<int64_t>(face.firstMeshVert) + face.numMeshVerts - 1;
        for (int64_t k = face.firstMeshVert; k < end; k += 3) {
            float triangle[3][3];
            if (!levelTriangle(level, face, k, triangle)) continue;
            if (visit(triangle)) return true;
        }
    }
    return false;
}

// The triangles the game collides with: every solid world triangle.
template <typename Visit>
bool forEachLevelTriangle(const Level& level, Visit visit, int32_t model = 0) {
    return forEachWorldTriangle(
        level, [](const BspTexture* texture) { return !texture || textureIsSolid(*texture); }, visit, model);
}

bool finiteCorners(const float corners[3][3]) {
    for (int j = 0; j < 3; ++j)
        for (int q = 0; q < 3; ++q)
            if (!std::isfinite(corners[j][q])) return false;
    return true;
}

// The bounds of a triangle's corners.
CollisionTriangle boundedTriangle(const float corners[3][3]) {
    CollisionTriangle triangle;
    for (int j = 0; j < 3; ++j)
        for (int q = 0; q < 3; ++q) triangle.corners[j][q] = corners[j][q];
    for (int q = 0; q < 3; ++q) {
        triangle.bounds.mins[q] = std::min(corners[0][q], std::min(corners[1][q], corners[2][q]));
        triangle.bounds.maxs[q] = std::max(corners[0][q], std::max(corners[1][q], corners[2][q]));
    }
    return triangle;
}

}  // namespace

// The plain walk: every triangle, every query.
bool boxHitsLevelReference(const Level& level, const glm::vec3& centre, const glm::vec3& half) {
    return forEachLevelTriangle(level, [&](const float triangle[3][3]) {
        return triangleBoxOverlap(triangle, centre, half);
    });
}

namespace {

// The narrow phase's box-axis test on a bounding box. Float subtraction is
// monotonic, so a box rejected here is rejected by the same test on every
// triangle inside it: the broad phase never drops a triangle that overlaps.
inline bool boundsOutside(const Box& bounds, const glm::vec3& centre, const glm::vec3& half) {
    for (int q = 0; q < 3; ++q) {
        if (bounds.mins[q] - centre[q] > half[q]) return true;
        if (bounds.maxs[q] - centre[q] < -half[q]) return true;
    }
    return false;
}

}  // namespace

// Triangles are copied in the game's frame once, so queries never touch the level again.
CollisionWorld makeCollisionWorld(const Level& level) { return makeModelCollision(level, 0); }

CollisionWorld makeModelCollision(const Level& level, int32_t model) {
    CollisionWorld world;
    forEachLevelTriangle(
        level,
        [&](const float corners[3][3]) {
            (finiteCorners(corners) ? world.triangles : world.unboundedTriangles).push_back(boundedTriangle(corners));
            return false;
        },
        model);
    if (model != 0) {
        world.nodes =
            buildBoundingTree(world.triangles, [](const CollisionTriangle& triangle) { return triangle.bounds; });
        return world;
    }
    // The faces of water and slime: where a player swims.
    forEachWorldTriangle(
        level,
        [](const BspTexture* texture) { return texture && (texture->contents & (contentsWater | contentsSlime)); },
        [&](const float corners[3][3]) {
            if (finiteCorners(corners)) world.waterTriangles.push_back(boundedTriangle(corners));
            return false;
        });
    world.nodes =
        buildBoundingTree(world.triangles, [](const CollisionTriangle& triangle) { return triangle.bounds; });
    return world;
}

namespace {

// Visits the triangles whose bounds meet the box (and every unbounded one),
// walking the hierarchy with an explicit stack, until `visit` returns true.
template <typename Visit>
bool forEachTriangleNear(const CollisionWorld& world, const glm::vec3& centre, const glm::vec3& half, Visit visit) {
    for (const CollisionTriangle& triangle : world.unboundedTriangles)
        if (visit(triangle)) return true;
    if (world.nodes.empty()) return false;
    int32_t stack[128];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const CollisionNode& node = world.nodes[stack[--depth]];
        if (boundsOutside(node.bounds, centre, half)) continue;
        if (node.count > 0) {
            for (int32_t i = node.first; i < node.first + node.count; ++i) {
                const CollisionTriangle& triangle = world.triangles[i];
                if (boundsOutside(triangle.bounds, centre, half)) continue;
                if (visit(triangle)) return true;
            }
        } else {
            stack[depth++] = node.first;
            stack[depth++] = node.first + 1;
        }
    }
    return false;
}

}  // namespace

// The exact test decides every candidate.
bool boxHitsWorld(const CollisionWorld& world, const glm::vec3& centre, const glm::vec3& half) {
    return forEachTriangleNear(world, centre, half, [&](const CollisionTriangle& triangle) {
        return triangleBoxOverlap(triangle.corners, centre, half);
    });
}

bool waterSurfaceAbove(const CollisionWorld& world, const glm::vec3& point, float& surface) {
    bool found = false;
    for (const CollisionTriangle& triangle : world.waterTriangles) {
        const Box& bounds = triangle.bounds;
        if (point.x < bounds.mins.x || point.x > bounds.maxs.x || point.z < bounds.mins.z ||
            point.z > bounds.maxs.z || bounds.maxs.y < point.y)
            continue;
        const glm::vec3 a(triangle.corners[0][0], triangle.corners[0][1], triangle.corners[0][2]);
        const glm::vec3 b(triangle.corners[1][0], triangle.corners[1][1], triangle.corners[1][2]);
        const glm::vec3 c(triangle.corners[2][0], triangle.corners[2][1], triangle.corners[2][2]);
        // Where the upright line through the point meets the triangle, by its corners' shares in x-z.
        const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::fabs(d) < 1.0e-6f) continue;
        const float u = ((b.z - c.z) * (point.x - c.x) + (c.x - b.x) * (point.z - c.z)) / d;
        const float v = ((c.z - a.z) * (point.x - c.x) + (a.x - c.x) * (point.z - c.z)) / d;
        if (u < 0.0f || v < 0.0f || u + v > 1.0f) continue;
        const float height = u * a.y + v * b.y + (1.0f - u - v) * c.y;
        if (height < point.y || (found && height >= surface)) continue;
        surface = height;
        found = true;
    }
    if (!found) return false;
    // A floor or ceiling between the point and the surface: a room under the pool.
    const FloorProbe between = probeFloor(world, FloorColumn{{point.x, point.z, 0.5f, 0.5f}, surface - 0.5f, point.y});
    return !between.found;
}

glm::vec3 touchedNormal(const CollisionWorld& world, const glm::vec3& centre, const glm::vec3& half,
                        const glm::vec3& way) {
    glm::vec3 best = -way;
    float bestFacing = 2.0f;
    forEachTriangleNear(world, centre, half, [&](const CollisionTriangle& triangle) {
        if (!triangleBoxOverlap(triangle.corners, centre, half)) return false;
        const glm::vec3 a(triangle.corners[0][0], triangle.corners[0][1], triangle.corners[0][2]);
        const glm::vec3 b(triangle.corners[1][0], triangle.corners[1][1], triangle.corners[1][2]);
        const glm::vec3 c(triangle.corners[2][0], triangle.corners[2][1], triangle.corners[2][2]);
        const glm::vec3 cross = glm::cross(b - a, c - a);
        const float length = glm::length(cross);
        if (!(length > 0.0f)) return false;
        glm::vec3 normal = cross / length;
        if (glm::dot(normal, way) > 0.0f) normal = -normal;
        const float facing = glm::dot(normal, way);
        if (facing < bestFacing) {
            bestFacing = facing;
            best = normal;
        }
        return false;
    });
    return best;
}

namespace {

// Sutherland-Hodgman against one axis-aligned limit: keeps the part of the
// polygon where sign * (point[axis] - limit) <= 0. A triangle clipped by
// five planes has at most eight corners.
int clipPolygon(const glm::vec3* in, int count, glm::vec3* out, int axis, float limit, float sign) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const glm::vec3& a = in[i];
        const glm::vec3& b = in[(i + 1) % count];
        const float da = sign * (a[axis] - limit), db = sign * (b[axis] - limit);
        if (da <= 0.0f) out[kept++] = a;
        if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f)) {
            glm::vec3 cut = a + (b - a) * (da / (da - db));
            cut[axis] = limit;
            out[kept++] = cut;
        }
    }
    return kept;
}

// The highest point of the triangle within the column; false when none of it lies there.
bool highestInColumn(const CollisionTriangle& triangle, const float lows[3], const float highs[3], float& height) {
    glm::vec3 a[16], b[16];
    for (int j = 0; j < 3; ++j) a[j] = glm::vec3(triangle.corners[j][0], triangle.corners[j][1], triangle.corners[j][2]);
    int count = 3;
    for (int axis = 0; axis < 3 && count > 0; ++axis) {
        count = clipPolygon(a, count, b, axis, highs[axis], 1.0f);
        count = clipPolygon(b, count, a, axis, lows[axis], -1.0f);
    }
    if (count == 0) return false;
    height = a[0].y;
    for (int i = 1; i < count; ++i) height = std::max(height, a[i].y);
    return true;
}

float flatnessOf(const CollisionTriangle& triangle) {
    const glm::vec3 a(triangle.corners[0][0], triangle.corners[0][1], triangle.corners[0][2]);
    const glm::vec3 b(triangle.corners[1][0], triangle.corners[1][1], triangle.corners[1][2]);
    const glm::vec3 c(triangle.corners[2][0], triangle.corners[2][1], triangle.corners[2][2]);
    const glm::vec3 normal = glm::cross(b - a, c - a);
    const float length = glm::length(normal);
    return length > 0.0f ? std::fabs(normal.y) / length : 0.0f;
}

// Two heights this close are one edge.
constexpr float sameHeight = 0.01f;

void considerFloor(const CollisionTriangle& triangle, const float lows[3], const float highs[3], FloorProbe& probe) {
    float height = 0.0f;
    if (!highestInColumn(triangle, lows, highs, height) || !std::isfinite(height)) return;
    const float flatness = flatnessOf(triangle);
    if (!probe.found || height > probe.height + sameHeight) {
        probe = FloorProbe{true, height, flatness};
    } else if (height >= probe.height - sameHeight && flatness > probe.flatness) {
        probe.flatness = flatness;
        probe.height = std::max(probe.height, height);
    }
}

}  // namespace

FloorProbe probeFloor(const CollisionWorld& world, const FloorColumn& column) {
    const float x = column.footprint.x, z = column.footprint.z;
    const float halfX = column.footprint.halfX, halfZ = column.footprint.halfZ;
    const float top = column.top, bottom = column.bottom;
    FloorProbe probe;
    if (!(top >= bottom)) return probe;
    const float lows[3] = {x - halfX, bottom, z - halfZ}, highs[3] = {x + halfX, top, z + halfZ};
    const glm::vec3 centre(x, (top + bottom) * 0.5f, z), half(halfX, (top - bottom) * 0.5f, halfZ);
    forEachTriangleNear(world, centre, half, [&](const CollisionTriangle& triangle) {
        considerFloor(triangle, lows, highs, probe);
        return false;
    });
    return probe;
}

// Replaces whatever collision world was built before.
void buildCollisionWorld(World& world, const Level& level) { world.rules.collisionWorld = makeCollisionWorld(level); }

// The game's query goes through the prepared world.
bool boxHitsLevel(const World& world, const glm::vec3& centre, const glm::vec3& half) {
    return boxHitsWorld(world.rules.collisionWorld, centre, half) || boxHitsMovers(world.movers, centre, half);
}

ModelBox boxOf(const Model& model) { return ModelBox{model.center, model.halfSize}; }

// Only a fortieth of the model's height, so steps and low edges don't block.
// The fortieth is taken with the decimal 0.025 and rounded once: the float
// 0.025f is a little larger and would give e.g. 0.450000018 instead of 0.45.
CentredBox flatBoxOf(const ModelBox& model, const glm::vec3& eye, const glm::vec2& ahead) {
    const float flatHalfHeight = static_cast<float>(static_cast<double>(model.half.y) * 0.025);
    return {glm::vec3(eye.x + model.centre.x + ahead.x, eye.y + model.centre.y, eye.z + model.centre.z - ahead.y),
            glm::vec3(model.half.x, flatHalfHeight, model.half.z)};
}

// The root's bounds hold every bounded triangle.
float lowestPointOf(const CollisionWorld& world) { return world.nodes.empty() ? 0.0f : world.nodes[0].bounds.mins.y; }

bool playerBoxHitsLevel(const CollisionWorld& level, const ModelBox& model, const glm::vec3& eye,
                        const glm::vec2& ahead) {
    const CentredBox box = flatBoxOf(model, eye, ahead);
    return boxHitsWorld(level, box.centre, box.half);
}

// The swept box is the box that holds the box at both ends; for a step of a
// few units it is barely larger than the step's true sweep.
bool playerStepEntersLevel(const World& world, float stepX, float stepZ) {
    const Player& player = world.player;
    const CentredBox box = flatBoxOf(world.rules.playerBox, glm::vec3(player.x, player.y, player.z));
    if (boxHitsWorld(world.rules.collisionWorld, box.centre, box.half)) return false;
    const glm::vec3 step(stepX, 0.0f, stepZ);
    return boxHitsWorld(world.rules.collisionWorld, box.centre + step * 0.5f, box.half + glm::abs(step) * 0.5f);
}

// The box is tested at points along the path no farther apart than its
// smaller half size across, so that the boxes tested overlap and no wall can
// lie between two of them; a path shorter than that tests only its end.
bool playerPathEntersLevel(const World& world, float pathX, float pathZ) {
    const Player& player = world.player;
    const CentredBox box = flatBoxOf(world.rules.playerBox, glm::vec3(player.x, player.y, player.z));
    const glm::vec3 path(pathX, 0.0f, pathZ);
    const float spacing = std::max(1.0f, std::min(box.half.x, box.half.z));
    const float length = glm::length(path);
    if (!(length < 1.0e5f)) return true;
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / spacing)));
    for (int i = 1; i <= pieces; ++i) {
        const glm::vec3 at = box.centre + path * (static_cast<float>(i) / static_cast<float>(pieces));
        if (boxHitsWorld(world.rules.collisionWorld, at, box.half)) return true;
    }
    return false;
}

bool playerBlocked(const World& world, float stepCos, float stepSin) {
    const Player& player = world.player;
    return playerBoxHitsLevel(world.rules.collisionWorld, world.rules.playerBox,
                              glm::vec3(player.x, player.y, player.z), glm::vec2(19.0f * stepSin, 19.0f * stepCos));
}
