#pragma once
// The light of an installed map brought close to what the engine it was
// made for shows, within the game's own shading of the level (picture x
// vertex colour x 2 x lightmap). That engine doubles lightmaps and vertex
// light once, keeping each colour's hue, does not tint lightmapped surfaces
// by their vertex colours, and draws surfaces whose scripts have no lightmap
// stage (lava, glowing trims) at their picture's own brightness. The game's
// shading doubles once already, so what is stored is the doubled colour at
// half (the doubling the shading gives back). So, for the faces the game draws:
//
//   lightmapped: vertex colours white, lightmaps doubled at half;
//   vertex-lit:  vertex colours doubled at half;
//   full-bright: no lightmap, vertex colours half (x 2 in the shading = 1).
//
// Doubling keeps each colour's hue: a colour that would pass 255 is scaled
// down as a whole instead of clipping channel by channel. Doubled at half,
// such a colour is the one colour of its hue whose brightest channel is 127
// or 128; any other stays as it was.

#include <vector>

#include "assets/level.h"

struct Relighting {
    int lightmapped = 0;
    int vertexLit = 0;
    int fullBright = 0;
};

// Doubles an RGB colour, scaled down as a whole where it would pass 255.
void doubleColour(uint8_t rgb[3]);

// The doubled colour at half: what the shading doubles back into doubleColour's.
void doubleColourAtHalf(uint8_t rgb[3]);

// `fullBright[t]` marks the textures drawn without light. Changes the level's
// lightmap bytes, vertex colours and face lightmap indices; each vertex once.
Relighting relightLevel(Level& level, const std::vector<bool>& fullBright);
