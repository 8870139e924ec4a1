#pragma once
// Pictures in the one layout the font and picture uploads read: 8-bit
// pixels of exactly 3 bytes, whatever the image library handed over
// (paletted, grey, 16-bit, with alpha, in another channel order or size).
// The upload then never reads past the data. No GL.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A 3-byte-per-pixel picture, rows in the order the image library delivers them.
struct RgbPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;  // width x height x 3
};

// The title and win pictures are drawn from exactly this size.
constexpr int pictureWidth = 800;
constexpr int pictureHeight = 600;

// Converts the bound DevIL image in place to 8-bit pixels of 3 bytes in
// `channelOrder` (IL_RGB or IL_BGR) and returns its data with its size, or
// nullptr when the library cannot convert it or afterwards holds fewer than
// width x height x 3 bytes.
uint8_t* convertBoundImage(uint32_t channelOrder, int& width, int& height);

// Swaps the first and third byte of every 3-byte pixel.
void swapRedAndBlue(uint8_t* pixels, size_t pixelCount);

// Scales a picture to fit width x height without changing its proportions,
// centred on black; bilinear when enlarging, a tent as wide as a source
// step when shrinking. An empty source gives a black picture.
RgbPixels fitPicture(const uint8_t* pixels, int sourceWidth, int sourceHeight, int width, int height);

// Loads a picture file through the image library and fits it into
// 800 x 600 RGB. False when the file cannot be loaded or converted.
bool loadPicture(const std::string& gamePath, RgbPixels& picture);
