/*
 * Fills a BspFile in stages, so null or short input leaves the later fields at their defaults.
 */
#include "assets/bsp_file.h"

BspFile readBspFile(const uint8_t* data, size_t size) {
    BspFile file;
    if (!data) return file;
    file.data = data;
    file.size = size;
    file.ibsp = size >= 4 && std::memcmp(data, "IBSP", 4) == 0;
    file.hasHeader = size >= bspHeaderSize;
    if (!file.hasHeader) return file;
    DiskHeader header;
    std::memcpy(&header, data, sizeof header);
    file.version = header.version;
    for (int lump = 0; lump < bspLumpCount; ++lump) {
        // Held in 64 bits so that the sum below cannot overflow when both int32 values are near
        // their maximum.
        const int64_t offset = file.lumpOffsets[lump] = header.lumps[lump].offset;
        const int64_t length = file.lumpLengths[lump] = header.lumps[lump].length;
        file.lumpInside[lump] = offset >= 0 && length >= 0 && offset + length <= int64_t(size);
    }
    return file;
}
