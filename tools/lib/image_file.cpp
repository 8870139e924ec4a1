/*
 * Makes and flips RGB pictures, encodes them as TGA or PNG in memory and writes bytes to disk. The
 * encoders only append to a byte vector they return, and opening files is left to writeFileBytes,
 * which the text writer shares. Both formats need pixels to hold width * height * 3 bytes, which
 * makeImage sets up.
 */
#include "tools/lib/image_file.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace {

// Appends a 32-bit big-endian number, as PNG stores them.
void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Appends one PNG chunk: length, type, data and the CRC over type and data.
void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    // The CRC starts here, after the length, which PNG leaves out of it.
    size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
    putBigEndian(out, static_cast<uint32_t>(crc));
}

// Creates every folder above `path` that is missing.
void makeParentFolders(const std::string& path) {
    // Starting at 1 skips a leading slash: "out/a/b.png" makes "out", then "out/a". The result of
    // mkdir is ignored because it also fails for a folder that exists; a folder still missing
    // shows when the file is opened.
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

}  // namespace

RgbImage makeImage(int width, int height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height * 3, 0);
    return image;
}

RgbImage flipRows(const RgbImage& image) {
    RgbImage flipped = image;
    size_t rowBytes = static_cast<size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y)
        std::copy(image.pixels.begin() + y * rowBytes, image.pixels.begin() + (y + 1) * rowBytes,
                  flipped.pixels.begin() + (image.height - 1 - y) * rowBytes);
    return flipped;
}

std::vector<uint8_t> encodeTga(const RgbImage& image) {
    std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Low byte first: a width of 300 (0x012C) is stored as 0x2C, 0x01.
    out.push_back(static_cast<uint8_t>(image.width & 0xFF));
    out.push_back(static_cast<uint8_t>(image.width >> 8));
    out.push_back(static_cast<uint8_t>(image.height & 0xFF));
    out.push_back(static_cast<uint8_t>(image.height >> 8));
    out.push_back(24);
    out.push_back(0x20);  // first row is the top
    for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        out.push_back(image.pixels[i + 2]);
        out.push_back(image.pixels[i + 1]);
        out.push_back(image.pixels[i]);
    }
    return out;
}

std::vector<uint8_t> encodePng(const RgbImage& image) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(image.width));
    putBigEndian(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, no interlace
    putChunk(out, "IHDR", header);

    // Every row uses the "Sub" filter: smooth pictures then compress well.
    size_t rowBytes = static_cast<size_t>(image.width) * 3;
    std::vector<uint8_t> filtered;
    filtered.reserve((rowBytes + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels.data() + y * rowBytes;
        filtered.push_back(1);
        // The difference wraps at 256 and the reader's sum wraps back: 10 after 250 is stored as
        // 16, and 250 + 16 gives 10 again. The first pixel has no left neighbour and is stored as
        // it is.
        for (size_t i = 0; i < rowBytes; ++i)
            filtered.push_back(static_cast<uint8_t>(row[i] - (i >= 3 ? row[i - 3] : 0)));
    }
    // packedSize goes in as the buffer's capacity and comes back as the bytes used, so the buffer
    // is cut to it before it becomes a chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()), 9);
    packed.resize(packedSize);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    makeParentFolders(path);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and a failed final
    // flush also gives false.
    return std::fclose(file) == 0 && ok;
}

bool writeFileText(const std::string& path, const std::string& text) {
    return writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}
