// Builds the game's level "q3dm1" and its surface textures below a data
// directory: maps/q3dm1.bsp and textures/quendorax/*.jpg|tga.
//
// The level is described here in the file's frame (z up; a game point is
// (x, z, -y)). Five rooms: three side by side in the south (A west, M middle
// with the player start, B east), the tall hall C with the two item places
// across the middle, and the long hall D in the north. The enemies patrol
// straight lines that are kept clear: A along x = 216, C along x = 667,
// B along x = 1097, D along x = 960 and on the diagonal through (369, 2200).

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/lib/bsp_writer.h"
#include "tools/lib/level_builder.h"
#include "tools/lib/surface_textures.h"

namespace {

enum TextureSlot { Bricks, FloorTiles, Ceiling, Stone, Metal, Trim, Pipe, Flare, Haze };

constexpr float wallThickness = 32.0f;
constexpr float doorTop = 176.0f;
constexpr float frameDepth = 8.0f;
constexpr float frameWidth = 12.0f;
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
    // A trim band along the top of the walls.
    const float band = 12, depth = 4;
    addBox(d, {x0, y0, height - band}, {x1, y0 + depth, height}, Trim, Trim, Trim);
    addBox(d, {x0, y1 - depth, height - band}, {x1, y1, height}, Trim, Trim, Trim);
    addBox(d, {x0, y0 + depth, height - band}, {x0 + depth, y1 - depth, height}, Trim, Trim, Trim);
    addBox(d, {x1 - depth, y0 + depth, height - band}, {x1, y1 - depth, height}, Trim, Trim, Trim);
}

