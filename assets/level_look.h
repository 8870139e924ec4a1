#pragma once
// How an installed map asks to be seen beyond what the game does for every
// level, in an entity its installer writes (the map's engine draws a large
// arena to its far walls, under the map's own sky):
//
//   { "classname" "quendorax_view" "distance" "6128" "sky" "env/NAME" }
//   { "classname" "quendorax_view" "distance" "6128" "sky_layer" "0.02 0.07 3 3" }
//
// "sky" names a sky box, six pictures NAME_rt ... NAME_dn (skyBoxSides);
// "sky_layer" draws the sky faces' own picture as a layer arched over the
// eye, scrolled (picture widths a second) and scaled as the numbers say.
// Read silently from the entity text at load. A level without the entity
// (the default level) keeps the game's own far plane and haze exactly.
// GL-free.

#include <string>

#include <glm/glm.hpp>

#include "gfx/window.h"

// The farthest any map may ask to be seen: a 24-bit depth buffer with a near
// plane of 0.1 keeps its precision out there, and no real map is larger.
constexpr float longestViewDistance = 65536.0f;

struct LevelLook {
    // The far plane; the haze starts and ends at the same fractions of it as
    // at the game's own (600 and viewHazeEnd of viewFarPlane).
    float viewDistance = viewFarPlane;
    // The sky box's pictures, NAME_SIDE for each of skyBoxSides; empty for
    // none.
    std::string skyBox;
    // The sky faces' own picture over the eye, with its moves; with neither
    // a box nor a layer the sky is the game's own night sky.
    bool skyLayer = false;
    float skyScroll[2] = {0.0f, 0.0f};
    float skyScale[2] = {1.0f, 1.0f};
};

// The sides of a sky box as its pictures' names end: the box's right, back,
// left and front walls and its top and bottom.
constexpr const char* skyBoxSides[6] = {"rt", "bk", "lf", "ft", "up", "dn"};

// The look the level's entity text asks for. A distance that is not a number
// or lies below viewFarPlane keeps viewFarPlane, one above
// longestViewDistance is cut to it; a sky name the game would not open
// (see skyBoxNameAllowed) is left out, as is a layer whose four numbers are
// not all there; moves are kept within +-100.
LevelLook readLevelLook(const std::string& entityText);

// A sky box's base name the game opens: letters, digits and "_-/" only, no
// empty, "." or ".." part, not starting with "/".
bool skyBoxNameAllowed(const std::string& name);

// The projection of the game's lens (projectionMatrix's angle and aspect)
// out to the look's view distance.
glm::mat4 projectionOf(const LevelLook& look);

// What the scene program scales its eye distances by before the haze: 1 for
// the game's own view distance, so the default level is shaded exactly as
// before.
float hazeScaleOf(const LevelLook& look);
