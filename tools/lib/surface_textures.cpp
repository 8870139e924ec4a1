#include "tools/lib/surface_textures.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Integer hash of a lattice point, so noise needs no random state at all.
uint32_t latticeHash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// A hash turned into 0..1.
float unitHash(int x, int y, uint32_t seed) {
    return static_cast<float>(latticeHash(x, y, seed) & 0xffffff) / 16777215.0f;
}

// Smoothstep weight so the noise has no visible grid creases.
float smoothWeight(float t) { return t * t * (3.0f - 2.0f * t); }

// A few octaves of tileable noise, for stains and grain.
float fractalNoise(float x, float y, int period, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * tileNoise(x, y, period, seed + o * 101u);
        norm += amp;
        x *= 2;
        y *= 2;
        period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// One pixel's colour from a painter; alpha only lands in RGBA pictures.
struct Shade {
    float r, g, b, a = 1.0f;
};

// A square picture with every pixel taken from `shade(x, y)`, rows top first.
template <typename ShadeFn>
Picture paintPicture(int size, int channels, ShadeFn shade) {
    Picture p;
    p.width = p.height = size;
    p.channels = channels;
    p.pixels.assign(static_cast<size_t>(size) * size * channels, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Shade s = shade(x, y);
            uint8_t* px = &p.pixels[(static_cast<size_t>(y) * size + x) * channels];
            px[0] = toByte(s.r);
            px[1] = toByte(s.g);
            px[2] = toByte(s.b);
            if (channels == 4) px[3] = toByte(s.a);
        }
    return p;
}

// Where a pixel lies in a wall of bw x bh blocks whose every other row is
// shifted by half a block: the block's row and column, the pixel inside it.
struct BondCell {
    int row, col, lx, ly;
};
BondCell runningBond(int x, int y, int size, int bw, int bh) {
    int row = y / bh;
    int shifted = (x + (row % 2) * bw / 2) % size;
    return {row, shifted / bw, shifted % bw, y % bh};
}

// Warm red-brown bricks in running bond with light mortar.
Picture paintBricks() {
    const int size = 256, bw = 64, bh = 32, mortar = 3;
    return paintPicture(size, 3, [&](int x, int y) {
        const auto [row, col, lx, ly] = runningBond(x, y, size, bw, bh);
        float grain = fractalNoise(x / 8.0f, y / 8.0f, size / 8, 11, 4);
        bool joint = lx < mortar || ly < mortar;
        if (joint) {
            float m = 0.62f + 0.12f * grain;
            return Shade{m, m * 0.96f, m * 0.9f};
        }
        float tone = unitHash(col, row, 7);
        float edge = std::min({lx - mortar, bw - 1 - lx, ly - mortar, bh - 1 - ly}) < 2 ? 0.85f : 1.0f;
        float spot = fractalNoise(x / 4.0f, y / 4.0f, size / 4, 23, 3);
        float v = (0.75f + 0.25f * tone) * (0.8f + 0.35f * spot) * edge;
        return Shade{0.62f * v, 0.30f * v + 0.04f * tone, 0.22f * v};
    });
}

// Two-tone square floor tiles with dark grout and faint wear.
Picture paintFloorTiles() {
    const int size = 256, tile = 64, grout = 3;
    return paintPicture(size, 3, [&](int x, int y) {
        int tx = x / tile, ty = y / tile;
        int lx = x % tile, ly = y % tile;
        float wear = fractalNoise(x / 16.0f, y / 16.0f, size / 16, 31, 4);
        if (lx < grout || ly < grout) {
            float g = 0.16f + 0.05f * wear;
            return Shade{g, g, g * 1.05f};
        }
        bool light = (tx + ty) % 2 == 0;
        float base = light ? 0.70f : 0.42f;
        float speck = unitHash(x, y, 41) > 0.97f ? 0.08f : 0.0f;
        float v = base * (0.86f + 0.22f * wear) + speck;
        if (light) return Shade{v * 0.98f, v * 0.93f, v * 0.82f};
        return Shade{v * 0.80f, v * 0.84f, v * 0.92f};
    });
}

// Grey concrete ceiling panels with recessed seams.
Picture paintCeiling() {
    const int size = 128, panel = 64;
    return paintPicture(size, 3, [&](int x, int y) {
        int lx = x % panel, ly = y % panel;
        float n = fractalNoise(x / 8.0f, y / 8.0f, size / 8, 53, 4);
        float v = 0.50f + 0.18f * n;
        if (lx < 2 || ly < 2) v *= 0.45f;
        else if (lx < 4 || ly < 4) v *= 1.15f;
        return Shade{v, v * 0.98f, v * 0.95f};
    });
}

// Large blue-grey stone blocks for steps, ramps and the dais.
Picture paintStone() {
    const int size = 256, bw = 128, bh = 64;
    return paintPicture(size, 3, [&](int x, int y) {
        const auto [row, col, lx, ly] = runningBond(x, y, size, bw, bh);
        float n = fractalNoise(x / 16.0f, y / 16.0f, size / 16, 67, 5);
        float tone = unitHash(col, row, 71);
        float v = (0.45f + 0.2f * tone) * (0.75f + 0.5f * n);
        if (lx < 2 || ly < 2) v *= 0.4f;
        return Shade{v * 0.88f, v * 0.92f, v};
    });
}

// Brushed steel panels with rivets; opaque RGBA.
Picture paintMetal() {
    const int size = 128, panel = 64;
    return paintPicture(size, 4, [&](int x, int y) {
        int lx = x % panel, ly = y % panel;
        float streak = tileNoise(x / 32.0f, y * 1.0f, size / 32, 83);
        float n = fractalNoise(x / 8.0f, y / 8.0f, size / 8, 89, 3);
        float v = 0.55f + 0.15f * streak + 0.1f * n;
        if (lx < 2 || ly < 2) v *= 0.5f;
        float rx = static_cast<float>(std::min(lx, panel - lx) - 7);
        float ry = static_cast<float>(std::min(ly, panel - ly) - 7);
        float r2 = rx * rx + ry * ry;
        if (r2 < 9.0f) v = 0.8f - 0.06f * r2 + 0.1f * (ry < 0 ? 1.0f : -0.5f);
        return Shade{v * 0.93f, v * 0.96f, v, 1.0f};
    });
}

// A bronze trim band with a chevron inlay, one band per picture so that a
// band one repeat high shows its chevrons whole; opaque RGBA.
Picture paintTrim() {
    const int size = 64;
    return paintPicture(size, 4, [&](int x, int y) {
        float n = fractalNoise(x / 8.0f, y / 8.0f, size / 8, 97, 3);
        float v = 0.6f + 0.2f * n;
        float r = 0.78f, g = 0.55f, b = 0.28f;
        if (y < 5 || y >= 59) v *= 0.45f;
        else if (y >= 16 && y < 48) {
            int chevron = (x + std::abs(y - 32) * 2) % 32;
            if (chevron < 12) { r = 0.25f; g = 0.22f; b = 0.2f; }
        }
        return Shade{r * v * 1.2f, g * v * 1.2f, b * v * 1.2f, 1.0f};
    });
}

// Copper rings for the curved pipe; opaque RGBA.
Picture paintPipe() {
    const int size = 128;
    return paintPicture(size, 4, [&](int x, int y) {
        float n = fractalNoise(x / 8.0f, y / 8.0f, size / 8, 103, 3);
        float ring = (x % 32) < 4 ? 0.6f : 1.0f;
        float v = (0.6f + 0.25f * n) * ring;
        return Shade{0.85f * v, 0.5f * v, 0.32f * v, 1.0f};
    });
}

// A lantern's frosted pane, nearly white so its full-bright lightmap gives
// it the lamp's colour; a soft frame at the edge of each repeat. Opaque RGBA.
Picture paintFlare() {
    const int size = 64;
    return paintPicture(size, 4, [&](int x, int y) {
        float dx = (x + 0.5f - size / 2.0f) / (size / 2.0f);
        float dy = (y + 0.5f - size / 2.0f) / (size / 2.0f);
        float edge = std::max(std::fabs(dx), std::fabs(dy));
        float n = fractalNoise(x / 8.0f, y / 8.0f, size / 8, 107, 2);
        float v = 0.92f + 0.08f * n;
        if (edge > 0.9f) v *= 0.75f;
        return Shade{v, v * 0.97f, v * 0.9f, 1.0f};
    });
}

// Thin blue haze for the fog volume; mostly transparent.
Picture paintHaze() {
    const int size = 64;
    return paintPicture(size, 4, [&](int x, int y) {
        float n = fractalNoise(x / 8.0f, y / 8.0f, size / 8, 109, 3);
        return Shade{0.55f, 0.65f, 0.85f, 0.2f + 0.3f * n};
    });
}

}  // namespace

