#pragma once
// The level: a Quake 3 format BSP file read into memory. Everything stays in
// the file's frame (z up); users turn a point (x, y, z) into (x, z, -y).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

constexpr int bspLumpCount = 17;
constexpr int bspLightmapBytes = 128 * 128 * 3;
// A texture whose picture is missing, refused or broken shows an 8 x 8 RGBA
// checker of magenta (texels with x + y even) and black.
constexpr int standInPictureSize = 8;

// Lump indices of the directory.
enum BspLump {
    lumpEntities = 0, lumpTextures = 1, lumpPlanes = 2, lumpNodes = 3, lumpLeafs = 4,
    lumpLeafFaces = 5, lumpLeafBrushes = 6, lumpModels = 7, lumpBrushes = 8,
    lumpBrushSides = 9, lumpVertices = 10, lumpMeshVerts = 11, lumpEffects = 12,
    lumpFaces = 13, lumpLightmaps = 14, lumpLightVolumes = 15, lumpVisData = 16
};

struct BspVertex {
    float position[3];
    float texCoord[2];
    float lightmapCoord[2];
    float normal[3];
    int32_t color[4];  // the file's R, G, B, A bytes widened to 0..255
};

// What a face is, by its type field. The field keeps whatever number the
// file holds: the loader refuses types above billboard and leaves those
// below polygon in the table uncounted.
enum BspFaceType : int32_t { faceTypePolygon = 1, faceTypePatch = 2, faceTypeMesh = 3, faceTypeBillboard = 4 };

struct BspFace {
    int32_t texture, effect, type, firstVertex, numVertices, firstMeshVert, numMeshVerts, lightmap;
    int32_t lightmapStart[2];
    int32_t lightmapSize[2];
    float lightmapOrigin[3];
    float lightmapVecs[2][3];
    float normal[3];
    int32_t patchSize[2];
};

// Polygons and meshes: the faces drawn and collided with as their own
// triangles (patches come as meshes from the installer, billboards are not drawn).
inline bool isDrawnFace(const BspFace& face) { return face.type == faceTypePolygon || face.type == faceTypeMesh; }

struct BspModel {
    glm::vec3 mins{0.0f};
    glm::vec3 maxs{0.0f};
    int32_t firstFace, numFaces, firstBrush, numBrushes;
};

struct BspTexture {
    std::string name;
    int32_t flags = 0;     // the compiled surface flags
    int32_t contents = 0;  // the compiled content flags
};

// The flags a map compiler writes into a texture record that the game reads.
constexpr int32_t surfaceSky = 0x4;
constexpr int32_t surfaceNoDraw = 0x80;
constexpr int32_t surfaceNonSolid = 0x4000;
constexpr int32_t contentsSolid = 0x1;
constexpr int32_t contentsPlayerClip = 0x10000;
constexpr int32_t contentsSlime = 0x10;
constexpr int32_t contentsWater = 0x20;
// Marks the map installer adds from a surface's script, in bits no map
// compiler uses, so the game needs no script reader: how the surface's
// picture goes onto what lies behind it.
constexpr int32_t surfaceCutOut = 0x01000000;    // only where the picture's alpha is at least half
constexpr int32_t surfaceBlend = 0x02000000;     // mixed by the picture's alpha
constexpr int32_t surfaceAdd = 0x04000000;       // added (glows, beams, flames)
constexpr int32_t surfaceMultiply = 0x08000000;  // multiplied (stained glass, grime)
constexpr int32_t surfaceBrighten = 0x10000000;  // what lies behind brightened by the picture (water)
// Water whose script then lights what lies behind by its lightmap: what lies
// below is brightened by the picture and darkened by the light at the surface.
constexpr int32_t surfaceLiquid = 0x20000000;
constexpr int32_t surfaceDrawMarks =
    surfaceCutOut | surfaceBlend | surfaceAdd | surfaceMultiply | surfaceBrighten | surfaceLiquid;

// How a level face is drawn, from its texture's flags.
enum class SurfaceDraw { opaque, cutOut, blend, add, multiply, sky, hidden, brighten, liquid };

inline SurfaceDraw surfaceDrawOf(const BspTexture& texture) {
    if (texture.flags & surfaceNoDraw) return SurfaceDraw::hidden;
    if (texture.flags & surfaceSky) return SurfaceDraw::sky;
    if (texture.flags & surfaceLiquid) return SurfaceDraw::liquid;
    if (texture.flags & surfaceBrighten) return SurfaceDraw::brighten;
    if (texture.flags & surfaceAdd) return SurfaceDraw::add;
    if (texture.flags & surfaceMultiply) return SurfaceDraw::multiply;
    if (texture.flags & surfaceBlend) return SurfaceDraw::blend;
    if (texture.flags & surfaceCutOut) return SurfaceDraw::cutOut;
    return SurfaceDraw::opaque;
}

// False for a surface a player walks through: a map's light beams, flames,
// water and fog carry no solid content or say non-solid. A texture without
// any content flag counts as solid, as the earliest compilers wrote none.
inline bool textureIsSolid(const BspTexture& texture) {
    if (texture.flags & surfaceNonSolid) return false;
    return texture.contents == 0 || (texture.contents & (contentsSolid | contentsPlayerClip)) != 0;
}

struct Level {
    int32_t lumpOffsets[bspLumpCount] = {};
    int32_t lumpLengths[bspLumpCount] = {};
    int32_t numModels = 0;
    std::vector<BspModel> models;
    int32_t numTextures = 0;
    std::vector<BspTexture> textures;  // their pictures' file names, indexed by BspFace.texture
    int32_t numVertices = 0;
    std::vector<BspVertex> vertices;
    int32_t numMeshVerts = 0;
    std::vector<int32_t> meshVerts;
    int32_t numLightmaps = 0;
    int32_t numFaces = 0;
    std::vector<BspFace> faces;
    int32_t entityLength = 0;
    std::string entities;
    int32_t firstFace = 0;
    int32_t lastFace = -1;
    // Per brush model (models index): 1 when an entity moves it (a door,
    // button, lift, bobbing, rotating or swinging piece, a train). Its faces
    // stay in the face range but are drawn and collided with where the
    // mover is, not with the static world. Filled by placeBrushEntities.
    std::vector<uint8_t> movingModels;
    bool failed = true;
    int32_t playerStart[3] = {0, 0, 0};

    // The lightmaps as the file holds them, indexed by BspFace.lightmap; kept
    // for as long as the level, so its textures can be made again from it.
    std::vector<uint8_t> lightmapBytes;  // numLightmaps * bspLightmapBytes
};

// The brush model whose face range holds `face` when that model moves; 0
// (the static world) otherwise.
int32_t movingModelOfFace(const Level& level, int32_t face);

// Parses the bytes of a BSP file into a Level (no GL, no picture library), printing the loader's
// log. One entry point for files, tests and fuzzers. `path` is only logged.
void parseLevel(const uint8_t* data, size_t size, const std::string& path, Level& level);

// Whether a BSP texture name may be opened as a picture path: absolute names
// and names with a ".." component are refused (treated as missing pictures).
bool texturePathAllowed(const std::string& name);
