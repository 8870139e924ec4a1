/*
 * Turns a bottom-up TGA held in a string into a top-down one. The header is parsed and checked
 * first, run-length data is then expanded into a separate buffer, and the rows are copied last to
 * first behind the original header and image id. The result grows in a second string that is
 * swapped in only at the end, so each early return leaves the caller's bytes untouched.
 */
#include "tools/lib/tga_upright.h"

#include <algorithm>
#include <vector>

namespace {

constexpr size_t headerBytes = 18;
constexpr uint8_t topDownBit = 0x20;

struct TgaHeader {
    size_t dataStart = 0;  // after the header and the image id
    uint8_t type = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pixelBytes = 0;
    uint8_t descriptor = 0;
};

// Little-endian 16-bit field. The cast through uint8_t keeps a signed char from spreading its sign
// bit: bytes 0x80 0x02 give 640.
uint32_t word(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8;
}

// False for anything but a picture this file can turn.
bool readHeader(const std::string& bytes, TgaHeader& header) {
    if (bytes.size() < headerBytes) return false;
    const uint8_t idLength = uint8_t(bytes[0]);
    const uint8_t colourMap = uint8_t(bytes[1]);
    header.type = uint8_t(bytes[2]);
    header.width = word(bytes, 12);
    header.height = word(bytes, 14);
    const uint8_t bits = uint8_t(bytes[16]);
    header.descriptor = uint8_t(bytes[17]);
    header.dataStart = headerBytes + idLength;
    header.pixelBytes = bits / 8u;
    const bool knownType = header.type == 2 || header.type == 3 || header.type == 10 || header.type == 11;
    const bool knownDepth = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    return colourMap == 0 && knownType && knownDepth && header.width > 0 && header.height > 0 &&
           header.dataStart <= bytes.size();
}

// The run-length packets unpacked into `pixels`; false when the data ends first.
bool unpack(const std::string& bytes, const TgaHeader& header, std::vector<uint8_t>& pixels) {
    const size_t pixelBytes = header.pixelBytes;
    size_t at = header.dataStart;
    size_t out = 0;
    while (out < pixels.size()) {
        if (at >= bytes.size()) return false;
        const uint8_t packet = uint8_t(bytes[at++]);
        const size_t count = size_t(packet & 0x7f) + 1;
        // Cut to the room left, so a last packet that claims more pixels than the picture still
        // needs cannot write past `pixels`.
        const size_t runBytes = std::min(count * pixelBytes, pixels.size() - out);
        if (packet & 0x80) {
            if (bytes.size() - at < pixelBytes) return false;
            // Repeats the one stored pixel: with 3-byte pixels, k = 4 reads its byte 1 again.
            for (size_t k = 0; k < runBytes; ++k) pixels[out + k] = uint8_t(bytes[at + k % pixelBytes]);
            at += pixelBytes;
        } else {
            if (bytes.size() - at < count * pixelBytes) return false;
            std::copy_n(bytes.begin() + std::ptrdiff_t(at), runBytes, pixels.begin() + std::ptrdiff_t(out));
            at += count * pixelBytes;
        }
        out += runBytes;
    }
    return true;
}

}  // namespace

TgaTurn uprightTga(std::string& bytes) {
    TgaHeader header;
    if (!readHeader(bytes, header) || (header.descriptor & topDownBit) != 0) return TgaTurn::leftAsItWas;
    const size_t rowBytes = size_t(header.width) * header.pixelBytes;
    // Held in 64 bits, since 65535 x 65535 pixels of 4 bytes overflow 32.
    const uint64_t pixelBytes = uint64_t(rowBytes) * header.height;
    const bool packed = header.type >= 9;
    std::vector<uint8_t> pixels;
    if (packed) {
        if (pixelBytes > largestUprightPixelBytes) return TgaTurn::leftAsItWas;
        // A packet holds at most 128 pixels in at least one byte more than
        // one pixel: data shorter than that cannot fill the picture.
        const uint64_t pixelCount = uint64_t(header.width) * header.height;
        // Rounded up: 300 pixels need 3 packets, so at 24 bits fewer than 12 bytes of data are
        // refused before the pixel buffer is allocated.
        const uint64_t fewestPackets = (pixelCount + 127) / 128;
        if (bytes.size() - header.dataStart < fewestPackets * (1 + header.pixelBytes)) return TgaTurn::leftAsItWas;
        pixels.resize(size_t(pixelBytes));
        if (!unpack(bytes, header, pixels)) return TgaTurn::leftAsItWas;
    } else if (bytes.size() - header.dataStart < pixelBytes) {
        return TgaTurn::leftAsItWas;
    }
    // The header and the image id stay; a plain file keeps whatever follows its pixels.
    const char* rows = packed ? reinterpret_cast<const char*>(pixels.data()) : bytes.data() + header.dataStart;
    std::string turned = bytes.substr(0, header.dataStart);
    // Types 10 and 11 become 2 and 3, because their pixels are now stored plain.
    turned[2] = char(packed ? header.type - 8 : header.type);
    // Only the row order bit is added; the other descriptor bits carry over.
    turned[17] = char(header.descriptor | topDownBit);
    turned.reserve(header.dataStart + size_t(pixelBytes));
    for (uint32_t y = header.height; y-- > 0;) turned.append(rows + size_t(y) * rowBytes, rowBytes);
    // After unpacking, whatever followed the packets is dropped instead.
    if (!packed) turned.append(bytes, header.dataStart + size_t(pixelBytes), std::string::npos);
    bytes.swap(turned);
    return packed ? TgaTurn::unpackedTopDown : TgaTurn::rowsReversed;
}
