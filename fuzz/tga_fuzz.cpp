// libFuzzer target for the installer's turn of bottom-up TGA pictures: any
// bytes as a .tga file. A turned file must be a top-down picture of the same
// kind, no larger than its pixels unpacked; one left alone must be unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/lib/tga_upright.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    std::string bytes = file;
    const TgaTurn turn = uprightTga(bytes);
    if (turn == TgaTurn::leftAsItWas) {
        if (bytes != file) std::abort();
        return 0;
    }
    if (bytes.size() < 18 || (uint8_t(bytes[17]) & 0x20) == 0) std::abort();
    if (turn == TgaTurn::rowsReversed && bytes.size() != file.size()) std::abort();
    if (turn == TgaTurn::unpackedTopDown && bytes.size() > 18 + 255 + largestUprightPixelBytes) std::abort();
    return 0;
}
