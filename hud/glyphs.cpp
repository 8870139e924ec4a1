#include "hud/glyphs.h"

#include <iostream>

// Cells are cut by truncating division, so a picture whose size is not a
// multiple of 16 leaves its remainder outside every cell. The right and upper
// edges divide by a size 0.01 larger, which keeps them just inside the cell.
void buildGlyphTable(int width, int height) {
    const int cellWidth = width / 16;
    const int cellHeight = height / 16;
    const float lastColumn = static_cast<float>(width - 1);
    const float lastRow = static_cast<float>(height - 1);
    const double paddedColumns = static_cast<double>(lastColumn) + 0.01;
    const double paddedRows = static_cast<double>(lastRow) + 0.01;
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            const int code = 16 * row + column;
            const float x0 = static_cast<float>(column * cellWidth);
            const float x1 = x0 + static_cast<float>(cellWidth) - 1.0f;
            const float y0 = static_cast<float>(row * cellHeight);
            const float y1 = y0 + static_cast<float>(cellHeight) - 1.0f;
            Glyph& glyph = glyphs[code];
            glyph.left = x0 / lastColumn;
            glyph.right = static_cast<float>(x1 / paddedColumns);
            glyph.lower = y1 / lastRow;
            glyph.upper = static_cast<float>(y0 / paddedRows);
            std::cout << "Zeichen " << code << ": " << glyph.left << ", " << glyph.lower << " - "
                      << glyph.right << ", " << glyph.upper << std::endl;
        }
    }
}
