#pragma once
// Collision with the level: whether two points touch (a fixed reach of 100
// units) and whether an axis-aligned box cuts into the level's triangles
// (Akenine-Moeller's separating-axis test, touching counts). All arithmetic
// is 32-bit float in a fixed order, so every build gives the same answers.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "assets/level.h"
#include "assets/model.h"
#include "game/bounding_tree.h"
#include "gfx/box.h"

// The reach of contact, pick-up and blast.
constexpr float touchReach = 100.0f;

// True when the two points are at most 100 apart.
bool withinRange(const glm::vec3& a, const glm::vec3& b);

// True when the plane through `point` (relative to the box centre) with this
// normal cuts or touches the box of half size `half` centred at the origin.
bool planeBoxOverlap(const glm::vec3& normal, const glm::vec3& point, const glm::vec3& half);

// True when the triangle and the box overlap; touching counts. A degenerate
// triangle (zero normal) is decided by the axis tests alone.
bool triangleBoxOverlap(const float triangle[3][3], const glm::vec3& centre, const glm::vec3& half);

// The k-th world triangle corner set of a face, turned into the game's frame
// (x, z, -y). False when the triangle is incomplete: a face whose mesh-vertex
// count is not a multiple of 3 would reach one mesh vertex beyond its own
// range with its last triangle, which is skipped. Also false for indices
// outside the level's arrays, so a broken level never reads out of bounds.
bool levelTriangle(const Level& level, const BspFace& face, int64_t k, float triangle[3][3]);

// The walk over every world triangle (faces of type 1 and 3 in the world
// model's range), stopping at the first overlap. Kept as the reference the
// fast query is checked and measured against.
bool boxHitsLevelReference(const Level& level, const glm::vec3& centre, const glm::vec3& half);

// A world triangle in the game's frame with its bounds. The corners stay a
// plain float array: the exact test and levelTriangle read them that way.
struct CollisionTriangle {
    float corners[3][3];
    Box bounds;
};

// A node of the bounding-volume hierarchy over the triangles.
using CollisionNode = BoundingNode;

// The world triangles prepared once for fast box queries. Triangles with a
// coordinate that is not finite have no usable bounds and are always tested.
struct CollisionWorld {
    std::vector<CollisionTriangle> triangles;  // in hierarchy order
    std::vector<CollisionNode> nodes;          // nodes[0] is the root, when any
    std::vector<CollisionTriangle> unboundedTriangles;
    // The faces of water and slime, not collided with: where a player swims.
    std::vector<CollisionTriangle> waterTriangles;
};

// Gathers the level's world triangles and builds the hierarchy over them.
// The faces of moving brush models are not among them.
CollisionWorld makeCollisionWorld(const Level& level);

// The solid triangles of brush model `model` alone (> 0), in the file's
// coordinates turned into the game's frame: a mover's shape in its own frame.
CollisionWorld makeModelCollision(const Level& level, int32_t model);

// Same answer as boxHitsLevelReference for the level the world was made from.
bool boxHitsWorld(const CollisionWorld& world, const glm::vec3& centre, const glm::vec3& half);

// A rectangle of the game's x-z plane: its centre and half sizes.
struct Footprint {
    float x = 0.0f, z = 0.0f, halfX = 0.0f, halfZ = 0.0f;
};

// The column over a footprint, from `bottom` up to `top`.
struct FloorColumn {
    Footprint footprint;
    float top = 0.0f;
    float bottom = 0.0f;
};

// What holds up a footprint: the highest point of the level's triangles
// within the column, and how flat the triangle that gives it is (the up
// part of its unit normal, sign dropped). Where two triangles reach the
// same height, as a stair's tread and riser do at its edge, the flatter one
// counts. A wall in the column reaches its top.
struct FloorProbe {
    bool found = false;
    float height = 0.0f;
    float flatness = 0.0f;
};

FloorProbe probeFloor(const CollisionWorld& world, const FloorColumn& column);

// The height of the water surface nearest above `point`, with nothing solid
// between them; false where no water lies over it.
bool waterSurfaceAbove(const CollisionWorld& world, const glm::vec3& point, float& surface);

// The unit normal of the triangle the box touches most head-on for a move
// along `way`, turned to face against it; -way when it touches none.
glm::vec3 touchedNormal(const CollisionWorld& world, const glm::vec3& centre, const glm::vec3& half,
                        const glm::vec3& way);

struct World;

// Prepares the world's rules.collisionWorld for `level`.
void buildCollisionWorld(World& world, const Level& level);

// True when the box touches any world triangle of the world's level.
bool boxHitsLevel(const World& world, const glm::vec3& centre, const glm::vec3& half);

// True when the world's player's flat look-ahead box, moved 19 steps ahead, hits the level.
bool playerBlocked(const World& world, float stepCos, float stepSin);

// True when the world's player's flat box, swept from where it stands to
// (stepX, stepZ) away, would newly touch the level: the step's own path
// crosses a wall. A box that touches the level already is left to the other
// checks, so a player caught in a wall is not held there for good.
bool playerStepEntersLevel(const World& world, float stepX, float stepZ);

// True when the world's player's flat box, carried (pathX, pathZ) along a
// straight path, would touch the level anywhere on the way or at its end: a
// long slide cannot pass through a thin wall. Tested at overlapping places,
// so a path shorter than the box is tested at its end alone.
bool playerPathEntersLevel(const World& world, float pathX, float pathZ);

// The box of a character's model the rules collide with: the model's centre
// and half size, all they read of it.
using ModelBox = CentredBox;
ModelBox boxOf(const Model& model);

// The flat box of `model` with the eye at `eye`, moved `ahead.x` along x and
// `ahead.y` against z: its centre and half size, summed in this order. The
// box every walking check of the player tests.
CentredBox flatBoxOf(const ModelBox& model, const glm::vec3& eye, const glm::vec2& ahead = glm::vec2(0.0f));

// The lowest height (the game's y) of the world's triangles; 0 for an empty world.
float lowestPointOf(const CollisionWorld& world);

// The same flat box for `model` with the eye at `eye`, moved `ahead.x` along
// x and `ahead.y` against z; what playerBlocked asks for the player.
bool playerBoxHitsLevel(const CollisionWorld& level, const ModelBox& model, const glm::vec3& eye,
                        const glm::vec2& ahead);
