#pragma once
// The level's surface textures, painted procedurally (seeded, so every run
// gives the same pixels) and saved through DevIL as JPG (RGB) or TGA (RGBA).

#include <cstdint>
#include <string>
#include <vector>

// Pixels top row first, `channels` bytes per pixel (3 = RGB, 4 = RGBA).
struct Picture {
    int width = 0;
    int height = 0;
    int channels = 3;
    std::vector<uint8_t> pixels;
};

// The folder of the default level's own textures below data/.
inline const char* const defaultTextureFolder = "textures/quendorax/";

// One texture of the level: its BSP name ("textures/quendorax/bricks") and
// whether it is stored as a 32-bit TGA rather than a JPG.
struct SurfaceTexture {
    std::string name;
    bool tga = false;
    Picture picture;
};

// Tileable value noise in 0..1 with the given period in pixels.
float tileNoise(float x, float y, int period, uint32_t seed);

// Paints every texture the level names, in a fixed order.
std::vector<SurfaceTexture> paintSurfaceTextures();

// Saves the picture with DevIL; the extension of `path` picks JPG or TGA.
bool savePicture(const Picture& picture, const std::string& path);

// Writes every texture below `dataDir` as name + ".jpg" or ".tga".
bool saveSurfaceTextures(const std::vector<SurfaceTexture>& textures, const std::string& dataDir);
