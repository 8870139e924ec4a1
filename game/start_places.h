#pragma once
// Where the enemies and the item start. The default level uses the literal
// rows of the game's records; an installed map brings places chosen for it
// by the map installer, written into its entity text as entities of our own:
//
//   { "classname" "quendorax_enemy" "origin" "X Y Z" "angle" "A" }   five
//   { "classname" "quendorax_item" "origin" "X Y Z" }                two
//
// in the level file's frame, "angle" in the format's convention (degrees
// counter-clockwise from +x, seen from above). The level's places are used
// only when it names all of them; otherwise the literal rows.

#include <string>

#include <glm/glm.hpp>

#include "assets/frame_turn.h"
#include "game/game_state.h"

constexpr int itemPlaceTotal = 2;

struct StartPlaces {
    EnemyStart enemies[enemyTotal];
    glm::vec3 itemPlaces[itemPlaceTotal];  // item rows alternate: first, second, first, ...
};

// The literal rows: the default level's places.
StartPlaces literalStartPlaces();

// The places an entity text names, in the game's frame; false (and `places`
// untouched) unless it names five enemies and two item places, each with a
// readable origin.
bool readStartPlaces(const std::string& entities, StartPlaces& places);

// The game heading for an entity "angle": the heading h looks along
// (sin h, 0, -cos h), the angle A along (cos A, sin A) in the file's plane.
float headingOfEntityAngle(double angle);

// The game heading of the start the level loader takes (the first
// info_player_deathmatch, else the first info_player_start): its "angle",
// 0 when it names none; false when the text has no such spawn.
bool readStartHeading(const std::string& entities, float& heading);

struct World;

// Takes the places of the level (or the literal rows) into the world's use:
// the enemy starts, the item rows' positions and the item's first place.
void useStartPlaces(World& world, const StartPlaces& places);
