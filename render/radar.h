#pragma once
// The radar at the lower right: the player and the five enemies as dots.

#include "game/game_state.h"
#include "hud/console.h"

// The radar's scale: one world unit moves a dot by this much on the near plane.
constexpr double radarScale = 100000.0;

// The "RADAR" label the radar sets every frame: the lower-left corner of its
// first character (x, y on the near plane), the character square's size and
// the character count.
inline const float radarLabel[4] = {0.0512999967f, -0.055f, 0.003f, 5.0f};

// The six dots in the eye space of the projection, on the near plane, as
// x, y, z, w: the player's dot at (0.06, -0.04), then enemies 0..4 by their
// ground offset from the player, turned with the player's heading so that
// what lies ahead is drawn above. No GL.
void buildRadarPoints(const Player& viewer, const Enemy* walkers, float positions[24]);

// Sets the "RADAR" label, draws the message slots and the six dots
// (buildRadarPoints' positions, which must outlive the frame's draws), all
// with the console's program.
void drawRadar(const float points[24], const Console& console);