// A wall along one axis (`along` 0 = x, 1 = y) with door openings; each door
// gets a lintel above it and trim jambs on both faces. `roomSides` says which
// faces look into a room (1 the low side, 2 the high side, 3 both) and get a wainscot.
void addWall(LevelDescription& d, int along, float across0, float from, float to, float top,
             std::vector<Door> doors, int roomSides = 3) {
    float across1 = across0 + wallThickness;
    auto span = [&](float a0, float a1, float z0, float z1, float c0, float c1, int texture) {
        glm::vec3 mins, maxs;
        mins[along] = a0;
        maxs[along] = a1;
        mins[1 - along] = c0;
        maxs[1 - along] = c1;
        mins.z = z0;
        maxs.z = z1;
        addBox(d, mins, maxs, texture, texture, texture);
    };
    // A solid stretch of wall with a stone wainscot along the floor on both faces.
    auto solid = [&](float a0, float a1) {
        span(a0, a1, -16, top, across0, across1, Bricks);
        if (roomSides & 1) span(a0, a1, 0, wainscotHeight, across0 - wainscotDepth, across0, Stone);
        if (roomSides & 2) span(a0, a1, 0, wainscotHeight, across1, across1 + wainscotDepth, Stone);
    };
    float at = from;
    for (const Door& door : doors) {
        if (door.from > at) solid(at, door.from);
        span(door.from, door.to, doorTop, top, across0, across1, Bricks);
        span(door.from - frameWidth, door.from, 0, doorTop + frameWidth, across0 - frameDepth,
             across1 + frameDepth, Trim);
        span(door.to, door.to + frameWidth, 0, doorTop + frameWidth, across0 - frameDepth,
             across1 + frameDepth, Trim);
        span(door.from, door.to, doorTop, doorTop + frameWidth, across0 - frameDepth,
             across1 + frameDepth, Trim);
        at = door.to;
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

// A ramp: a wedge rising from height 0 at x0 to `height` at x1, between y0 and y1.
void addRamp(LevelDescription& d, float x0, float x1, float y0, float y1, float height, int texture) {
    SolidPrism p;
    p.cap = {{x0, y0, 0}, {x1, y0, 0}, {x1, y0, height}};
    p.sweep = glm::vec3(0, y1 - y0, 0);
    p.texture = texture;
    d.prisms.push_back(p);
}

// A lamp: the light, a metal fixture under the ceiling above it and a glow sprite.
void addLamp(LevelDescription& d, glm::vec3 at, float ceiling, float intensity, glm::vec3 colour) {
    d.lights.push_back({at, intensity, colour});
    addBox(d, {at.x - 12, at.y - 12, ceiling - 10}, {at.x + 12, at.y + 12, ceiling}, Metal, Metal, Trim);
    d.billboards.push_back({at + glm::vec3(0, 0, 20), colour, Flare});
}

LevelDescription describeLevel() {
    LevelDescription d;
    const char* names[] = {"bricks", "floor_tiles", "ceiling", "stone", "metal", "trim", "pipe", "flare", "haze"};
    const float spans[] = {128, 256, 128, 256, 128, 64, 128, 64, 64};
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
    addRoom(d, 0, 160, 424, 1224, 256, FloorTiles);
    addRoom(d, 456, 160, 864, 1224, 256, FloorTiles);
    addRoom(d, 896, 160, 1320, 1224, 256, FloorTiles);
    addRoom(d, 0, 1256, 1320, 1984, 384, Stone);
    addRoom(d, 0, 2016, 1320, 2720, 320, FloorTiles);

    // Outer walls.
    addWall(d, 1, -32, 128, 2752, 400, {}, 2);
    addWall(d, 1, 1320, 128, 2752, 400, {}, 1);
    addWall(d, 0, 128, 0, 1320, 400, {}, 2);
    addWall(d, 0, 2720, 0, 1320, 400, {}, 1);

    // Inner walls with their doors.
    addWall(d, 1, 424, 160, 1224, 272, {{300, 460}});
    addWall(d, 1, 864, 160, 1224, 272, {{600, 760}});
    addWall(d, 0, 1224, 0, 1320, 400, {{270, 410}, {500, 630}, {920, 1060}});
    addWall(d, 0, 1984, 0, 1320, 400, {{180, 340}, {1090, 1250}});

    // Lamps: warm in the side rooms, a bright one over the item hall's
    // centre light, cool ones in the north.
    const glm::vec3 warm(1.0f, 0.82f, 0.6f), cool(0.6f, 0.75f, 1.0f), white(0.95f, 0.95f, 0.9f);
    addLamp(d, {212, 420, 200}, 256, 260, warm);
    addLamp(d, {212, 980, 200}, 256, 260, warm);
    addLamp(d, {660, 690, 210}, 256, 300, white);
    addLamp(d, {1108, 420, 200}, 256, 260, glm::vec3(1.0f, 0.7f, 0.45f));
    addLamp(d, {1108, 980, 200}, 256, 260, glm::vec3(1.0f, 0.7f, 0.45f));
    addLamp(d, {600, 1350, 300}, 384, 380, white);
    addLamp(d, {1000, 1800, 300}, 384, 340, cool);
    addLamp(d, {250, 1800, 300}, 384, 300, warm);
    addLamp(d, {320, 2560, 250}, 320, 340, cool);
    addLamp(d, {1000, 2300, 250}, 320, 340, warm);
    addLamp(d, {1000, 2620, 250}, 320, 260, cool);
    // Low coloured accents: embers by the crates in A, a teal glow by the ramp in D.
    d.lights.push_back({glm::vec3(170, 290, 90), 150, glm::vec3(1.0f, 0.45f, 0.2f)});
    d.lights.push_back({glm::vec3(420, 2660, 110), 170, glm::vec3(0.3f, 0.9f, 0.85f)});

    // Hall C: four pillars in the corners, clear of the patrol along x = 667,
    // and beams under the high ceiling that throw shadows on it.
    addPillar(d, 140, 1420, 28, 8, 384, Metal);
    addPillar(d, 140, 1830, 28, 8, 384, Metal);
    addPillar(d, 1180, 1420, 28, 8, 384, Metal);
    addPillar(d, 1180, 1830, 28, 8, 384, Metal);
    for (float y : {1440.0f, 1620.0f, 1800.0f}) addBox(d, {0, y - 12, 344}, {1320, y + 12, 384}, Metal, Metal, Metal);

    // Room M, where the player starts: two pillars on its east side.
    addPillar(d, 790, 320, 24, 8, 256, Stone);
    addPillar(d, 790, 1060, 24, 8, 256, Stone);

    // Room A: stacked crates in the south-west corner, off the patrol along x = 216.
    addBox(d, {0, 160, 0}, {72, 232, 72}, Metal, Metal, Metal);
    addBox(d, {72, 160, 0}, {136, 224, 64}, Metal, Metal, Metal);
    addBox(d, {0, 160, 72}, {64, 224, 136}, Metal, Metal, Metal);

    // Hall D: pillars clear of the patrols along x = 960 and the diagonal.
    addPillar(d, 680, 2150, 28, 8, 320, Stone);
    addPillar(d, 680, 2620, 28, 8, 320, Stone);

    // Hall D: a raised platform in the north-west corner with a ramp down to the east.
    addBox(d, {0, 2500, -16}, {300, 2720, 40}, Stone, Stone, Stone);
    addRamp(d, 500, 300, 2540, 2720, 40, Stone);

    // Room B: a two-step dais in the east.
    addBox(d, {1168, 860, -16}, {1320, 1224, 16}, Stone, Stone, Stone);
    addBox(d, {1208, 900, -16}, {1320, 1224, 32}, Stone, Stone, Stone);

    // A copper canopy over the west door of hall D and a haze on D's floor.
    CurvedPatch arch;
    float xs[3] = {180, 260, 340}, ys[3] = {2016, 2040, 2064}, zs[3] = {188, 260, 188};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) arch.control[row * 3 + col] = glm::vec3(xs[col], ys[row], zs[col]);
    arch.texture = Pipe;
    d.patches.push_back(arch);
    d.fogs.push_back({glm::vec3(0, 2016, 0), glm::vec3(1320, 2720, 24), Haze});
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
