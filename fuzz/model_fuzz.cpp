// libFuzzer target for the OBJ/MTL parse. Input layout: byte 0 holds two
// flags (bit 0: the MTL file is missing, bit 1: the OBJ file is missing); the
// rest is the MTL text, a NUL byte, then the OBJ text (no NUL: all MTL).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "assets/model.h"
#include "fuzz/log_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzLogSink.str("");
    const uint8_t flags = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t textSize = size - 1;
    const void* nul = std::memchr(text, 0, textSize);
    const size_t mtlSize = nul ? size_t(static_cast<const char*>(nul) - text) : textSize;
    const std::string mtl(text, mtlSize);
    const std::string obj = nul ? std::string(text + mtlSize + 1, textSize - mtlSize - 1) : std::string();
    Model model;
    parseModel(flags & 1 ? nullptr : &mtl, "models\\fuzz.mtl", flags & 2 ? nullptr : &obj,
               "models\\fuzz.obj", model);
    // The buffers are sized from these lengths; they must agree with the arrays.
    if (model.vertexArray.size() != size_t(model.vertexArrayLength) ||
        model.normalArray.size() != size_t(model.normalArrayLength) ||
        model.colorArray.size() != size_t(model.colorArrayLength) ||
        model.indexArray.size() != size_t(model.indexCount) ||
        size_t(model.vertexArrayLength) != size_t(model.numFaces) * 12 ||
        size_t(model.colorArrayLength) != size_t(model.numFaces) * 9 ||
        model.materials.size() > size_t(maxMaterials))
        __builtin_trap();
    return 0;
}
