/*
 * Maps eye-plane positions to window pixels and back, and scores a screen capture against what
 * that geometry and the font sheet predict. matchInk and matchClear both go through matchClass,
 * which finds the text's rectangle with windowPointOf, classifies each pixel there with inkAt and
 * compares only those of the wanted class. Edge pixels are left out of both counts, since
 * filtering mixes colours there. matchFullWindowPicture uses no text geometry and samples a
 * picture file on a coarse grid instead. A total of 0 means that nothing was compared.
 */
#include "support/screen_text.h"

#include <IL/il.h>

#include <cmath>
#include <cstdlib>

#include "support/window_harness.h"
#include "tools/lib/glyph_table.h"

namespace {

// The projection's scale on the near plane: cot 30 degrees, divided by the
// aspect sideways.
const double yScale = 1.0 / std::tan(30.0 * 3.14159265358979323846 / 180.0);
const double xScale = yScale / 1.3333334;
constexpr double nearPlane = 0.1;
constexpr int fontSize = 256;
constexpr int cellSize = 16;

// Whether the font texel (column, row) of the whole 256 x 256 sheet is ink.
bool sheetInk(int column, int row) {
    // A blend at the sheet's border reaches outside it: u = 0 makes inkAround ask for column
    // floor(-0.5) = -1. Such texels count as blank.
    if (column < 0 || row < 0 || column >= fontSize || row >= fontSize) return false;
    // Sixteen glyphs fill a sheet row: texel (20, 70) lies in cell column 1, row 4, so it is pixel
    // (4, 6) of code 65.
    const int code = (row / cellSize) * 16 + column / cellSize;
    return glyphPixel(glyphBitmap(static_cast<uint8_t>(code)), column % cellSize, row % cellSize);
}

// Counts the ink among the 2 x 2 texels a linear sample at (u, v) blends.
int inkAround(double u, double v) {
    // Texel k has its centre at (k + 0.5) / 256, so taking off half a texel lets floor pick the
    // first of the two blended neighbours.
    const double tx = u * fontSize - 0.5;
    const double ty = v * fontSize - 0.5;
    const int x0 = static_cast<int>(std::floor(tx));
    const int y0 = static_cast<int>(std::floor(ty));
    return sheetInk(x0, y0) + sheetInk(x0 + 1, y0) + sheetInk(x0, y0 + 1) + sheetInk(x0 + 1, y0 + 1);
}

}  // namespace

WindowPoint windowPointOf(double eyeX, double eyeY) {
    const double ndcX = xScale * eyeX / nearPlane;
    const double ndcY = yScale * eyeY / nearPlane;
    // Eye y grows upwards and window y downwards, hence the flip: eyeY = 0.05 gives ndcY 0.866 and
    // window y 51.4.
    return {(ndcX + 1.0) / 2.0 * 1024.0, (1.0 - ndcY) / 2.0 * 768.0};
}

// Works backwards from the pixel's centre to the eye plane, the character
// quad it falls in and the font texels the sample blends, the same way the
// glyph table and the slot geometry place them.
InkClass inkAt(const PlacedText& placed, int x, int y) {
    const double ndcX = (x + 0.5) / 1024.0 * 2.0 - 1.0;
    const double ndcY = 1.0 - (y + 0.5) / 768.0 * 2.0;
    const double eyeX = ndcX / xScale * nearPlane;
    const double eyeY = ndcY / yScale * nearPlane;
    const double size = placed.size;
    if (eyeY < placed.y || eyeY > placed.y + size) return InkClass::clear;
    const double along = (eyeX - placed.x) / size;
    if (along < 0.0 || along >= static_cast<double>(placed.text.size())) return InkClass::clear;
    const int index = static_cast<int>(along);
    const double x0 = placed.x + index * size;
    // Each quad is 0.001 narrower than the pitch between characters; a pixel in that gap belongs
    // to no glyph.
    const double x1 = x0 + size - 0.001;
    if (eyeX > x1) return InkClass::clear;
    const int code = static_cast<uint8_t>(placed.text[static_cast<size_t>(index)]);
    const int column = code % 16;
    const int row = code / 16;
    // The divisors 255 and 255.01 shift samples slightly against the 256-texel sheet. For code 65
    // the left edge is 16 / 255, which is texel position 15.6, so the blend there also takes in
    // column 15 of the neighbouring cell.
    const double left = column * cellSize / 255.0;
    const double right = (column * cellSize + cellSize - 1) / 255.01;
    const double lower = (row * cellSize + cellSize - 1) / 255.0;
    const double upper = row * cellSize / 255.01;
    const double u = left + (eyeX - x0) / (x1 - x0) * (right - left);
    const double v = lower + (eyeY - placed.y) / size * (upper - lower);
    const int ink = inkAround(u, v);
    // The shadow lies one texel right of and below the glyph, so a pixel is in shadow when the
    // sample one texel up and left finds ink.
    const int shadow = inkAround(u - 1.0 / fontSize, v - 1.0 / fontSize);
    // Four inked texels give full ink whatever the blend weights are; one to three, or shadow
    // alone, leave the colour uncertain and count as edge.
    if (ink == 4) return InkClass::ink;
    if (ink == 0 && shadow == 0) return InkClass::clear;
    return InkClass::edge;
}

