// libFuzzer target for the level parse: any bytes as a BSP file. A parse that
// succeeds is then walked the way the renderer and the collision code walk
// it, so a range check the parse forgot shows up as an out-of-bounds read.

#include <cstddef>
#include <cstdint>

#include "assets/level.h"
#include "fuzz/log_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzLogSink.str("");
    Level level;
    parseLevel(data, size, "maps\\fuzz.bsp", level);
    if (level.failed) return 0;
    volatile float sink = 0;
    volatile uint32_t ids = 0;
    for (int32_t i = level.firstFace; i <= level.lastFace; ++i) {
        const BspFace& face = level.faces.at(size_t(i));
        ids = ids + lightmapTextureFor(level, face);
        if (face.type != 1 && face.type != 3) continue;
        ids = ids + level.textureIds[size_t(face.texture)];
        for (int32_t v = 0; v < face.numVertices; ++v)
            sink = sink + level.vertices[size_t(face.firstVertex + v)].position[0];
        for (int32_t k = 0; k + 2 < face.numMeshVerts; k += 3)
            for (int j = 0; j < 3; ++j) {
                const int32_t offset = level.meshVerts[size_t(face.firstMeshVert + k + j)];
                if (offset >= face.numVertices) __builtin_trap();
                sink = sink + level.vertices[size_t(face.firstVertex + offset)].position[2];
            }
    }
    return 0;
}
