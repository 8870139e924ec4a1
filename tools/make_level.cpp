// Builds the game's level "q3dm1" and its surface textures below a data
// directory: maps/q3dm1.bsp and textures/quendorax/*.jpg|tga.
//
// The level is described here in the file's frame (z up; a game point is
// (x, z, -y)). Five rooms: three side by side in the south (A west, M middle,
// B east), the tall hall C with the player start and the two item places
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

enum TextureSlot { Bricks, FloorTiles, Ceiling, Stone, Metal, Trim, Pipe, Flare, Haze, Lantern };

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

// A lamp hanging from the ceiling: a canopy and a rod hold a lantern whose
// ribbed glass glows around the light, framed by four corner posts under a
// stepped roof, so from across a hall it reads as a lamp and not a box.
void addLamp(LevelDescription& d, glm::vec3 at, float ceiling, float intensity, glm::vec3 colour) {
    d.lights.push_back({at, intensity, colour});
    const float glass = 8, post = 2, glassLow = -10, glassHigh = 16;
    // The glass glows in the lamp's colour; the frame is lit evenly and
    // dimly, as its own light leaves it dark against the glass, and like the
    // glass it throws no shadow, so the lamp lights the room as a bare light would.
    const glm::vec3 frameLight = glm::vec3(0.22f) + colour * 0.08f;
    auto box = [&](glm::vec3 low, glm::vec3 high, int texture, glm::vec3 glow = glm::vec3(0.0f)) {
        addBox(d, at + low, at + high, texture, texture, texture);
        d.boxes.back().glow = glow != glm::vec3(0.0f);
        d.boxes.back().glowColor = glow;
    };
    box({-glass, -glass, glassLow}, {glass, glass, glassHigh}, Lantern, glm::min(colour * 1.25f, glm::vec3(1.0f)));
    // The posts stand round the glass's corners, a little below it as feet;
    // their tops vanish under the roof, so no two faces share a plane.
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            glm::vec3 corner(sx * glass, sy * glass, 0);
            box(corner - glm::vec3(post, post, 0) + glm::vec3(0, 0, glassLow - 3),
                corner + glm::vec3(post, post, glassHigh), Metal, frameLight);
        }
    box({-11, -11, glassHigh}, {11, 11, glassHigh + 3}, Metal, frameLight);
    box({-7, -7, glassHigh + 3}, {7, 7, glassHigh + 6}, Metal, frameLight);
    box({-3.5f, -3.5f, glassHigh + 6}, {3.5f, 3.5f, glassHigh + 9}, Metal, frameLight);
    box({-1.5f, -1.5f, glassHigh + 9}, {1.5f, 1.5f, ceiling - 6 - at.z}, Pipe);
    box({-10, -10, ceiling - 6 - at.z}, {10, 10, ceiling - at.z}, Metal);
    // The sprite stays for the loaders; nothing a player sees depends on it.
    d.billboards.push_back({at + glm::vec3(0, 0, 20), colour, Flare});
}

// The lantern's glass: upright ribs, each brightest along its middle, and a
// faint frost. Its values stay low, as the full-bright light doubles them.
Picture paintLanternGlass() {
    const int size = 64, ribs = 4;
    Picture p;
    p.width = p.height = size;
    p.channels = 4;
    p.pixels.resize(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float across = std::fmod((x + 0.5f) * ribs / size, 1.0f);
            const float rib = std::sin(3.14159265f * across);
            const float frost = tileNoise(x / 4.0f, y / 4.0f, size / 4, 211);
            const float v = 0.1f + 0.24f * rib * rib + 0.03f * frost;
            uint8_t* px = &p.pixels[(static_cast<size_t>(y) * size + x) * 4];
            px[0] = static_cast<uint8_t>(std::lround(255 * v));
            px[1] = static_cast<uint8_t>(std::lround(255 * v * 0.96f));
            px[2] = static_cast<uint8_t>(std::lround(255 * v * 0.88f));
            px[3] = 255;
        }
    return p;
}

LevelDescription describeLevel() {
    LevelDescription d;
    const char* names[] = {"bricks", "floor_tiles", "ceiling", "stone", "metal", "trim", "pipe", "flare", "haze", "lantern"};
    const float spans[] = {128, 256, 128, 256, 128, 16, 128, 32, 64, 16};
    for (int i = 0; i < 10; ++i) {
        BspTexture t;
        t.name = std::string("textures/quendorax/") + names[i];
        t.flags = 0;
        t.contents = i == Haze ? 0x40 : 1;  // fog, else solid
        d.textures.push_back(t);
        d.textureSpans.push_back(spans[i]);
    }
    d.title = "Quendorax: Halls of the Patrol";
    d.ambient = glm::vec3(0.15f, 0.15f, 0.18f);
    // The first view runs east down hall C, 1260 units to its far wall: the
    // patrol across it ahead, the item place on the left, lamps over both.
    // The eye stands at (60, 1420), 80 units beside the middle enemy's start,
    // so the player's own figure does not hide that enemy, and a bomb laid
    // walking straight at it still reaches it.
    d.playerStart[0] = 50;
    d.playerStart[1] = 1390;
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

    // Room M: a pillar in the middle, lit from both lamps, which stand off
    // its axis so every side sees one.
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
    std::vector<SurfaceTexture> textures = paintSurfaceTextures();
    textures.push_back({std::string(defaultTextureFolder) + "lantern", true, paintLanternGlass()});
    if (!saveSurfaceTextures(textures, dataDir)) {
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
