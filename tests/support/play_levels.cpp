/*
 * Builds the records of a small BSP level and saves them: a start entity, two textures, one
 * lightmap page, a floor quad and a quad for each wall. Positions arrive with y up and are turned
 * by corner(), while normals are passed already in the file's frame. addQuad grows the shared
 * vertex, mesh vertex and face lists, and the world model comes last because it counts the
 * finished faces.
 */
#include "support/play_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "assets/frame_turn.h"

#include "tools/lib/bsp_writer.h"

namespace {

// A game-frame corner as the file stores it, with its texture and lightmap coordinates.
BspVertex corner(float x, float y, float z, float u, float v, float lu, float lv, const float normal[3]) {
    BspVertex vertex{};
    const glm::vec3 file = filePointOf(glm::vec3(x, y, z));
    for (int k = 0; k < 3; ++k) vertex.position[k] = file[k];
    vertex.texCoord[0] = u;
    vertex.texCoord[1] = v;
    vertex.lightmapCoord[0] = lu;
    vertex.lightmapCoord[1] = lv;
    vertex.normal[0] = normal[0];
    vertex.normal[1] = normal[1];
    vertex.normal[2] = normal[2];
    for (int32_t& channel : vertex.color) channel = 255;
    return vertex;
}

// Appends a quad of four corners as one polygon face with two triangles.
void addQuad(BspFileRecords& file, const BspVertex (&corners)[4], int32_t texture, const float normal[3]) {
    BspFace face{};
    face.texture = texture;
    face.effect = -1;
    face.type = 1;
    // Both first indices are the list sizes before this quad's own entries go in, so the pushes
    // must stay below. The second quad gets firstVertex 4 and firstMeshVert 6.
    face.firstVertex = static_cast<int32_t>(file.vertices.size());
    face.numVertices = 4;
    face.firstMeshVert = static_cast<int32_t>(file.meshVerts.size());
    face.numMeshVerts = 6;
    face.lightmap = 0;
    face.normal[0] = normal[0];
    face.normal[1] = normal[1];
    face.normal[2] = normal[2];
    for (const BspVertex& vertex : corners) file.vertices.push_back(vertex);
    // Mesh vertices count from the face's firstVertex, so the same six values serve every quad.
    // The two triangles share the diagonal from corner 0 to corner 2.
    for (int32_t index : {0, 1, 2, 0, 2, 3}) file.meshVerts.push_back(index);
    file.faces.push_back(face);
}

// Bright in the middle, darker toward the edges, so switching lightmaps shows.
std::vector<uint8_t> lightmapPage() {
    std::vector<uint8_t> bytes(bspLightmapBytes);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const float dx = (x - 63.5f) / 63.5f;
            const float dy = (y - 63.5f) / 63.5f;
            // The sum of squares is near 0 at the centre, 1 at the middle of an edge and 2 in a
            // corner, giving light of about 1, 0.5 and 0, the last raised to 0.3.
            const float light = std::max(0.3f, 1.0f - 0.5f * (dx * dx + dy * dy));
            uint8_t* texel = &bytes[(static_cast<size_t>(y) * 128 + static_cast<size_t>(x)) * 3];
            texel[0] = static_cast<uint8_t>(120.0f * light);
            texel[1] = static_cast<uint8_t>(118.0f * light);
            texel[2] = static_cast<uint8_t>(125.0f * light);
        }
    }
    return bytes;
}

}  // namespace

// Four walls, each as long as the pen is wide.
void addPen(PlayLevel& level, float x, float z, float half, float top) {
    const float bottom = -1.0f;
    // Each wall starts where the one before ended, so the fourth closes the loop. This direction
    // makes the normals from writePlayLevel point out of the pen; swapping a wall's ends would
    // flip its normal.
    level.walls.push_back({x - half, z - half, x + half, z - half, bottom, top});
    level.walls.push_back({x + half, z - half, x + half, z + half, bottom, top});
    level.walls.push_back({x + half, z + half, x - half, z + half, bottom, top});
    level.walls.push_back({x - half, z + half, x - half, z - half, bottom, top});
}

// The start entity names the file position that world assembly turns back into the eye.
bool writePlayLevel(const PlayLevel& level, const std::string& path) {
    BspFileRecords file;
    // The file's y is the game's -z, so the sign changes before the offset is taken. The default
    // eye (0, 48, 0) gives the origin "-10 -30 48".
    const int startX = level.eyeX - 10;
    const int startY = -level.eyeZ - 30;
    const int startZ = level.eyeY;
    file.entities = "{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"" +
                    std::to_string(startX) + " " + std::to_string(startY) + " " + std::to_string(startZ) +
                    "\"\n\"angle\" \"90\"\n}\n";
    // The order sets the indices passed to addQuad below: 0 is the floor, 1 the walls.
    for (const char* name : {"textures/quendorax/floor_tiles", "textures/quendorax/bricks"}) {
        BspTexture texture;
        texture.name = name;
        file.textures.push_back(texture);
    }
    file.lightmaps = lightmapPage();

    const float up[3] = {0.0f, 0.0f, 1.0f};
    const float y = -1.0f;
    const float x0 = level.floorMinX, x1 = level.floorMaxX, z0 = level.floorMinZ, z1 = level.floorMaxZ;
    const float tile = 128.0f;
    const BspVertex floor[4] = {corner(x0, y, z1, x0 / tile, z1 / tile, 0, 1, up),
                                corner(x1, y, z1, x1 / tile, z1 / tile, 1, 1, up),
                                corner(x1, y, z0, x1 / tile, z0 / tile, 1, 0, up),
                                corner(x0, y, z0, x0 / tile, z0 / tile, 0, 0, up)};
    addQuad(file, floor, 0, up);

    for (const PlayWall& wall : level.walls) {
        // The two ends must differ, since the normal is divided by this length.
        const float length = std::hypot(wall.x1 - wall.x0, wall.z1 - wall.z0);
        // The file frame's normal of an upright quad: across the wall, level.
        const float normal[3] = {(wall.z1 - wall.z0) / length, (wall.x1 - wall.x0) / length, 0.0f};
        // The texture repeats every 128 units, so a wall 256 long shows it twice.
        const float u = length / 128.0f;
        const float v0 = wall.bottom / 128.0f, v1 = wall.top / 128.0f;
        const BspVertex quad[4] = {corner(wall.x0, wall.bottom, wall.z0, 0, v0, 0, 0, normal),
                                   corner(wall.x0, wall.top, wall.z0, 0, v1, 0, 1, normal),
                                   corner(wall.x1, wall.top, wall.z1, u, v1, 1, 1, normal),
                                   corner(wall.x1, wall.bottom, wall.z1, u, v0, 1, 0, normal)};
        addQuad(file, quad, 1, normal);
    }

    BspModel world{};
    // Negating z swaps the ends of the range: the default floor, z from -3000 to 1000, becomes y
    // from -1000 to 3000.
    world.mins[0] = x0;
    world.mins[1] = -z1;
    world.mins[2] = -16.0f;
    world.maxs[0] = x1;
    world.maxs[1] = -z0;
    world.maxs[2] = 512.0f;
    world.firstFace = 0;
    world.numFaces = static_cast<int32_t>(file.faces.size());
    file.models.push_back(world);
    return saveBytes(path, writeBsp(file));
}
