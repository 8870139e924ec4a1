#pragma once
// An installed map's fog volumes, for the game, which reads no script: one
// entity each in the entity text,
//
//   { "classname" "quendorax_fog" "effect" "0" "color" "0.6 0.1 0.1"
//     "distance" "500" "surface" "0 0 -1 64" }
//
// "effect" is the index faces inside the fog carry (BspFace::effect);
// "color" and "distance" are the script's fogparms (the distance at which
// the fog hides everything); "surface" is the plane of the side one looks
// into the fog through, as a, b, c, d with a x + b y + c z + d the depth
// inside the fog of the file's point (x, y, z), left out for a fog without
// one. GL-free.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "tools/lib/map_archive.h"

struct MapFogs {
    std::string text;
    int volumes = 0;
};

// The fog volumes of the level file `bsp` whose scripts (`looks`) give
// fogparms. A volume whose brush, side or plane index lies outside its
// lump keeps no surface; a damaged effects lump gives none.
MapFogs mapFogs(const std::string& bsp, const std::map<std::string, ShaderLook>& looks);
