#pragma once
// Turns a level described in code (solid boxes and prisms, open rooms, point
// lights) into the records of a Quake 3 BSP file: tiled faces with baked
// lightmaps and vertex light, brushes, a small BSP tree, light grid and vis.
// Everything here is in the file's frame (z up).

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "tools/lib/bsp_writer.h"

// A solid axis-aligned box; its sides, top and bottom may differ in texture.
struct SolidBox {
    glm::vec3 mins{0.0f};
    glm::vec3 maxs{0.0f};
    int sideTexture = 0;
    int topTexture = 0;
    int bottomTexture = 0;
    // A lamp's glowing part: its faces get a full-bright lightmap in this
    // colour and it throws no shadow (the light sits inside it).
    bool glow = false;
    glm::vec3 glowColor{1.0f};
};

// A solid convex prism: the convex polygon `cap` swept by `sweep`. Its sides
// become mesh faces. Pillars are polygons swept upward; their sides carry
// the texture round the pillar, so it wraps without stretching or seams.
struct SolidPrism {
    std::vector<glm::vec3> cap;
    glm::vec3 sweep{0.0f};
    int texture = 0;
};

// A point light, baked into the lightmaps and written as a "light" entity.
struct PointLight {
    glm::vec3 origin{0.0f};
    float intensity = 300.0f;  // the entity's "light" value; also the reach
    glm::vec3 color{1.0f};
};

// A curved surface: a 3 x 3 grid of control points, row by row.
struct CurvedPatch {
    glm::vec3 control[9];
    int texture = 0;
};

// A camera-facing sprite, e.g. the glow of a lamp.
struct Billboard {
    glm::vec3 origin{0.0f};
    glm::vec3 color{1.0f};
    int texture = 0;
};

// A fog volume: a box the effect lump names; not solid, no faces.
struct FogVolume {
    glm::vec3 mins{0.0f};
    glm::vec3 maxs{0.0f};
    int texture = 0;
};

struct LevelDescription {
    std::vector<BspTexture> textures;   // names, flags, contents
    std::vector<float> textureSpans;    // world units per texture repeat
    std::vector<SolidBox> boxes;
    std::vector<SolidPrism> prisms;
    // Open space: a face is kept only where it looks into one of these.
    std::vector<SolidBox> rooms;
    std::vector<PointLight> lights;
    std::vector<CurvedPatch> patches;
    std::vector<Billboard> billboards;
    std::vector<FogVolume> fogs;
    glm::vec3 ambient{0.2f};          // light everywhere, 0..1 (0.5 is neutral)
    int playerStart[3] = {0, 0, 64};  // the info_player_deathmatch origin
    std::string title;
    float tileSize = 256.0f;          // largest side of one box face tile
    float luxelSize = 16.0f;          // world units per lightmap texel
    int lightmapLimit = 32;           // texels per face tile side at most
};

// The light (0..1 per channel, 0.5 neutral) that reaches a point with the
// given surface normal, with shadows from the level's solids.
glm::vec3 lightAt(const LevelDescription& level, const glm::vec3& point, const glm::vec3& normal);

// True when the segment from `a` to `b` passes through a solid's inside.
bool segmentBlocked(const LevelDescription& level, const glm::vec3& a, const glm::vec3& b);

// The entity text: worldspawn, the player start, the lights.
std::string levelEntities(const LevelDescription& level);

// Builds every lump's records of the level.
BspFileRecords buildLevel(const LevelDescription& level);
