#pragma once
// The search behind an installed map's places (tools/lib/map_places.h): the
// level, its space and rays, and a world of its own that the game's rules
// walk on. The reach grid, the floor flood, the patrol walk, the starts, the
// place choice and the floor measure all work on it.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "assets/entities.h"
#include "assets/level.h"
#include "assets/model.h"
#include "game/world.h"
#include "tools/lib/bsp_space.h"
#include "tools/lib/level_ray.h"
#include "tools/lib/map_places.h"
#include "tools/lib/reach_grid.h"

// How far below a spawn or item entity its floor may lie (items float up to
// a few dozen units above theirs, spawns a little less).
constexpr float floorReach = 160.0f;
// Two floors of one cell closer than this are one floor; a place's floor
// counts as reached when a reached floor of a cell near it is this close.
constexpr float sameFloor = 8.0f;

struct Search {
    const Level& level;
    const BspSpace& space;
    const LevelRays& rays;
    Model enemyModel;
    const Model& playerModel;
    glm::vec3 eye;          // the file's frame
    float startFloor = 0.0f;
    ReachGrid grid;
    // The search's own game: its collision world, and its first enemy walked
    // alone through the game's enemy step.
    World& world;
};

// The player's flat box where the game tests it, at a point of the game's
// frame with the eye at `eyeHeight`.
bool playerFits(const Search& search, float x, float z, float eyeHeight);

// Puts the world's player, standing, at a cell's point with its feet at `feet`.
void standAt(World& world, float x, float z, float feet);

// The level as the game will have it (doors, buttons and lifts at rest) and
// the search's own world on it, with its one enemy walking, never frozen.
void prepareSearchWorld(const Level& parsed, const Model& playerModel, Level& level, World& world);

// Puts the search's eye at a start (the file's frame): the floor under it,
// and the world's player there with the eye's height above that floor
// measured by the player's floor rules.
void searchFromEye(Search& search, const glm::vec3& eye);

// The loader's own start first; where the places around it fall short, the
// other spawns, keeping the start that places most (tools/lib/map_places.cpp).
MapPlaces searchPlaces(Search& search, const std::vector<LevelEntity>& entities);
