/*
 * Turns what the surface scripts say into flag bits on the level's texture records, then counts
 * the textures by how those flags have them drawn. The counts are of texture records, not of the
 * surfaces using them.
 */
#include "tools/lib/surface_marks.h"

SurfaceMarking markSurfaces(Level& level, const std::map<std::string, ShaderLook>& looks) {
    SurfaceMarking marking;
    for (BspTexture& texture : level.textures) {
        // Cleared even for a texture without a script, so a second run does not pile new marks on
        // old ones.
        texture.flags &= ~surfaceDrawMarks;
        const auto look = looks.find(lookupKey(texture.name));
        if (look != looks.end()) {
            if (look->second.sky) texture.flags |= surfaceSky;
            if (look->second.fog) texture.flags |= surfaceNoDraw;
            switch (look->second.draw) {
            case SurfaceDraw::cutOut: texture.flags |= surfaceCutOut; break;
            case SurfaceDraw::blend: texture.flags |= surfaceBlend; break;
            case SurfaceDraw::add: texture.flags |= surfaceAdd; break;
            case SurfaceDraw::multiply: texture.flags |= surfaceMultiply; break;
            case SurfaceDraw::brighten:
                // A brightening first stage counts as liquid only when a later lightmap stage
                // multiplies what lies behind.
                texture.flags |= look->second.lightsWhatLiesBehind ? surfaceLiquid : surfaceBrighten;
                break;
            default: break;
            }
        }
        // Reads the finished flags, not the script, so textures without a look are counted too.
        switch (surfaceDrawOf(texture)) {
        case SurfaceDraw::sky: ++marking.sky; break;
        case SurfaceDraw::cutOut: ++marking.cutOut; break;
        case SurfaceDraw::blend:
        case SurfaceDraw::add:
        case SurfaceDraw::multiply:
        case SurfaceDraw::brighten:
        case SurfaceDraw::liquid: ++marking.blended; break;
        default: break;
        }
    }
    return marking;
}
