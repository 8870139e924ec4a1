#pragma once
// Pictures in memory and the two file formats the game reads them from:
// uncompressed 24-bit TGA and truecolour PNG, written byte for byte by our
// own code so that every run gives the same files.

#include <cstdint>
#include <string>
#include <vector>

// An RGB picture, 3 bytes per pixel, row 0 first.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// A black picture of the given size.
RgbImage makeImage(int width, int height);

// The pixel at (x, y) as a pointer to its red byte; no bounds check.
inline uint8_t* imagePixel(RgbImage& image, int x, int y) {
    return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
}

// The same picture with its rows in reverse order.
RgbImage flipRows(const RgbImage& image);

// A 24-bit uncompressed TGA: pixels as blue, green, red, rows in the image's
// order, the header's origin bit saying the first row is the top.
std::vector<uint8_t> encodeTga(const RgbImage& image);

// An 8-bit RGB PNG (colour type 2, no palette), rows in the image's order.
std::vector<uint8_t> encodePng(const RgbImage& image);

// Writes `bytes` to `path`, creating the folders on the way; false on failure.
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Writes a text file the same way.
bool writeFileText(const std::string& path, const std::string& text);
