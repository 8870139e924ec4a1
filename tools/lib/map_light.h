#pragma once
// The light of an installed map brought close to what the engine it was
// made for shows, within the game's own shading of the level (picture x
// vertex colour x 2 x lightmap). Side by side with that engine, at the same
// eye points, its lit surfaces show the light the map's bytes hold, no more:
// its overbright shift and the monitor's gamma ramp together come to that,
// and doubling the bytes once more made every lit floor and wall about twice
// as bright as it shows them (mean grey of 36 views, median 1.95 times).
// It does not tint lightmapped surfaces by their vertex colours, and draws
// surfaces whose scripts have no lightmap stage (lava, glowing trims) at
// their picture's own brightness. The game's shading doubles once, so what
// is stored is the map's light at half. So, for the faces the game draws:
//
//   lightmapped: vertex colours white, lightmaps at half;
//   vertex-lit:  vertex colours at half;
//   full-bright: no lightmap, vertex colours half (x 2 in the shading = 1).
//
// Halving keeps each colour's hue (up to rounding) and never clips.

#include <vector>

#include "assets/level.h"

struct Relighting {
    int lightmapped = 0;
    int vertexLit = 0;
    int fullBright = 0;
};

// An RGB colour at half, rounded up: what the shading doubles back into it
// (255 becomes 128, which doubles to full).
void colourAtHalf(uint8_t rgb[3]);

// `fullBright[t]` marks the textures drawn without light. Changes the level's
// lightmap bytes, vertex colours and face lightmap indices; each vertex once.
Relighting relightLevel(Level& level, const std::vector<bool>& fullBright);
