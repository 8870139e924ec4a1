// Writes the console font, fonts/consolefont.tga: 16 x 16 cells of 16 x 16
// pixels, the cell of character code n = 16 * r + c in cell row r and cell
// column c, white glyphs on black.
//
// The game counts cell rows in the order the image library hands the pixel
// rows over, and the library hands a TGA over in file order whatever its
// origin bit says; a quad's upper edge shows a cell's first row. So the file
// is written top row first, and each glyph stands upright in it.

#include <iostream>
#include <string>

#include "tools/lib/glyph_table.h"
#include "tools/lib/image_file.h"

namespace {

constexpr int cellSize = glyphGridSize;

// Paints the glyph of `code` into its cell, pixel for pixel.
void paintCell(RgbImage& sheet, int code) {
    GlyphBitmap glyph = glyphBitmap(static_cast<uint8_t>(code));
    int cellX = (code % 16) * cellSize;
    int cellY = (code / 16) * cellSize;
    for (int y = 0; y < cellSize; ++y)
        for (int x = 0; x < cellSize; ++x)
            if (glyphPixel(glyph, x, y)) {
                uint8_t* p = imagePixel(sheet, cellX + x, cellY + y);
                p[0] = p[1] = p[2] = 255;
            }
}

}  // namespace

// Usage: make_font DATA_DIR
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cout << "usage: make_font DATA_DIR" << std::endl;
        return 1;
    }
    RgbImage sheet = makeImage(16 * cellSize, 16 * cellSize);
    for (int code = 0; code < 256; ++code) paintCell(sheet, code);
    std::string path = std::string(argv[1]) + "/fonts/consolefont.tga";
    if (!writeFileBytes(path, encodeTga(sheet))) {
        std::cout << "cannot write " << path << std::endl;
        return 1;
    }
    std::cout << "wrote " << path << std::endl;
    return 0;
}
