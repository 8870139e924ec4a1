#pragma once
// Small levels for playing the real game in a window: a floor, upright walls
// and a start, written as a Quake 3 BSP file with the game's own textures.
// Everything is given in the game's frame (y up); the writer turns it into
// the file's frame.

#include <string>
#include <vector>

// An upright quad from (x0, z0) to (x1, z1), from `bottom` to `top`.
struct PlayWall {
    float x0, z0, x1, z1;
    float bottom, top;
};

struct PlayLevel {
    // The player's eye at the start; each value plus the start offsets must be whole.
    int eyeX = 0;
    int eyeY = 48;
    int eyeZ = 0;
    // The floor's corners (x, z), one unit below the ground so enemies never touch it.
    float floorMinX = -3000.0f, floorMinZ = -3000.0f, floorMaxX = 3000.0f, floorMaxZ = 1000.0f;
    std::vector<PlayWall> walls;
};

// The walls of a square pen of half size `half` around (x, z), `top` high.
void addPen(PlayLevel& level, float x, float z, float half, float top);

// Writes the level with one lightmap (warm light with darker edges), bricks on
// the walls and tiles on the floor. False when the file cannot be written.
bool writePlayLevel(const PlayLevel& level, const std::string& path);
