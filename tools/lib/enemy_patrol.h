#pragma once
// An enemy's patrol at a place of an installed map (tools/lib/map_places.h),
// walked through the game's own enemy step.

#include <glm/glm.hpp>

struct Search;

// A patrol's heading, as the format's angle in degrees, and its line's length.
struct PatrolLine {
    int angle = 0;
    float length = 0.0f;
};

// The longest patrol from the place `file` (the enemy's point in the file's
// frame) over eight headings; zero length when it has none.
PatrolLine longestPatrol(Search& search, const glm::vec3& file);

// The enemy box of the game at a point of the game's frame.
bool enemyFits(const Search& search, const glm::vec3& at);
