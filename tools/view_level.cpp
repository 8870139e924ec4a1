// Draws the level offline the way the scene pass will: ray-cast through the
// game's own parse, texture times lightmap, 60 degree vertical view, 4:3,
// far plane 1500. For judging the level while the renderer is not there yet.
// Holes are marked so they stand out: magenta where a ray hits the back of a
// face, cyan where it escapes the level, dark red where the first hit lies
// beyond the far plane.
//
// Usage: view_level DATA_DIR OUT.png X Y Z HEADING [PITCH [WIDTH]]
// with the eye in the game's frame (y up) and the heading as the game's
// (0 looks north, 90 east).

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "assets/level.h"
#include "assets/frame_turn.h"
#include "gfx/paths.h"
#include "tools/lib/image_file.h"
#include "tools/lib/level_ray.h"

namespace {

struct Texture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// The level's pictures as the game finds them: name + ".jpg", else ".tga".
std::vector<Texture> loadTextures(const Level& level, const std::string& dataDir) {
    ilInit();
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    ilEnable(IL_ORIGIN_SET);
    std::vector<Texture> textures;
    for (const BspTexture& t : level.textures) {
        Texture texture;
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        if (ilLoadImage(hostPath(dataDir + "/" + t.name + ".jpg").c_str()) == IL_TRUE ||
            ilLoadImage(hostPath(dataDir + "/" + t.name + ".tga").c_str()) == IL_TRUE) {
            ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE);
            texture.width = ilGetInteger(IL_IMAGE_WIDTH);
            texture.height = ilGetInteger(IL_IMAGE_HEIGHT);
            const uint8_t* data = ilGetData();
            texture.rgb.assign(data, data + static_cast<size_t>(texture.width) * texture.height * 3);
        }
        ilDeleteImages(1, &image);
        textures.push_back(texture);
    }
    return textures;
}

glm::vec3 sampleTexture(const Texture& t, float s, float u) {
    if (t.width == 0) return glm::vec3(1, 0, 1);
    int x = static_cast<int>(std::floor((s - std::floor(s)) * t.width)) % t.width;
    int y = static_cast<int>(std::floor((u - std::floor(u)) * t.height)) % t.height;
    const uint8_t* p = &t.rgb[(static_cast<size_t>(y) * t.width + x) * 3];
    return glm::vec3(p[0], p[1], p[2]) / 255.0f;
}

glm::vec3 sampleLightmap(const Level& level, int page, float s, float t) {
    if (page < 0 || page >= level.numLightmaps) return glm::vec3(1);
    float fx = std::clamp(s * 128 - 0.5f, 0.0f, 127.0f), fy = std::clamp(t * 128 - 0.5f, 0.0f, 127.0f);
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    int x1 = std::min(x0 + 1, 127), y1 = std::min(y0 + 1, 127);
    float ax = fx - x0, ay = fy - y0;
    auto texel = [&](int x, int y) {
        const uint8_t* p = &level.lightmapBytes[static_cast<size_t>(page) * bspLightmapBytes + (y * 128 + x) * 3];
        return glm::vec3(p[0], p[1], p[2]) / 255.0f;
    };
    return glm::mix(glm::mix(texel(x0, y0), texel(x1, y0), ax), glm::mix(texel(x0, y1), texel(x1, y1), ax), ay);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: view_level DATA_DIR OUT.png X Y Z HEADING [PITCH [WIDTH]]\n");
        return 2;
    }
    const std::string dataDir = argv[1];
    const glm::vec3 eyeGame(std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5]));
    const float heading = std::atof(argv[6]) * 3.14159265f / 180.0f;
    const float pitch = (argc > 7 ? std::atof(argv[7]) : 0.0f) * 3.14159265f / 180.0f;
    const int width = argc > 8 ? std::atoi(argv[8]) : 640, height = width * 3 / 4;

    std::string bytes;
    const bool opened = readGameFile(dataDir + "/maps/q3dm1.bsp", bytes);
    Level level;
    parseLevel(opened ? reinterpret_cast<const uint8_t*>(bytes.data()) : nullptr, bytes.size(), "maps\\q3dm1.bsp", level);
    if (level.failed) return 1;
    const LevelRays rays = makeLevelRays(level);
    const std::vector<Texture> textures = loadTextures(level, dataDir);

    const glm::vec3 eye = filePointOf(eyeGame);
    const glm::vec3 forward(std::sin(heading) * std::cos(pitch), std::cos(heading) * std::cos(pitch), std::sin(pitch));
    const glm::vec3 right = glm::normalize(glm::cross(forward, glm::vec3(0, 0, 1)));
    const glm::vec3 up = glm::cross(right, forward);
    const float tanHalf = std::tan(30.0f * 3.14159265f / 180.0f), aspect = 4.0f / 3.0f;

    RgbImage image = makeImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float sx = ((x + 0.5f) / width * 2 - 1) * tanHalf * aspect;
            float sy = (1 - (y + 0.5f) / height * 2) * tanHalf;
            glm::vec3 dir = glm::normalize(forward + right * sx + up * sy);
            RayHit hit = castRay(rays, eye, dir, 1e6f);
            glm::vec3 colour;
            // The far plane cuts along the view axis, not along the ray.
            if (hit.face < 0)
                colour = glm::vec3(0, 1, 1);
            else if (hit.distance * glm::dot(dir, forward) > 1500.0f)
                colour = glm::vec3(0.5f, 0, 0);
            else if (hit.backFacing)
                colour = glm::vec3(1, 0, 1);
            else {
                const BspFace& face = level.faces[hit.face];
                glm::vec3 tex = sampleTexture(textures[face.texture], hit.texCoord.x, hit.texCoord.y);
                glm::vec3 light = sampleLightmap(level, face.lightmap, hit.lightmapCoord.x, hit.lightmapCoord.y);
                colour = glm::min(tex * light * 2.0f, glm::vec3(1));
            }
            uint8_t* p = imagePixel(image, x, y);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(colour[c] * 255.0f + 0.5f);
        }
    if (!writeFileBytes(argv[2], encodePng(image))) return 1;
    return 0;
}
