#include "render/texture_sampling.h"

#include <vector>

#include <GL/glew.h>

#include "assets/level.h"
#include "gfx/options.h"
#include "render/buffers.h"

// Nearest neighbour with mipmaps also picks the nearest level, so the look stays blocky.
TextureFilters textureFiltersFor(bool mipmapping, bool bilinearFiltering) {
    TextureFilters filters;
    if (mipmapping) filters.minification = bilinearFiltering ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    else filters.minification = bilinearFiltering ? GL_LINEAR : GL_NEAREST;
    filters.magnification = bilinearFiltering ? GL_LINEAR : GL_NEAREST;
    return filters;
}

// Only the colour textures of faces the scene draws are touched; lightmaps
// keep their trilinear sampling whatever the options say. A texture shared by
// many faces is set up once: regenerating its mipmaps per face would only
// repeat the same work.
void applyTextureSampling(const Level& level, const LevelTextures& textures) {
    const TextureFilters filters = textureFiltersFor(options.mipmapping, options.bilinearFiltering);
    std::vector<bool> done(textures.textureIds.size(), false);
    glActiveTexture(GL_TEXTURE0);
    for (int32_t i = level.firstFace; i <= level.lastFace; ++i) {
        const BspFace& face = level.faces[size_t(i)];
        if (face.texture < 0 || size_t(face.texture) >= textures.textureIds.size()) continue;
        glBindTexture(GL_TEXTURE_2D, textures.textureIds[size_t(face.texture)]);
        if (!isDrawnFace(face)) continue;
        if (done[size_t(face.texture)]) continue;
        done[size_t(face.texture)] = true;
        if (options.mipmapping) {
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filters.minification);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filters.magnification);
    }
}
