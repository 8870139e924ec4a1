/*
 * Rewrites a level's stored light in place: first all lightmap bytes, then the vertex colours of
 * each drawn face, according to whether its texture is full-bright, it has a valid lightmap, or
 * neither.
 */
#include "tools/lib/map_light.h"

#include <algorithm>

void doubleColour(uint8_t rgb[3]) {
    int doubled[3];
    int brightest = 0;
    for (int k = 0; k < 3; ++k) {
        // Kept as int, since a doubled channel can reach 510. For 200 100 50 the doubled 400 200
        // 100 is scaled by 255 / 400 to 255 127 63, which doubleColourAtHalf turns into 128 64 32.
        doubled[k] = rgb[k] * 2;
        brightest = std::max(brightest, doubled[k]);
    }
    for (int k = 0; k < 3; ++k)
        rgb[k] = uint8_t(brightest > 255 ? doubled[k] * 255 / brightest : doubled[k]);
}

// A doubled channel that was not scaled down is even, so its half is exact.
void doubleColourAtHalf(uint8_t rgb[3]) {
    doubleColour(rgb);
    for (int k = 0; k < 3; ++k) rgb[k] = uint8_t((rgb[k] + 1) / 2);
}

Relighting relightLevel(Level& level, const std::vector<bool>& fullBright) {
    Relighting result;
    for (size_t at = 0; at + 3 <= level.lightmapBytes.size(); at += 3) doubleColourAtHalf(&level.lightmapBytes[at]);
    // Faces may share vertices; the first drawn face to reach one decides its colour.
    std::vector<bool> done(level.vertices.size(), false);
    for (BspFace& face : level.faces) {
        if (!isDrawnFace(face)) continue;
        // A face whose vertex range leaves the array is skipped whole and not counted.
        if (face.firstVertex < 0 || face.numVertices < 0 ||
            size_t(face.firstVertex) + size_t(face.numVertices) > level.vertices.size())
            continue;
        const bool bright = face.texture >= 0 && size_t(face.texture) < fullBright.size() && fullBright[size_t(face.texture)];
        // An index past the last lightmap counts as none, so such a face is treated as vertex-lit.
        const bool lightmapped = face.lightmap >= 0 && face.lightmap < level.numLightmaps;
        if (bright) {
            face.lightmap = -1;
            ++result.fullBright;
        } else {
            ++(lightmapped ? result.lightmapped : result.vertexLit);
        }
        for (int32_t i = 0; i < face.numVertices; ++i) {
            const size_t index = size_t(face.firstVertex + i);
            if (done[index]) continue;
            done[index] = true;
            int32_t* colour = level.vertices[index].color;
            if (bright || lightmapped) {
                for (int k = 0; k < 3; ++k) colour[k] = bright ? 128 : 255;
            } else {
                uint8_t rgb[3] = {uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2])};
                doubleColourAtHalf(rgb);
                for (int k = 0; k < 3; ++k) colour[k] = rgb[k];
            }
        }
    }
    return result;
}