float tileNoise(float x, float y, int period, uint32_t seed) {
    if (period < 1) period = 1;
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = smoothWeight(x - fx), ty = smoothWeight(y - fy);
    auto corner = [&](int cx, int cy) {
        int wx = ((cx % period) + period) % period, wy = ((cy % period) + period) % period;
        return unitHash(wx, wy, seed);
    };
    float top = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * tx;
    float bottom = corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

std::vector<SurfaceTexture> paintSurfaceTextures() {
    const std::string base = defaultTextureFolder;
    return {
        {base + "bricks", false, paintBricks()},
        {base + "floor_tiles", false, paintFloorTiles()},
        {base + "ceiling", false, paintCeiling()},
        {base + "stone", false, paintStone()},
        {base + "metal", true, paintMetal()},
        {base + "trim", true, paintTrim()},
        {base + "pipe", true, paintPipe()},
        {base + "flare", true, paintFlare()},
        {base + "haze", true, paintHaze()},
    };
}

bool savePicture(const Picture& picture, const std::string& path) {
    static bool ilReady = false;
    if (!ilReady) {
        ilInit();
        ilReady = true;
    }
    bool tga = path.size() > 4 && path.compare(path.size() - 4, 4, ".tga") == 0;
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // DevIL keeps rows bottom-up; hand it the rows that way so files read top row first.
    std::vector<uint8_t> rows(picture.pixels.size());
    size_t stride = static_cast<size_t>(picture.width) * picture.channels;
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(&picture.pixels[y * stride], stride, &rows[(picture.height - 1 - y) * stride]);
    ILenum format = picture.channels == 4 ? IL_RGBA : IL_RGB;
    bool ok = ilTexImage(picture.width, picture.height, 1, static_cast<ILubyte>(picture.channels),
                         format, IL_UNSIGNED_BYTE, rows.data()) == IL_TRUE;
    ilEnable(IL_FILE_OVERWRITE);
    ilSetInteger(IL_JPG_QUALITY, 90);
    ilSetInteger(IL_TGA_RLE, IL_FALSE);
    if (ok) ok = ilSave(tga ? IL_TGA : IL_JPG, path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    return ok;
}

bool saveSurfaceTextures(const std::vector<SurfaceTexture>& textures, const std::string& dataDir) {
    bool ok = true;
    for (const SurfaceTexture& t : textures) {
        std::string path = dataDir + "/" + t.name + (t.tga ? ".tga" : ".jpg");
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        ok = savePicture(t.picture, path) && ok;
    }
    return ok;
}