bool closeColour(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

namespace {

// Counts the pixels of one class around the text's rectangle that show `rgb`.
InkMatch matchClass(const Picture& screen, const PlacedText& placed, InkClass wanted, uint32_t rgb,
                    int tolerance) {
    // Window y counts from the top, so the upper right corner has the smaller y and starts the row
    // loop. The two-pixel margin adds clear pixels around the text.
    const WindowPoint lowerLeft = windowPointOf(placed.x, placed.y);
    const WindowPoint upperRight =
        windowPointOf(placed.x + placed.size * placed.text.size(), placed.y + placed.size);
    InkMatch match;
    for (int y = static_cast<int>(upperRight.y) - 2; y <= static_cast<int>(lowerLeft.y) + 2; ++y)
        for (int x = static_cast<int>(lowerLeft.x) - 2; x <= static_cast<int>(upperRight.x) + 2; ++x) {
            // pixelAt returns black outside the capture, which would count as a real colour, so
            // those pixels are left out of the total.
            if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) continue;
            if (inkAt(placed, x, y) != wanted) continue;
            ++match.total;
            if (closeColour(pixelAt(screen, x, y), rgb, tolerance)) ++match.matching;
        }
    return match;
}

}  // namespace

InkMatch matchInk(const Picture& screen, const PlacedText& placed, uint32_t rgb, int tolerance) {
    return matchClass(screen, placed, InkClass::ink, rgb, tolerance);
}

InkMatch matchClear(const Picture& screen, const PlacedText& placed, uint32_t rgb, int tolerance) {
    return matchClass(screen, placed, InkClass::clear, rgb, tolerance);
}

// The picture is read the way the game reads it, through the image library.
InkMatch matchFullWindowPicture(const Picture& screen, const std::string& picturePath, int tolerance) {
    InkMatch match;
    ilInit();
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    // The grid below assumes exactly 800 x 600 with three bytes per pixel; any other picture ends
    // with a total of 0.
    const bool loaded = ilLoadImage(picturePath.c_str()) && ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) &&
                        ilGetInteger(IL_IMAGE_WIDTH) == 800 && ilGetInteger(IL_IMAGE_HEIGHT) == 600;
    if (!loaded) {
        ilDeleteImages(1, &name);
        return match;
    }
    // The pointer belongs to the bound image, so the image is deleted only after the last texel is
    // read.
    const uint8_t* data = ilGetData();
    auto texel = [data](int x, int y) { return data + (static_cast<size_t>(y) * 800 + x) * 3; };
    for (int sy = 20; sy < 768; sy += 37)
        for (int sx = 20; sx < 1024; sx += 41) {
            const int px = static_cast<int>((sx + 0.5) * 800 / 1024);
            // Row 0 of the picture is at the bottom of the window: screen pixel (20, 20) maps to
            // picture texel (16, 583).
            const int py = static_cast<int>((767 - sy + 0.5) * 600 / 768);
            // The flatness check reads two texels to each side, so the centre must keep that
            // distance from the border.
            if (px < 2 || py < 2 || px > 797 || py > 597) continue;
            const uint8_t* centre = texel(px, py);
            bool flat = true;
            for (int dy = -2; flat && dy <= 2; ++dy)
                for (int dx = -2; flat && dx <= 2; ++dx) {
                    const uint8_t* p = texel(px + dx, py + dy);
                    for (int c = 0; c < 3; ++c) flat = flat && std::abs(p[c] - centre[c]) <= 2;
                }
            if (!flat) continue;
            ++match.total;
            const uint32_t rgb = (uint32_t(centre[0]) << 16) | (uint32_t(centre[1]) << 8) | centre[2];
            if (closeColour(pixelAt(screen, sx, sy), rgb, tolerance)) ++match.matching;
        }
    ilDeleteImages(1, &name);
    return match;
}
