/*
 * Joins the four constant tables into one block of #define lines.
 */
#include "gfx/scene_modes.h"

std::string sceneModeDefines() {
    return glslDefines(sceneModeConstants) + glslDefines(surfaceModeConstants) + glslDefines(skyKindConstants) +
           glslDefines(scenePartConstants);
}
