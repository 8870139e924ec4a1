// Builds the game's level "q3dm1" and its surface textures below a data
// directory: maps/q3dm1.bsp and textures/quendorax/*.jpg|tga.
//
// The level is described here in the file's frame (z up; a game point is
// (x, z, -y)). Five rooms: three side by side in the south (A west, M middle
// with the player start, B east), the tall hall C with the two item places
// across the middle, and the long hall D in the north. The enemies patrol
// straight lines that are kept clear: A along x = 216, C along x = 667,
// B along x = 1097, D along x = 960 and on the diagonal through (369, 2200).
//
// The scene's far plane is 1500 units away, so no room is longer than that
// and no straight line runs through two doorways: screens in hall C stand in
// front of both doors to D, and the rooms are no deeper than a sight line
// through one door can cross.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/bsp_writer.h"
#include "tools/lib/level_builder.h"
#include "tools/lib/surface_textures.h"

namespace {

enum TextureSlot { Bricks, FloorTiles, Ceiling, Stone, Metal, Trim, Pipe, Flare, Haze };

constexpr float wallThickness = 32.0f;
constexpr float doorTop = 176.0f;
constexpr float frameDepth = 8.0f;
constexpr float frameWidth = 16.0f;
constexpr float wainscotHeight = 40.0f;
constexpr float wainscotDepth = 4.0f;

// An opening in a wall, between two coordinates along the wall.
struct Door {
    float from, to;
};

// Adds a box from two corners.
void addBox(LevelDescription& d, glm::vec3 mins, glm::vec3 maxs, int side, int top, int bottom) {
    SolidBox b;
    b.mins = mins;
    b.maxs = maxs;
    b.sideTexture = side;
    b.topTexture = top;
    b.bottomTexture = bottom;
    d.boxes.push_back(b);
}

// A room: its open space, a floor slab below and a ceiling slab above.
void addRoom(LevelDescription& d, float x0, float y0, float x1, float y1, float height, int floorTexture) {
    SolidBox air;
    air.mins = glm::vec3(x0, y0, 0);
    air.maxs = glm::vec3(x1, y1, height);
    d.rooms.push_back(air);
    addBox(d, {x0, y0, -16}, {x1, y1, 0}, Stone, floorTexture, Stone);
    addBox(d, {x0, y0, height}, {x1, y1, height + 16}, Ceiling, Ceiling, Ceiling);
    // A trim band along the top of the walls, one picture repeat high so its chevrons show whole.
    const float band = 16, depth = 4;
    addBox(d, {x0, y0, height - band}, {x1, y0 + depth, height}, Trim, Trim, Trim);
    addBox(d, {x0, y1 - depth, height - band}, {x1, y1, height}, Trim, Trim, Trim);
    addBox(d, {x0, y0 + depth, height - band}, {x0 + depth, y1 - depth, height}, Trim, Trim, Trim);
    addBox(d, {x1 - depth, y0 + depth, height - band}, {x1, y1 - depth, height}, Trim, Trim, Trim);
}

// A wall along one axis (`along` 0 = x, 1 = y) with door openings; each door
// gets a lintel above it, trim jambs on both faces and a floor of its own
// (the rooms' floors end at the wall). `roomSides` says which faces look
// into a room (1 the low side, 2 the high side, 3 both) and get a wainscot.
void addWall(LevelDescription& d, int along, float across0, float from, float to, float top,
             std::vector<Door> doors, int roomSides = 3) {
    float across1 = across0 + wallThickness;
    auto corners = [&](float a0, float a1, float z0, float z1, float c0, float c1, glm::vec3& mins, glm::vec3& maxs) {
        mins[along] = a0;
        maxs[along] = a1;
        mins[1 - along] = c0;
        maxs[1 - along] = c1;
        mins.z = z0;
        maxs.z = z1;
    };
    auto span = [&](float a0, float a1, float z0, float z1, float c0, float c1, int side, int top) {
        glm::vec3 mins, maxs;
        corners(a0, a1, z0, z1, c0, c1, mins, maxs);
        addBox(d, mins, maxs, side, top, side);
    };
    // A solid stretch of wall with a stone wainscot along the floor on its room faces.
    auto solid = [&](float a0, float a1) {
        span(a0, a1, -16, top, across0, across1, Bricks, Bricks);
        if (roomSides & 1) span(a0, a1, 0, wainscotHeight, across0 - wainscotDepth, across0, Stone, Stone);
        if (roomSides & 2) span(a0, a1, 0, wainscotHeight, across1, across1 + wainscotDepth, Stone, Stone);
    };
    float at = from;
    for (const Door& door : doors) {
        // The jambs fill the wall's ends and the wainscot stops at them, so no
        // two faces meet in one plane at a door.
        if (door.from - frameWidth > at) solid(at, door.from - frameWidth);
        span(door.from - frameWidth, door.to + frameWidth, doorTop + frameWidth, top, across0, across1, Bricks, Bricks);
        // The frame in three layers, the wall's and one standing out on each
        // face, so the sides of what stands out are faces of their own.
        for (auto [c0, c1] : {std::pair(across0 - frameDepth, across0), std::pair(across0, across1),
                              std::pair(across1, across1 + frameDepth)}) {
            span(door.from - frameWidth, door.from, 0, doorTop + frameWidth, c0, c1, Trim, Trim);
            span(door.to, door.to + frameWidth, 0, doorTop + frameWidth, c0, c1, Trim, Trim);
            span(door.from, door.to, doorTop, doorTop + frameWidth, c0, c1, Trim, Trim);
        }
        span(door.from, door.to, -16, 0, across0, across1, Stone, FloorTiles);
        SolidBox opening;
        corners(door.from, door.to, 0, doorTop, across0, across1, opening.mins, opening.maxs);
        d.rooms.push_back(opening);
        at = door.to + frameWidth;
    }
    if (to > at) solid(at, to);
}

// An upright prism with a regular polygon base: a pillar.
void addPillar(LevelDescription& d, float x, float y, float radius, int sides, float height, int texture) {
    SolidPrism p;
    for (int i = 0; i < sides; ++i) {
        float a = 6.2831853f * (i + 0.5f) / sides;
        p.cap.push_back(glm::vec3(x + radius * std::cos(a), y + radius * std::sin(a), 0.0f));
    }
    p.sweep = glm::vec3(0, 0, height);
    p.texture = texture;
    d.prisms.push_back(p);
}

// A lamp hanging from the ceiling: a metal canopy, a rod and a glowing
// lantern around the light itself, so the lamp shows where its light comes from.
void addLamp(LevelDescription& d, glm::vec3 at, float ceiling, float intensity, glm::vec3 colour) {
    d.lights.push_back({at, intensity, colour});
    addBox(d, {at.x - 12, at.y - 12, ceiling - 8}, {at.x + 12, at.y + 12, ceiling}, Metal, Metal, Metal);
    addBox(d, {at.x - 2, at.y - 2, at.z + 10}, {at.x + 2, at.y + 2, ceiling - 8}, Pipe, Pipe, Pipe);
    addBox(d, {at.x - 10, at.y - 10, at.z - 10}, {at.x + 10, at.y + 10, at.z + 10}, Flare, Flare, Flare);
    d.boxes.back().glow = true;
    d.boxes.back().glowColor = glm::min(colour * 1.25f, glm::vec3(1.0f));
    // The sprite stays for the loaders; nothing a player sees depends on it.
    d.billboards.push_back({at + glm::vec3(0, 0, 20), colour, Flare});
}

LevelDescription describeLevel() {
    LevelDescription d;
    const char* names[] = {"bricks", "floor_tiles", "ceiling", "stone", "metal", "trim", "pipe", "flare", "haze"};
    const float spans[] = {128, 256, 128, 256, 128, 16, 128, 32, 64};
    for (int i = 0; i < 9; ++i) {
        BspTexture t;
        t.name = std::string("textures/quendorax/") + names[i];
        t.flags = 0;
        t.contents = i == Haze ? 0x40 : 1;  // fog, else solid
        d.textures.push_back(t);
        d.textureSpans.push_back(spans[i]);
    }
    d.title = "Quendorax: Halls of the Patrol";
    d.ambient = glm::vec3(0.15f, 0.15f, 0.18f);
    d.playerStart[0] = 550;  // eye at (560, 420) in the file's plane, in room M
    d.playerStart[1] = 390;
    d.playerStart[2] = 64;

    // Rooms: A, M, B in the south, C across the middle, D in the north.
    addRoom(d, 0, 336, 424, 1224, 256, FloorTiles);
    addRoom(d, 456, 336, 864, 1224, 256, FloorTiles);
    addRoom(d, 896, 336, 1320, 1224, 256, FloorTiles);
    addRoom(d, 0, 1256, 1320, 1760, 384, Stone);
    addRoom(d, 0, 1792, 1320, 2464, 320, FloorTiles);

    // Outer walls.
    // The long side walls in one piece per room, so their faces end where the rooms do.
    for (auto [from, to] : {std::pair(304.0f, 1240.0f), std::pair(1240.0f, 1776.0f), std::pair(1776.0f, 2496.0f)}) {
        addWall(d, 1, -32, from, to, 400, {}, 2);
        addWall(d, 1, 1320, from, to, 400, {}, 1);
    }
    addWall(d, 0, 304, 0, 1320, 400, {}, 2);
    addWall(d, 0, 2464, 0, 1320, 400, {}, 1);

    // Inner walls with their doors, their edges on the trim's 16-unit repeat.
    addWall(d, 1, 424, 336, 1224, 272, {{304, 464}});
    addWall(d, 1, 864, 336, 1224, 272, {{608, 768}});
    addWall(d, 0, 1224, 0, 1320, 400, {{272, 416}, {496, 624}, {928, 1056}});
    addWall(d, 0, 1760, 0, 1320, 400, {{176, 336}, {1088, 1248}});

    // Lamps: warm in the side rooms, a bright one over the item hall's
    // centre light, cool ones in the north.
    const glm::vec3 warm(1.0f, 0.82f, 0.6f), cool(0.6f, 0.75f, 1.0f), white(0.95f, 0.95f, 0.9f);
    const glm::vec3 amber(1.0f, 0.7f, 0.45f);
    // They hang low enough to light the undersides of the door lintels.
    struct Lamp {
        glm::vec3 at;
        float ceiling, intensity;
        glm::vec3 colour;
    };
    const Lamp lamps[] = {
        {{212, 440, 150}, 256, 300, warm},    {{212, 1000, 150}, 256, 300, warm},
        {{600, 420, 160}, 256, 300, white},   {{720, 1000, 160}, 256, 300, white},
        {{1108, 440, 150}, 256, 300, amber},  {{1108, 1000, 150}, 256, 300, amber},
        {{600, 1350, 300}, 384, 420, white},  {{1168, 1712, 290}, 384, 400, cool},
        {{256, 1712, 290}, 384, 400, warm},   {{320, 2300, 160}, 320, 380, cool},
        {{1000, 2000, 160}, 320, 380, warm},  {{1000, 2360, 160}, 320, 340, cool},
    };
    for (const Lamp& lamp : lamps) addLamp(d, lamp.at, lamp.ceiling, lamp.intensity, lamp.colour);

    // Hall C: beams under the high ceiling that throw shadows on it, and a
    // screen in front of each door to D, so no sight line runs from the
    // southern rooms through C into D. The patrol along x = 667 stays clear.
    for (float y : {1440.0f, 1620.0f}) addBox(d, {0, y - 12, 344}, {1320, y + 12, 384}, Metal, Metal, Metal);
    addBox(d, {0, 1664, -16}, {448, 1688, 224}, Bricks, Stone, Bricks);
    addBox(d, {880, 1664, -16}, {1320, 1688, 224}, Bricks, Stone, Bricks);

    // Room M, where the player starts: a pillar in the middle, lit from
    // both lamps, which stand off its axis so every side sees one.
    addPillar(d, 660, 720, 24, 8, 256, Stone);

    // Room A: stacked crates in the south-west corner, off the patrol along x = 216.
    addBox(d, {0, 336, 0}, {72, 408, 80}, Metal, Metal, Metal);
    addBox(d, {72, 336, 0}, {136, 400, 72}, Metal, Metal, Metal);
    addBox(d, {0, 336, 80}, {64, 400, 144}, Metal, Metal, Metal);

    // Hall D: a pillar clear of the patrols along x = 960 and the diagonal,
    // and crates in the north-west corner.
    addPillar(d, 680, 2150, 28, 8, 320, Stone);
    addBox(d, {0, 2368, 0}, {96, 2464, 96}, Metal, Metal, Metal);
    addBox(d, {96, 2392, 0}, {168, 2464, 72}, Metal, Metal, Metal);

    // Room B: a stone plinth against the east wall, too high to step on.
    addBox(d, {1208, 900, 0}, {1320, 1224, 96}, Stone, Stone, Stone);

    // A copper canopy over the west door of hall D and a haze on D's floor;
    // kept for the loaders, the scene pass draws neither.
    CurvedPatch arch;
    float xs[3] = {176, 256, 336}, ys[3] = {1792, 1816, 1840}, zs[3] = {192, 264, 192};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) arch.control[row * 3 + col] = glm::vec3(xs[col], ys[row], zs[col]);
    arch.texture = Pipe;
    d.patches.push_back(arch);
    d.fogs.push_back({glm::vec3(0, 1792, 0), glm::vec3(1320, 2464, 24), Haze});
    return d;
}

}  // namespace

// Writes the textures and the level below the data directory given as the only argument.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_level DATA_DIR\n");
        return 2;
    }
    std::string dataDir = argv[1];
    if (!saveSurfaceTextures(paintSurfaceTextures(), dataDir)) {
        std::fprintf(stderr, "make_level: could not write the textures\n");
        return 1;
    }
    BspFileRecords file = buildLevel(describeLevel());
    std::string path = dataDir + "/maps/q3dm1.bsp";
    std::error_code ec;
    std::filesystem::create_directories(dataDir + "/maps", ec);
    std::vector<uint8_t> bytes = writeBsp(file);
    if (!saveBytes(path, bytes)) {
        std::fprintf(stderr, "make_level: could not write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s: %zu faces, %zu lightmaps, %zu bytes\n", path.c_str(), file.faces.size(),
                file.lightmaps.size() / bspLightmapBytes, bytes.size());
    return 0;
}
