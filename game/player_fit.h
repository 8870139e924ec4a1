#pragma once
// Where the player fits: a grid of 16-unit cells over the game's x-z plane,
// flooded from a start cell through the cells where the player's flat box
// stands clear at one eye height, four-connected, the way the player walks
// from one to the next. The map installer's reach, the bench's walk and the
// level's design checks all flood it this one way; each asks its own fit
// (the installer adds open space, the bench keeps its answers for the next
// way it looks for). No GL.

#include <cstdint>
#include <vector>

#include "assets/model.h"
#include "game/collision.h"

// The side of one cell.
constexpr float playerFitCell = 16.0f;

// Whether the player's flat box, with the eye at (x, eyeY, z), stands clear
// of the level: the game's own test for a step of no length.
inline bool playerFitsAt(const CollisionWorld& collision, const ModelBox& playerBox, float x, float eyeY, float z) {
    return !playerBoxHitsLevel(collision, playerBox, glm::vec3(x, eyeY, z), glm::vec2(0.0f));
}

// Breadth-first from cell `start` over `columns` x `rows` cells (cell index
// row * columns + column), stepping +column, -column, +row, -row. A cell
// next to an entered one is entered when `fits(column, row)` says so, asked
// at most once a cell; the start is entered without asking. `enter(cell,
// from)` is called for every entered cell in the order they are entered,
// the start first with `from` -1, and the flood stops when it returns true.
template <typename Fits, typename Enter>
void floodPlayerFit(int64_t columns, int64_t rows, int64_t start, Fits fits, Enter enter) {
    if (columns <= 0 || rows <= 0 || start < 0 || start >= columns * rows) return;
    std::vector<uint8_t> seen(size_t(columns * rows), 0);
    std::vector<int64_t> queue = {start};
    seen[size_t(start)] = 1;
    if (enter(start, int64_t(-1))) return;
    for (size_t next = 0; next < queue.size(); ++next) {
        const int64_t cell = queue[next], row = cell / columns, column = cell % columns;
        const int64_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
            const int64_t c = column + step[0], r = row + step[1];
            if (c < 0 || r < 0 || c >= columns || r >= rows) continue;
            const int64_t index = r * columns + c;
            if (seen[size_t(index)]) continue;
            seen[size_t(index)] = 1;
            if (!fits(c, r)) continue;
            queue.push_back(index);
            if (enter(index, cell)) return;
        }
    }
}
