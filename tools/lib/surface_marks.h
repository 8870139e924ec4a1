#pragma once
// How an installed map's surfaces are drawn, taken from their scripts at
// install time and written into the texture records' flags (see the marks
// in assets/level.h), so the game reads it without a script reader.

#include <map>
#include <string>

#include "assets/level.h"
#include "tools/lib/surface_script.h"

struct SurfaceMarking {
    int sky = 0;
    int cutOut = 0;
    int blended = 0;  // mixed, added or multiplied
};

// Gives each texture the marks its script asks for (`looks` by lookup key),
// dropping marks an earlier tool left; a script that makes a surface sky
// makes its texture sky as the compiler's flag would.
SurfaceMarking markSurfaces(Level& level, const std::map<std::string, ShaderLook>& looks);
